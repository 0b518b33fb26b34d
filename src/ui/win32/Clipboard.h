// The clipboard, for the window's "Raporu Kopyala".
#pragma once
#include <string>

namespace velkor::ui::win32 {

// Puts text on the clipboard as Unicode text; false when the clipboard is busy.
bool CopyTextToClipboard(void* owner_window, const std::string& text);

}  // namespace velkor::ui::win32
