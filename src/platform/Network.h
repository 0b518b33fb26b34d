// The network as the wizard uses it to find out why a connection to the
// product's instance failed: a host name looked up, one question to a UDP
// service (the SQL Server Browser), one TCP connection tried and closed. Each
// call returns what happened, never throws, and ends within the time it is
// given (the name lookup within what the system's resolver allows).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace velkor::platform {

// What a host name gave: its addresses as numeric text ("10.0.0.5",
// "fe80::1%3"), IPv4 and IPv6, in the order the system's resolver gives
// them (the order a driver tries them in), none repeated.
struct HostLookup {
  bool found = false;
  std::vector<std::string> addresses;
  std::string error;  // not found: the system's text for why, with its number
};

// The answer to one datagram: the first datagram that came back from the
// address asked, whole (up to 65,535 bytes and more, never cut to a buffer).
struct DatagramAnswer {
  enum Kind {
    Answered,  // `data` holds what came back
    Silent,    // nothing came back in time, or the host said nothing listens there
    Failed,    // this machine could not ask (no socket, no route): `error` says why
  } kind = Silent;
  std::string data;
  std::string error;
};

// How a TCP connection to an address and port went; it is closed at once.
struct TcpAttempt {
  enum Kind {
    Connected,  // something listens and accepted
    Refused,    // the host answered that nothing listens on the port
    Silent,     // no answer within the time given (a firewall that drops)
    Failed,     // anything else (no route, no socket): `error` says why
  } kind = Silent;
  std::string error;
};

// This machine as the network knows it: its names (the computer name, the
// DNS host name and its full name, as the system gives them, none repeated)
// and its own addresses as numeric text, as LookUp writes them.
struct LocalMachine {
  std::vector<std::string> names;
  std::vector<std::string> addresses;
};

class Network {
 public:
  virtual ~Network() = default;
  // Looks `host` up as the system's resolver does (a name, or an address
  // written as text). An empty host is never found.
  virtual HostLookup LookUp(const std::string& host) = 0;
  // Sends `request` once to UDP `port` of `address` (numeric, as LookUp gives
  // it) and waits up to `timeout_ms` for a datagram back from that address.
  virtual DatagramAnswer Ask(const std::string& address, std::uint16_t port,
                             const std::string& request, std::uint32_t timeout_ms) = 0;
  // Tries a TCP connection to `port` of `address`, waiting up to `timeout_ms`.
  virtual TcpAttempt Reach(const std::string& address, std::uint16_t port,
                           std::uint32_t timeout_ms) = 0;
  // This machine's names and addresses; what the system does not give is
  // left out.
  virtual LocalMachine ThisMachine() = 0;
};

}  // namespace velkor::platform
