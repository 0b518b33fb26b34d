#include "platform/win32/Wide.h"

#include "profile/Text.h"

namespace velkor::platform::win32 {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide characters are UTF-16");

std::wstring Wide(const std::string& utf8) {
  const std::u16string units = profile::Utf8ToUtf16(utf8);
  return std::wstring(units.begin(), units.end());
}

std::string Narrow(const std::wstring& utf16) { return Narrow(utf16.data(), utf16.size()); }

std::string Narrow(const wchar_t* utf16, std::size_t length) {
  return profile::Utf16ToUtf8(std::u16string(utf16, utf16 + length));
}

}  // namespace velkor::platform::win32
