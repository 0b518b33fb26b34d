// What "Kur" and /install say about an installation of SQL Server 2005
// Express: the boxes of the window (what stands in the way, the question
// whether to install all the same, the outcome), the /install report as
// text or as one JSON document (docs/install-report.schema.json), and the
// exit code a batch file tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Threads.h"
#include "setup/SetupPreflight.h"
#include "setup/SetupVerdict.h"

namespace velkor::ui {

// The outcome boxes' first lines, as the product has always written them.
inline constexpr const char* kInstallDone = "Kurulum Başarıyla Yapıldı";
inline constexpr const char* kInstallFailed = "Kurulum Sırasında Hata Oluştu";

// What became of an installation, from the look before it to its end.
struct InstallOutcome {
  enum Stage {
    Refused,       // something makes the setup fail for certain: not started
    NotConfirmed,  // something may make it fail, and no one said to go on
    Ran,           // the setup was started (or tried): `verdict`
  } stage = Refused;
  std::vector<setup::PreflightFinding> findings;
  bool forced = false;  // /force: started in spite of what may make it fail
  setup::SetupVerdict verdict;
};

// The exit codes of /install: ordered so that "if errorlevel 2" in a batch
// file is true exactly when nothing was installed, and "if errorlevel 1"
// when something is left to do. The report bit and the usage code are
// /check's.
inline constexpr std::uint32_t kInstalledExit = 0;
inline constexpr std::uint32_t kInstalledRestartExit = 1;
inline constexpr std::uint32_t kRefusedExit = 2;
inline constexpr std::uint32_t kNotConfirmedExit = 3;
inline constexpr std::uint32_t kSetupFailedExit = 4;
inline constexpr std::uint32_t kSetupNotStartedExit = 5;
std::uint32_t InstallExitCode(const InstallOutcome& outcome);

// The box that says what stands in the setup's way for certain; the
// question whether to start it all the same (the findings that may make it
// fail, with the notes); the box after the setup ended.
std::string RefusalText(const std::vector<setup::PreflightFinding>& findings);
std::string QuestionText(const std::vector<setup::PreflightFinding>& findings);
std::string VerdictText(const setup::SetupVerdict& verdict);

// The /install report: the outcome as the window says it, what was found
// before the setup, and the exit code; CR LF line ends, every line written
// with profile::VisibleText.
std::string FormatInstallReport(const InstallOutcome& outcome);

// Names the JSON document's form; a later form that breaks readers gets another.
inline constexpr const char* kInstallReportFormat = "velkor-install-report/1";
std::string FormatInstallJson(const InstallOutcome& outcome, const std::string& version,
                              const platform::UtcTime& time);

// Stable codes of the JSON document.
const char* SeverityCode(setup::Severity severity);
const char* VerdictCode(const InstallOutcome& outcome);

}  // namespace velkor::ui
