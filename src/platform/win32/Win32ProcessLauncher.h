// Process creation for the installer action: a new console, the requested
// show state, and a wait without time limit for the exit code.
#pragma once
#include "platform/ProcessLauncher.h"

namespace velkor::platform::win32 {

class Win32ProcessLauncher : public ProcessLauncher {
 public:
  std::optional<std::uint32_t> RunAndWait(const std::string& command_line,
                                          std::uint16_t show_state) override;
};

}  // namespace velkor::platform::win32
