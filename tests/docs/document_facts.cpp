// Prints, as one JSON document, what the deployment note states about the
// programs, taken from the code that decides it: each checked row's caption
// and what it adds to /check's exit code, the exit codes each command line
// ends with, and which /install verdict ends with which code.
// tests/docs/documents_test.py compares release/DEPLOYMENT.txt with it.
#include <cstdint>
#include <iostream>
#include <set>

#include "profile/Json.h"
#include "ui/CheckMode.h"
#include "ui/InstallReport.h"
#include "ui/OpenClientsMode.h"
#include "ui/Report.h"
#include "ui/ResultRows.h"
#include "ui/StartErrors.h"

namespace {

using velkor::profile::JsonWriter;
using namespace velkor::ui;

// The exit code of a run in which only `row` ended as `result`.
std::uint32_t CodeOfOneRow(int row, RowResult result) {
  RunReport report;
  report.rows.push_back({row, RowSpec(row).caption, "", result});
  return ExitCodeOf(report);
}

void Codes(JsonWriter& json, const std::set<std::uint32_t>& codes) {
  json.BeginArray();
  for (std::uint32_t code : codes) json.Number(code);
  json.EndArray();
}

}  // namespace

int main() {
  JsonWriter json;
  json.BeginObject();

  // /check: a bit a row, the run stopped by an error, and what every command
  // line shares.
  json.Key("rows").BeginArray();
  std::set<std::uint32_t> check = {0};
  for (int row = 1; row <= LastCheckedRow(); ++row) {
    const std::uint32_t failed = CodeOfOneRow(row, RowResult::Fail);
    const std::uint32_t not_run = CodeOfOneRow(row, RowResult::NotRun);
    json.BeginObject()
        .Key("number").Number(row)
        .Key("caption").String(RowSpec(row).caption)
        .Key("informs").Bool(RowSpec(row).kind == RowKind::Informs)
        .Key("failed").Number(failed)
        .Key("not_run").Number(not_run)
        .EndObject();
    if (RowSpec(row).kind != RowKind::Informs) check.insert(failed);
  }
  json.EndArray();
  RunReport stopped;
  stopped.stop_error = "stopped";
  const std::set<std::uint32_t> shared = {kReportNotWritten, kUsageExitCode,
                                          kInterruptedExitCode};
  check.insert(ExitCodeOf(stopped));
  check.insert(shared.begin(), shared.end());
  json.Key("stopped").Number(ExitCodeOf(stopped));
  json.Key("shared");
  Codes(json, shared);
  json.Key("check");
  Codes(json, check);

  // /install: the code of each way it can end, and the shared ones.
  json.Key("verdicts").BeginArray();
  std::set<std::uint32_t> install = shared;
  const auto verdict = [&](InstallOutcome::Stage stage, velkor::setup::SetupVerdict::Kind kind) {
    InstallOutcome outcome;
    outcome.stage = stage;
    outcome.verdict.kind = kind;
    json.BeginObject()
        .Key("verdict").String(VerdictCode(outcome))
        .Key("exit_code").Number(InstallExitCode(outcome))
        .EndObject();
    install.insert(InstallExitCode(outcome));
  };
  using Kind = velkor::setup::SetupVerdict::Kind;
  verdict(InstallOutcome::Refused, Kind::NotStarted);
  verdict(InstallOutcome::NotConfirmed, Kind::NotStarted);
  for (Kind kind : {Kind::Installed, Kind::InstalledNeedsRestart, Kind::NotInstalled,
                    Kind::Failed, Kind::NotStarted})
    verdict(InstallOutcome::Ran, kind);
  json.EndArray();
  json.Key("install");
  Codes(json, install);

  // /open-clients: whether clients can connect afterwards, and what every
  // command line shares but the interruption (a stop ends it between two
  // steps, and the report is written all the same).
  json.Key("open_clients");
  Codes(json, {kClientsCanConnect, kClientsNotKnown, kClientsCannotConnect, kOpeningRefused,
               kReportNotWritten, kUsageExitCode});

  // Without arguments: the window closed (or, for the console twin, the
  // window program started), the window program not started, no window.
  json.Key("window");
  Codes(json, {0, kUsageExitCode, kWindowNotOpenedExitCode});

  json.EndObject();
  std::cout << json.Text();
  return 0;
}
