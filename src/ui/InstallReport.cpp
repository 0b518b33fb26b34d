#include "ui/InstallReport.h"

#include "profile/Json.h"
#include "profile/Messages.h"
#include "profile/Text.h"
#include "ui/JsonReport.h"

namespace velkor::ui {

namespace {

using profile::Msg;
using profile::Say;
using setup::PreflightFinding;
using setup::SetupVerdict;
using setup::Severity;

const char* const kLineEnd = "\r\n";

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += (text.empty() ? "" : kLineEnd) + line;
  return text;
}

// Each finding of `severity` as an item of a list, after its heading.
void AddItems(std::vector<std::string>& lines, const std::vector<PreflightFinding>& findings,
              Severity severity, Msg heading) {
  const auto chosen = setup::OfSeverity(findings, severity);
  if (chosen.empty()) return;
  lines.push_back(Say(heading));
  for (const auto& finding : chosen) lines.push_back("- " + finding.text);
}

std::string FindingLine(const PreflightFinding& finding) {
  switch (finding.severity) {
    case Severity::Blocks:
      return Say(Msg::FindingBlocks, finding.text);
    case Severity::MayFail:
      return Say(Msg::FindingMayFail, finding.text);
    case Severity::Note:
      break;
  }
  return Say(Msg::FindingNote, finding.text);
}

// What was missing of the instance after a setup that said it succeeded.
std::string MissingInstance(const setup::InstancePresence& instance) {
  std::vector<std::string> missing;
  if (!instance.registered)
    missing.push_back(Say(Msg::InstanceNotRegisteredAfter, instance.names_key));
  if (instance.service_known && !instance.service)
    missing.push_back(Say(Msg::InstanceServiceMissingAfter));
  return profile::ListOf(missing);
}

// The lines that tell what the summary log of this run says.
void AddLogLines(std::vector<std::string>& lines, const SetupVerdict& verdict) {
  if (const auto& failed = verdict.failed_product) {
    if (!failed->product.empty()) lines.push_back(Say(Msg::FailedProduct, failed->product));
    if (!failed->error_number.empty() && !failed->error_text.empty())
      lines.push_back(Say(Msg::FailedProductError, failed->error_number, failed->error_text));
    else if (!failed->error_number.empty())
      lines.push_back(Say(Msg::FailedProductErrorNumber, failed->error_number));
    else if (!failed->error_text.empty())
      lines.push_back(Say(Msg::FailedProductErrorText, failed->error_text));
    lines.push_back(failed->log_file.empty() ? Say(Msg::ReadTheSummaryLog, verdict.log.path)
                                             : Say(Msg::ReadTheProductLog, failed->log_file));
    return;
  }
  switch (verdict.log.kind) {
    case setup::ThisRunsLog::Written:
      lines.push_back(Say(Msg::SummaryLogWithoutFailure, verdict.log.path));
      break;
    case setup::ThisRunsLog::Older:
      lines.push_back(Say(Msg::SummaryLogNotWritten, Say(Msg::SummaryLogOlder, verdict.log.path)));
      break;
    case setup::ThisRunsLog::Absent:
      lines.push_back(Say(Msg::SummaryLogNotWritten, Say(Msg::SummaryLogAbsent, verdict.log.path)));
      break;
  }
}

std::vector<std::string> VerdictLines(const SetupVerdict& verdict) {
  std::vector<std::string> lines;
  const int code = verdict.run.exit_code;
  switch (verdict.kind) {
    case SetupVerdict::Installed:
      lines.push_back(kInstallDone);
      return lines;
    case SetupVerdict::InstalledNeedsRestart:
      lines.push_back(kInstallDone);
      lines.push_back(Say(Msg::SetupNeedsRestart));
      return lines;
    case SetupVerdict::NotStarted:
      lines.push_back(kInstallFailed);
      if (!verdict.run.why_not_started.empty())
        lines.push_back(Say(Msg::SetupNotStarted, verdict.run.why_not_started));
      return lines;
    case SetupVerdict::NotInstalled:
      lines.push_back(kInstallFailed);
      lines.push_back(Say(Msg::SetupEndedWithoutInstance, code, MissingInstance(verdict.instance)));
      break;
    case SetupVerdict::Failed:
      lines.push_back(kInstallFailed);
      lines.push_back(verdict.exit_meaning.empty()
                          ? Say(Msg::SetupEndedWithUnknownCode, code)
                          : Say(Msg::SetupEndedWithCode, code, verdict.exit_meaning));
      break;
  }
  AddLogLines(lines, verdict);
  if (!verdict.advice.empty()) lines.push_back(Say(Msg::WhatToDo, verdict.advice));
  return lines;
}

std::vector<std::string> RefusalLines(const std::vector<PreflightFinding>& findings) {
  std::vector<std::string> lines{kInstallFailed};
  AddItems(lines, findings, Severity::Blocks, Msg::SetupRefusedHeading);
  AddItems(lines, findings, Severity::MayFail, Msg::SetupRisksHeading);
  AddItems(lines, findings, Severity::Note, Msg::SetupNotesHeading);
  return lines;
}

std::vector<std::string> RiskLines(const std::vector<PreflightFinding>& findings) {
  std::vector<std::string> lines;
  AddItems(lines, findings, Severity::MayFail, Msg::SetupRisksHeading);
  AddItems(lines, findings, Severity::Note, Msg::SetupNotesHeading);
  return lines;
}

std::vector<std::string> OutcomeLines(const InstallOutcome& outcome) {
  switch (outcome.stage) {
    case InstallOutcome::Refused:
      return RefusalLines(outcome.findings);
    case InstallOutcome::NotConfirmed: {
      std::vector<std::string> lines = RiskLines(outcome.findings);
      lines.push_back(Say(Msg::SetupNeedsForce));
      return lines;
    }
    case InstallOutcome::Ran:
      break;
  }
  return VerdictLines(outcome.verdict);
}

}  // namespace

