#include "platform/win32/SystemErrorText.h"

#include <windows.h>

#include "platform/win32/Wide.h"
#include "profile/Messages.h"

namespace velkor::platform::win32 {

std::string SystemErrorText(unsigned long code) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
  std::wstring text = buffer ? std::wstring(buffer, length) : std::wstring();
  if (buffer) LocalFree(buffer);
  // The system ends its messages with a line break; some hold one inside.
  for (auto& c : text)
    if (c == L'\r' || c == L'\n') c = L' ';
  while (!text.empty() && text.back() == L' ') text.pop_back();
  if (text.empty()) return profile::Say(profile::Msg::SystemErrorNumber, code);
  return profile::Say(profile::Msg::SystemErrorNumbered, Narrow(text), code);
}

}  // namespace velkor::platform::win32
