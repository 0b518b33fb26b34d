// The Service Control Manager behind platform::ServiceControl (advapi32, as
// Windows XP has it). A query connects with SC_MANAGER_CONNECT and opens the
// service with SERVICE_QUERY_STATUS | SERVICE_QUERY_CONFIG, which every user
// is granted; only Start asks for SERVICE_START.
#pragma once
#include "platform/ServiceControl.h"

namespace velkor::platform::win32 {

class Win32Services : public ServiceControl {
 public:
  ServiceStatus Query(const std::string& name) override;
  ServiceStart Start(const std::string& name) override;
};

}  // namespace velkor::platform::win32
