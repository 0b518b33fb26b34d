// The window program's command line: the same as the console program's, with
// the usage shown in a box when it was started without a console.
#include <windows.h>

#include "platform/win32/Wide.h"
#include "ui/win32/CheckConsole.h"

namespace velkor::ui::win32 {

std::uint32_t RunCommandLine(const CommandLine& line, platform::Platform& platform,
                             const std::string& title) {
  return RunCommandLine(line, platform, [&title](const std::string& text) {
    MessageBoxW(nullptr, platform::win32::Wide(text).c_str(),
                platform::win32::Wide(title).c_str(), MB_OK | MB_ICONERROR);
  });
}

}  // namespace velkor::ui::win32
