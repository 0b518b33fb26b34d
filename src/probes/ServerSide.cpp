#include "probes/ServerSide.h"

#include "platform/RegistryAccess.h"
#include "probes/ConnectionPath.h"
#include "profile/ProductProfile.h"
#include "profile/Text.h"

namespace velkor::probes {

namespace {

using platform::Answer;
using platform::KeyHandle;
using platform::RegView;
using platform::ServiceStatus;

std::string Lower(const std::string& text) { return profile::LowerCaseText(text); }

bool IsLoopback(const std::string& address) {
  return address.rfind("127.", 0) == 0 || address == "::1" ||
         Lower(address) == "0:0:0:0:0:0:0:1";
}

// One key opened for reading in a view, closed when it goes.
class ViewKey {
 public:
  ViewKey(platform::RegistryBackend& registry, const std::string& path, RegView view)
      : registry_(registry), opening_(registry.OpenInView(profile::RegRoot::LocalMachine, path, view)) {}
  ~ViewKey() { registry_.Close(opening_.key); }
  ViewKey(const ViewKey&) = delete;
  ViewKey& operator=(const ViewKey&) = delete;
  bool open() const { return opening_.key != platform::kNoKey; }
  const platform::KeyOpening& opening() const { return opening_; }

  // A REG_DWORD, or nothing.
  bool Number(const std::string& name, std::uint32_t& out) {
    if (!open()) return false;
    const platform::ValueData data = registry_.QueryData(opening_.key, name, 4);
    if (!data.ok || data.type != platform::kRegDword || data.bytes.size() < 4) return false;
    out = static_cast<std::uint32_t>(data.bytes[0]) | static_cast<std::uint32_t>(data.bytes[1]) << 8 |
          static_cast<std::uint32_t>(data.bytes[2]) << 16 |
          static_cast<std::uint32_t>(data.bytes[3]) << 24;
    return true;
  }
  // A string (or expandable string), trimmed; empty when absent or of another type.
  std::string Text(const std::string& name) {
    if (!open()) return {};
    const platform::ValueInfo info = registry_.QueryInfo(opening_.key, name);
    if (!info.exists || (info.type != platform::kRegSz && info.type != platform::kRegExpandSz))
      return {};
    const platform::ValueData data = registry_.QueryData(opening_.key, name, info.size);
    if (!data.ok) return {};
    return profile::TrimText(platform::DecodeRegistryString(data.bytes));
  }

 private:
  platform::RegistryBackend& registry_;
  platform::KeyOpening opening_;
};

const char* ViewName(RegView view) { return view == RegView::Program ? "32-bit" : "64-bit"; }

std::string InstanceKeyText(const InstanceConfig& config, const std::string& below) {
  return std::string("HKEY_LOCAL_MACHINE\\") + kSqlServerKey + "\\" + config.key + below + " (" +
         ViewName(config.view) + " view)";
}

bool Running(const ServiceStatus& status) {
  return status.state == ServiceStatus::Running || status.state == ServiceStatus::Starting;
}

// A service that is there but does not run, or is not there.
bool Down(const ServiceStatus& status) {
  return status.state != ServiceStatus::Unknown && !Running(status);
}

std::string Port(const InstanceConfig& config) {
  return config.tcp_port.empty() ? config.dynamic_port : config.tcp_port;
}

std::uint16_t PortNumber(const std::string& text) {
  unsigned long value = 0;
  if (text.empty() || text.size() > 5) return 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<unsigned long>(c - '0');
  }
  return value > 0 && value <= 65535 ? static_cast<std::uint16_t>(value) : 0;
}

const std::string kInstance = profile::kInstanceName;
const std::string kServiceNamed =
    "the SQL Server (" + kInstance + ") service (" + std::string(kInstanceService) + ")";

LocalCause WindowsLoginsOnly(const ServerSideLook& look) {
  return {"windows_logins_only",
          kInstance + " on this machine accepts Windows logins only (LoginMode 1 in " +
              InstanceKeyText(look.config, "\\MSSQLServer") +
              "), so sa and the application login can never log in. Set its server "
              "authentication to SQL Server and Windows mode and restart its service."};
}

}  // namespace

bool NamesThisMachine(platform::Network& network, const std::string& server) {
  const std::string host = Lower(HostOfServer(server));
  if (host.empty()) return false;
  if (host == "localhost" || IsLoopback(host)) return true;
  const platform::LocalMachine me = network.ThisMachine();
  for (const auto& name : me.names)
    if (Lower(name) == host) return true;
  for (const auto& address : me.addresses)
    if (Lower(address) == host) return true;
  return false;
}

