#include "ui/Report.h"

#include "profile/Messages.h"
#include "profile/Text.h"
#include "ui/ResultRows.h"

namespace velkor::ui {

using profile::Msg;
using profile::Say;

std::string OutcomeWord(RowResult result) {
  switch (result) {
    case RowResult::Pass:
      return Say(Msg::OutcomePass);
    case RowResult::Fail:
      return Say(Msg::OutcomeFail);
    case RowResult::Info:
      return Say(Msg::OutcomeInfo);
    case RowResult::NotRun:
      return Say(Msg::OutcomeNotRun);
  }
  return "";
}

const char* OutcomeCode(RowResult result) {
  switch (result) {
    case RowResult::Pass:
      return "pass";
    case RowResult::Fail:
      return "fail";
    case RowResult::Info:
      return "info";
    case RowResult::NotRun:
      return "not run";
  }
  return "";
}

RunReport CollectReport(WizardView& view, std::uint32_t rows_shown,
                        const std::map<int, std::string>& reasons,
                        const std::map<int, std::string>& causes) {
  RunReport report;
  for (const ResultRow& row : ResultRows()) {
    if (row.kind == RowKind::Hidden) continue;
    RowReport line{row.number, row.caption, view.GetText(RowField(row.number)), RowResult::Pass};
    if (!(rows_shown & (1u << (row.number - 1))))
      line.result = RowResult::NotRun;
    else if (row.kind == RowKind::Informs)
      line.result = RowResult::Info;
    else if (view.GetColor(RowField(row.number)) == kRed)
      line.result = RowResult::Fail;
    const auto reason = reasons.find(row.number);
    if (line.result == RowResult::Fail && reason != reasons.end()) {
      line.reason = reason->second;
      const auto cause = causes.find(row.number);
      if (cause != causes.end()) line.cause = cause->second;
    }
    report.rows.push_back(line);
  }
  // The panel's visible values: the one-line description, then each caption
  // with its value label (whose text starts with a space).
  report.system.push_back(view.GetText(Ctl::SystemDescription));
  report.system.push_back(Say(Msg::SystemWindowsVersion, view.GetText(Ctl::WindowsVersionValue)));
  report.system.push_back(Say(Msg::SystemServicePack, view.GetText(Ctl::ServicePackValue)));
  report.system.push_back(Say(Msg::SystemProductType, view.GetText(Ctl::ProductTypeValue)));
  return report;
}

std::string FormatReport(const RunReport& report) {
  using profile::VisibleText;
  std::string out;
  for (const auto& row : report.rows) {
    out += VisibleText(row.caption) + ": " + VisibleText(row.text) + " [" +
           OutcomeWord(row.result) + "]\r\n";
    if (!row.reason.empty())
      out += kReasonIndent + Say(Msg::ReasonLine, VisibleText(row.reason)) + "\r\n";
  }
  out += "\r\n";
  for (const auto& line : report.system) out += VisibleText(line) + "\r\n";
  if (report.clients.present) out += VisibleText(report.clients.line) + "\r\n";
  for (const auto& error : report.other_errors)
    out += Say(Msg::ErrorLine, VisibleText(error)) + "\r\n";
  if (!report.stop_error.empty()) out += Say(Msg::ErrorLine, VisibleText(report.stop_error)) + "\r\n";
  return out;
}

std::uint32_t ExitCodeOf(const RunReport& report) {
  std::uint32_t code = 0;
  for (const auto& row : report.rows) {
    // A row that only informs never fails, run or not.
    if (row.result == RowResult::Fail ||
        (row.result == RowResult::NotRun && RowSpec(row.step).kind != RowKind::Informs))
      code |= 1u << (row.step - 1);
  }
  if (!report.stop_error.empty()) code |= kRunStoppedBit;
  return code;
}

}  // namespace velkor::ui
