// The unattended check: the same run as the Start button, without a window,
// and its report. Also the command line that selects it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "profile/Messages.h"
#include "ui/HeadlessView.h"

namespace velkor::ui {

struct CheckResult {
  std::string report;  // UTF-8, CR LF line ends; empty when interrupted
  std::uint32_t exit_code = 0;
  bool interrupted = false;  // a stop was requested before the run ended
};

enum class ReportFormat { Text, Json };

// Fills the system information as the window does, runs the thirteen steps
// and reports them, as text (each failed row with its reason) or as one JSON
// document. Nothing is shown and no window events are processed. The
// observer hears of each row; a stop it requests ends the run without a
// report (interrupted, with kInterruptedExitCode), whatever row it reached.
CheckResult RunUnattendedCheck(platform::Platform& platform,
                               ReportFormat format = ReportFormat::Text,
                               const RunObserver& observer = {});

struct CommandLine {
  // Install: installs SQL Server Express (InstallMode.h); OpenClients: opens
  // the instance on this machine to clients (OpenClientsMode.h).
  enum Mode { Window, Check, Install, OpenClients, Usage } mode = Window;
  // With Check, Install or OpenClients: write the report here instead of the console.
  std::string out_file;
  ReportFormat format = ReportFormat::Text;  // with Check, Install or OpenClients
  bool force = false;  // with Install: install in spite of what may make it fail
  // The language of everything the program writes: Turkish unless "/lang en".
  profile::Language language = profile::Language::Turkish;
  std::string problem;   // with Usage: what was wrong, in `language`
};

// Arguments after the program name. None: the window. "/check" with an
// optional "/out FILE", an optional "/format text|json" and an optional
// "/lang tr|en" (any order): the check; "/install" with the same and an
// optional "/force": the installation; "/open-clients" with the same: the
// opening to clients. One of the three at most. Anything else: usage (whose
// problem speaks the language asked for, when one was).
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The progress line of a run at a console: "Checking row 5 of 13: Path".
std::string CheckingText(int row);

// The usage text, in the process's language.
std::string UsageText();
// The exit code when the command line was not understood and nothing ran:
// a bit of its own, so that no check's outcome reads as a usage error.
inline constexpr std::uint32_t kUsageExitCode = 1u << 15;
// Added to the check's exit code when the report could not be written, to
// the /out file or to standard output.
inline constexpr std::uint32_t kReportNotWritten = 1u << 14;
// The exit code, alone, of a run stopped from outside (Ctrl+C, Ctrl+Break,
// its console closed): no report was written. Above every other code, so
// that it reads as none of them.
inline constexpr std::uint32_t kInterruptedExitCode = 1u << 16;

}  // namespace velkor::ui
