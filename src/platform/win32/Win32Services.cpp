#include "platform/win32/Win32Services.h"

#include <windows.h>

#include <vector>

#include "platform/win32/SystemErrorText.h"
#include "platform/win32/Wide.h"
#include "profile/Messages.h"

namespace velkor::platform::win32 {

namespace {

// A service-manager handle, closed when it goes.
class ScHandle {
 public:
  explicit ScHandle(SC_HANDLE handle) : handle_(handle) {}
  ~ScHandle() {
    if (handle_) CloseServiceHandle(handle_);
  }
  ScHandle(const ScHandle&) = delete;
  ScHandle& operator=(const ScHandle&) = delete;
  SC_HANDLE get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  SC_HANDLE handle_;
};

ServiceStatus::State StateOf(DWORD state) {
  switch (state) {
    case SERVICE_RUNNING: return ServiceStatus::Running;
    case SERVICE_STOPPED: return ServiceStatus::Stopped;
    case SERVICE_START_PENDING: return ServiceStatus::Starting;
    case SERVICE_STOP_PENDING: return ServiceStatus::Stopping;
    default: return ServiceStatus::Paused;
  }
}

ServiceStatus::StartType StartOf(DWORD start) {
  switch (start) {
    case SERVICE_AUTO_START: return ServiceStatus::Automatic;
    case SERVICE_DEMAND_START: return ServiceStatus::Manual;
    case SERVICE_DISABLED: return ServiceStatus::Disabled;
    case SERVICE_BOOT_START:
    case SERVICE_SYSTEM_START: return ServiceStatus::Boot;
    default: return ServiceStatus::UnknownStart;
  }
}

std::string Why(DWORD error) { return SystemErrorText(error); }

}  // namespace

ServiceStatus Win32Services::Query(const std::string& name) {
  ServiceStatus status;
  ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  if (!manager) {
    status.error = profile::Say(profile::Msg::ServiceManagerNotOpened, Why(GetLastError()));
    return status;
  }
  ScHandle service(OpenServiceW(manager.get(), Wide(name).c_str(),
                                SERVICE_QUERY_STATUS | SERVICE_QUERY_CONFIG));
  if (!service) {
    const DWORD error = GetLastError();
    if (error == ERROR_SERVICE_DOES_NOT_EXIST) {
      status.state = ServiceStatus::Missing;
      return status;
    }
    status.error = profile::Say(profile::Msg::ServiceNotOpenedForQuery, name, Why(error));
    return status;
  }
  SERVICE_STATUS now{};
  if (!QueryServiceStatus(service.get(), &now)) {
    status.error = profile::Say(profile::Msg::ServiceStateUnreadable, name, Why(GetLastError()));
    return status;
  }
  status.state = StateOf(now.dwCurrentState);
  DWORD needed = 0;
  QueryServiceConfigW(service.get(), nullptr, 0, &needed);
  if (needed == 0) return status;
  // The structure and its strings, aligned for the structure.
  std::vector<QUERY_SERVICE_CONFIGW> buffer(needed / sizeof(QUERY_SERVICE_CONFIGW) + 1);
  auto* config = buffer.data();
  const DWORD size = static_cast<DWORD>(buffer.size() * sizeof(QUERY_SERVICE_CONFIGW));
  if (QueryServiceConfigW(service.get(), config, size, &needed)) {
    status.start = StartOf(config->dwStartType);
    if (config->lpBinaryPathName) status.program = Narrow(config->lpBinaryPathName);
  }
  return status;
}

ServiceStart Win32Services::Start(const std::string& name) {
  ServiceStart start;
  ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  SC_HANDLE opened = manager ? OpenServiceW(manager.get(), Wide(name).c_str(),
                                            SERVICE_START | SERVICE_QUERY_STATUS)
                             : nullptr;
  ScHandle service(opened);
  if (!service || !StartServiceW(service.get(), 0, nullptr)) {
    start.error = GetLastError();
    start.denied = start.error == ERROR_ACCESS_DENIED;
    start.error_text = Why(start.error);
    return start;
  }
  start.started = true;
  return start;
}

}  // namespace velkor::platform::win32
