// The program's command line: the unattended check with its report on the
// console or in a file, and the usage text for anything else. Shared by
// Sihirbaz.exe and Sihirbaz.com, and linking no window system: nothing here
// may call user32, gdi32, shell32 or the common controls and dialogs.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "ui/CheckMode.h"

namespace velkor::ui::win32 {

// The arguments after the program's name, as UTF-8.
std::vector<std::string> ProgramArguments();

// Runs the check or the installation, or writes the usage, as `line` says,
// in the language it names (the process's from then on); returns the exit
// code.
// The usage goes to standard error, or, when there is none, to
// `usage_elsewhere` (may be empty). While the check runs, Ctrl+C, Ctrl+Break
// and the console's closing stop it (kInterruptedExitCode, no report written),
// and a standard error that is a console shows which row is being checked
// (for the installation: what is being done; a setup that started is
// waited for, whatever is pressed).
// A report file is written beside its place and then put in it, so that no
// half-written report ever stands under its name.
std::uint32_t RunCommandLine(const CommandLine& line, platform::Platform& platform,
                             const std::function<void(const std::string&)>& usage_elsewhere);

// The window program's: the usage in a message box titled `title` when there
// is no console to write it to (ui/win32/UsageBox.cpp).
std::uint32_t RunCommandLine(const CommandLine& line, platform::Platform& platform,
                             const std::string& title);

// Writes text to the standard error of whatever started the program: its
// console, or the handle it was given. False when there is none or it takes
// nothing.
bool WriteStandardError(const std::string& text);

}  // namespace velkor::ui::win32
