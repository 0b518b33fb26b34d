#include "ui/win32/Boxes.h"

#include <windows.h>

#include "platform/win32/Wide.h"
#include "ui/win32/DisplayInfo.h"

namespace velkor::ui::win32 {

namespace {

// Without an owner the box is centred on the screen; task-modal disables every
// window of the program while it is up, as a modal box of the window system does.
// The system draws it at the scale of the monitor it opens on.
int Box(const std::string& title, const std::string& text, UINT type) {
  const SystemScaledDialogs scaled;
  const std::wstring wide_title = platform::win32::Wide(title);
  const std::wstring wide_text = platform::win32::Wide(text);
  return MessageBoxW(nullptr, wide_text.c_str(), wide_title.c_str(),
                     type | MB_TASKMODAL | MB_SETFOREGROUND);
}

}  // namespace

void ShowInfoBox(const std::string& title, const std::string& text) { Box(title, text, MB_OK); }

bool ConfirmBox(const std::string& text) {
  // Escape and the close box both answer IDCANCEL.
  return Box("Confirm", text, MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON1) == IDOK;
}

void ShowErrorBox(const std::string& title, const std::string& text) {
  Box(title, text, MB_OK | MB_ICONERROR);
}

bool AskYesNoBox(const std::string& title, const std::string& text) {
  // The close box is not offered: the answer is Yes or No.
  return Box(title, text, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON1) == IDYES;
}

}  // namespace velkor::ui::win32
