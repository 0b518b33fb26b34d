#include "platform/win32/SystemErrorText.h"

#include <windows.h>

#include "platform/win32/Wide.h"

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
  const std::string number = "error " + std::to_string(code);
  return text.empty() ? number : Narrow(text) + " (" + number + ")";
}

}  // namespace velkor::platform::win32
