#include "platform/win32/Win32ProcessLauncher.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <vector>

#include "platform/win32/LateFunctions.h"
#include "platform/win32/SystemErrorText.h"
#include "platform/win32/Wide.h"
#include "platform/win32/Win32Files.h"

namespace velkor::platform::win32 {

namespace {

Launch NotStarted(DWORD error) {
  Launch launch;
  launch.error = error;
  launch.error_text = SystemErrorText(error);
  return launch;
}

// Waits without time limit for the process and reads its exit code; an exit
// code that cannot be read is reported as the "not started" code.
Launch WaitForExit(HANDLE process) {
  Launch launch;
  launch.started = true;
  launch.exit_code = 0xFFFFFFFFu;
  if (!process) return launch;
  WaitForSingleObject(process, INFINITE);
  DWORD exit_code = 0;
  if (GetExitCodeProcess(process, &exit_code)) launch.exit_code = exit_code;
  CloseHandle(process);
  return launch;
}

// COM on the calling thread while the shell starts a program: the shell may
// hand the start to an extension of its own (its documentation asks for it).
// Looked up late: ole32 loads the window system, which the unattended check
// never needs.
class ComForTheShell {
 public:
  ComForTheShell() {
    using Initialize = HRESULT(WINAPI*)(void*, DWORD);
    const auto initialize = LateFunction<Initialize>(L"ole32.dll", "CoInitializeEx");
    initialized_ = initialize &&
                   SUCCEEDED(initialize(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
  }
  ~ComForTheShell() {
    using Uninitialize = void(WINAPI*)();
    if (!initialized_) return;
    if (const auto uninitialize = LateFunction<Uninitialize>(L"ole32.dll", "CoUninitialize"))
      uninitialize();
  }
  ComForTheShell(const ComForTheShell&) = delete;
  ComForTheShell& operator=(const ComForTheShell&) = delete;

 private:
  bool initialized_ = false;
};

// Starts `program` through the shell with the verb "runas", which asks the
// system to elevate it; with `process`, its handle is kept there.
Launch StartElevated(const std::wstring& program, const std::wstring& parameters,
                     std::uint16_t show_state, HANDLE* process) {
  using ShellExecuteExFn = BOOL(WINAPI*)(SHELLEXECUTEINFOW*);
  const auto shell_execute = LateFunction<ShellExecuteExFn>(L"shell32.dll", "ShellExecuteExW");
  if (!shell_execute) return NotStarted(ERROR_PROC_NOT_FOUND);
  ComForTheShell com;
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // Our own boxes say what went wrong; the shell shows none of its own.
  info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI | (process ? SEE_MASK_NOCLOSEPROCESS : 0);
  info.lpVerb = L"runas";
  info.lpFile = program.c_str();
  info.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
  info.nShow = show_state;
  if (!shell_execute(&info)) return NotStarted(GetLastError());
  if (process) *process = info.hProcess;
  Launch launch;
  launch.started = true;
  return launch;
}

}  // namespace

Launch Win32ProcessLauncher::RunAndWait(const std::string& command_line,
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
    return NotStarted(GetLastError());
  CloseHandle(process.hThread);
  return WaitForExit(process.hProcess);
}

Launch Win32ProcessLauncher::RunElevatedAndWait(const std::string& program,
                                                const std::string& parameters,
                                                std::uint16_t show_state) {
  HANDLE process = nullptr;
  const Launch started = StartElevated(Wide(program), Wide(parameters), show_state, &process);
  if (!started.started) return started;
  return WaitForExit(process);
}

Elevation Win32ProcessLauncher::OwnElevation() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return Elevation::Unknown;
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  // Windows before Vista do not know the question and refuse it.
  const bool known =
      GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) != 0;
  CloseHandle(token);
  if (!known) return Elevation::Unknown;
  return elevation.TokenIsElevated ? Elevation::Elevated : Elevation::NotElevated;
}

Launch Win32ProcessLauncher::RestartElevated() {
  const ProgramAndArguments own = SplitProgram(Narrow(GetCommandLineW()));
  return StartElevated(Wide(ModuleFileName(MAX_PATH)), Wide(own.arguments), SW_SHOWNORMAL,
                       nullptr);
}

}  // namespace velkor::platform::win32
