#include "ui/ErrorReport.h"

#include "profile/Messages.h"

namespace velkor::ui {

std::string UnexpectedErrorText() { return profile::Say(profile::Msg::UnexpectedError); }

std::string ErrorReportText(const std::string& message) {
  if (message.empty()) return message;
  // A UTF-8 message ending in a non-ASCII letter ends in a byte >= 0x80, which
  // sorts after the full stop like the letter itself does.
  const auto last = static_cast<unsigned char>(message.back());
  return last > '.' ? message + "." : message;
}

void RunHandler(WizardView& view, const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    view.ShowErrorReport(ErrorReportText(error.what()));
  } catch (...) {
    // Something thrown that is no exception object at all: reported all the
    // same, so that it never reaches the window system's own frames.
    view.ShowErrorReport(ErrorReportText(UnexpectedErrorText()));
  }
}

}  // namespace velkor::ui
