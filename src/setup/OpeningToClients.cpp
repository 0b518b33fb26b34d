#include "setup/OpeningToClients.h"

#include <algorithm>

#include "profile/Messages.h"
#include "profile/ProductProfile.h"
#include "setup/ServiceActions.h"

namespace velkor::setup {

namespace {

using platform::Answer;
using platform::ServiceStatus;
using profile::Msg;
using profile::Say;

bool Runs(const ServiceStatus& status) {
  return status.state == ServiceStatus::Running || status.state == ServiceStatus::Starting;
}

// The instance's exception: its program where it is known (a program's
// exception holds whatever port it takes), else its fixed port.
platform::FirewallException InstanceException(const ServerState& state) {
  platform::FirewallException exception;
  exception.name = kInstanceExceptionName;
  exception.program = state.instance_program;
  if (exception.program.empty()) exception.port = state.tcp_port;
  return exception;
}

platform::FirewallException BrowserException() {
  platform::FirewallException exception;
  exception.name = kBrowserExceptionName;
  exception.port = 1434;
  exception.udp = true;
  return exception;
}

std::string PortWords(const platform::FirewallException& exception) {
  return std::string(exception.udp ? "UDP " : "TCP ") + std::to_string(exception.port);
}

std::string PlanAllow(const platform::FirewallException& exception) {
  return exception.program.empty() ? Say(Msg::PlanAllowPort, exception.name, PortWords(exception))
                                   : Say(Msg::PlanAllowProgram, exception.name, exception.program);
}

StepReport Outcome(StepKind kind, const ServiceResult& result, Msg done) {
  StepReport report{kind};
  report.outcome = result.done ? StepOutcome::Done
                               : result.denied ? StepOutcome::Denied : StepOutcome::Failed;
  report.said = result.done ? Say(done) : result.why;
  return report;
}

StepReport EnableTcp(platform::RegistryBackend& registry, const ServerState& state) {
  StepReport report{StepKind::EnableTcp};
  const platform::KeyOpening opened =
      registry.OpenInViewToChange(profile::RegRoot::LocalMachine, state.tcp_key, state.view);
  if (opened.key == platform::kNoKey) {
    report.outcome = opened.denied ? StepOutcome::Denied : StepOutcome::Failed;
    report.said = Say(Msg::KeyNotOpenedForChange, state.tcp_key_text,
                      opened.absent ? Say(Msg::KeyAbsent, state.tcp_key_text) : opened.error);
    return report;
  }
  const bool written = registry.SetValue(opened.key, "Enabled", platform::kRegDword, {1, 0, 0, 0});
  registry.Close(opened.key);
  report.outcome = written ? StepOutcome::Done : StepOutcome::Failed;
  report.said = written ? Say(Msg::DoneEnableTcp, state.tcp_key_text)
                        : Say(Msg::TcpValueNotWritten, state.tcp_key_text);
  return report;
}

StepReport Allow(platform::Firewall* firewall, StepKind kind,
                 const platform::FirewallException& exception) {
  StepReport report{kind};
  if (!firewall) {
    report.outcome = StepOutcome::Failed;
    report.said = Say(Msg::ExceptionNotAdded, exception.name, Say(Msg::FirewallNotAsked));
    return report;
  }
  const platform::FirewallChange change = firewall->Allow(exception);
  switch (change.kind) {
    case platform::FirewallChange::Added:
      report.outcome = StepOutcome::Done;
      report.said = Say(Msg::DoneExceptionAdded, exception.name, change.through);
      break;
    case platform::FirewallChange::Enabled:
      report.outcome = StepOutcome::Done;
      report.said = Say(Msg::DoneExceptionEnabled, exception.name, change.through);
      break;
    case platform::FirewallChange::AlreadyThere:
      report.outcome = StepOutcome::Done;
      report.said = Say(Msg::DoneExceptionThere, exception.name, change.through);
      break;
    case platform::FirewallChange::Denied:
    case platform::FirewallChange::Failed:
      report.outcome = change.kind == platform::FirewallChange::Denied ? StepOutcome::Denied
                                                                        : StepOutcome::Failed;
      report.said = Say(Msg::ExceptionNotAdded, exception.name, change.error);
      break;
  }
  return report;
}

// The step, made.
StepReport Make(platform::Platform& platform, const ServerState& state, StepKind kind) {
  platform::ServiceControl* services = platform.services;
  if (!services && kind != StepKind::EnableTcp && kind != StepKind::AllowInstance &&
      kind != StepKind::AllowBrowser)
    return {kind, StepOutcome::Failed, Say(Msg::ServicesNotAsked)};
  switch (kind) {
    case StepKind::EnableTcp:
      return EnableTcp(platform.registry, state);
    case StepKind::InstanceAutomatic:
      return Outcome(kind,
                     SetServiceStartType(*services, profile::kInstanceService, ServiceStatus::Automatic),
                     Msg::DoneInstanceAutomatic);
    case StepKind::RestartInstance: {
      const ServiceResult stopped =
          StopServiceAndWait(*services, platform.threads, profile::kInstanceService);
      if (!stopped.done) return Outcome(kind, stopped, Msg::DoneRestartInstance);
      return Outcome(kind,
                     StartServiceAndWait(*services, platform.threads, profile::kInstanceService),
                     Msg::DoneRestartInstance);
    }
    case StepKind::StartInstance:
      return Outcome(kind,
                     StartServiceAndWait(*services, platform.threads, profile::kInstanceService),
                     Msg::DoneStartInstance);
    case StepKind::BrowserAutomatic:
      return Outcome(kind,
                     SetServiceStartType(*services, profile::kBrowserService, ServiceStatus::Automatic),
                     Msg::DoneBrowserAutomatic);
    case StepKind::StartBrowser:
      return Outcome(kind,
                     StartServiceAndWait(*services, platform.threads, profile::kBrowserService),
                     Msg::DoneStartBrowser);
    case StepKind::AllowInstance:
      return Allow(platform.firewall, kind, InstanceException(state));
    case StepKind::AllowBrowser:
      return Allow(platform.firewall, kind, BrowserException());
  }
  return {kind, StepOutcome::Failed, ""};
}

}  // namespace

const char* StepCode(StepKind kind) {
  switch (kind) {
    case StepKind::EnableTcp: return "enable_tcp";
    case StepKind::InstanceAutomatic: return "instance_automatic";
    case StepKind::RestartInstance: return "restart_instance";
    case StepKind::StartInstance: return "start_instance";
    case StepKind::BrowserAutomatic: return "browser_automatic";
    case StepKind::StartBrowser: return "start_browser";
    case StepKind::AllowInstance: return "allow_instance";
    case StepKind::AllowBrowser: return "allow_browser";
  }
  return "";
}

const char* OutcomeCode(StepOutcome outcome) {
  switch (outcome) {
    case StepOutcome::Done: return "done";
    case StepOutcome::Failed: return "failed";
    case StepOutcome::Denied: return "denied";
    case StepOutcome::NotTried: return "not tried";
  }
  return "";
}

OpeningPlan PlanOpening(const ServerState& state) {
  OpeningPlan plan;
  const auto step = [&plan](StepKind kind, std::string change) {
    plan.steps.push_back({kind, std::move(change)});
  };
  const ServiceStatus& instance = state.instance;
  if (!state.instance_registered && instance.state == ServiceStatus::Missing) {
    plan.beyond.push_back(Say(Msg::BeyondInstanceMissing));
    return plan;
  }
  if (instance.state == ServiceStatus::Missing) {
    plan.beyond.push_back(Say(Msg::BeyondServiceMissing));
    return plan;
  }
  // The setting is read when the service starts: a running one starts again.
  const bool tcp_changes = state.instance_registered && state.tcp_enabled != Answer::Yes;
  if (tcp_changes) step(StepKind::EnableTcp, Say(Msg::PlanEnableTcp, state.tcp_key_text));
  if (instance.start == ServiceStatus::Disabled)
    step(StepKind::InstanceAutomatic, Say(Msg::PlanInstanceAutomatic));
  // A paused instance takes no new connections; one that cannot be asked is
  // taken for running.
  const bool runs = Runs(instance) || instance.state == ServiceStatus::Paused ||
                    instance.state == ServiceStatus::Unknown;
  if (runs && (tcp_changes || instance.state == ServiceStatus::Paused))
    step(StepKind::RestartInstance, Say(Msg::PlanRestartInstance));
  else if (!runs)
    step(StepKind::StartInstance, Say(Msg::PlanStartInstance));

  const ServiceStatus& browser = state.browser;
  if (browser.state == ServiceStatus::Missing) {
    plan.beyond.push_back(Say(Msg::BeyondBrowserMissing));
  } else {
    if (browser.start != ServiceStatus::Automatic)
      step(StepKind::BrowserAutomatic, Say(browser.start == ServiceStatus::Disabled
                                               ? Msg::PlanBrowserEnabledAgain
                                               : Msg::PlanBrowserAutomatic));
    if (!Runs(browser)) step(StepKind::StartBrowser, Say(Msg::PlanStartBrowser));
  }

  // Only a firewall that is on, and does not let them through already.
  if (state.firewall.enabled == Answer::Yes) {
    if (state.firewall.instance_allowed != Answer::Yes) {
      const platform::FirewallException exception = InstanceException(state);
      if (exception.program.empty() && exception.port == 0)
        plan.beyond.push_back(Say(Msg::BeyondProgramUnknown));
      else
        step(StepKind::AllowInstance, PlanAllow(exception));
    }
    if (state.firewall.browser_allowed != Answer::Yes && browser.state != ServiceStatus::Missing)
      step(StepKind::AllowBrowser, PlanAllow(BrowserException()));
  }
  return plan;
}

bool OpeningReport::Denied() const {
  return std::any_of(steps.begin(), steps.end(),
                     [](const StepReport& s) { return s.outcome == StepOutcome::Denied; });
}

bool OpeningReport::Failed() const {
  return std::any_of(steps.begin(), steps.end(),
                     [](const StepReport& s) { return s.outcome == StepOutcome::Failed; });
}

OpeningReport OpenToClients(platform::Platform& platform, const ServerState& state,
                            const OpeningPlan& plan, const OpeningObserver& observer) {
  OpeningReport report;
  bool go_on = true;
  bool stopped = false;  // a stop was asked for, rather than a step failing
  for (const PlannedStep& planned : plan.steps) {
    if (go_on && observer.stop_requested && observer.stop_requested()) go_on = !(stopped = true);
    if (!go_on) {
      report.steps.push_back({planned.kind, StepOutcome::NotTried,
                              Say(stopped ? Msg::StepNotTriedStopped : Msg::StepNotTried,
                                  planned.change)});
      continue;
    }
    if (observer.starting) observer.starting(planned);
    report.steps.push_back(Make(platform, state, planned.kind));
    go_on = report.steps.back().outcome == StepOutcome::Done;
  }
  return report;
}

}  // namespace velkor::setup
