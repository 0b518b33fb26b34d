// The network in memory: host names, Browsers and TCP ports as a test sets
// them, and a log of what was asked. Unset, it is a machine that can look
// names up (each name is its own address) but cannot send anything, so a
// look at the way to a server finds nothing to say.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/Network.h"

namespace velkor::fakes {

class FakeNetwork : public platform::Network {
 public:
  // By host name; a name not here resolves to itself.
  std::map<std::string, platform::HostLookup> hosts;
  // By address: the answers to its Browser, one a question, the last one
  // repeated; an address not here cannot be asked (Failed).
  std::map<std::string, std::deque<platform::DatagramAnswer>> browsers;
  // By "address:port"; one not here cannot be tried (Failed).
  std::map<std::string, platform::TcpAttempt::Kind> ports;
  // This machine's names and addresses (ThisMachine's answer).
  platform::LocalMachine this_machine{{"VELKORSRV", "velkorsrv.example.local"}, {"10.9.8.7"}};
  // "lookup H", "ask A:1434 <wait> ms", "reach A:P <wait> ms", in order.
  std::vector<std::string> log;
  // The time the calls would have taken: every silent wait in full.
  std::uint32_t spent_ms = 0;

  platform::HostLookup LookUp(const std::string& host) override;
  platform::DatagramAnswer Ask(const std::string& address, std::uint16_t port,
                               const std::string& request, std::uint32_t timeout_ms) override;
  platform::TcpAttempt Reach(const std::string& address, std::uint16_t port,
                             std::uint32_t timeout_ms) override;
  platform::LocalMachine ThisMachine() override { return this_machine; }
};

// A Browser answer datagram around `data` (0x05, its length, the data).
std::string BrowserDatagram(const std::string& data);
// One instance as a Browser lists it: "ServerName;S;InstanceName;I;...;;",
// with "tcp;PORT;" when `port` is not 0 and "np;PIPE;" after it.
std::string BrowserInstanceText(const std::string& server, const std::string& instance,
                                std::uint16_t port, bool named_pipes = true);

}  // namespace velkor::fakes
