#include "ui/win32/SystemServices.h"

#include "platform/odbc/OdbcConnection.h"
#include "platform/win32/Win32Files.h"
#include "platform/win32/Win32Firewall.h"
#include "platform/win32/Win32Machine.h"
#include "platform/win32/Win32Network.h"
#include "platform/win32/Win32ProcessLauncher.h"
#include "platform/win32/Win32Registry.h"
#include "platform/win32/Win32Services.h"
#include "platform/win32/Win32Threads.h"
#include "platform/win32/Win32Version.h"

namespace velkor::ui::win32 {

SystemServices MakeSystemServices() {
  SystemServices services;
  services.registry = std::make_unique<platform::win32::Win32Registry>();
  services.files = std::make_unique<platform::win32::Win32Files>();
  services.version = std::make_unique<platform::win32::Win32Version>();
  services.databases = std::make_unique<platform::odbc::OdbcConnectionFactory>();
  services.processes = std::make_unique<platform::win32::Win32ProcessLauncher>();
  services.threads = std::make_unique<platform::win32::Win32Threads>();
  services.network = std::make_unique<platform::win32::Win32Network>();
  services.services = std::make_unique<platform::win32::Win32Services>();
  services.firewall = std::make_unique<platform::win32::Win32Firewall>();
  services.machine = std::make_unique<platform::win32::Win32Machine>();
  return services;
}

}  // namespace velkor::ui::win32
