// The standard boxes of the wizard: real MessageBoxW windows, modal to the
// whole program and centred on the screen (they have no owner window).
#pragma once
#include <string>

namespace velkor::ui::win32 {

// No icon, the application title, an OK button.
void ShowInfoBox(const std::string& title, const std::string& text);
// "Confirm", question icon, OK (default) and Cancel; true only for OK.
bool ConfirmBox(const std::string& text);
// The default error report: error icon, OK, the application title.
void ShowErrorBox(const std::string& title, const std::string& text);
// Warning icon, the application title, Yes (default) and No; true only for Yes.
bool AskYesNoBox(const std::string& title, const std::string& text);

}  // namespace velkor::ui::win32
