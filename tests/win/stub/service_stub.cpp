// Stands in for a SQL Server service (MSSQL$VELKOR2010, SQLBrowser) in the
// tests of the look at the server and of its repairs. Registered with
// `sc create NAME binPath= "C:\...\service_stub.exe [fail] [log FILE]
// [tds FOLDER]"` and started by the Service Control Manager, it connects to
// it with StartServiceCtrlDispatcherW, reports SERVICE_RUNNING and runs until
// SERVICE_CONTROL_STOP (or shutdown). With "fail" on its command line it
// reports SERVICE_STOPPED with exit code 1 at once, as a service whose
// start fails does (the SCM then has it stopped). Started outside the SCM it
// ends with 2.
//
// "log FILE": appends "running" and "stopped" to FILE as it reports them, so
// that a test sees a restart. "tds FOLDER": makes the TDS test server whose
// configuration is FOLDER\server.conf answer for the instance as the real
// services would: its Browser silent unless SQLBrowser runs, listing
// VELKOR2010 without TCP/IP while the instance runs with TCP/IP disabled (as
// its registry said when it started: SuperSocketNetLib\Tcp Enabled of
// MSSQL.1, 32-bit view). Each service keeps its state in FOLDER (instance.state,
// browser.state), and either rewrites server.conf from FOLDER\base.conf and
// both states, replacing it whole.
#include <windows.h>

#include <cwchar>
#include <string>

namespace {

SERVICE_STATUS_HANDLE status_handle = nullptr;
HANDLE stop_event = nullptr;
bool fail = false;
std::wstring log_file;
std::wstring tds_folder;
bool is_instance = false;  // MSSQL$...: else the Browser

std::string ReadAll(const std::wstring& path) {
  std::string text;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return text;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
  CloseHandle(file);
  return text;
}

// Replaces `path` whole with `text`: written beside it, then renamed over it.
void WriteWhole(const std::wstring& path, const std::string& text) {
  const std::wstring beside = path + L".new";
  HANDLE file = CreateFileW(beside.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
  MoveFileExW(beside.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

void Append(const std::wstring& path, const std::string& line) {
  HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  const std::string text = line + "\r\n";
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

// The instance's TCP/IP setting as its registry holds it.
bool TcpEnabled() {
  DWORD enabled = 0, size = sizeof enabled;
  HKEY key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                    L"SOFTWARE\\Microsoft\\Microsoft SQL Server\\MSSQL.1\\MSSQLServer\\"
                    L"SuperSocketNetLib\\Tcp",
                    0, KEY_READ | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS)
    return false;
  RegQueryValueExW(key, L"Enabled", nullptr, nullptr, reinterpret_cast<BYTE*>(&enabled), &size);
  RegCloseKey(key);
  return enabled != 0;
}

// This service's state for the test server, then the server's configuration
// from both services' states.
void TellTheTestServer(bool running) {
  if (tds_folder.empty()) return;
  const std::wstring own = tds_folder + (is_instance ? L"\\instance.state" : L"\\browser.state");
  WriteWhole(own, !running ? "stopped" : is_instance ? (TcpEnabled() ? "tcp 1" : "tcp 0") : "running");
  const std::string browser = ReadAll(tds_folder + L"\\browser.state");
  const std::string instance = ReadAll(tds_folder + L"\\instance.state");
  const char* mode = browser != "running"  ? "silent"
                     : instance == "tcp 1" ? "answer"
                     : instance == "tcp 0" ? "np_only"
                                           : "silent";
  WriteWhole(tds_folder + L"\\server.conf",
             ReadAll(tds_folder + L"\\base.conf") + "\nbrowser " + mode + "\n");
}

void Report(DWORD state, DWORD exit_code) {
  if (state == SERVICE_RUNNING || state == SERVICE_STOPPED) {
    if (!log_file.empty()) Append(log_file, state == SERVICE_RUNNING ? "running" : "stopped");
    TellTheTestServer(state == SERVICE_RUNNING);
  }
  SERVICE_STATUS status{};
  status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  status.dwCurrentState = state;
  status.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN : 0;
  status.dwWin32ExitCode = exit_code;
  SetServiceStatus(status_handle, &status);
}

DWORD WINAPI Control(DWORD control, DWORD, void*, void*) {
  if (control == SERVICE_CONTROL_STOP || control == SERVICE_CONTROL_SHUTDOWN) {
    Report(SERVICE_STOP_PENDING, NO_ERROR);
    SetEvent(stop_event);
    return NO_ERROR;
  }
  return control == SERVICE_CONTROL_INTERROGATE ? NO_ERROR : ERROR_CALL_NOT_IMPLEMENTED;
}

void WINAPI ServiceMain(DWORD, wchar_t** argv) {
  const wchar_t* name = argv && argv[0] ? argv[0] : L"";
  is_instance = std::wcsncmp(name, L"MSSQL$", 6) == 0;
  status_handle = RegisterServiceCtrlHandlerExW(name, Control, nullptr);
  if (!status_handle) return;
  if (fail) {
    // ERROR_SERVICE_SPECIFIC_ERROR's kind of refusal, told in the exit code.
    Report(SERVICE_STOPPED, 1);
    return;
  }
  stop_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  Report(SERVICE_RUNNING, NO_ERROR);
  WaitForSingleObject(stop_event, INFINITE);
  Report(SERVICE_STOPPED, NO_ERROR);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::wcscmp(argv[i], L"fail") == 0) fail = true;
    if (std::wcscmp(argv[i], L"log") == 0 && i + 1 < argc) log_file = argv[++i];
    if (std::wcscmp(argv[i], L"tds") == 0 && i + 1 < argc) tds_folder = argv[++i];
  }
  // The name is ignored for a SERVICE_WIN32_OWN_PROCESS service.
  wchar_t name[] = L"";
  SERVICE_TABLE_ENTRYW table[] = {{name, ServiceMain}, {nullptr, nullptr}};
  return StartServiceCtrlDispatcherW(table) ? 0 : 2;
}
