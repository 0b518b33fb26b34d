// Starting a program and waiting for its exit code, with the command line held
// to the size the installer action allows. A program that asks for elevation
// (setup programs do) is started through the shell, which can ask for it.
#pragma once
#include <cstdint>
#include <string>

#include "platform/ProcessLauncher.h"

namespace velkor::setup {

// The longest command line accepted, in UTF-16 code units (what the system receives).
inline constexpr std::size_t kMaxCommandLine = 512;
// The exit code that also stands for "could not be started".
inline constexpr int kNotStarted = -1;
// The show-window state of a normal window.
inline constexpr std::uint16_t kShowNormal = 1;

struct ProgramRun {
  int exit_code = kNotStarted;  // kNotStarted also when it could not be started
  // Why it was not started: the system's text for a start it refused, or
  // what the start through elevation met (the prompt for administrator
  // rights refused, or another refusal); empty when it was started, or
  // refused here for its length.
  std::string why_not_started;
  // It ran and was waited for (its exit code may still be kNotStarted's).
  bool started = false;
};

// Starts the command line as a new process and waits for it. A command line
// longer than kMaxCommandLine is refused without starting anything. When the
// system refuses the start because the program asks for elevation, the same
// program and arguments are started through the shell, with the same show
// state, and waited for the same way.
ProgramRun RunProgram(platform::ProcessLauncher& launcher, const std::string& commandLine,
                      std::uint16_t showState);

// RunProgram's exit code: -1 when the program could not be started.
int RunAndWait(platform::ProcessLauncher& launcher, const std::string& commandLine,
               std::uint16_t showState);

}  // namespace velkor::setup
