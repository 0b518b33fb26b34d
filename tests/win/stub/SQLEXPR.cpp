// Stands in for the SQL Server 2005 Express setup program in the installer
// tests: records the command line it was started with (UTF-16, as received)
// in received.txt beside itself, its start-up flags, show state and current
// folder in startup.txt, and ends with the exit code written as decimal text
// in exitcode.txt beside itself (0 when there is none).
#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

std::wstring Beside(const wchar_t* name) {
  wchar_t path[MAX_PATH * 4];
  const DWORD length = GetModuleFileNameW(nullptr, path, sizeof path / sizeof path[0]);
  std::wstring folder(path, length);
  return folder.substr(0, folder.rfind(L'\\') + 1) + name;
}

}  // namespace

int wmain() {
  const wchar_t* received = GetCommandLineW();
  HANDLE out = CreateFileW(Beside(L"received.txt").c_str(), GENERIC_WRITE, 0, nullptr,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) return 97;
  DWORD written = 0;
  const DWORD bytes = static_cast<DWORD>(lstrlenW(received) * sizeof(wchar_t));
  const BOOL ok = WriteFile(out, received, bytes, &written, nullptr);
  CloseHandle(out);
  if (!ok || written != bytes) return 98;

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  GetStartupInfoW(&startup);
  wchar_t folder[MAX_PATH * 4] = {};
  GetCurrentDirectoryW(sizeof folder / sizeof folder[0], folder);
  const std::wstring facts = std::to_wstring(startup.dwFlags) + L"\n" +
                             std::to_wstring(startup.wShowWindow) + L"\n" + folder;
  out = CreateFileW(Beside(L"startup.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) return 97;
  WriteFile(out, facts.data(), static_cast<DWORD>(facts.size() * sizeof(wchar_t)), &written,
            nullptr);
  CloseHandle(out);

  UINT exit_code = 0;
  HANDLE in = CreateFileW(Beside(L"exitcode.txt").c_str(), GENERIC_READ, FILE_SHARE_READ,
                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (in != INVALID_HANDLE_VALUE) {
    char text[32] = {};
    DWORD read = 0;
    ReadFile(in, text, sizeof text - 1, &read, nullptr);
    CloseHandle(in);
    exit_code = static_cast<UINT>(std::strtoll(text, nullptr, 10));
  }
  ExitProcess(exit_code);
}
