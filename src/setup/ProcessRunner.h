// Starting a program and waiting for its exit code, with the command line held
// to the size the installer action allows.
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

// Starts the command line as a new process and waits for it; returns its exit
// code, or -1 when it could not be started. A command line longer than
// kMaxCommandLine is refused without starting anything (-1).
int RunAndWait(platform::ProcessLauncher& launcher, const std::string& commandLine,
               std::uint16_t showState);

}  // namespace velkor::setup