std::uint32_t InstallExitCode(const InstallOutcome& outcome) {
  switch (outcome.stage) {
    case InstallOutcome::Refused:
      return kRefusedExit;
    case InstallOutcome::NotConfirmed:
      return kNotConfirmedExit;
    case InstallOutcome::Ran:
      break;
  }
  switch (outcome.verdict.kind) {
    case SetupVerdict::Installed:
      return kInstalledExit;
    case SetupVerdict::InstalledNeedsRestart:
      return kInstalledRestartExit;
    case SetupVerdict::NotStarted:
      return kSetupNotStartedExit;
    case SetupVerdict::NotInstalled:
    case SetupVerdict::Failed:
      break;
  }
  return kSetupFailedExit;
}

std::string RefusalText(const std::vector<PreflightFinding>& findings) {
  return Joined(RefusalLines(findings));
}

std::string QuestionText(const std::vector<PreflightFinding>& findings) {
  std::vector<std::string> lines = RiskLines(findings);
  lines.push_back(Say(Msg::SetupAskAllTheSame));
  return Joined(lines);
}

std::string VerdictText(const SetupVerdict& verdict) { return Joined(VerdictLines(verdict)); }

std::string FormatInstallReport(const InstallOutcome& outcome) {
  std::vector<std::string> lines = OutcomeLines(outcome);
  // Once the setup ran, what was found before it (it was let through).
  if (outcome.stage == InstallOutcome::Ran) {
    lines.push_back("");
    if (outcome.findings.empty()) {
      lines.push_back(Say(Msg::InstallNoFindings));
    } else {
      lines.push_back(Say(Msg::InstallFindingsLine));
      for (const auto& finding : outcome.findings) lines.push_back("- " + FindingLine(finding));
      if (outcome.forced && setup::AnyOf(outcome.findings, Severity::MayFail))
        lines.push_back(Say(Msg::InstallForced));
    }
  }
  lines.push_back(Say(Msg::InstallExitCodeLine, InstallExitCode(outcome)));
  std::string text;
  for (const auto& line : lines) text += profile::VisibleText(line) + kLineEnd;
  return text;
}

