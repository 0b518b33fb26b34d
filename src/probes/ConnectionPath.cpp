#include "probes/ConnectionPath.h"

#include <vector>

#include "platform/BrowserAnswer.h"
#include "profile/Messages.h"
#include "profile/PortNumber.h"
#include "profile/Text.h"

namespace velkor::probes {

namespace {

using profile::Msg;
using profile::Say;

// At most this many of the instances a Browser lists are named in a reason,
// each cut to this many characters: the reason stays one readable line.
constexpr std::size_t kInstancesNamed = 5;
constexpr std::size_t kInstanceNameShown = 32;

struct Target {
  std::string host;
  bool port_given = false;
  std::uint16_t port = 0;
};

std::string Trimmed(const std::string& text) { return profile::TrimText(text); }

bool StartsWithIgnoringCase(const std::string& text, const char* prefix) {
  const std::string lead(prefix);
  return profile::LowerCaseText(text.substr(0, lead.size())) == lead;
}

// The host (and a port, when one is written) of a server name as the
// settings give it: "tcp:" is the default protocol anyway; "." and
// "(local)" are this machine, reached over the network as "localhost".
Target TargetOf(const std::string& server) {
  Target target;
  std::string host = Trimmed(server);
  if (StartsWithIgnoringCase(host, "tcp:")) host = Trimmed(host.substr(4));
  const auto comma = host.rfind(',');
  if (comma != std::string::npos) {
    if (profile::ReadPortNumber(Trimmed(host.substr(comma + 1)), target.port)) {
      target.port_given = true;
      host = Trimmed(host.substr(0, comma));
    }
  }
  if (host == "." || profile::LowerCaseText(host) == "(local)") host = "localhost";
  target.host = host;
  return target;
}

// "H" or "H (at A)" when the name is not the address itself.
std::string HostAt(const std::string& host, const std::string& address) {
  return address == host ? host : Say(Msg::HostAtAddress, host, address);
}

// "H (UDP 1434 at A)", or "A (UDP 1434)" for a host written as its address.
std::string BrowserAt(const std::string& host, const std::string& addresses) {
  return addresses == host ? Say(Msg::BrowserOfAddress, host)
                           : Say(Msg::BrowserAtAddress, host, addresses);
}

// A name from the network, cut to a readable length at a character's start.
std::string Cut(const std::string& name) {
  if (name.size() <= kInstanceNameShown) return name;
  std::size_t end = kInstanceNameShown;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return name.substr(0, end) + "...";
}

std::string Listed(const platform::BrowserListing& listing) {
  std::string names;
  const std::size_t count = listing.instances.size();
  for (std::size_t i = 0; i < count && i < kInstancesNamed; ++i)
    names += (i == 0 ? "" : ", ") + Cut(listing.instances[i].name);
  if (count > kInstancesNamed) return Say(Msg::ListedAndMore, names, count - kInstancesNamed);
  return names;
}

std::string Protocols(const platform::BrowserInstance& instance) {
  std::string names;
  for (const auto& protocol : instance.protocols) names += (names.empty() ? "" : ", ") + protocol;
  return names.empty() ? Say(Msg::NoProtocols) : names;
}

PathFinding Finding(PathCause cause, std::string sentences) { return {cause, std::move(sentences)}; }

// Where the port that is tried came from: the settings, or the Browser.
enum class PortSource { Settings, Browser };

// The TCP port of the instance on `address`.
PathFinding ExaminePort(platform::Network& network, const std::string& where,
                        const std::string& address, std::uint16_t port, const std::string& instance,
                        PortSource source) {
  const bool named = source == PortSource::Settings;
  const platform::TcpAttempt attempt = network.Reach(address, port, kPortMs);
  switch (attempt.kind) {
    case platform::TcpAttempt::Connected:
      return Finding(PathCause::Whole,
                     Say(named ? Msg::PathOpenNamedPort : Msg::PathOpenBrowserPort, instance, where,
                         port));
    case platform::TcpAttempt::Refused:
      return Finding(PathCause::PortRefused,
                     Say(named ? Msg::PathPortRefusedNamed : Msg::PathPortRefusedBrowser, port,
                         where, instance));
    case platform::TcpAttempt::Silent:
      return Finding(PathCause::PortSilent,
                     Say(named ? Msg::PathPortSilentNamed : Msg::PathPortSilentBrowser, port,
                         where, kPortMs / 1000, instance));
    case platform::TcpAttempt::Failed:
      break;
  }
  return {};
}

}  // namespace

std::string HostOfServer(const std::string& server) { return TargetOf(server).host; }

PathFinding ExaminePath(platform::Network& network, const std::string& server,
                        const std::string& instance) {
  const Target target = TargetOf(server);
  if (target.host.empty())
    return Finding(PathCause::NoServerName, Say(Msg::PathNoServerName));
  const platform::HostLookup lookup = network.LookUp(target.host);
  if (!lookup.found || lookup.addresses.empty())
    return Finding(PathCause::HostUnknown,
                   Say(Msg::PathHostUnknown, target.host,
                       lookup.error.empty() ? Say(Msg::NoAddress) : lookup.error));

  if (target.port_given) {
    // The settings give the port: no Browser is asked.
    PathFinding last;
    for (std::size_t i = 0; i < lookup.addresses.size() && i < kAddressesAsked; ++i) {
      last = ExaminePort(network, HostAt(target.host, lookup.addresses[i]), lookup.addresses[i],
                         target.port, instance, PortSource::Settings);
      if (last.cause == PathCause::Whole) break;
    }
    return last;
  }

  // The Browser of the host, address by address, try by try.
  const std::string request = platform::BrowserRequestForAllInstances();
  std::string asked;
  bool could_ask = false;
  for (std::size_t i = 0; i < lookup.addresses.size() && i < kAddressesAsked; ++i) {
    const std::string& address = lookup.addresses[i];
    const std::string where = HostAt(target.host, address);
    asked += (asked.empty() ? "" : ", ") + address;
    for (std::uint32_t wait : kBrowserTryMs) {
      const platform::DatagramAnswer answer =
          network.Ask(address, platform::kBrowserPort, request, wait);
      if (answer.kind == platform::DatagramAnswer::Failed) break;  // this address cannot be asked
      could_ask = true;
      if (answer.kind == platform::DatagramAnswer::Silent) continue;
      const platform::BrowserListing listing = platform::ReadBrowserAnswer(answer.data);
      if (!listing.readable)
        return Finding(PathCause::BrowserUnreadable,
                       Say(Msg::PathBrowserUnreadable, BrowserAt(target.host, address),
                           listing.problem, target.host));
      const platform::BrowserInstance* found = platform::FindInstance(listing, instance);
      if (!found)
        return Finding(PathCause::InstanceNotListed,
                       Say(Msg::PathInstanceNotListed, where, instance, Listed(listing)));
      if (!found->has_tcp)
        return Finding(PathCause::TcpDisabled,
                       Say(Msg::PathTcpDisabled, instance, where, Protocols(*found)));
      return ExaminePort(network, where, address, found->tcp_port, instance,
                         PortSource::Browser);
    }
  }
  if (!could_ask) return {};
  return Finding(PathCause::BrowserSilent,
                 Say(Msg::PathBrowserSilent, BrowserAt(target.host, asked), target.host));
}

bool StageNeedsNoPath(platform::DbStage stage) {
  return stage == platform::DbStage::LoginRefused || stage == platform::DbStage::DatabaseRefused ||
         stage == platform::DbStage::NoDriver;
}

std::string CauseCode(const PathFinding& path, platform::DbStage stage, bool timed_out_here) {
  switch (path.cause) {
    case PathCause::NoServerName:
      return "no_server_name";
    case PathCause::HostUnknown:
      return "host_unknown";
    case PathCause::BrowserSilent:
      return "browser_silent";
    case PathCause::BrowserUnreadable:
      return "browser_unreadable";
    case PathCause::InstanceNotListed:
      return "instance_not_listed";
    case PathCause::TcpDisabled:
      return "tcp_disabled";
    case PathCause::PortRefused:
      return "port_refused";
    case PathCause::PortSilent:
      return "port_silent";
    case PathCause::Unexamined:
    case PathCause::Whole:
      break;
  }
  if (timed_out_here) return "timed_out";
  switch (stage) {
    case platform::DbStage::NoDriver:
      return "no_driver";
    case platform::DbStage::LoginRefused:
      return "login_refused";
    case platform::DbStage::DatabaseRefused:
      return "database_missing";
    case platform::DbStage::TimedOut:
      return "timed_out";
    default:
      break;
  }
  return "connection_failed";
}

}  // namespace velkor::probes
