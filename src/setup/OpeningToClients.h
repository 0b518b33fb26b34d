// Opening the product's instance to the machines of the local subnet, on the
// server that hosts it, in the order an administrator would: TCP/IP enabled
// for VELKOR2010 (its ports as they are), its service restarted for that or
// started, the SQL Server Browser set to start automatically and started,
// and firewall exceptions for the instance's program and UDP 1434. First a
// plan of exactly what will change, for the user's Yes (or a script's
// command); then each change in turn, until one fails.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace velkor::setup {

// The firewall exceptions, named so that an administrator recognises them in
// the firewall's list.
inline constexpr const char* kInstanceExceptionName = "SQL Server (VELKOR2010)";
inline constexpr const char* kBrowserExceptionName = "SQL Server Browser (UDP 1434)";

// What opening needs to know of this machine, as the look at the server found it.
struct ServerState {
  bool instance_registered = false;  // the registry lists VELKOR2010
  std::string tcp_key;               // its SuperSocketNetLib\Tcp key under HKEY_LOCAL_MACHINE
  std::string tcp_key_text;          // that key as a person reads it, with its view
  platform::RegView view = platform::RegView::Program;
  platform::Answer tcp_enabled = platform::Answer::Unknown;
  std::uint16_t tcp_port = 0;        // its fixed port; 0: none
  platform::ServiceStatus instance;  // MSSQL$VELKOR2010
  platform::ServiceStatus browser;   // SQLBrowser
  std::string instance_program;      // sqlservr.exe's full path; empty: not known
  platform::FirewallLook firewall;
};

enum class StepKind {
  EnableTcp,          // Enabled = 1 under the instance's Tcp key
  InstanceAutomatic,  // a disabled instance service set to start automatically
  RestartInstance,    // stopped and started again, to read the TCP/IP setting
  StartInstance,
  BrowserAutomatic,
  StartBrowser,
  AllowInstance,      // a firewall exception for sqlservr.exe (or its fixed port)
  AllowBrowser,       // a firewall exception for UDP 1434
};

// Its stable code for tools: "enable_tcp", "restart_instance", ...
const char* StepCode(StepKind kind);

struct PlannedStep {
  StepKind kind;
  std::string change;  // what it will change, one sentence (a line of the box)
};

struct OpeningPlan {
  std::vector<PlannedStep> steps;
  // What keeps clients out that no step changes, one sentence each.
  std::vector<std::string> beyond;
};

// Every change that clients need and this machine does not have yet, and
// what no change here puts right. Nothing when the instance is not
// installed (or has no service): that comes first.
OpeningPlan PlanOpening(const ServerState& state);

enum class StepOutcome { Done, Failed, Denied, NotTried };
// Its stable code for tools: "done", "failed", "denied", "not tried".
const char* OutcomeCode(StepOutcome outcome);

struct StepReport {
  StepKind kind;
  StepOutcome outcome = StepOutcome::NotTried;
  std::string said = {};  // what it did, or why it did not: one sentence
};

struct OpeningReport {
  std::vector<StepReport> steps;  // one for each planned step, in order
  bool Denied() const;            // a step was refused for want of rights
  bool Failed() const;            // a step failed for another reason
};

// What the steps are told of and asked between them.
struct OpeningObserver {
  std::function<void(const PlannedStep& step)> starting;  // may be empty
  std::function<bool()> stop_requested;  // true: no further step is begun; may be empty
};

// Makes the plan's changes in order; waits for each service (at most
// kServiceStartMs, kServiceStopMs). The first step that fails, or is refused,
// ends it: the steps after it are not tried, and those before it stay done.
OpeningReport OpenToClients(platform::Platform& platform, const ServerState& state,
                            const OpeningPlan& plan, const OpeningObserver& observer = {});

}  // namespace velkor::setup
