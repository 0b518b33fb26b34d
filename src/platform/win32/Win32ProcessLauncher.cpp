#include "platform/win32/Win32ProcessLauncher.h"

#include <windows.h>

#include <vector>

#include "platform/win32/Wide.h"

namespace velkor::platform::win32 {

std::optional<std::uint32_t> Win32ProcessLauncher::RunAndWait(const std::string& command_line,
                                                              std::uint16_t show_state) {
  // CreateProcessW may write into the command line, so it gets a copy of its own.
  const std::wstring wide = Wide(command_line);
  std::vector<wchar_t> buffer(wide.begin(), wide.end());
  buffer.push_back(L'\0');

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = show_state;
  PROCESS_INFORMATION process{};

  // No application name: the program is the command line's first, quoted
  // token. The wizard's environment and current folder are inherited.
  if (!CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE,
                      CREATE_NEW_CONSOLE | NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startup,
                      &process))
    return std::nullopt;

  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exit_code = 0;
  const bool read = GetExitCodeProcess(process.hProcess, &exit_code) != 0;
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  // An exit code that cannot be read is reported as the "not started" code.
  return read ? exit_code : 0xFFFFFFFFu;
}

}  // namespace velkor::platform::win32
