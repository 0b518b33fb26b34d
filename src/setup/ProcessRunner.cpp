#include "setup/ProcessRunner.h"

#include "profile/Text.h"

namespace velkor::setup {

int RunAndWait(platform::ProcessLauncher& launcher, const std::string& commandLine,
               std::uint16_t showState) {
  // Refused rather than cut: a shortened command line would start the
  // installer with switches missing.
  if (profile::Utf8ToUtf16(commandLine).size() > kMaxCommandLine) return kNotStarted;
  const auto exitCode = launcher.RunAndWait(commandLine, showState);
  if (!exitCode) return kNotStarted;
  // The exit code's 32 bits as they are: 0xFFFFFFFF reads as -1.
  return static_cast<int>(*exitCode);
}

}  // namespace velkor::setup
