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
#include "probes/ClientsReach.h"
#include "probes/InstanceConfig.h"
#include "probes/ThisMachine.h"
#include "profile/ProductProfile.h"

namespace velkor::probes {

inline constexpr const char* kInstanceService = profile::kInstanceService;
inline constexpr const char* kBrowserService = profile::kBrowserService;
inline constexpr std::uint16_t kBrowserPort = 1434;
inline constexpr const char* kSqlServerKey = profile::kSqlServerKey;
// Windows Firewall runs as one of these services: MpsSvc from Vista on,
// SharedAccess on XP and Server 2003. A machine with neither has no Windows
// Firewall, and its firewall is not asked (through COM, which costs a
// window system's start in a console program).
inline constexpr const char* kFirewallServices[] = {"MpsSvc", "SharedAccess"};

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
// The same in two parts, for a look made on another thread: whether this
// machine is the server (its names only; quick), and then the look itself
// at a look that says so.
ServerSideLook ServerSideLookFor(platform::Network& network, const std::string& server,
                                 bool flagged);
void LookAtServer(platform::Platform& platform, ServerSideLook& look);

// A service that runs (or is starting), and one that is there but does not.
bool IsRunning(const platform::ServiceStatus& status);
bool IsDown(const platform::ServiceStatus& status);

// What on this machine keeps a connecting row from the instance it hosts:
// the instance not installed, its service missing, disabled or stopped,
// Windows logins only, TCP/IP off. Named only when the settings name this
// machine, and only where it explains the row's `cause`: a server that
// answered (a login or database refused) runs, so only Windows logins only
// explains a refused login.
struct LocalCause {
  std::string code;       // empty: nothing local to name
  std::string sentences;  // what is wrong and what to do
};
LocalCause LocalCauseOf(const ServerSideLook& look, const std::string& cause);

}  // namespace velkor::probes
