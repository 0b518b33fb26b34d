#include "platform/MachineFacts.h"

#include <tuple>

namespace velkor::platform {

std::string FileVersion::Text() const {
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(build) + "." +
         std::to_string(revision);
}

bool operator<(const FileVersion& a, const FileVersion& b) {
  return std::tie(a.major, a.minor, a.build, a.revision) <
         std::tie(b.major, b.minor, b.build, b.revision);
}

}  // namespace velkor::platform