InstanceConfig ReadInstanceConfig(platform::RegistryBackend& registry) {
  InstanceConfig config;
  const std::string names = std::string(kSqlServerKey) + "\\Instance Names\\SQL";
  for (RegView view : {RegView::Program, RegView::Native}) {
    ViewKey key(registry, names, view);
    const std::string instance_key = key.Text(kInstance);
    if (instance_key.empty()) continue;
    config.found = true;
    config.key = instance_key;
    config.view = view;
    break;
  }
  if (!config.found) {
    config.problem = std::string("HKEY_LOCAL_MACHINE\\") + names + " lists no " + kInstance +
                     " in the 32-bit or the 64-bit view";
    return config;
  }
  const std::string server_key = std::string(kSqlServerKey) + "\\" + config.key + "\\MSSQLServer";
  {
    ViewKey key(registry, server_key, config.view);
    if (!key.Number("LoginMode", config.login_mode)) config.login_mode = 0;
  }
  {
    ViewKey tcp(registry, server_key + "\\SuperSocketNetLib\\Tcp", config.view);
    std::uint32_t enabled = 0;
    if (tcp.Number("Enabled", enabled)) config.tcp_enabled = enabled ? Answer::Yes : Answer::No;
    ViewKey all(registry, server_key + "\\SuperSocketNetLib\\Tcp\\IPAll", config.view);
    config.tcp_port = all.Text("TcpPort");
    config.dynamic_port = all.Text("TcpDynamicPorts");
  }
  if (config.login_mode == 0 || config.tcp_enabled == Answer::Unknown)
    config.problem = InstanceKeyText(config, "\\MSSQLServer") +
                     " holds no readable LoginMode or SuperSocketNetLib\\Tcp Enabled";
  return config;
}

std::string ProgramOfService(const std::string& command_line) {
  const std::string line = profile::TrimText(command_line);
  if (!line.empty() && line[0] == '"') {
    const auto close = line.find('"', 1);
    return close == std::string::npos ? line.substr(1) : line.substr(1, close - 1);
  }
  const auto exe = Lower(line).find(".exe");
  return exe == std::string::npos ? line : line.substr(0, exe + 4);
}

ServerSideLook LookAtServerSide(platform::Platform& platform, const std::string& server,
                                bool flagged) {
  ServerSideLook look;
  look.named = NamesThisMachine(platform.network, server);
  look.flagged = flagged;
  if (!look.looked()) return look;
  look.config = ReadInstanceConfig(platform.registry);
  if (platform.services) {
    look.instance = platform.services->Query(kInstanceService);
    look.browser = platform.services->Query(kBrowserService);
  } else {
    look.instance.error = look.browser.error = "this program cannot ask the services";
  }
  if (platform.firewall) {
    look.firewall = platform.firewall->Look(
        {ProgramOfService(look.instance.program), PortNumber(Port(look.config))});
  } else {
    look.firewall.error = "this program cannot ask the firewall";
  }
  return look;
}

LocalCause LocalCauseOf(const ServerSideLook& look, const std::string& cause) {
  const ServiceStatus& service = look.instance;
  if (!look.named || (!look.config.found && service.state == ServiceStatus::Missing)) return {};
  const bool answered = cause == "login_refused" || cause == "database_missing";
  if (answered) {
    if (cause == "login_refused" && look.config.login_mode == 1) return WindowsLoginsOnly(look);
    return {};
  }
  if (service.state == ServiceStatus::Missing)
    return {"service_missing",
            "This machine, which ACILIS.INI names as the server, has no " +
                std::string(kInstanceService) + " service: " + kInstance +
                " is not installed here. Install it (row 9's Kur), or name the machine that "
                "hosts it in ACILIS.INI."};
  if (Down(service) && service.start == ServiceStatus::Disabled)
    return {"service_disabled",
            "On this machine, the server, " + kServiceNamed +
                " is disabled. Set its start type to Automatic in Services (services.msc) and "
                "start it."};
  if (Down(service))
    return {"service_stopped",
            "On this machine, the server, " + kServiceNamed +
                " is stopped. Start it (this row's Kontrol Et offers to) or in Services "
                "(services.msc)."};
  if (look.config.login_mode == 1) return WindowsLoginsOnly(look);
  if (look.config.tcp_enabled == Answer::No)
    return {"tcp_disabled",
            "TCP/IP is disabled for " + kInstance + " on this machine (Enabled 0 in " +
                InstanceKeyText(look.config, "\\MSSQLServer\\SuperSocketNetLib\\Tcp") +
                "): clients cannot connect; this machine still can, through shared memory. "
                "Enable TCP/IP for the instance and restart its service."};
  return {};
}

ServiceStartResult StartServiceAndWait(platform::ServiceControl& services,
                                       platform::Threads& threads, const std::string& name,
                                       std::uint32_t deadline_ms) {
  ServiceStartResult result;
  const std::uint32_t started = threads.TickMs();
  const platform::ServiceStart start = services.Start(name);
  if (!start.started && start.error != platform::kErrorServiceAlreadyRunning) {
    result.denied = start.denied;
    result.why = "service " + name + " could not be started: " + start.error_text;
    return result;
  }
  for (;;) {
    const ServiceStatus status = services.Query(name);
    if (status.state == ServiceStatus::Running) {
      result.running = true;
      return result;
    }
    if (status.state == ServiceStatus::Stopped || status.state == ServiceStatus::Missing) {
      result.why = "service " + name +
                   " stopped again as it started: it refused to start (the system's event "
                   "log says why)";
      return result;
    }
    if (platform::ElapsedMs(threads, started) >= deadline_ms) {
      result.why = "service " + name + " was not running " + std::to_string(deadline_ms / 1000) +
                   " s after its start" +
                   (status.state == ServiceStatus::Unknown ? " (" + status.error + ")" : "");
      return result;
    }
    threads.SleepMs(kServicePollMs);
  }
}

