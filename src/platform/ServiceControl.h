// The Service Control Manager as the wizard uses it: the state and start
// type of a service, asked with the rights every user has (connect, query
// status and configuration), and the changes its repairs make (a start, a
// stop, a start type), each asked for only when the user said Yes to it or a
// script asked for it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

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

// What became of a stop or of a new start type.
struct ServiceChange {
  bool done = false;    // the system took it (a stop may still be under way)
  bool denied = false;  // refused for want of rights
  std::uint32_t error = 0;
  std::string error_text;
};

class ServiceControl {
 public:
  virtual ~ServiceControl() = default;
  // The service `name` (its key name, "MSSQL$VELKOR2010"). Never throws.
  virtual ServiceStatus Query(const std::string& name) = 0;
  // The services named, in that order, as Query answers each.
  virtual std::vector<ServiceStatus> QueryEach(const std::vector<std::string>& names) {
    std::vector<ServiceStatus> statuses;
    for (const auto& name : names) statuses.push_back(Query(name));
    return statuses;
  }
  // Asks the system to start `name` and returns at once; a start the system
  // refuses says why. Never throws.
  virtual ServiceStart Start(const std::string& name) = 0;
  // Asks `name` to stop and returns at once. Never throws.
  virtual ServiceChange Stop(const std::string& name) = 0;
  // Sets how `name` starts (Automatic, Manual or Disabled); nothing else of
  // its configuration changes. Never throws.
  virtual ServiceChange SetStartType(const std::string& name, ServiceStatus::StartType start) = 0;
};

// The system's numbers for "An instance of the service is already running"
// and "The service has not been started" (a stop of a stopped service).
inline constexpr std::uint32_t kErrorServiceAlreadyRunning = 1056;
inline constexpr std::uint32_t kErrorServiceNotActive = 1062;

}  // namespace velkor::platform
