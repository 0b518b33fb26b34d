// The conversions at the system boundary and the visible form of text:
// any UTF-16 name goes to WTF-8 and back unchanged; any bytes decode without
// fault and re-encode stably; the visible form of anything is valid UTF-8 on
// one line, without a control, separator or lone surrogate.
#include <cstdint>
#include <string>

#include "profile/Text.h"

namespace {

bool ShowsOnOneLine(const std::string& shown) {
  if (!velkor::profile::IsValidUtf8(shown)) return false;
  for (char16_t c : velkor::profile::Utf8ToUtf16(shown)) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 ||
        (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069))
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velkor::profile;
  // The input as UTF-16 units, any of them, as the system may hand them over.
  std::u16string units;
  for (std::size_t i = 0; i + 1 < size; i += 2)
    units += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  const std::string wtf8 = Utf16ToUtf8(units);
  if (Utf8ToUtf16(wtf8) != units) __builtin_trap();
  if (!ShowsOnOneLine(VisibleText(wtf8))) __builtin_trap();
  if (LowerCaseText(wtf8).size() > wtf8.size() + wtf8.size() / 2 + 1) __builtin_trap();

  // The input as bytes, as a file may hold them.
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::u16string decoded = Utf8ToUtf16(bytes);
  if (Utf8ToUtf16(Utf16ToUtf8(decoded)) != decoded) __builtin_trap();
  if (IsValidUtf8(bytes) && Utf16ToUtf8(decoded) != bytes) __builtin_trap();
  if (!ShowsOnOneLine(VisibleText(bytes))) __builtin_trap();
  return 0;
}
