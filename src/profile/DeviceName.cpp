#include "profile/DeviceName.h"

#include <cstddef>

namespace velkor::profile {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameLetters(const std::string& text, std::size_t at, const char* word) {
  for (std::size_t i = 0; word[i]; ++i)
    if (at + i >= text.size() || Upper(text[at + i]) != word[i]) return false;
  return true;
}

// The port number of COMn or LPTn: 1 to 9, or the superscripts one to three
// (UTF-8 C2 B9, C2 B2, C2 B3).
bool IsPortNumber(const std::string& digit) {
  if (digit.size() == 1) return digit[0] >= '1' && digit[0] <= '9';
  return digit == "\xC2\xB9" || digit == "\xC2\xB2" || digit == "\xC2\xB3";
}

}  // namespace

bool IsDeviceName(const std::string& path) {
  // The device namespace: whatever follows names a device.
  if (path.size() > 4 && IsSeparator(path[0]) && IsSeparator(path[1]) && path[2] == '.' &&
      IsSeparator(path[3]))
    return true;
  // A UNC path (\\server\share\...) and the \\?\ form name files on their own terms.
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) return false;
  std::size_t start = 0;
  const bool drive = path.size() >= 2 && path[1] == ':' &&
                     ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  if (drive) start = 2;
  for (std::size_t i = start; i < path.size(); ++i)
    if (IsSeparator(path[i])) start = i + 1;
  std::size_t end = start;
  while (end < path.size() && path[end] != '.' && path[end] != ':') ++end;
  while (end > start && path[end - 1] == ' ') --end;
  const std::string name = path.substr(start, end - start);
  if (name.size() == 3)
    return SameLetters(name, 0, "CON") || SameLetters(name, 0, "PRN") ||
           SameLetters(name, 0, "AUX") || SameLetters(name, 0, "NUL");
  if (name.size() >= 4 && (SameLetters(name, 0, "COM") || SameLetters(name, 0, "LPT")))
    return IsPortNumber(name.substr(3));
  return false;
}

}  // namespace velkor::profile
