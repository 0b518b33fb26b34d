// The SQL Server Browser's answer to the question for every instance
// (SSRP, CLNT_UCAST_EX): 0x05, the length of the data as 16 bits little
// endian, then for each instance "ServerName;H;InstanceName;I;IsClustered;No;
// Version;V;" and its protocols ("tcp;PORT;", "np;PIPE;", ...), closed with
// ";;". The answer comes from the network: every length and field is checked
// and anything else is said to be unreadable, with what was wrong.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace velkor::platform {

// The request for every instance the Browser knows (one byte, 0x03).
std::string BrowserRequestForAllInstances();

// The Browser's UDP port.
inline constexpr std::uint16_t kBrowserPort = 1434;

struct BrowserInstance {
  std::string server_name;
  std::string name;     // the instance's name, as the Browser gives it
  std::string version;
  bool has_tcp = false;
  std::uint16_t tcp_port = 0;  // when has_tcp: 1 to 65535
  std::vector<std::string> protocols;  // every protocol named, in order ("tcp", "np", ...)
};

struct BrowserListing {
  bool readable = false;
  std::string problem;  // not readable: what was wrong, in a few words
  std::vector<BrowserInstance> instances;
};

// Reads one datagram of the Browser. Never throws; whatever the bytes.
BrowserListing ReadBrowserAnswer(const std::string& datagram);

// The instance named `name` (compared without regard to ASCII letter case,
// as SQL Server compares instance names), or nullptr.
const BrowserInstance* FindInstance(const BrowserListing& listing, const std::string& name);

}  // namespace velkor::platform
