// The Windows Firewall as the wizard uses it: asked, reading only, whether it
// is on for the profile in force and whether it lets other machines reach a
// program on a TCP port and the SQL Server Browser on UDP 1434; and, as a
// repair the user said Yes to, given an exception for the local subnet.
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

// An exception that lets machines of the local subnet in: a program (any of
// its ports), or a port.
struct FirewallException {
  std::string name;        // as an administrator sees it in the firewall's list
  std::string program;     // a program's full path; empty: the port below
  std::uint16_t port = 0;  // with no program
  bool udp = false;        // the port's protocol: UDP, else TCP
};

// What became of an exception asked for.
struct FirewallChange {
  enum Kind {
    Added,         // a new exception
    Enabled,       // an exception of that name (or program, or port) was there, turned off: on now
    AlreadyThere,  // an exception of that name (or program, or port) was there and on: left as it is
    Denied,        // refused for want of rights
    Failed,        // anything else: `error` says why
  } kind = Failed;
  std::string error;
  std::string through;  // the firewall's interface that made it: "HNetCfg.FwPolicy2", "HNetCfg.FwMgr"
};

class Firewall {
 public:
  virtual ~Firewall() = default;
  // Never throws; what the firewall does not answer is Unknown.
  virtual FirewallLook Look(const FirewallQuestion& question) = 0;
  // Lets the local subnet in as `exception` says, never adding an exception
  // that is there already. Never throws.
  virtual FirewallChange Allow(const FirewallException& exception) = 0;
};

}  // namespace velkor::platform
