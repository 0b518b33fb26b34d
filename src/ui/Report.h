// The text report of a run: each row's caption, text and outcome, then the
// system information lines, as the window shows them. Used by the unattended
// check mode and by the window's "copy report" menu item.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "probes/ServerSide.h"
#include "ui/WizardView.h"

namespace velkor::ui {

enum class RowResult { Pass, Fail, Info, NotRun };

struct RowReport {
  int step;
  std::string caption;
  std::string text;
  RowResult result;
  std::string reason = {};  // why a failed row failed; empty otherwise
  std::string cause = {};   // its stable code, where the row has one; empty otherwise
};

struct RunReport {
  std::vector<RowReport> rows;            // the checked rows, in step order
  std::vector<std::string> system;        // "Windows Version: ..." and the like
  std::string stop_error;                 // the error that ended the run, if any
  std::vector<std::string> other_errors;  // errors shown outside the run
  // On the server itself: whether clients can reach the instance, and why
  // not ("Clients: ..."); not present elsewhere.
  probes::ClientsReach clients = {};
};

// Reads every checked row from the view: red is a failure, anything else a
// pass, and a row that only informs neither. A row whose bit (n-1) is clear in
// `rows_shown` has shown no result of a check: it did not run. Each failed
// row takes its reason from `reasons` and its cause from `causes` (by row
// number).
RunReport CollectReport(WizardView& view, std::uint32_t rows_shown,
                        const std::map<int, std::string>& reasons = {},
                        const std::map<int, std::string>& causes = {});

// One line per row, "caption: text [outcome]", a failed row's reason on an
// indented line under it ("    Reason: ..."), then the system lines, the
// "Clients: ..." line on the server, and any error, joined with CR LF; the
// outcomes and labels in the process's language. Whatever a line holds is written with
// profile::VisibleText, so no value from the system can break a line (and so
// add a row that looks real) or hide what it holds.
std::string FormatReport(const RunReport& report);

// "pass", "fail", "info" or "not run": the JSON report's stable code of an
// outcome, the same in every language.
const char* OutcomeCode(RowResult result);
// The outcome as the text report writes it, in the process's language.
std::string OutcomeWord(RowResult result);

// Under a failed row: its reason, indented.
inline constexpr const char* kReasonIndent = "    ";

// The exit code's bits besides the rows' (README, "Unattended check"); all
// codes stay below 2^16, positive and distinct for a batch file.
inline constexpr std::uint32_t kRunStoppedBit = 1u << 13;

// 0 when every row passed; else the sum of 2^(n-1) over failed or unrun rows
// n, the rows that only inform left out; kRunStoppedBit when an error stopped
// the run.
std::uint32_t ExitCodeOf(const RunReport& report);

}  // namespace velkor::ui
