#include "ui/CheckMode.h"

#include "platform/AppError.h"
#include "profile/Text.h"
#include "profile/Version.h"
#include "ui/ErrorReport.h"
#include "ui/HeadlessView.h"
#include "ui/JsonReport.h"
#include "ui/Report.h"
#include "ui/ResultRows.h"
#include "ui/WizardWindow.h"

namespace velkor::ui {

const char* const kUsageText =
    "Usage: Sihirbaz [/check [/out FILE] [/format text|json]]\r\n"
    "  (no arguments)  show the wizard window (Sihirbaz.com starts Sihirbaz.exe beside it)\r\n"
    "  /check          run the thirteen checks without a window and print a report\r\n"
    "  /out FILE       with /check: write the report to FILE (UTF-8)\r\n"
    "  /format F       with /check: the report as text (the default) or as one JSON document\r\n"
    "Exit code: 0 when every row passed; else the sum of\r\n"
    "  2^(n-1)  for each failed row n (1 to 13; row 4 never counts)\r\n"
    "  8192     (2^13) an error stopped the run\r\n"
    "  16384    (2^14) the report could not be written (to FILE or to standard output)\r\n"
    "  32768    (2^15) alone: the command line was not understood, or the window could not\r\n"
    "           be started; nothing ran\r\n"
    "  65536    (2^16) alone: the run was interrupted (Ctrl+C, Ctrl+Break, the console\r\n"
    "           closed); no report was written\r\n"
    "  131072   (2^17) alone, without arguments: the window could not be opened\r\n";

namespace {

bool SameWord(const std::string& arg, const char* word) {
  if (arg.size() < 2 || (arg[0] != '/' && arg[0] != '-')) return false;
  std::size_t i = 1;
  for (; i < arg.size() && word[i - 1]; ++i) {
    char c = arg[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != word[i - 1]) return false;
  }
  return i == arg.size() && word[i - 1] == 0;
}

}  // namespace

CheckResult RunUnattendedCheck(platform::Platform& platform, ReportFormat format,
                               const RunObserver& observer) {
  HeadlessView view(platform.threads, observer);
  WizardWindow window(view, platform);
  RunHandler(view, [&] { window.OnCreate(); });
  std::string stop_error;
  CheckResult interrupted;
  interrupted.exit_code = kInterruptedExitCode;
  interrupted.interrupted = true;
  try {
    window.RunAllChecks();
  } catch (const RunInterrupted&) {
    return interrupted;
  } catch (const std::exception& error) {
    stop_error = ErrorReportText(error.what());
  }
  // A stop asked for during the last row gave up what that row waited for:
  // its result is not what the system holds.
  if (view.StopRequested()) return interrupted;
  RunReport report = CollectReport(view, window.rows_shown(), window.reasons(),
                                     window.causes());
  report.clients = window.clients();
  report.other_errors = view.errors();
  report.stop_error = stop_error;
  if (format == ReportFormat::Json)
    return {FormatJsonReport(report, profile::kProgramVersion, platform.threads.UtcNow()),
            ExitCodeOf(report)};
  return {FormatReport(report), ExitCodeOf(report)};
}

std::string CheckingText(int row) {
  std::string caption = RowSpec(row).caption;
  const auto dot = caption.find('.');
  if (dot != std::string::npos && caption.find_first_not_of("0123456789") == dot)
    caption.erase(0, caption.find_first_not_of(' ', dot + 1));
  return "Checking row " + std::to_string(row) + " of " + std::to_string(LastCheckedRow()) + ": " +
         caption;
}

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  if (args.empty()) return line;
  bool check = false;
  bool format_given = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (SameWord(args[i], "check") && !check) {
      check = true;
    } else if (SameWord(args[i], "out") && line.out_file.empty() && i + 1 < args.size() &&
               !args[i + 1].empty()) {
      line.out_file = args[++i];
    } else if (SameWord(args[i], "format") && !format_given && i + 1 < args.size()) {
      format_given = true;
      const std::string name = profile::LowerCaseText(args[++i]);
      if (name == "json") {
        line.format = ReportFormat::Json;
      } else if (name != "text") {
        line.mode = CommandLine::Usage;
        line.problem = "unknown report format: " + profile::VisibleText(args[i]);
        return line;
      }
    } else {
      line.mode = CommandLine::Usage;
      line.problem = "unknown argument: " + profile::VisibleText(args[i]);
      return line;
    }
  }
  if (!check) {
    line.mode = CommandLine::Usage;
    line.problem = "/out and /format need /check";
    return line;
  }
  line.mode = CommandLine::Check;
  return line;
}

}  // namespace velkor::ui
