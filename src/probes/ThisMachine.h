// Whether a server name, as the connection settings write it, is this
// machine: the test that decides whether the wizard looks at the instance
// from the server's side.
#pragma once
#include <string>

#include "platform/Network.h"

namespace velkor::probes {

// Whether `server` names this machine: ".", "(local)", "localhost", a
// loopback address, or one of the computer's own names or addresses. The
// name is not looked up: nothing goes over the network, so the answer never
// keeps the window waiting.
bool NamesThisMachine(platform::Network& network, const std::string& server);

}  // namespace velkor::probes
