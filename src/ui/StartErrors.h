// What the program does when one of its windows cannot be made at start-up
// (no window system to talk to, a desktop that did not come up in time, the
// system out of resources): it says so where the user or whatever started it
// will see it, and ends with an exit code of its own.
#pragma once
#include <cstdint>
#include <string>

namespace velkor::ui {

// Where the reason can go before the program has a window of its own.
class StartErrorOutput {
 public:
  virtual ~StartErrorOutput() = default;
  // Standard error of whatever started the program; false when there is
  // none or it takes nothing.
  virtual bool WriteStandardError(const std::string& text) = 0;
  // The system's event log, as an error; false when refused.
  virtual bool WriteEventLog(const std::string& text) = 0;
  // A message box with an error icon; false when none could be shown.
  virtual bool ShowErrorBox(const std::string& title, const std::string& text) = 0;
};

enum class ProgramWindow { Wizard, Restore };

// The exit code when a window could not be made and nothing ran: a bit of its
// own above every bit of the unattended check's codes (the rows, the report,
// the usage error and the interrupted run).
inline constexpr std::uint32_t kWindowNotOpenedExitCode = 1u << 17;

// "Cannot open the wizard window: REASON", one line, in the process's language.
std::string WindowNotOpenedText(ProgramWindow window, const std::string& reason);

// Says that `window` could not be made and why: on standard error, or in the
// event log when there is no standard error to take it, and then in a box
// (which may fail as the window did). Returns kWindowNotOpenedExitCode.
std::uint32_t ReportWindowNotOpened(StartErrorOutput& output, const std::string& title,
                                    ProgramWindow window, const std::string& reason);

}  // namespace velkor::ui
