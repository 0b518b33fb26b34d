#include "setup/ServiceActions.h"

#include <utility>

#include "profile/Messages.h"

namespace velkor::setup {

namespace {

using platform::ServiceStatus;
using profile::Msg;
using profile::Say;

// Waits until `name` is in `wanted`; a state that means it will not get
// there, or the deadline, ends the wait with why.
ServiceResult WaitFor(platform::ServiceControl& services, platform::Threads& threads,
                      const std::string& name, ServiceStatus::State wanted,
                      std::uint32_t started, std::uint32_t deadline_ms) {
  ServiceResult result;
  const bool starting = wanted == ServiceStatus::Running;
  for (;;) {
    const ServiceStatus status = services.Query(name);
    if (status.state == wanted) {
      result.done = true;
      return result;
    }
    if (starting && (status.state == ServiceStatus::Stopped || status.state == ServiceStatus::Missing)) {
      result.why = Say(Msg::ServiceStoppedAgain, name);
      return result;
    }
    if (platform::ElapsedMs(threads, started) >= deadline_ms) {
      const Msg after = starting ? Msg::ServiceNotRunningAfter : Msg::ServiceNotStoppedAfter;
      const Msg after_why = starting ? Msg::ServiceNotRunningAfterWhy : Msg::ServiceNotStoppedAfterWhy;
      result.why = status.state == ServiceStatus::Unknown
                       ? Say(after_why, name, deadline_ms / 1000, status.error)
                       : Say(after, name, deadline_ms / 1000);
      return result;
    }
    threads.SleepMs(kServicePollMs);
  }
}

// What the service manager refused, and why.
ServiceResult Refused(bool denied, std::string why) {
  ServiceResult result;
  result.denied = denied;
  result.why = std::move(why);
  return result;
}

}  // namespace

ServiceResult StartServiceAndWait(platform::ServiceControl& services, platform::Threads& threads,
                                  const std::string& name, std::uint32_t deadline_ms) {
  const std::uint32_t started = threads.TickMs();
  const platform::ServiceStart start = services.Start(name);
  if (!start.started && start.error != platform::kErrorServiceAlreadyRunning)
    return Refused(start.denied, Say(Msg::ServiceNotStarted, name, start.error_text));
  return WaitFor(services, threads, name, ServiceStatus::Running, started, deadline_ms);
}

ServiceResult StopServiceAndWait(platform::ServiceControl& services, platform::Threads& threads,
                                 const std::string& name, std::uint32_t deadline_ms) {
  const std::uint32_t started = threads.TickMs();
  const platform::ServiceChange stop = services.Stop(name);
  if (!stop.done && stop.error != platform::kErrorServiceNotActive)
    return Refused(stop.denied, Say(Msg::ServiceNotStopped, name, stop.error_text));
  return WaitFor(services, threads, name, ServiceStatus::Stopped, started, deadline_ms);
}

ServiceResult SetServiceStartType(platform::ServiceControl& services, const std::string& name,
                                  ServiceStatus::StartType start) {
  const platform::ServiceChange change = services.SetStartType(name, start);
  ServiceResult result;
  result.done = change.done;
  result.denied = change.denied;
  if (!change.done) result.why = Say(Msg::ServiceStartTypeNotSet, name, change.error_text);
  return result;
}

}  // namespace velkor::setup
