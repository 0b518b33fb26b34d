#include "setup/ProcessRunner.h"

#include "profile/Messages.h"
#include "profile/Text.h"

namespace velkor::setup {

namespace {

// The 32 bits of an exit code as they are: 0xFFFFFFFF reads as -1.
int ExitCodeOf(const platform::Launch& launch) {
  return launch.started ? static_cast<int>(launch.exit_code) : kNotStarted;
}

}  // namespace

ProgramRun RunProgram(platform::ProcessLauncher& launcher, const std::string& commandLine,
                      std::uint16_t showState) {
  // Refused rather than cut: a shortened command line would start the
  // installer with switches missing.
  if (profile::Utf8ToUtf16(commandLine).size() > kMaxCommandLine) return {};
  const platform::Launch direct = launcher.RunAndWait(commandLine, showState);
  if (direct.started) return {ExitCodeOf(direct), "", true};
  if (direct.error != platform::kErrorElevationRequired)
    return {kNotStarted, direct.error_text, false};
  const platform::ProgramAndArguments split = platform::SplitProgram(commandLine);
  const platform::Launch elevated =
      launcher.RunElevatedAndWait(split.program, split.arguments, showState);
  if (elevated.started) return {ExitCodeOf(elevated), "", true};
  if (elevated.error == platform::kErrorCancelled)
    return {kNotStarted, profile::Say(profile::Msg::SetupElevationRefused), false};
  return {kNotStarted, profile::Say(profile::Msg::SetupElevationFailed, elevated.error_text),
          false};
}

int RunAndWait(platform::ProcessLauncher& launcher, const std::string& commandLine,
               std::uint16_t showState) {
  return RunProgram(launcher, commandLine, showState).exit_code;
}

}  // namespace velkor::setup
