#include "fakes/FakeServerSide.h"

namespace velkor::fakes {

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
  auto left = starting_left_.find(name);
  if (left != starting_left_.end() && left->second > 0) {
    --left->second;
    platform::ServiceStatus starting = found->second;
    starting.state = platform::ServiceStatus::Starting;
    return starting;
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
  if (answer.started) {
    found->second.state = after_start;
    starting_left_[name] = starting_queries;
    if (on_start) on_start(name);
  }
  return answer;
}

platform::ServiceStart DeniedStart() {
  platform::ServiceStart denied;
  denied.denied = true;
  denied.error = 5;
  denied.error_text = "Access is denied. (error 5)";
  return denied;
}

}  // namespace velkor::fakes
