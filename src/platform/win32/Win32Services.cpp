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

// The service `name` through an open manager.
ServiceStatus QueryWith(SC_HANDLE manager, const std::string& name) {
  ServiceStatus status;
  ScHandle service(OpenServiceW(manager, Wide(name).c_str(),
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
  // The structure and its strings, aligned for the structure: at most 8 KB,
  // so one call, each a round trip to the service manager, is enough; more
  // is asked for should a system ever need it.
  DWORD needed = 8192;
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::vector<QUERY_SERVICE_CONFIGW> buffer(needed / sizeof(QUERY_SERVICE_CONFIGW) + 1);
    auto* config = buffer.data();
    const DWORD size = static_cast<DWORD>(buffer.size() * sizeof(QUERY_SERVICE_CONFIGW));
    if (QueryServiceConfigW(service.get(), config, size, &needed)) {
      status.start = StartOf(config->dwStartType);
      if (config->lpBinaryPathName) status.program = Narrow(config->lpBinaryPathName);
      break;
    }
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
  }
  return status;
}

ServiceStatus ManagerRefused(DWORD error) {
  ServiceStatus status;
  status.error = profile::Say(profile::Msg::ServiceManagerNotOpened, Why(error));
  return status;
}

// A change asked of `name` with `rights`: opened, then `act` (which returns
// FALSE with the system's error, as the calls it makes do).
template <class Act>
ServiceChange Change(const std::string& name, DWORD rights, const Act& act) {
  ServiceChange change;
  ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  SC_HANDLE opened = manager ? OpenServiceW(manager.get(), Wide(name).c_str(), rights) : nullptr;
  ScHandle service(opened);
  if (!service || !act(service.get())) {
    change.error = GetLastError();
    change.denied = change.error == ERROR_ACCESS_DENIED;
    change.error_text = Why(change.error);
    return change;
  }
  change.done = true;
  return change;
}

}  // namespace

ServiceStatus Win32Services::Query(const std::string& name) {
  ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  if (!manager) return ManagerRefused(GetLastError());
  return QueryWith(manager.get(), name);
}

std::vector<ServiceStatus> Win32Services::QueryEach(const std::vector<std::string>& names) {
  std::vector<ServiceStatus> statuses;
  ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  const DWORD refused = manager ? 0 : GetLastError();
  for (const auto& name : names)
    statuses.push_back(manager ? QueryWith(manager.get(), name) : ManagerRefused(refused));
  return statuses;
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

ServiceChange Win32Services::Stop(const std::string& name) {
  return Change(name, SERVICE_STOP, [](SC_HANDLE service) {
    SERVICE_STATUS status{};
    return ControlService(service, SERVICE_CONTROL_STOP, &status);
  });
}

ServiceChange Win32Services::SetStartType(const std::string& name,
                                          ServiceStatus::StartType start) {
  DWORD type = SERVICE_DEMAND_START;
  if (start == ServiceStatus::Automatic) type = SERVICE_AUTO_START;
  if (start == ServiceStatus::Disabled) type = SERVICE_DISABLED;
  return Change(name, SERVICE_CHANGE_CONFIG, [type](SC_HANDLE service) {
    return ChangeServiceConfigW(service, SERVICE_NO_CHANGE, type, SERVICE_NO_CHANGE, nullptr,
                                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  });
}

}  // namespace velkor::platform::win32