const char* SeverityCode(Severity severity) {
  switch (severity) {
    case Severity::Blocks:
      return "blocks";
    case Severity::MayFail:
      return "may_fail";
    case Severity::Note:
      break;
  }
  return "note";
}

const char* VerdictCode(const InstallOutcome& outcome) {
  switch (outcome.stage) {
    case InstallOutcome::Refused:
      return "refused";
    case InstallOutcome::NotConfirmed:
      return "not_confirmed";
    case InstallOutcome::Ran:
      break;
  }
  switch (outcome.verdict.kind) {
    case SetupVerdict::Installed:
      return "installed";
    case SetupVerdict::InstalledNeedsRestart:
      return "installed_restart_needed";
    case SetupVerdict::NotInstalled:
      return "not_installed";
    case SetupVerdict::Failed:
      return "failed";
    case SetupVerdict::NotStarted:
      break;
  }
  return "not_started";
}

std::string FormatInstallJson(const InstallOutcome& outcome, const std::string& version,
                              const platform::UtcTime& time) {
  const auto shown = [](const std::string& text) { return profile::VisibleText(text); };
  const auto text_or_null = [&](profile::JsonWriter& json, const std::string& text) {
    if (text.empty())
      json.Null();
    else
      json.String(shown(text));
  };
  const SetupVerdict& verdict = outcome.verdict;
  profile::JsonWriter json;
  json.BeginObject();
  json.Key("format").String(kInstallReportFormat);
  json.Key("version").String(version);
  json.Key("time").String(Iso8601(time));
  json.Key("verdict").String(VerdictCode(outcome));
  // The outcome as the window's box says it, a line an item.
  json.Key("message").BeginArray();
  for (const auto& line : OutcomeLines(outcome)) json.String(shown(line));
  json.EndArray();
  json.Key("forced").Bool(outcome.forced);
  json.Key("findings").BeginArray();
  for (const auto& finding : outcome.findings) {
    json.BeginObject();
    json.Key("code").String(finding.code);
    json.Key("severity").String(SeverityCode(finding.severity));
    json.Key("text").String(shown(finding.text));
    json.EndObject();
  }
  json.EndArray();
  json.Key("setup");
  if (outcome.stage != InstallOutcome::Ran) {
    json.Null();
  } else {
    json.BeginObject();
    json.Key("started").Bool(verdict.run.started);
    json.Key("exit_code");
    if (verdict.run.started)
      json.Number(verdict.run.exit_code);
    else
      json.Null();
    json.Key("meaning");
    text_or_null(json, verdict.exit_meaning);
    json.Key("why_not_started");
    text_or_null(json, verdict.run.why_not_started);
    json.Key("instance_registered");
    if (verdict.run.started)
      json.Bool(verdict.instance.registered);
    else
      json.Null();
    json.Key("instance_service");
    if (verdict.run.started && verdict.instance.service_known)
      json.Bool(verdict.instance.service);
    else
      json.Null();
    json.EndObject();
  }
  json.Key("summary_log");
  const bool looked =
      outcome.stage == InstallOutcome::Ran && verdict.run.started &&
      (verdict.kind == SetupVerdict::Failed || verdict.kind == SetupVerdict::NotInstalled);
  if (!looked) {
    json.Null();
  } else {
    json.BeginObject();
    json.Key("path").String(shown(verdict.log.path));
    json.Key("this_run").Bool(verdict.log.kind == setup::ThisRunsLog::Written);
    json.Key("failed_product");
    if (!verdict.failed_product) {
      json.Null();
    } else {
      const auto& failed = *verdict.failed_product;
      json.BeginObject();
      json.Key("product");
      text_or_null(json, failed.product);
      json.Key("error_number");
      text_or_null(json, failed.error_number);
      json.Key("error_text");
      text_or_null(json, failed.error_text);
      json.Key("log_file");
      text_or_null(json, failed.log_file);
      json.EndObject();
    }
    json.EndObject();
  }
  json.Key("advice");
  text_or_null(json, verdict.advice);
  json.Key("exit_code").Number(InstallExitCode(outcome));
  json.EndObject();
  return json.Text();
}

}  // namespace velkor::ui
