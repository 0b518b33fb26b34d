// Starting a program and waiting for it to end, and this program's own rights.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace velkor::platform {

// The system's numbers for the two refusals a start through elevation meets.
// A program that asks for elevation (setup programs do) cannot be started
// by one that is not elevated:
inline constexpr std::uint32_t kErrorElevationRequired = 740;
// The user refused the system's prompt for administrator rights:
inline constexpr std::uint32_t kErrorCancelled = 1223;

// What became of starting a program.
struct Launch {
  bool started = false;
  std::uint32_t exit_code = 0;  // started and waited for: its exit code
  std::uint32_t error = 0;      // not started: the system's error number
  std::string error_text;       // not started: the system's text for it
};

// Whether this program runs with every right its user can be given.
enum class Elevation {
  NotElevated,  // it can be started again elevated: the system asks the user
  Elevated,     // it has them all
  Unknown,      // a Windows without User Account Control (XP, Server 2003)
};

// A command line split as the system splits off the program's name: a name
// that starts with a double quote runs to the next one (the quotes are not
// part of it), any other to the first space or tab. The arguments are what
// follows the spaces and tabs after the name, as written.
struct ProgramAndArguments {
  std::string program;
  std::string arguments;
};
ProgramAndArguments SplitProgram(const std::string& command_line);

// The arguments after the program's name, split as the system's
// CommandLineToArgvW splits them: spaces and tabs part arguments outside
// double quotes; 2n backslashes before a quote are n backslashes and the
// quote opens or closes a quoted part, 2n+1 are n and a literal quote;
// backslashes before anything else are themselves; in a run of quotes, every
// third one is a literal quote. Written here so that a program needs no
// shell library to read its own command line.
std::vector<std::string> SplitArguments(const std::string& command_line);

class ProcessLauncher {
 public:
  virtual ~ProcessLauncher() = default;
  // Starts the command line (its first, quoted token is the program) in a new
  // console with the show-window request, waits without time limit and returns
  // the exit code. An exit code that cannot be read is 0xFFFFFFFF.
  virtual Launch RunAndWait(const std::string& command_line, std::uint16_t show_state) = 0;
  // Starts `program` with `parameters` through the shell, asking the system
  // to elevate it (on Windows with User Account Control, the prompt for
  // administrator rights), with the show-window request; waits as RunAndWait.
  // A refused prompt is a start that failed with kErrorCancelled.
  virtual Launch RunElevatedAndWait(const std::string& program, const std::string& parameters,
                                    std::uint16_t show_state) = 0;
  virtual Elevation OwnElevation() = 0;
  // Starts this program again, elevated, with the arguments it was started
  // with, and returns at once.
  virtual Launch RestartElevated() = 0;
};

}  // namespace velkor::platform
