// Stands in for the SQL Server 2005 Express setup program in the installer
// tests. Beside itself it
// - records the command line it was started with (UTF-16, as received) in
//   received.txt, and its start-up flags, show state and current folder in
//   startup.txt;
// - with summary.txt beside it, writes those bytes as the setup's summary
//   log, where a 32-bit setup writes it: Microsoft SQL Server\90\Setup
//   Bootstrap\LOG\Summary.txt under the Program Files folder that the
//   registry's 32-bit view names (folders made as needed);
// - with register.txt beside it, registers the VELKOR2010 instance as the
//   setup does: listed under Instance Names\SQL (32-bit view) and a service
//   MSSQL$VELKOR2010 (demand start, this program as its binary);
// - ends with the exit code written as decimal text in exitcode.txt (0 when
//   there is none).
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

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The Program Files folder a 32-bit program is given, from the registry's
// 32-bit view.
std::wstring ProgramFiles32() {
  wchar_t folder[MAX_PATH] = L"C:\\Program Files";
  DWORD size = sizeof folder;
  HKEY key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion", 0,
                    KEY_QUERY_VALUE | KEY_WOW64_32KEY, &key) == ERROR_SUCCESS) {
    RegQueryValueExW(key, L"ProgramFilesDir", nullptr, nullptr, reinterpret_cast<BYTE*>(folder),
                     &size);
    RegCloseKey(key);
  }
  return folder;
}

// Copies summary.txt beside this program to the summary log's place.
int WriteSummaryLog() {
  const std::wstring source = Beside(L"summary.txt");
  if (!Exists(source)) return 0;
  std::wstring path = ProgramFiles32();
  for (const wchar_t* part :
       {L"\\Microsoft SQL Server", L"\\90", L"\\Setup Bootstrap", L"\\LOG"}) {
    path += part;
    CreateDirectoryW(path.c_str(), nullptr);
  }
  return CopyFileW(source.c_str(), (path + L"\\Summary.txt").c_str(), FALSE) ? 0 : 96;
}

int RegisterInstance() {
  if (!Exists(Beside(L"register.txt"))) return 0;
  HKEY key;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE,
                      L"SOFTWARE\\Microsoft\\Microsoft SQL Server\\Instance Names\\SQL", 0,
                      nullptr, 0, KEY_SET_VALUE | KEY_WOW64_32KEY, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return 95;
  const wchar_t value[] = L"MSSQL.1";
  RegSetValueExW(key, L"VELKOR2010", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), sizeof value);
  RegCloseKey(key);
  const SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE);
  if (!manager) return 94;
  wchar_t self[MAX_PATH * 4];
  GetModuleFileNameW(nullptr, self, sizeof self / sizeof self[0]);
  const std::wstring binary = L"\"" + std::wstring(self) + L"\"";
  const SC_HANDLE service =
      CreateServiceW(manager, L"MSSQL$VELKOR2010", L"SQL Server (VELKOR2010)", SERVICE_QUERY_STATUS,
                     SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL,
                     binary.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr);
  const bool made = service || GetLastError() == ERROR_SERVICE_EXISTS;
  if (service) CloseServiceHandle(service);
  CloseServiceHandle(manager);
  return made ? 0 : 93;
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

  if (const int failed = WriteSummaryLog()) return failed;
  if (const int failed = RegisterInstance()) return failed;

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
