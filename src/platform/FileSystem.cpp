#include "platform/FileSystem.h"

namespace velkor::platform {

bool IniFile::HasKey(const std::string& section, const std::string& key) {
  // Control characters: a value read from a file is trimmed of them at its ends.
  const std::string first = "\x01\x02", second = "\x02\x01";
  return ReadString(section, key, first) != first || ReadString(section, key, second) != second;
}

}  // namespace velkor::platform
