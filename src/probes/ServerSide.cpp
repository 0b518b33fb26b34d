#include "probes/ServerSide.h"

#include "profile/Messages.h"

namespace velkor::probes {

namespace {

using platform::Answer;
using platform::ServiceStatus;
using profile::Msg;
using profile::Say;

LocalCause WindowsLoginsOnly(const ServerSideLook& look) {
  return {"windows_logins_only",
          Say(Msg::LocalWindowsLoginsOnly, InstanceKeyText(look.config, ServerKeyPath(look.config)))};
}

}  // namespace

bool IsRunning(const ServiceStatus& status) {
  return status.state == ServiceStatus::Running || status.state == ServiceStatus::Starting;
}

bool IsDown(const ServiceStatus& status) {
  return status.state != ServiceStatus::Unknown && !IsRunning(status);
}

ServerSideLook ServerSideLookFor(platform::Network& network, const std::string& server,
                                 bool flagged) {
  ServerSideLook look;
  look.named = NamesThisMachine(network, server);
  look.flagged = flagged;
  return look;
}

ServerSideLook LookAtServerSide(platform::Platform& platform, const std::string& server,
                                bool flagged) {
  ServerSideLook look = ServerSideLookFor(platform.network, server, flagged);
  if (look.looked()) LookAtServer(platform, look);
  return look;
}

void LookAtServer(platform::Platform& platform, ServerSideLook& look) {
  look.config = ReadInstanceConfig(platform.registry);
  bool firewall_service = true;
  if (platform.services) {
    // One connection to the service manager for all four: each costs a
    // round trip to it, a connection several.
    const std::vector<ServiceStatus> found = platform.services->QueryEach(
        {kInstanceService, kBrowserService, kFirewallServices[0], kFirewallServices[1]});
    look.instance = found[0];
    look.browser = found[1];
    firewall_service = found[2].state != ServiceStatus::Missing ||
                       found[3].state != ServiceStatus::Missing;
  } else {
    look.instance.error = look.browser.error = Say(Msg::ServicesNotAsked);
  }
  if (!firewall_service) {
    look.firewall.enabled = Answer::No;
  } else if (platform.firewall) {
    look.firewall = platform.firewall->Look(
        {ProgramOfService(look.instance.program), InstancePortNumber(look.config)});
  } else {
    look.firewall.error = Say(Msg::FirewallNotAsked);
  }
}

LocalCause LocalCauseOf(const ServerSideLook& look, const std::string& cause) {
  if (!look.named) return {};
  const ServiceStatus& service = look.instance;
  const bool answered = cause == "login_refused" || cause == "database_missing";
  if (answered) {
    if (cause == "login_refused" && look.config.login_mode == 1) return WindowsLoginsOnly(look);
    return {};
  }
  if (!look.config.found && service.state == ServiceStatus::Missing)
    return {"instance_missing", Say(Msg::LocalInstanceMissing)};
  if (service.state == ServiceStatus::Missing)
    return {"service_missing", Say(Msg::LocalServiceMissing)};
  if (IsDown(service) && service.start == ServiceStatus::Disabled)
    return {"service_disabled", Say(Msg::LocalServiceDisabled)};
  if (IsDown(service)) return {"service_stopped", Say(Msg::LocalServiceStopped)};
  if (look.config.login_mode == 1) return WindowsLoginsOnly(look);
  if (look.config.tcp_enabled == Answer::No)
    return {"tcp_disabled",
            Say(Msg::LocalTcpDisabled, InstanceKeyText(look.config, TcpKeyPath(look.config)))};
  return {};
}

}  // namespace velkor::probes
