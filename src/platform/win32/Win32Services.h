// The Service Control Manager behind platform::ServiceControl (advapi32, as
// Windows XP has it). A query connects with SC_MANAGER_CONNECT and opens the
// service with SERVICE_QUERY_STATUS | SERVICE_QUERY_CONFIG, which every user
// is granted; a change asks for its own right only (SERVICE_START,
// SERVICE_STOP, SERVICE_CHANGE_CONFIG), which administrators have.
#pragma once
#include "platform/ServiceControl.h"

namespace velkor::platform::win32 {

class Win32Services : public ServiceControl {
 public:
  ServiceStatus Query(const std::string& name) override;
  // One connection to the manager for all of them.
  std::vector<ServiceStatus> QueryEach(const std::vector<std::string>& names) override;
  ServiceStart Start(const std::string& name) override;
  ServiceChange Stop(const std::string& name) override;
  ServiceChange SetStartType(const std::string& name, ServiceStatus::StartType start) override;
};

}  // namespace velkor::platform::win32
