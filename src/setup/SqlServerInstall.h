// Installing SQL Server 2005 Express unattended from the setup program shipped
// beside the wizard, with the product's instance and the sa password of the
// deployment settings.
#pragma once
#include <string>

#include "platform/ProcessLauncher.h"

namespace velkor::setup {

struct Installation {
  // The setup program was started, whatever its exit code, except -1, which
  // cannot be told from a failed start.
  bool started = false;
  // Not started: why, when the start through elevation said why.
  std::string why_not_started;
};

// Runs the setup program and waits for it. A command line that cannot be
// built safely (see InstallerCommandLine) starts nothing.
Installation InstallSqlServerExpress(platform::ProcessLauncher& launcher,
                                     const std::string& exeDir, const std::string& saPassword);

}  // namespace velkor::setup
