#include "ui/StartErrors.h"

#include "profile/Messages.h"
#include "profile/Text.h"

namespace velkor::ui {

std::string WindowNotOpenedText(ProgramWindow window, const std::string& reason) {
  return profile::Say(window == ProgramWindow::Wizard ? profile::Msg::WizardWindowNotOpened
                                                     : profile::Msg::RestoreWindowNotOpened,
                      profile::VisibleText(reason));
}

std::uint32_t ReportWindowNotOpened(StartErrorOutput& output, const std::string& title,
                                    ProgramWindow window, const std::string& reason) {
  const std::string text = WindowNotOpenedText(window, reason);
  // The line first: a box waits for its answer, and may not come at all.
  if (!output.WriteStandardError(text + "\r\n")) output.WriteEventLog(text);
  output.ShowErrorBox(title, text);
  return kWindowNotOpenedExitCode;
}

}  // namespace velkor::ui
