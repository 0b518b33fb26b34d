// Whether other machines can reach the product's instance on this server,
// and if not, why: the "Clients:" line of the reports and the window's short
// verdict, from what the look at the server found.
#pragma once
#include <string>
#include <vector>

#include "platform/Firewall.h"

namespace velkor::probes {

struct ServerSideLook;

struct ClientsReach {
  bool present = false;  // this machine was looked at as the server
  platform::Answer reachable = platform::Answer::Unknown;
  // Stable codes, in the order the line names them; windows_logins_only may
  // stand beside a reachable instance (clients reach it but cannot log in).
  std::vector<std::string> causes;
  std::string line;     // "Clients: ...", every cause named
  std::string verdict;  // one short sentence: can connect, or the first cause, or not known
};
ClientsReach ClientsReachOf(const ServerSideLook& look);

}  // namespace velkor::probes
