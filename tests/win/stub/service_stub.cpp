// Stands in for a SQL Server service (MSSQL$VELKOR2010, SQLBrowser) in the
// tests of the look at the server and of the start repair. Registered with
// `sc create NAME binPath= "C:\...\service_stub.exe [fail]"` and started by
// the Service Control Manager, it connects to it with
// StartServiceCtrlDispatcherW, reports SERVICE_RUNNING and runs until
// SERVICE_CONTROL_STOP (or shutdown). With "fail" on its command line it
// reports SERVICE_STOPPED with exit code 1 at once, as a service whose
// start fails does (the SCM then has it stopped). Started outside the SCM it
// ends with 2.
#include <windows.h>

#include <cwchar>

namespace {

SERVICE_STATUS_HANDLE status_handle = nullptr;
HANDLE stop_event = nullptr;
bool fail = false;

void Report(DWORD state, DWORD exit_code) {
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
  status_handle = RegisterServiceCtrlHandlerExW(argv && argv[0] ? argv[0] : L"", Control, nullptr);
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
  for (int i = 1; i < argc; ++i)
    if (std::wcscmp(argv[i], L"fail") == 0) fail = true;
  // The name is ignored for a SERVICE_WIN32_OWN_PROCESS service.
  wchar_t name[] = L"";
  SERVICE_TABLE_ENTRYW table[] = {{name, ServiceMain}, {nullptr, nullptr}};
  return StartServiceCtrlDispatcherW(table) ? 0 : 2;
}
