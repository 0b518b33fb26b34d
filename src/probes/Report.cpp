#include "probes/Report.h"

#include "probes/StepOutcome.h"

namespace velkor::probes {

namespace {

const char* ResultWord(RowResult result) {
  switch (result) {
    case RowResult::Pass: return "pass";
    case RowResult::Fail: return "fail";
    case RowResult::Info: return "info";
    case RowResult::NotRun: return "not run";
  }
  return "";
}

}  // namespace

RunReport CollectReport(ui::WizardView& view, std::uint32_t rows_shown) {
  RunReport report;
  for (const auto& row : kResultRows) {
    if (row.step > 13) break;
    RowReport line{row.step, row.caption, view.GetText(row.field), RowResult::Pass};
    if (!(rows_shown & (1u << (row.step - 1)))) line.result = RowResult::NotRun;
    else if (row.step == 4) line.result = RowResult::Info;
    else if (view.GetColor(row.field) == ui::kRed) line.result = RowResult::Fail;
    report.rows.push_back(line);
  }
  // The panel's visible values: the one-line description, then each caption
  // with its value label (whose text starts with a space).
  report.system.push_back(view.GetText(ui::Ctl::Label1));
  report.system.push_back("Windows Version:" + view.GetText(ui::Ctl::Label4));
  report.system.push_back("Service Pack:" + view.GetText(ui::Ctl::Label6));
  report.system.push_back("Product Type:" + view.GetText(ui::Ctl::Label7));
  return report;
}

std::string FormatReport(const RunReport& report) {
  std::string out;
  for (const auto& row : report.rows)
    out += row.caption + ": " + row.text + " [" + ResultWord(row.result) + "]\r\n";
  out += "\r\n";
  for (const auto& line : report.system) out += line + "\r\n";
  for (const auto& error : report.other_errors) out += "Error: " + error + "\r\n";
  if (!report.stop_error.empty()) out += "Error: " + report.stop_error + "\r\n";
  return out;
}

std::uint32_t ExitCodeOf(const RunReport& report) {
  std::uint32_t code = 0;
  for (const auto& row : report.rows) {
    // Row 4 only informs: it never fails, run or not.
    if (row.step != 4 && (row.result == RowResult::Fail || row.result == RowResult::NotRun))
      code |= 1u << (row.step - 1);
  }
  if (!report.stop_error.empty()) code |= 1u << 31;
  return code;
}

}  // namespace velkor::probes
