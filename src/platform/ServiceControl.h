// The Service Control Manager as the wizard uses it: the state and start
// type of a service, asked with the rights every user has (connect, query
// status and configuration), and the one change it ever makes, a start,
// asked for only when the user said Yes to it.
#pragma once
#include <cstdint>
#include <string>

namespace velkor::platform {

struct ServiceStatus {
  enum State {
    Running,
    Stopped,
    Starting,
    Stopping,
    Paused,    // paused, or pausing, or continuing
    Missing,   // no service of that name
    Unknown,   // could not be asked: `error` says why
  } state = Unknown;
  enum StartType {
    Automatic,
    Manual,
    Disabled,
    Boot,          // a driver's start types
    UnknownStart,  // not asked (missing, or the configuration refused)
  } start = UnknownStart;
  // The program the service runs, as its configuration writes it (quoted,
  // with arguments); empty when not known.
  std::string program;
  std::string error;
};

// What became of a start.
struct ServiceStart {
  bool started = false;  // the system took the start (the service may still be starting)
  bool denied = false;   // refused for want of rights
  std::uint32_t error = 0;
  std::string error_text;
};

class ServiceControl {
 public:
  virtual ~ServiceControl() = default;
  // The service `name` (its key name, "MSSQL$VELKOR2010"). Never throws.
  virtual ServiceStatus Query(const std::string& name) = 0;
  // Asks the system to start `name` and returns at once; a start the system
  // refuses says why. Never throws.
  virtual ServiceStart Start(const std::string& name) = 0;
};

// The system's number for "An instance of the service is already running".
inline constexpr std::uint32_t kErrorServiceAlreadyRunning = 1056;

}  // namespace velkor::platform
