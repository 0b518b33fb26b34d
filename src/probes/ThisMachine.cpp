#include "probes/ThisMachine.h"

#include "probes/ConnectionPath.h"
#include "profile/Text.h"

namespace velkor::probes {

namespace {

std::string Lower(const std::string& text) { return profile::LowerCaseText(text); }

bool IsLoopback(const std::string& address) {
  return address.rfind("127.", 0) == 0 || address == "::1" ||
         Lower(address) == "0:0:0:0:0:0:0:1";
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

}  // namespace velkor::probes
