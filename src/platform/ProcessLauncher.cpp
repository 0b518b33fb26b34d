#include "platform/ProcessLauncher.h"

namespace velkor::platform {

ProgramAndArguments SplitProgram(const std::string& command_line) {
  ProgramAndArguments split;
  std::size_t at = 0;
  if (!command_line.empty() && command_line[0] == '"') {
    const std::size_t close = command_line.find('"', 1);
    split.program = command_line.substr(1, close == std::string::npos ? std::string::npos
                                                                       : close - 1);
    at = close == std::string::npos ? command_line.size() : close + 1;
  } else {
    at = command_line.find_first_of(" \t");
    if (at == std::string::npos) at = command_line.size();
    split.program = command_line.substr(0, at);
  }
  while (at < command_line.size() && (command_line[at] == ' ' || command_line[at] == '\t')) ++at;
  split.arguments = command_line.substr(at);
  return split;
}

}  // namespace velkor::platform
