// Start-up of Sihirbaz.com, the console twin of Sihirbaz.exe: the same
// unattended check, for a prompt, a batch file or PowerShell, which wait for a
// console program and read its exit code (they pick Sihirbaz.com before
// Sihirbaz.exe for "Sihirbaz"). It links no window system, so it starts as
// fast as a program that only reads the registry and connects. Without
// arguments it starts the window program beside it and returns at once.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/win32/SystemErrorText.h"
#include "platform/win32/Wide.h"
#include "platform/win32/Win32Files.h"
#include "profile/ExeDir.h"
#include "profile/Messages.h"
#include "ui/CheckMode.h"
#include "ui/win32/CheckConsole.h"
#include "ui/win32/SystemServices.h"

namespace {

using velkor::platform::win32::Wide;

// Starts Sihirbaz.exe from this program's folder, with this program's show
// request (a shortcut set to start maximised, say), and does not wait for it.
// 0 when it started; otherwise the usage code, with the reason on standard error.
int StartWindowProgram() {
  const std::string own = velkor::platform::win32::ModuleFileName(MAX_PATH);
  const std::wstring program = Wide(velkor::profile::ExeDirOf(own) + "Sihirbaz.exe");
  std::wstring command = L"\"" + program + L"\"";
  std::vector<wchar_t> buffer(command.begin(), command.end());
  buffer.push_back(L'\0');
  STARTUPINFOW own_startup{};
  own_startup.cb = sizeof own_startup;
  GetStartupInfoW(&own_startup);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (own_startup.dwFlags & STARTF_USESHOWWINDOW) {
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = own_startup.wShowWindow;
  }
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &process)) {
    const DWORD error = GetLastError();
    velkor::ui::win32::WriteStandardError(
        velkor::profile::Say(velkor::profile::Msg::ProgramNotStarted,
                             velkor::platform::win32::Narrow(program),
                             velkor::platform::win32::SystemErrorText(error)) +
        "\r\n");
    return static_cast<int>(velkor::ui::kUsageExitCode);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return 0;
}

}  // namespace

int wmain(int, wchar_t**) {
  const velkor::ui::CommandLine command_line =
      velkor::ui::ParseCommandLine(velkor::ui::win32::ProgramArguments());
  if (command_line.mode == velkor::ui::CommandLine::Window) return StartWindowProgram();
  velkor::ui::win32::SystemServices services = velkor::ui::win32::MakeSystemServices();
  velkor::platform::Platform platform = services.View();
  return static_cast<int>(
      velkor::ui::win32::RunCommandLine(command_line, platform, [](const std::string&) {}));
}
