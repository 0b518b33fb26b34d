// The Service Control Manager and the firewall in memory, as a test sets
// them, with a log of what was asked.
#pragma once
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/Firewall.h"
#include "platform/ServiceControl.h"

namespace velkor::fakes {

class FakeServices : public platform::ServiceControl {
 public:
  // By name; a name not here is Missing.
  std::map<std::string, platform::ServiceStatus> services;
  // What each start answers, in order; none left: started. A start that is
  // taken makes the service `after_start` (Running unless set).
  std::deque<platform::ServiceStart> start_answers;
  platform::ServiceStatus::State after_start = platform::ServiceStatus::Running;
  // Queries a started service answers Starting before it reaches `after_start`.
  int starting_queries = 0;
  // Runs when a start is taken (a test's server comes up with it).
  std::function<void(const std::string&)> on_start;
  // "query NAME", "start NAME", in order.
  std::vector<std::string> log;

  void Set(const std::string& name, platform::ServiceStatus::State state,
           platform::ServiceStatus::StartType start = platform::ServiceStatus::Manual,
           const std::string& program = "");
  platform::ServiceStatus Query(const std::string& name) override;
  platform::ServiceStart Start(const std::string& name) override;

 private:
  std::map<std::string, int> starting_left_;
};

class FakeFirewall : public platform::Firewall {
 public:
  platform::FirewallLook answer;  // Unknown throughout unless set
  std::vector<platform::FirewallQuestion> asked;
  platform::FirewallLook Look(const platform::FirewallQuestion& question) override {
    asked.push_back(question);
    return answer;
  }
};

// A start refused for want of rights, as the system says it.
platform::ServiceStart DeniedStart();

}  // namespace velkor::fakes
