// Starting and stopping a service and waiting for it: the changes the
// wizard's repairs make to the instance's service and the SQL Server
// Browser's, each after the user's Yes (or a script's command).
#pragma once
#include <cstdint>
#include <string>

#include "platform/ServiceControl.h"
#include "platform/Threads.h"

namespace velkor::setup {

struct ServiceResult {
  bool done = false;    // the service reached the state asked for
  bool denied = false;  // refused for want of rights
  std::string why;      // not done: why, in the process's language
};

inline constexpr std::uint32_t kServiceStartMs = 30000;
inline constexpr std::uint32_t kServiceStopMs = 30000;
inline constexpr std::uint32_t kServicePollMs = 250;

// Starts `name` and waits until it runs, stops again or `deadline_ms` passes.
// A service that already runs is done.
ServiceResult StartServiceAndWait(platform::ServiceControl& services, platform::Threads& threads,
                                  const std::string& name,
                                  std::uint32_t deadline_ms = kServiceStartMs);

// Stops `name` and waits until it is stopped or `deadline_ms` passes. A
// service that is stopped already is done.
ServiceResult StopServiceAndWait(platform::ServiceControl& services, platform::Threads& threads,
                                 const std::string& name,
                                 std::uint32_t deadline_ms = kServiceStopMs);

// Sets how `name` starts; done when the system took it.
ServiceResult SetServiceStartType(platform::ServiceControl& services, const std::string& name,
                                  platform::ServiceStatus::StartType start);

}  // namespace velkor::setup
