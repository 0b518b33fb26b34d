#include "ui/win32/Clipboard.h"

#include <windows.h>

#include <algorithm>

#include "platform/win32/Wide.h"

namespace velkor::ui::win32 {

bool CopyTextToClipboard(void* owner_window, const std::string& text) {
  const std::wstring wide = platform::win32::Wide(text);
  const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(wchar_t));
  if (!memory) return false;
  auto* target = static_cast<wchar_t*>(GlobalLock(memory));
  std::copy(wide.begin(), wide.end(), target);
  target[wide.size()] = L'\0';
  GlobalUnlock(memory);
  if (!OpenClipboard(static_cast<HWND>(owner_window))) {
    GlobalFree(memory);
    return false;
  }
  EmptyClipboard();
  const bool ok = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
  CloseClipboard();
  if (!ok) GlobalFree(memory);
  return ok;
}

}  // namespace velkor::ui::win32
