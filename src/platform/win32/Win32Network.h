// The network behind platform::Network, over Winsock 2 as Windows XP's
// ws2_32.dll has it: names looked up with the system's resolver, one datagram
// asked with select and recvfrom, one non-blocking TCP connect. Every socket
// is closed before a call returns; nothing is thrown.
#pragma once
#include <string>

#include "platform/Network.h"

namespace velkor::platform::win32 {

class Win32Network : public Network {
 public:
  // Starts Winsock for this object (the system counts the starts, so several
  // objects and threads may hold it at once); a failed start makes every call
  // report it.
  Win32Network();
  ~Win32Network() override;
  Win32Network(const Win32Network&) = delete;
  Win32Network& operator=(const Win32Network&) = delete;

  // The wide resolver (GetAddrInfoW, looked up at run time) where the system
  // has it, the ANSI one otherwise.
  HostLookup LookUp(const std::string& host) override;
  // The answer is the first datagram from the address and port asked; any
  // other is let go by. Windows tells a UDP socket that the host has nothing
  // listening on the port (WSAECONNRESET): that ends the wait, Silent.
  DatagramAnswer Ask(const std::string& address, std::uint16_t port, const std::string& request,
                     std::uint32_t timeout_ms) override;
  TcpAttempt Reach(const std::string& address, std::uint16_t port,
                   std::uint32_t timeout_ms) override;
  // The computer's NetBIOS name and DNS names (GetComputerNameExW), and the
  // addresses its own DNS host name resolves to.
  LocalMachine ThisMachine() override;

  // LookUp through the ANSI resolver (getaddrinfo) alone, the host in the
  // system's ANSI code page: what a Windows without the wide resolver gets.
  // Public so that tests run this path too.
  HostLookup LookUpAnsi(const std::string& host);

 private:
  int startup_error_;  // 0 when Winsock started
};

}  // namespace velkor::platform::win32
