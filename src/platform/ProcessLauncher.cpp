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

std::vector<std::string> SplitArguments(const std::string& command_line) {
  const std::string rest = SplitProgram(command_line).arguments;
  std::vector<std::string> args;
  if (rest.empty()) return args;
  std::string arg;
  std::size_t backslashes = 0;  // right before this character, already in `arg`
  int quotes = 0;               // 1: inside a quoted part
  for (std::size_t at = 0; at < rest.size();) {
    const char c = rest[at];
    if ((c == ' ' || c == '\t') && quotes == 0) {
      args.push_back(arg);
      arg.clear();
      while (at < rest.size() && (rest[at] == ' ' || rest[at] == '\t')) ++at;
      backslashes = 0;
      // Spaces at the end start no argument.
      if (at == rest.size()) return args;
      continue;
    }
    if (c == '\\') {
      arg += c;
      ++backslashes;
      ++at;
      continue;
    }
    if (c != '"') {
      arg += c;
      backslashes = 0;
      ++at;
      continue;
    }
    // A quote: the backslashes before it are halved; an odd one out makes
    // this quote a literal one.
    arg.erase(arg.size() - backslashes / 2 - (backslashes % 2));
    if (backslashes % 2 == 0) {
      ++quotes;
    } else {
      arg += '"';
    }
    backslashes = 0;
    ++at;
    for (; at < rest.size() && rest[at] == '"'; ++at) {
      if (++quotes == 3) {
        arg += '"';
        quotes = 0;
      }
    }
    if (quotes == 2) quotes = 0;
  }
  args.push_back(arg);
  return args;
}

}  // namespace velkor::platform
