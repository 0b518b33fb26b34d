#include "probes/InstanceConfig.h"

#include "platform/RegistryAccess.h"
#include "platform/ViewKey.h"
#include "profile/Messages.h"
#include "profile/PortNumber.h"
#include "profile/ProductProfile.h"
#include "profile/Text.h"

namespace velkor::probes {

namespace {

using platform::Answer;
using platform::RegView;
using platform::ViewKey;
using profile::Msg;
using profile::Say;

}  // namespace

std::string ServerKeyPath(const InstanceConfig& config) {
  return std::string(profile::kSqlServerKey) + "\\" + config.key + "\\MSSQLServer";
}

std::string TcpKeyPath(const InstanceConfig& config) {
  return ServerKeyPath(config) + "\\SuperSocketNetLib\\Tcp";
}

std::string InstanceKeyText(const InstanceConfig& config, const std::string& path) {
  return Say(config.view == RegView::Program ? Msg::KeyIn32BitView : Msg::KeyIn64BitView,
             "HKEY_LOCAL_MACHINE\\" + path);
}

InstanceConfig ReadInstanceConfig(platform::RegistryBackend& registry) {
  InstanceConfig config;
  const std::string names = std::string(profile::kSqlServerKey) + "\\Instance Names\\SQL";
  for (RegView view : {RegView::Program, RegView::Native}) {
    ViewKey key(registry, names, view);
    const std::string instance_key = key.Text(profile::kInstanceName);
    if (instance_key.empty()) continue;
    config.found = true;
    config.key = instance_key;
    config.view = view;
    break;
  }
  if (!config.found) {
    config.problem = Say(Msg::InstanceNotInRegistry, "HKEY_LOCAL_MACHINE\\" + names);
    return config;
  }
  {
    ViewKey key(registry, ServerKeyPath(config), config.view);
    if (!key.Number("LoginMode", config.login_mode)) config.login_mode = 0;
  }
  {
    ViewKey tcp(registry, TcpKeyPath(config), config.view);
    std::uint32_t enabled = 0;
    if (tcp.Number("Enabled", enabled)) config.tcp_enabled = enabled ? Answer::Yes : Answer::No;
    ViewKey all(registry, TcpKeyPath(config) + "\\IPAll", config.view);
    config.tcp_port = all.Text("TcpPort");
    config.dynamic_port = all.Text("TcpDynamicPorts");
  }
  if (config.login_mode == 0 || config.tcp_enabled == Answer::Unknown)
    config.problem = Say(Msg::InstanceSettingsUnreadable, InstanceKeyText(config, ServerKeyPath(config)));
  return config;
}

std::string InstancePort(const InstanceConfig& config) {
  return config.tcp_port.empty() ? config.dynamic_port : config.tcp_port;
}

std::uint16_t InstancePortNumber(const InstanceConfig& config) {
  std::uint16_t port = 0;
  return profile::ReadPortNumber(InstancePort(config), port) ? port : 0;
}

std::string ProgramOfService(const std::string& command_line) {
  const std::string line = profile::TrimText(command_line);
  if (!line.empty() && line[0] == '"') {
    const auto close = line.find('"', 1);
    return close == std::string::npos ? line.substr(1) : line.substr(1, close - 1);
  }
  const auto exe = profile::LowerCaseText(line).find(".exe");
  return exe == std::string::npos ? line : line.substr(0, exe + 4);
}

}  // namespace velkor::probes
