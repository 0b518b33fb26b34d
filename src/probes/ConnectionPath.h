// The way from this machine to the product's instance on the server that the
// connection settings name, link by link: the name, the SQL Server Browser of
// that host, the instance among those it lists, the TCP port it gives. Looked
// at only after a connection failed (or keeps the wizard waiting), to say
// which link broke and what to do about it. Only that host is asked, and only
// UDP 1434 and the one port the Browser gave: nothing is scanned.
#pragma once
#include <cstdint>
#include <string>

#include "platform/DbError.h"
#include "platform/Network.h"

namespace velkor::probes {

// Where the way broke, or that it did not.
enum class PathCause {
  Unexamined,         // this machine could not look (no socket, nothing asked)
  NoServerName,       // the settings name no host
  HostUnknown,        // the name does not resolve
  BrowserSilent,      // no answer on UDP 1434
  BrowserUnreadable,  // an answer that is not an instance list
  InstanceNotListed,  // the Browser lists other instances only
  TcpDisabled,        // listed, without TCP/IP
  PortRefused,        // nothing listens on the port given
  PortSilent,         // the port given does not answer
  Whole,              // every link holds: the failure is past them
};

struct PathFinding {
  PathCause cause = PathCause::Unexamined;
  // What is wrong and what to do, two sentences; empty when Unexamined.
  std::string sentences;
};

// How long the Browser is given: three tries of growing length per address,
// at most two addresses of the host; and the TCP port.
inline constexpr std::uint32_t kBrowserTryMs[] = {500, 1000, 1500};
inline constexpr std::size_t kAddressesAsked = 2;
inline constexpr std::uint32_t kPortMs = 3000;

// Looks at the way to `instance` on `server`, as the connection settings
// write it ("host", "tcp:host", "host,port"; "." and "(local)" are this
// machine). Bounded by the times above and the system's name lookup.
PathFinding ExaminePath(platform::Network& network, const std::string& server,
                        const std::string& instance);

// The host a server name as the connection settings write it reaches:
// "tcp:" and a ",port" dropped, "." and "(local)" as "localhost".
std::string HostOfServer(const std::string& server);

// The stable code of a failed connecting row, for tools (the JSON report's
// "cause"): the broken link when the way was looked at and broke, else what
// the driver's stage says. `timed_out_here`: the wizard gave the driver up.
std::string CauseCode(const PathFinding& path, platform::DbStage stage, bool timed_out_here);

// Whether the driver's stage already says the server answered (a login or a
// database refused) or that nothing left this machine (no driver): then the
// way needs no look.
bool StageNeedsNoPath(platform::DbStage stage);

}  // namespace velkor::probes