ClientsReach ClientsReachOf(const ServerSideLook& look) {
  ClientsReach reach;
  if (!look.looked()) return reach;
  reach.present = true;
  std::vector<std::string> blocks;   // what keeps clients out, as the line says it
  std::vector<std::string> unknown;  // what could not be told
  const auto block = [&](const char* code, std::string words) {
    reach.causes.push_back(code);
    blocks.push_back(std::move(words));
  };

  const ServiceStatus& service = look.instance;
  if (!look.config.found && service.state == ServiceStatus::Missing) {
    block("instance_missing", kInstance + " is not installed here");
  } else if (service.state == ServiceStatus::Missing) {
    block("service_missing", "its service " + std::string(kInstanceService) + " is missing");
  } else if (Down(service) && service.start == ServiceStatus::Disabled) {
    block("service_disabled", "its service " + std::string(kInstanceService) + " is disabled");
  } else if (Down(service)) {
    block("service_stopped", "its service " + std::string(kInstanceService) + " is stopped");
  } else if (service.state == ServiceStatus::Unknown) {
    unknown.push_back("its service's state (" + service.error + ")");
  }

  if (look.config.tcp_enabled == Answer::No)
    block("tcp_disabled", "TCP/IP is disabled for it");
  else if (look.config.tcp_enabled == Answer::Unknown && look.config.found)
    unknown.push_back("whether TCP/IP is enabled for it");

  const ServiceStatus& browser = look.browser;
  if (browser.state == ServiceStatus::Missing)
    block("browser_missing", "the SQL Server Browser (SQLBrowser) is not installed");
  else if (Down(browser) && browser.start == ServiceStatus::Disabled)
    block("browser_disabled", "the SQL Server Browser (SQLBrowser) is disabled");
  else if (Down(browser))
    block("browser_stopped", "the SQL Server Browser (SQLBrowser) is stopped");
  else if (browser.state == ServiceStatus::Unknown)
    unknown.push_back("the SQL Server Browser's state (" + browser.error + ")");

  const platform::FirewallLook& wall = look.firewall;
  const std::string port = Port(look.config);
  if (wall.enabled == Answer::Yes) {
    if (wall.instance_allowed == Answer::No)
      block("firewall_blocks_instance",
            "the firewall drops " + kInstance + "'s program (sqlservr.exe)" +
                (port.empty() ? std::string() : " and its TCP port " + port));
    else if (wall.instance_allowed == Answer::Unknown)
      unknown.push_back("whether the firewall lets " + kInstance + " through" +
                        (wall.error.empty() ? std::string() : " (" + wall.error + ")"));
    if (wall.browser_allowed == Answer::No)
      block("firewall_blocks_browser", "the firewall drops UDP 1434 (the SQL Server Browser)");
    else if (wall.browser_allowed == Answer::Unknown)
      unknown.push_back("whether the firewall lets UDP 1434 through");
  } else if (wall.enabled == Answer::Unknown) {
    unknown.push_back("whether the firewall is on" +
                      (wall.error.empty() ? std::string() : " (" + wall.error + ")"));
  }

  const auto joined = [](const std::vector<std::string>& parts) {
    std::string text;
    for (const auto& part : parts) text += (text.empty() ? "" : "; ") + part;
    return text;
  };
  std::string line = "Clients: ";
  if (!blocks.empty()) {
    reach.reachable = Answer::No;
    line += "other machines cannot reach " + kInstance + " on this server: " + joined(blocks) + ".";
  } else if (!unknown.empty()) {
    reach.reachable = Answer::Unknown;
    line += "whether other machines can reach " + kInstance +
            " on this server is not known: this wizard could not tell " + joined(unknown) + ".";
  } else {
    reach.reachable = Answer::Yes;
    line += "other machines can reach " + kInstance + " on this server: its service and the " +
            "SQL Server Browser run, TCP/IP is enabled" +
            (port.empty() ? std::string() : " (TCP port " + port + ")") + ", and the firewall " +
            (wall.enabled == Answer::No ? "is off." : "lets it and UDP 1434 through.");
  }
  if (look.config.login_mode == 1) {
    reach.causes.push_back("windows_logins_only");
    line += " It accepts Windows logins only: sa and the application login cannot log in.";
  }
  if (!look.named && look.flagged)
    line += " (This machine is marked as the server, but ACILIS.INI names another.)";
  reach.line = line;
  return reach;
}

}  // namespace velkor::probes
