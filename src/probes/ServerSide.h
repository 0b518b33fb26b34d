// The product's instance seen from the machine that hosts it. There the
// connecting rows reach VELKOR2010 locally (the native client through shared
// memory), so they pass while every client may be locked out; and when they
// fail, the instance's own registry and services say why better than any
// driver. Looked at, reading only, when the connection settings name this
// machine or row 4 reads "Server": the instance's configuration (both
// registry views), its service and the SQL Server Browser's, and the firewall.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Firewall.h"
#include "platform/Platform.h"

namespace velkor::probes {

inline constexpr const char* kInstanceService = "MSSQL$VELKOR2010";
inline constexpr const char* kBrowserService = "SQLBrowser";
inline constexpr std::uint16_t kBrowserPort = 1434;
// Where SQL Server keeps its instances, under HKEY_LOCAL_MACHINE.
inline constexpr const char* kSqlServerKey = "SOFTWARE\\Microsoft\\Microsoft SQL Server";

// Whether `server`, as the connection settings write it, names this
// machine: ".", "(local)", "localhost", a loopback address, or one of the
// computer's own names or addresses. The name is not looked up: nothing
// goes over the network, so the look never keeps the window waiting.
bool NamesThisMachine(platform::Network& network, const std::string& server);

// The instance's own settings, read from HKEY_LOCAL_MACHINE.
struct InstanceConfig {
  bool found = false;  // Instance Names\SQL lists VELKOR2010 in one of the views
  std::string key;     // its key under kSqlServerKey ("MSSQL.1")
  platform::RegView view = platform::RegView::Program;
  std::uint32_t login_mode = 0;  // 1 Windows logins only, 2 mixed; 0 not read
  platform::Answer tcp_enabled = platform::Answer::Unknown;
  std::string tcp_port;      // IPAll's fixed port; empty: none
  std::string dynamic_port;  // IPAll's dynamic port (as the instance last took it)
  std::string problem;       // why it was not found, or a part not read
};
// Looks in the program's view first, then in the native one, where a 64-bit
// SQL Server writes.
InstanceConfig ReadInstanceConfig(platform::RegistryBackend& registry);

struct ServerSideLook {
  bool named = false;    // the connection settings name this machine
  bool flagged = false;  // row 4 reads "Server"
  bool looked() const { return named || flagged; }
  InstanceConfig config;
  platform::ServiceStatus instance;  // MSSQL$VELKOR2010
  platform::ServiceStatus browser;   // SQLBrowser
  platform::FirewallLook firewall;
};

// Looks when `server` names this machine or `flagged`; otherwise only says so.
ServerSideLook LookAtServerSide(platform::Platform& platform, const std::string& server,
                                bool flagged);

// The program a service's configuration runs, without quotes and arguments.
std::string ProgramOfService(const std::string& command_line);

// What on this machine keeps a connecting row from the instance it hosts:
// the service missing, disabled or stopped, Windows logins only, TCP/IP off.
// Named only when the settings name this machine and it hosts the instance
// (the registry lists it, or its service is there), and only where it
// explains the row's `cause`: a server that answered (a login or database
// refused) runs, so only Windows logins only explains a refused login.
struct LocalCause {
  std::string code;       // empty: nothing local to name
  std::string sentences;  // what is wrong and what to do
};
LocalCause LocalCauseOf(const ServerSideLook& look, const std::string& cause);

// The one change the wizard makes to the server: starting the instance's
// service (after the user's Yes), waited for until it runs, stops again or
// `deadline_ms` passes.
struct ServiceStartResult {
  bool running = false;
  bool denied = false;  // refused for want of rights
  std::string why;      // not running: why, in plain English
};
inline constexpr std::uint32_t kServiceStartMs = 30000;
inline constexpr std::uint32_t kServicePollMs = 250;
ServiceStartResult StartServiceAndWait(platform::ServiceControl& services,
                                       platform::Threads& threads, const std::string& name,
                                       std::uint32_t deadline_ms = kServiceStartMs);

// Whether other machines can reach the instance on this server, and if not,
// why: the "Clients:" line of the reports.
struct ClientsReach {
  bool present = false;  // this machine was looked at as the server
  platform::Answer reachable = platform::Answer::Unknown;
  // Stable codes, in the order the line names them; windows_logins_only may
  // stand beside a reachable instance (clients reach it but cannot log in).
  std::vector<std::string> causes;
  std::string line;  // "Clients: ..."
};
ClientsReach ClientsReachOf(const ServerSideLook& look);

}  // namespace velkor::probes
