// Installing SQL Server 2005 Express unattended from the setup program shipped
// beside the wizard, with the product's instance and the sa password of the
// deployment settings.
#pragma once
#include <string>

#include "platform/ProcessLauncher.h"

namespace velkor::setup {

struct Installation {
  // The setup program ran and was waited for.
  bool started = false;
  // Started: its exit code, as a signed number (0xFFFFFFFF is -1).
  int exit_code = -1;
  // Not started: why (the system's text, or what the start through
  // elevation met); empty when the command line could not be built.
  std::string why_not_started;
};

// Runs the setup program and waits for it. A command line that cannot be
// built safely (see InstallerCommandLine) starts nothing.
Installation InstallSqlServerExpress(platform::ProcessLauncher& launcher,
                                     const std::string& exeDir, const std::string& saPassword);

}  // namespace velkor::setup
