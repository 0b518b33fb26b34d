// Where the program says why it cannot start its windows, on Win32: the
// console or standard error handle it was started with, the Application
// event log, and MessageBoxW.
#pragma once
#include <string>

#include "ui/StartErrors.h"

namespace velkor::ui::win32 {

class SystemStartErrorOutput : public StartErrorOutput {
 public:
  bool WriteStandardError(const std::string& text) override;
  bool WriteEventLog(const std::string& text) override;
  bool ShowErrorBox(const std::string& title, const std::string& text) override;
};

// The reason for error number `code` (GetLastError) as the report shows it:
// the system's text with the number, or that the system gave none.
std::string StartErrorReason(unsigned long code);

}  // namespace velkor::ui::win32
