#include "ui/OpenClientsMode.h"

#include "profile/Json.h"
#include "profile/Messages.h"
#include "profile/Text.h"
#include "profile/Version.h"
#include "ui/JsonReport.h"
#include "ui/OpeningToClients.h"

namespace velkor::ui {

namespace {

using profile::Msg;
using profile::Say;

std::string OutcomeWord(setup::StepOutcome outcome) {
  switch (outcome) {
    case setup::StepOutcome::Done: return Say(Msg::OpeningStepDone);
    case setup::StepOutcome::Failed: return Say(Msg::OpeningStepFailed);
    case setup::StepOutcome::Denied: return Say(Msg::OpeningStepDenied);
    case setup::StepOutcome::NotTried: return Say(Msg::OpeningStepNotTried);
  }
  return "";
}

// This machine, looked at as the server.
probes::ServerSideLook LookHere(platform::Platform& platform) {
  return probes::LookAtServerSide(platform, ".", false);
}

}  // namespace

std::uint32_t ExitCodeOf(const OpeningRun& run) {
  if (run.after.reachable == platform::Answer::Yes) return kClientsCanConnect;
  if (run.steps.Denied()) return kOpeningRefused;
  if (run.after.reachable == platform::Answer::No) return kClientsCannotConnect;
  return kClientsNotKnown;
}

std::string FormatOpeningReport(const OpeningRun& run) {
  using profile::VisibleText;
  std::string out = VisibleText(Say(Msg::OpeningBefore, run.before.line)) + "\r\n";
  if (run.steps.steps.empty()) out += Say(Msg::OpeningNothingToChange) + "\r\n";
  int number = 0;
  for (const auto& step : run.steps.steps)
    out += VisibleText(Say(Msg::OpeningStepLine, ++number, step.said, OutcomeWord(step.outcome))) +
           "\r\n";
  for (const auto& beyond : run.plan.beyond)
    out += VisibleText(Say(Msg::OpeningBeyondLine, beyond)) + "\r\n";
  if (run.steps.Denied()) out += Say(Msg::OpeningNeedsAdministrator) + "\r\n";
  out += VisibleText(Say(Msg::OpeningAfter, run.after.line)) + "\r\n";
  return out;
}

std::string FormatOpeningJson(const OpeningRun& run, const std::string& version,
                              const platform::UtcTime& time) {
  profile::JsonWriter json;
  json.BeginObject();
  json.Key("format").String(kOpeningJsonFormat);
  json.Key("version").String(version);
  json.Key("time").String(Iso8601(time));
  json.Key("before");
  WriteClientsObject(json, run.before);
  json.Key("steps").BeginArray();
  for (const auto& step : run.steps.steps) {
    json.BeginObject();
    json.Key("action").String(setup::StepCode(step.kind));
    json.Key("outcome").String(setup::OutcomeCode(step.outcome));
    json.Key("text").String(profile::VisibleText(step.said));
    json.EndObject();
  }
  json.EndArray();
  json.Key("beyond").BeginArray();
  for (const auto& beyond : run.plan.beyond) json.String(profile::VisibleText(beyond));
  json.EndArray();
  json.Key("after");
  WriteClientsObject(json, run.after);
  json.Key("exit_code").Number(ExitCodeOf(run));
  json.EndObject();
  return json.Text();
}

CheckResult RunOpeningToClients(platform::Platform& platform, ReportFormat format,
                                const RunObserver& observer) {
  OpeningRun run;
  const probes::ServerSideLook before = LookHere(platform);
  run.before = probes::ClientsReachOf(before);
  const setup::ServerState state = ServerStateOf(before);
  run.plan = setup::PlanOpening(state);
  setup::OpeningObserver steps;
  int begun = 0;
  const int planned = static_cast<int>(run.plan.steps.size());
  steps.starting = [&](const setup::PlannedStep& step) {
    ++begun;
    if (observer.doing) observer.doing(Say(Msg::OpeningStepStarting, begun, planned, step.change));
  };
  steps.stop_requested = observer.stop_requested;
  run.steps = setup::OpenToClients(platform, state, run.plan, steps);
  run.after = probes::ClientsReachOf(LookHere(platform));
  CheckResult result;
  result.exit_code = ExitCodeOf(run);
  result.report = format == ReportFormat::Json
                      ? FormatOpeningJson(run, profile::kProgramVersion, platform.threads.UtcNow())
                      : FormatOpeningReport(run);
  return result;
}

}  // namespace velkor::ui
