// The text report of a run: each row's caption, text and outcome, then the
// system information lines, as the window shows them. Used by the unattended
// check mode and by the window's "copy report" menu item.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ui/WizardView.h"

namespace velkor::probes {

enum class RowResult { Pass, Fail, Info, NotRun };

struct RowReport {
  int step;
  std::string caption;
  std::string text;
  RowResult result;
};

struct RunReport {
  std::vector<RowReport> rows;          // rows 1 to 13
  std::vector<std::string> system;      // "Windows Version: ..." and the like
  std::string stop_error;               // the error that ended the run, if any
  std::vector<std::string> other_errors;  // errors shown outside the run
};

// Reads rows 1 to 13 from the view: red is a failure, anything else a pass,
// row 4 only informs. A row whose bit (n-1) is clear in `rows_shown` has shown
// no result of a check: it did not run.
RunReport CollectReport(ui::WizardView& view, std::uint32_t rows_shown);

// One line per row, "caption: text [outcome]", then the system lines and any
// error, joined with CR LF.
std::string FormatReport(const RunReport& report);

// 0 when every row passed; else the sum of 2^(n-1) over failed or unrun rows
// n other than row 4; bit 31 set when an error stopped the run.
std::uint32_t ExitCodeOf(const RunReport& report);

}  // namespace velkor::probes
