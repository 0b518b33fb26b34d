// Starting a program and waiting for it to end.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace velkor::platform {

class ProcessLauncher {
 public:
  virtual ~ProcessLauncher() = default;
  // Starts the command line (its first, quoted token is the program) in a new
  // console with the show-window request, waits without time limit and returns
  // the exit code; nullopt when the process could not be started.
  virtual std::optional<std::uint32_t> RunAndWait(const std::string& command_line,
                                                  std::uint16_t show_state) = 0;
};

}  // namespace velkor::platform
