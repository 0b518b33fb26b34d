#include "platform/IniText.h"

#include "profile/Text.h"

namespace velkor::platform {

namespace {

// What the system's profile reader buffer holds: 2047 units and a NUL.
constexpr std::size_t kValueBuffer = 2048;

bool StartsWith(const std::string& bytes, const char* prefix, std::size_t length) {
  return bytes.size() >= length && bytes.compare(0, length, prefix, length) == 0;
}

// White space as the system's profile reader counts it: ASCII's (a
// non-breaking space stays part of a value), and Ctrl-Z.
bool IsSpace(char16_t c) { return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x1A; }

std::u16string Trimmed(const std::u16string& text, std::size_t begin, std::size_t end) {
  while (begin < end && IsSpace(text[begin])) ++begin;
  while (end > begin && IsSpace(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? c + 32 : c; }

// Names match without regard to the case of ASCII letters, as the system's
// reader compares them (it does not fold "Ş" and "ş").
bool SameName(const std::u16string& name, const std::string& wanted) {
  const std::u16string other = profile::Utf8ToUtf16(wanted);
  if (name.size() != other.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (AsciiLower(name[i]) != AsciiLower(other[i])) return false;
  return true;
}

// As the system copies a value into its buffer: one pair of enclosing quotes
// dropped when the whole value fits, at most 2047 units, ending at a NUL.
std::string CopiedValue(std::u16string value) {
  const auto nul = value.find(u'\0');
  if (nul != std::u16string::npos) value.resize(nul);
  bool quoted = false;
  if (value.size() >= 2 && (value[0] == u'"' || value[0] == u'\'') && value.back() == value[0]) {
    quoted = true;
    value.erase(0, 1);
  }
  const std::size_t whole = value.size();
  if (value.size() > kValueBuffer - 1) value.resize(kValueBuffer - 1);
  if (quoted && kValueBuffer >= whole && !value.empty()) value.pop_back();
  return profile::Utf16ToUtf8(value);
}

}  // namespace

std::u16string DecodeIniBytes(const std::string& bytes,
                              const std::function<std::string(const std::string&)>& from_ansi) {
  if (StartsWith(bytes, "\xFF\xFE", 2)) return profile::Utf16UnitsOf(bytes, 2, false);
  if (StartsWith(bytes, "\xFE\xFF", 2)) return profile::Utf16UnitsOf(bytes, 2, true);
  if (StartsWith(bytes, "\xEF\xBB\xBF", 3)) return profile::Utf8ToUtf16(bytes.substr(3));
  if (profile::IsValidUtf8(bytes)) return profile::Utf8ToUtf16(bytes);
  return profile::Utf8ToUtf16(from_ansi(bytes));
}

std::optional<std::string> IniValue(const std::u16string& text, const std::string& section,
                                    const std::string& key) {
  bool in_section = false;
  bool section_seen = false;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find(u'\n', pos);
    if (end == std::u16string::npos) end = text.size();
    const std::u16string line = Trimmed(text, pos, end);
    pos = end + 1;
    if (line.empty()) continue;
    if (line[0] == u'[') {
      const auto close = line.rfind(u']');
      // A header without "]" is no header: the section goes on.
      if (close == std::u16string::npos || close == 0) continue;
      // Only the first section of the name is read.
      if (in_section) return std::nullopt;
      in_section = !section_seen && SameName(Trimmed(line, 1, close), section);
      section_seen = section_seen || in_section;
      continue;
    }
    if (!in_section) continue;
    const auto equals = line.find(u'=');
    const std::u16string name =
        Trimmed(line, 0, equals == std::u16string::npos ? line.size() : equals);
    if (!SameName(name, key)) continue;
    // The first entry of the name counts, even one without a value.
    if (equals == std::u16string::npos) return std::nullopt;
    return CopiedValue(Trimmed(line, equals + 1, line.size()));
  }
  return std::nullopt;
}

}  // namespace velkor::platform
