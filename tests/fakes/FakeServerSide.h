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
  FakeServices();
  // By name; a name not here is Missing. At first only Windows Firewall's
  // service (MpsSvc) runs, as on every Windows from Vista on.
  std::map<std::string, platform::ServiceStatus> services;
  // What each start answers, in order; none left: started. A start that is
  // taken makes the service `after_start` (Running unless set).
  std::deque<platform::ServiceStart> start_answers;
  platform::ServiceStatus::State after_start = platform::ServiceStatus::Running;
  // Queries a started service answers Starting before it reaches `after_start`.
  int starting_queries = 0;
  // Runs when a start is taken (a test's server comes up with it).
  std::function<void(const std::string&)> on_start;
  // What each stop and each change of start type answers, in order; none
  // left: done. A stop that is taken makes the service Stopped (after
  // `stopping_queries` queries that answer Stopping); a start type that is
  // taken is the service's from then on.
  std::deque<platform::ServiceChange> stop_answers;
  std::deque<platform::ServiceChange> start_type_answers;
  int stopping_queries = 0;
  std::function<void(const std::string&)> on_stop;
  // "query NAME", "start NAME", "stop NAME", "start-type NAME automatic", in order.
  std::vector<std::string> log;

  void Set(const std::string& name, platform::ServiceStatus::State state,
           platform::ServiceStatus::StartType start = platform::ServiceStatus::Manual,
           const std::string& program = "");
  platform::ServiceStatus Query(const std::string& name) override;
  platform::ServiceStart Start(const std::string& name) override;
  platform::ServiceChange Stop(const std::string& name) override;
  platform::ServiceChange SetStartType(const std::string& name,
                                       platform::ServiceStatus::StartType start) override;

 private:
  std::map<std::string, int> starting_left_;
  std::map<std::string, int> stopping_left_;
};

class FakeFirewall : public platform::Firewall {
 public:
  platform::FirewallLook answer;  // Unknown throughout unless set
  std::vector<platform::FirewallQuestion> asked;
  // What each Allow answers, in order; none left: Added, and the look's
  // answer lets that program (or UDP 1434) through from then on.
  std::deque<platform::FirewallChange> allow_answers;
  std::vector<platform::FirewallException> allowed;  // every Allow asked, in order
  platform::FirewallLook Look(const platform::FirewallQuestion& question) override {
    asked.push_back(question);
    return answer;
  }
  platform::FirewallChange Allow(const platform::FirewallException& exception) override;
};

// A start refused for want of rights, as the system says it; the same for a
// stop or a change of start type.
platform::ServiceStart DeniedStart();
platform::ServiceChange DeniedChange();

}  // namespace velkor::fakes
