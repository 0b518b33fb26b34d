#include "probes/ServerSide.h"

#include "platform/RegistryAccess.h"
#include "probes/ConnectionPath.h"
#include "profile/Messages.h"
#include "profile/ProductProfile.h"
#include "profile/Text.h"

namespace velkor::probes {

namespace {

using platform::Answer;
using profile::Msg;
using profile::Say;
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

std::string InstanceKeyText(const InstanceConfig& config, const std::string& below) {
  const std::string key = std::string("HKEY_LOCAL_MACHINE\\") + kSqlServerKey + "\\" + config.key + below;
  return Say(config.view == RegView::Program ? Msg::KeyIn32BitView : Msg::KeyIn64BitView, key);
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

LocalCause WindowsLoginsOnly(const ServerSideLook& look) {
  return {"windows_logins_only",
          Say(Msg::LocalWindowsLoginsOnly, InstanceKeyText(look.config, "\\MSSQLServer"))};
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
    config.problem = Say(Msg::InstanceNotInRegistry, std::string("HKEY_LOCAL_MACHINE\\") + names);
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
    config.problem = Say(Msg::InstanceSettingsUnreadable, InstanceKeyText(config, "\\MSSQLServer"));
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
    look.instance.error = look.browser.error = Say(Msg::ServicesNotAsked);
  }
  if (platform.firewall) {
    look.firewall = platform.firewall->Look(
        {ProgramOfService(look.instance.program), PortNumber(Port(look.config))});
  } else {
    look.firewall.error = Say(Msg::FirewallNotAsked);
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
    return {"service_missing", Say(Msg::LocalServiceMissing)};
  if (Down(service) && service.start == ServiceStatus::Disabled)
    return {"service_disabled", Say(Msg::LocalServiceDisabled)};
  if (Down(service)) return {"service_stopped", Say(Msg::LocalServiceStopped)};
  if (look.config.login_mode == 1) return WindowsLoginsOnly(look);
  if (look.config.tcp_enabled == Answer::No)
    return {"tcp_disabled",
            Say(Msg::LocalTcpDisabled,
                InstanceKeyText(look.config, "\\MSSQLServer\\SuperSocketNetLib\\Tcp"))};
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
    result.why = Say(Msg::ServiceNotStarted, name, start.error_text);
    return result;
  }
  for (;;) {
    const ServiceStatus status = services.Query(name);
    if (status.state == ServiceStatus::Running) {
      result.running = true;
      return result;
    }
    if (status.state == ServiceStatus::Stopped || status.state == ServiceStatus::Missing) {
      result.why = Say(Msg::ServiceStoppedAgain, name);
      return result;
    }
    if (platform::ElapsedMs(threads, started) >= deadline_ms) {
      result.why = status.state == ServiceStatus::Unknown
                       ? Say(Msg::ServiceNotRunningAfterWhy, name, deadline_ms / 1000, status.error)
                       : Say(Msg::ServiceNotRunningAfter, name, deadline_ms / 1000);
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
    block("instance_missing", Say(Msg::BlockInstanceMissing));
  } else if (service.state == ServiceStatus::Missing) {
    block("service_missing", Say(Msg::BlockServiceMissing));
  } else if (Down(service) && service.start == ServiceStatus::Disabled) {
    block("service_disabled", Say(Msg::BlockServiceDisabled));
  } else if (Down(service)) {
    block("service_stopped", Say(Msg::BlockServiceStopped));
  } else if (service.state == ServiceStatus::Unknown) {
    unknown.push_back(Say(Msg::UnknownServiceState, service.error));
  }

  if (look.config.tcp_enabled == Answer::No)
    block("tcp_disabled", Say(Msg::BlockTcpDisabled));
  else if (look.config.tcp_enabled == Answer::Unknown && look.config.found)
    unknown.push_back(Say(Msg::UnknownTcp));

  const ServiceStatus& browser = look.browser;
  if (browser.state == ServiceStatus::Missing)
    block("browser_missing", Say(Msg::BlockBrowserMissing));
  else if (Down(browser) && browser.start == ServiceStatus::Disabled)
    block("browser_disabled", Say(Msg::BlockBrowserDisabled));
  else if (Down(browser))
    block("browser_stopped", Say(Msg::BlockBrowserStopped));
  else if (browser.state == ServiceStatus::Unknown)
    unknown.push_back(Say(Msg::UnknownBrowserState, browser.error));

  const platform::FirewallLook& wall = look.firewall;
  const std::string port = Port(look.config);
  if (wall.enabled == Answer::Yes) {
    if (wall.instance_allowed == Answer::No)
      block("firewall_blocks_instance", port.empty() ? Say(Msg::BlockFirewallInstance)
                                                     : Say(Msg::BlockFirewallInstancePort, port));
    else if (wall.instance_allowed == Answer::Unknown)
      unknown.push_back(wall.error.empty() ? Say(Msg::UnknownFirewallInstance)
                                           : Say(Msg::UnknownFirewallInstanceWhy, wall.error));
    if (wall.browser_allowed == Answer::No)
      block("firewall_blocks_browser", Say(Msg::BlockFirewallBrowser));
    else if (wall.browser_allowed == Answer::Unknown)
      unknown.push_back(Say(Msg::UnknownFirewallBrowser));
  } else if (wall.enabled == Answer::Unknown) {
    unknown.push_back(wall.error.empty() ? Say(Msg::UnknownFirewallOn)
                                         : Say(Msg::UnknownFirewallOnWhy, wall.error));
  }

  std::string verdict;
  if (!blocks.empty()) {
    reach.reachable = Answer::No;
    verdict = Say(Msg::ClientsCannotReach, profile::ListOf(blocks));
  } else if (!unknown.empty()) {
    reach.reachable = Answer::Unknown;
    verdict = Say(Msg::ClientsNotKnown, profile::ListOf(unknown));
  } else {
    reach.reachable = Answer::Yes;
    const bool off = wall.enabled == Answer::No;
    verdict = port.empty()
                  ? Say(off ? Msg::ClientsReachFirewallOff : Msg::ClientsReachFirewallAllows)
                  : Say(off ? Msg::ClientsReachFirewallOffPort : Msg::ClientsReachFirewallAllowsPort,
                        port);
  }
  if (look.config.login_mode == 1) {
    reach.causes.push_back("windows_logins_only");
    verdict += " " + Say(Msg::ClientsWindowsLoginsOnly);
  }
  if (!look.named && look.flagged) verdict += " " + Say(Msg::ClientsFlaggedNotNamed);
  const std::string line = Say(Msg::ClientsLine, verdict);
  reach.line = line;
  return reach;
}

}  // namespace velkor::probes
