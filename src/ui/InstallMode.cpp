#include "ui/InstallMode.h"

#include "platform/SettingsFile.h"
#include "profile/ExeDir.h"
#include "profile/Messages.h"
#include "profile/Version.h"

namespace velkor::ui {

InstallOutcome InstallUnattended(platform::Platform& platform, bool force,
                                 const InstallObserver& observer, bool& interrupted) {
  const auto progress = [&observer](profile::Msg id) {
    if (observer.progress) observer.progress(profile::Say(id));
  };
  const auto stopped = [&observer] { return observer.stop_requested && observer.stop_requested(); };
  interrupted = false;
  InstallOutcome outcome;
  outcome.forced = force;
  progress(profile::Msg::InstallChecking);
  const std::string exe_dir = profile::ExeDirOf(platform.files.ModulePath());
  const std::string sa_password = platform::LoadSettings(platform.files, exe_dir).SaPassword();
  outcome.findings = setup::LookBeforeSetup(platform, exe_dir, sa_password);
  if (stopped()) {
    interrupted = true;
    return outcome;
  }
  if (setup::AnyOf(outcome.findings, setup::Severity::Blocks)) {
    outcome.stage = InstallOutcome::Refused;
    return outcome;
  }
  if (setup::AnyOf(outcome.findings, setup::Severity::MayFail) && !force) {
    outcome.stage = InstallOutcome::NotConfirmed;
    return outcome;
  }
  outcome.stage = InstallOutcome::Ran;
  progress(profile::Msg::InstallRunning);
  outcome.verdict = setup::InstallAndJudge(platform, exe_dir, sa_password,
                                           [](const std::function<void()>& work) { work(); });
  return outcome;
}

CheckResult RunUnattendedInstall(platform::Platform& platform, ReportFormat format, bool force,
                                 const InstallObserver& observer) {
  bool interrupted = false;
  const InstallOutcome outcome = InstallUnattended(platform, force, observer, interrupted);
  CheckResult result;
  if (interrupted) {
    result.interrupted = true;
    result.exit_code = kInterruptedExitCode;
    return result;
  }
  result.exit_code = InstallExitCode(outcome);
  result.report =
      format == ReportFormat::Json
          ? FormatInstallJson(outcome, profile::kProgramVersion, platform.threads.UtcNow())
          : FormatInstallReport(outcome);
  return result;
}

}  // namespace velkor::ui
