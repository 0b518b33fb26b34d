#include "ui/CheckMode.h"

#include <algorithm>
#include <iterator>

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

std::string UsageText() {
  return profile::Say(profile::Msg::Usage);
}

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
  return profile::Say(profile::Msg::CheckingRow, row, LastCheckedRow(), caption);
}

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  using profile::Msg;
  CommandLine line;
  if (args.empty()) return line;
  // The language first, so that whatever is wrong is said in it.
  for (std::size_t i = 0; i + 1 < args.size(); ++i)
    if (SameWord(args[i], "lang") && profile::LanguageNamed(args[i + 1], line.language)) break;
  const auto usage = [&line](const std::string& problem) {
    line.mode = CommandLine::Usage;
    line.problem = problem;
    return line;
  };
  // The mode, once: /check, /install or /open-clients.
  const struct {
    const char* word;
    CommandLine::Mode mode;
  } kModes[] = {{"check", CommandLine::Check},
                {"install", CommandLine::Install},
                {"open-clients", CommandLine::OpenClients}};
  bool format_given = false;
  bool language_given = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const auto named = std::find_if(std::begin(kModes), std::end(kModes),
                                    [&](const auto& m) { return SameWord(args[i], m.word); });
    if (named != std::end(kModes)) {
      if (line.mode != CommandLine::Window)
        return usage(profile::SayIn(line.language, Msg::OneModeOnly));
      line.mode = named->mode;
    } else if (SameWord(args[i], "force") && !line.force) {
      line.force = true;
    } else if (SameWord(args[i], "out") && line.out_file.empty() && i + 1 < args.size() &&
               !args[i + 1].empty()) {
      line.out_file = args[++i];
    } else if (SameWord(args[i], "format") && !format_given && i + 1 < args.size()) {
      format_given = true;
      const std::string name = profile::LowerCaseText(args[++i]);
      if (name == "json") {
        line.format = ReportFormat::Json;
      } else if (name != "text") {
        return usage(profile::SayIn(line.language, Msg::UnknownReportFormat,
                                    profile::VisibleText(args[i])));
      }
    } else if (SameWord(args[i], "lang") && !language_given && i + 1 < args.size()) {
      language_given = true;
      profile::Language language = line.language;
      if (!profile::LanguageNamed(args[++i], language))
        return usage(profile::SayIn(line.language, Msg::UnknownLanguage,
                                    profile::VisibleText(args[i])));
    } else {
      return usage(
          profile::SayIn(line.language, Msg::UnknownArgument, profile::VisibleText(args[i])));
    }
  }
  if (line.force && line.mode != CommandLine::Install)
    return usage(profile::SayIn(line.language, Msg::ForceNeedsInstall));
  if (line.mode == CommandLine::Window)
    return usage(profile::SayIn(line.language, Msg::SwitchesNeedMode));
  return line;
}

}  // namespace velkor::ui
