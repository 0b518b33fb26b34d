#include "probes/ClientsReach.h"

#include "probes/ServerSide.h"
#include "profile/Messages.h"

namespace velkor::probes {

namespace {

using platform::Answer;
using platform::ServiceStatus;
using profile::Msg;
using profile::Say;

}  // namespace

ClientsReach ClientsReachOf(const ServerSideLook& look) {
  ClientsReach reach;
  if (!look.looked()) return reach;
  reach.present = true;
  std::vector<std::string> blocks;   // what keeps clients out, as the line says it
  std::vector<std::string> unknown;  // what could not be told
  std::string first_block;           // the first of what keeps them out, as the verdict says it
  std::string first_unknown;         // the first of what could not be told, likewise
  const auto block = [&](const char* code, std::string words, Msg short_words) {
    if (blocks.empty()) first_block = Say(short_words);
    reach.causes.push_back(code);
    blocks.push_back(std::move(words));
  };
  const auto not_told = [&](std::string words, Msg short_words) {
    if (unknown.empty()) first_unknown = Say(short_words);
    unknown.push_back(std::move(words));
  };

  const ServiceStatus& service = look.instance;
  if (!look.config.found && service.state == ServiceStatus::Missing) {
    block("instance_missing", Say(Msg::BlockInstanceMissing), Msg::VerdictInstanceMissing);
  } else if (service.state == ServiceStatus::Missing) {
    block("service_missing", Say(Msg::BlockServiceMissing), Msg::VerdictServiceMissing);
  } else if (IsDown(service) && service.start == ServiceStatus::Disabled) {
    block("service_disabled", Say(Msg::BlockServiceDisabled), Msg::VerdictServiceDisabled);
  } else if (IsDown(service)) {
    block("service_stopped", Say(Msg::BlockServiceStopped), Msg::VerdictServiceStopped);
  } else if (service.state == ServiceStatus::Unknown) {
    not_told(Say(Msg::UnknownServiceState, service.error), Msg::VerdictUnknownService);
  }

  if (look.config.tcp_enabled == Answer::No)
    block("tcp_disabled", Say(Msg::BlockTcpDisabled), Msg::VerdictTcpDisabled);
  else if (look.config.tcp_enabled == Answer::Unknown && look.config.found)
    not_told(Say(Msg::UnknownTcp), Msg::VerdictUnknownTcp);

  const ServiceStatus& browser = look.browser;
  if (browser.state == ServiceStatus::Missing)
    block("browser_missing", Say(Msg::BlockBrowserMissing), Msg::VerdictBrowserMissing);
  else if (IsDown(browser) && browser.start == ServiceStatus::Disabled)
    block("browser_disabled", Say(Msg::BlockBrowserDisabled), Msg::VerdictBrowserDisabled);
  else if (IsDown(browser))
    block("browser_stopped", Say(Msg::BlockBrowserStopped), Msg::VerdictBrowserStopped);
  else if (browser.state == ServiceStatus::Unknown)
    not_told(Say(Msg::UnknownBrowserState, browser.error), Msg::VerdictUnknownBrowser);

  const platform::FirewallLook& wall = look.firewall;
  const std::string port = InstancePort(look.config);
  if (wall.enabled == Answer::Yes) {
    if (wall.instance_allowed == Answer::No)
      block("firewall_blocks_instance",
            port.empty() ? Say(Msg::BlockFirewallInstance)
                         : Say(Msg::BlockFirewallInstancePort, port),
            Msg::VerdictFirewallInstance);
    else if (wall.instance_allowed == Answer::Unknown)
      not_told(wall.error.empty() ? Say(Msg::UnknownFirewallInstance)
                                  : Say(Msg::UnknownFirewallInstanceWhy, wall.error),
               Msg::VerdictUnknownFirewall);
    if (wall.browser_allowed == Answer::No)
      block("firewall_blocks_browser", Say(Msg::BlockFirewallBrowser), Msg::VerdictFirewallBrowser);
    else if (wall.browser_allowed == Answer::Unknown)
      not_told(Say(Msg::UnknownFirewallBrowser), Msg::VerdictUnknownFirewall);
  } else if (wall.enabled == Answer::Unknown) {
    not_told(wall.error.empty() ? Say(Msg::UnknownFirewallOn)
                                : Say(Msg::UnknownFirewallOnWhy, wall.error),
             Msg::VerdictUnknownFirewall);
  }

  std::string line;
  if (!blocks.empty()) {
    reach.reachable = Answer::No;
    line = Say(Msg::ClientsCannotReach, profile::ListOf(blocks));
    reach.verdict = blocks.size() == 1
                        ? Say(Msg::VerdictCannotConnect, first_block)
                        : Say(Msg::VerdictCannotConnectMore, first_block, blocks.size() - 1);
  } else if (!unknown.empty()) {
    reach.reachable = Answer::Unknown;
    line = Say(Msg::ClientsNotKnown, profile::ListOf(unknown));
    reach.verdict = Say(Msg::VerdictNotKnown, first_unknown);
  } else {
    reach.reachable = Answer::Yes;
    const bool off = wall.enabled == Answer::No;
    line = port.empty()
               ? Say(off ? Msg::ClientsReachFirewallOff : Msg::ClientsReachFirewallAllows)
               : Say(off ? Msg::ClientsReachFirewallOffPort : Msg::ClientsReachFirewallAllowsPort,
                     port);
    reach.verdict = Say(Msg::VerdictCanConnect);
  }
  if (look.config.login_mode == 1) {
    reach.causes.push_back("windows_logins_only");
    line += " " + Say(Msg::ClientsWindowsLoginsOnly);
    if (reach.reachable == Answer::Yes) reach.verdict = Say(Msg::VerdictCanConnectWindowsOnly);
  }
  if (!look.named && look.flagged) line += " " + Say(Msg::ClientsFlaggedNotNamed);
  reach.line = Say(Msg::ClientsLine, line);
  return reach;
}

}  // namespace velkor::probes
