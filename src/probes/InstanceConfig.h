// The product's instance as its own registry keeps it on the machine that
// hosts it: which key holds it, in which registry view, whether it takes SQL
// logins and TCP/IP connections, and its TCP port. Read only.
#pragma once
#include <cstdint>
#include <string>

#include "platform/Firewall.h"
#include "platform/RegistryBackend.h"

namespace velkor::probes {

struct InstanceConfig {
  bool found = false;  // Instance Names\SQL lists VELKOR2010 in one of the views
  std::string key;     // its key under profile::kSqlServerKey ("MSSQL.1")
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

// The instance's keys below HKEY_LOCAL_MACHINE, from the root: its
// MSSQLServer key, and the one that holds TCP/IP's Enabled.
std::string ServerKeyPath(const InstanceConfig& config);
std::string TcpKeyPath(const InstanceConfig& config);
// A key of the instance (`path` from the root of HKEY_LOCAL_MACHINE) as a
// person reads it: its full name and the view it is in.
std::string InstanceKeyText(const InstanceConfig& config, const std::string& path);

// The port clients reach the instance on, as text: the fixed one, else the
// dynamic one it last took; empty when neither is written.
std::string InstancePort(const InstanceConfig& config);
// InstancePort as a number; 0 when there is none.
std::uint16_t InstancePortNumber(const InstanceConfig& config);

// The program a service's configuration runs, without quotes and arguments.
std::string ProgramOfService(const std::string& command_line);

}  // namespace velkor::probes
