// The program's command line: the unattended check with its report on the
// console or in a file, and the usage text for anything else.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "ui/CheckMode.h"

namespace velkor::ui::win32 {

// The arguments after the program's name, as UTF-8.
std::vector<std::string> ProgramArguments();

// Runs the check or shows the usage, as `line` says; returns the exit code.
std::uint32_t RunCommandLine(const CommandLine& line, platform::Platform& platform,
                             const std::string& title);

// Writes text to the standard error of whatever started the program: its
// console, or the handle it was given. False when there is none or it takes
// nothing.
bool WriteStandardError(const std::string& text);

// Puts text on the clipboard as Unicode text; false when the clipboard is busy.
bool CopyTextToClipboard(void* owner_window, const std::string& text);

}  // namespace velkor::ui::win32
