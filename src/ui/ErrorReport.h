#pragma once
#include <functional>
#include <string>

#include "ui/WizardView.h"

namespace velkor::ui {

// The text of the default error report: the message with a full stop appended
// when its last character sorts after the full stop ("abc" -> "abc.", "x'" and
// "(y)" unchanged).
std::string ErrorReportText(const std::string& message);

// The report's text for something thrown that carries no message.
std::string UnexpectedErrorText();

// Runs an event handler; whatever it throws ends it and is shown in the
// default error report, and the program goes on.
void RunHandler(WizardView& view, const std::function<void()>& handler);

}  // namespace velkor::ui
