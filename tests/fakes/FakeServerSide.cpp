#include "fakes/FakeServerSide.h"

namespace velkor::fakes {

FakeServices::FakeServices() {
  Set("MpsSvc", platform::ServiceStatus::Running, platform::ServiceStatus::Automatic);
}

void FakeServices::Set(const std::string& name, platform::ServiceStatus::State state,
                       platform::ServiceStatus::StartType start, const std::string& program) {
  platform::ServiceStatus status;
  status.state = state;
  status.start = start;
  status.program = program;
  services[name] = status;
}

platform::ServiceStatus FakeServices::Query(const std::string& name) {
  log.push_back("query " + name);
  const auto found = services.find(name);
  if (found == services.end()) {
    platform::ServiceStatus missing;
    missing.state = platform::ServiceStatus::Missing;
    return missing;
  }
  for (auto* pending : {&starting_left_, &stopping_left_}) {
    auto left = pending->find(name);
    if (left == pending->end() || left->second <= 0) continue;
    --left->second;
    platform::ServiceStatus passing = found->second;
    passing.state = pending == &starting_left_ ? platform::ServiceStatus::Starting
                                               : platform::ServiceStatus::Stopping;
    return passing;
  }
  return found->second;
}

platform::ServiceStart FakeServices::Start(const std::string& name) {
  log.push_back("start " + name);
  platform::ServiceStart answer;
  answer.started = true;
  if (!start_answers.empty()) {
    answer = start_answers.front();
    start_answers.pop_front();
  }
  const auto found = services.find(name);
  if (found == services.end()) {
    answer = {};
    answer.error = 1060;
    answer.error_text = "The specified service does not exist as an installed service. (error 1060)";
    return answer;
  }
  // The system refuses to start a disabled service, and one that runs.
  if (answer.started && found->second.start == platform::ServiceStatus::Disabled) {
    answer = {};
    answer.error = 1058;
    answer.error_text =
        "The service cannot be started, either because it is disabled or because it has no "
        "enabled devices associated with it. (error 1058)";
    return answer;
  }
  if (answer.started && found->second.state == platform::ServiceStatus::Running) {
    answer = {};
    answer.error = 1056;
    answer.error_text = "An instance of the service is already running. (error 1056)";
    return answer;
  }
  if (answer.started) {
    found->second.state = after_start;
    starting_left_[name] = starting_queries;
    if (on_start) on_start(name);
  }
  return answer;
}

namespace {

platform::ServiceChange NoSuchService() {
  platform::ServiceChange missing;
  missing.error = 1060;
  missing.error_text = "The specified service does not exist as an installed service. (error 1060)";
  return missing;
}

const char* StartWord(platform::ServiceStatus::StartType start) {
  switch (start) {
    case platform::ServiceStatus::Automatic: return "automatic";
    case platform::ServiceStatus::Manual: return "manual";
    case platform::ServiceStatus::Disabled: return "disabled";
    default: return "other";
  }
}

}  // namespace

platform::ServiceChange FakeServices::Stop(const std::string& name) {
  log.push_back("stop " + name);
  platform::ServiceChange answer;
  answer.done = true;
  if (!stop_answers.empty()) {
    answer = stop_answers.front();
    stop_answers.pop_front();
  }
  const auto found = services.find(name);
  if (found == services.end()) return NoSuchService();
  if (!answer.done) return answer;
  if (found->second.state == platform::ServiceStatus::Stopped) {
    // The system's answer to a stop of a stopped service.
    answer.done = false;
    answer.error = 1062;
    answer.error_text = "The service has not been started. (error 1062)";
    return answer;
  }
  found->second.state = platform::ServiceStatus::Stopped;
  stopping_left_[name] = stopping_queries;
  starting_left_.erase(name);
  if (on_stop) on_stop(name);
  return answer;
}

platform::ServiceChange FakeServices::SetStartType(const std::string& name,
                                                   platform::ServiceStatus::StartType start) {
  log.push_back("start-type " + name + " " + StartWord(start));
  platform::ServiceChange answer;
  answer.done = true;
  if (!start_type_answers.empty()) {
    answer = start_type_answers.front();
    start_type_answers.pop_front();
  }
  const auto found = services.find(name);
  if (found == services.end()) return NoSuchService();
  if (answer.done) found->second.start = start;
  return answer;
}

platform::FirewallChange FakeFirewall::Allow(const platform::FirewallException& exception) {
  allowed.push_back(exception);
  platform::FirewallChange change;
  change.kind = platform::FirewallChange::Added;
  change.through = "HNetCfg.FwPolicy2";
  if (!allow_answers.empty()) {
    change = allow_answers.front();
    allow_answers.pop_front();
  }
  const bool taken = change.kind == platform::FirewallChange::Added ||
                     change.kind == platform::FirewallChange::Enabled ||
                     change.kind == platform::FirewallChange::AlreadyThere;
  if (taken && exception.udp && exception.port == 1434)
    answer.browser_allowed = platform::Answer::Yes;
  else if (taken)
    answer.instance_allowed = platform::Answer::Yes;
  return change;
}

platform::ServiceChange DeniedChange() {
  platform::ServiceChange denied;
  denied.denied = true;
  denied.error = 5;
  denied.error_text = "Access is denied. (error 5)";
  return denied;
}

platform::ServiceStart DeniedStart() {
  platform::ServiceStart denied;
  denied.denied = true;
  denied.error = 5;
  denied.error_text = "Access is denied. (error 5)";
  return denied;
}

}  // namespace velkor::fakes
