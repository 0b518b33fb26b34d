// Process creation for the installer action (a new console, the requested
// show state, a wait without time limit for the exit code), the start through
// the shell that can ask for elevation, and this program's own elevation.
// The shell's and COM's functions are looked up when first needed, so that
// what links this does not import them.
#pragma once
#include "platform/ProcessLauncher.h"

namespace velkor::platform::win32 {

class Win32ProcessLauncher : public ProcessLauncher {
 public:
  Launch RunAndWait(const std::string& command_line, std::uint16_t show_state) override;
  Launch RunElevatedAndWait(const std::string& program, const std::string& parameters,
                            std::uint16_t show_state) override;
  Elevation OwnElevation() override;
  Launch RestartElevated() override;
};

}  // namespace velkor::platform::win32
