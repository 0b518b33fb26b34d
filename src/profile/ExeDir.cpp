#include "profile/ExeDir.h"

#include "profile/Text.h"

namespace velkor::profile {

std::string ExeDirOf(const std::string& modulePath) {
  const auto slash = modulePath.find_last_of("\\:");
  if (slash == std::string::npos) return {};
  return modulePath.substr(0, slash + 1);
}

std::string ApplicationTitleOf(const std::string& modulePath) {
  const auto slash = modulePath.find_last_of("\\:");
  std::string name = slash == std::string::npos ? modulePath : modulePath.substr(slash + 1);
  const auto dot = name.find('.');
  if (dot != std::string::npos) name.resize(dot);
  if (name.empty()) return name;
  // The first character (one UTF-8 sequence) stays as it is.
  std::size_t firstLen = 1;
  const auto lead = static_cast<unsigned char>(name[0]);
  if (lead >= 0xF0) firstLen = 4;
  else if (lead >= 0xE0) firstLen = 3;
  else if (lead >= 0xC0) firstLen = 2;
  if (firstLen > name.size()) firstLen = name.size();
  return name.substr(0, firstLen) + LowerCaseText(name.substr(firstLen));
}

}  // namespace velkor::profile
