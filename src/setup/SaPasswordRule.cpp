#include "setup/SaPasswordRule.h"

#include "profile/Text.h"

namespace velkor::setup {

namespace {

// The characters of a text (a surrogate pair is one).
std::u32string CodePoints(const std::string& text) {
  const std::u16string units = profile::Utf8ToUtf16(text);
  std::u32string points;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char32_t unit = units[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      points.push_back(0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else {
      points.push_back(unit);
    }
  }
  return points;
}

// The letters whose case is known here: ASCII, Latin-1 and the Turkish ones
// beyond it. Any other character counts as "other".
bool IsUpper(char32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || c == 0x011E ||
         c == 0x0130 || c == 0x015E;
}
bool IsLower(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 0xDF && c <= 0xFF && c != 0xF7) || c == 0x011F ||
         c == 0x0131 || c == 0x015F;
}
bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }

bool Holds(const std::string& lowered_password, const std::string& name) {
  const std::string lowered = profile::LowerCaseText(profile::TrimText(name));
  return CodePoints(lowered).size() >= 3 && lowered_password.find(lowered) != std::string::npos;
}

}  // namespace

std::vector<PasswordWeakness> WeaknessesOf(const std::string& password, const std::string& user,
                                           const std::string& computer) {
  std::vector<PasswordWeakness> weaknesses;
  if (password.empty()) {
    weaknesses.push_back(PasswordWeakness::Empty);
    return weaknesses;
  }
  const std::string lowered = profile::LowerCaseText(password);
  for (const char* word : {"password", "admin", "administrator", "sa", "sysadmin"})
    if (lowered == word) weaknesses.push_back(PasswordWeakness::ReservedWord);
  const std::u32string points = CodePoints(password);
  if (points.size() < kShortestStrongPassword) weaknesses.push_back(PasswordWeakness::TooShort);
  bool upper = false, lower = false, digit = false, other = false;
  for (char32_t c : points) {
    if (IsUpper(c)) {
      upper = true;
    } else if (IsLower(c)) {
      lower = true;
    } else if (IsDigit(c)) {
      digit = true;
    } else {
      other = true;
    }
  }
  if (int{upper} + int{lower} + int{digit} + int{other} < kKindsOfStrongPassword)
    weaknesses.push_back(PasswordWeakness::FewKinds);
  if (Holds(lowered, computer)) weaknesses.push_back(PasswordWeakness::HoldsComputerName);
  if (Holds(lowered, user)) weaknesses.push_back(PasswordWeakness::HoldsUserName);
  return weaknesses;
}

}  // namespace velkor::setup
