#include "setup/SqlServerInstall.h"

#include "platform/AppError.h"
#include "setup/InstallerCommand.h"
#include "setup/ProcessRunner.h"

namespace velkor::setup {

Installation InstallSqlServerExpress(platform::ProcessLauncher& launcher,
                                     const std::string& exeDir, const std::string& saPassword) {
  try {
    const std::string commandLine = InstallerCommandLine(exeDir, saPassword);
    const ProgramRun run = RunProgram(launcher, commandLine, kShowNormal);
    return {run.started, run.exit_code, run.why_not_started};
  } catch (const platform::AppError&) {
    return {};
  }
}

}  // namespace velkor::setup
