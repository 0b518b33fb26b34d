// The Windows Firewall as the wizard asks it, reading only: whether it is on
// for the profile in force, and whether it lets other machines reach a
// program on a TCP port and the SQL Server Browser on UDP 1434.
#pragma once
#include <cstdint>
#include <string>

namespace velkor::platform {

// A yes or no the firewall may not be able to give.
enum class Answer { Yes, No, Unknown };

struct FirewallQuestion {
  std::string program;     // the instance's program, a full path; empty: not known
  std::uint16_t tcp_port;  // the instance's TCP port; 0: not known (a dynamic port)
};

struct FirewallLook {
  Answer enabled = Answer::Unknown;  // on for the profile in force
  // Whether a client may reach the program on its port (the port alone when
  // the program is not known, the program alone when the port is not).
  Answer instance_allowed = Answer::Unknown;
  Answer browser_allowed = Answer::Unknown;  // UDP 1434
  std::string error;  // why something is Unknown: the system's text
};

class Firewall {
 public:
  virtual ~Firewall() = default;
  // Never throws; what the firewall does not answer is Unknown.
  virtual FirewallLook Look(const FirewallQuestion& question) = 0;
};

}  // namespace velkor::platform
