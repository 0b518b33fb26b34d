#include "ui/JsonReport.h"

#include <cstdio>

#include "profile/Json.h"

namespace velkor::ui {

std::string Iso8601(const platform::UtcTime& time) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", time.year, time.month,
                time.day, time.hour, time.minute, time.second);
  return text;
}

std::string FormatJsonReport(const RunReport& report, const std::string& version,
                             const platform::UtcTime& time) {
  profile::JsonWriter json;
  json.BeginObject();
  json.Key("format").String(kJsonReportFormat);
  json.Key("version").String(version);
  json.Key("time").String(Iso8601(time));
  json.Key("rows").BeginArray();
  for (const auto& row : report.rows) {
    json.BeginObject();
    json.Key("number").Number(row.step);
    json.Key("caption").String(row.caption);
    json.Key("text").String(row.text);
    json.Key("outcome").String(OutcomeWord(row.result));
    json.Key("reason");
    if (row.reason.empty())
      json.Null();
    else
      json.String(row.reason);
    json.EndObject();
  }
  json.EndArray();
  json.Key("system").BeginArray();
  for (const auto& line : report.system) json.String(line);
  json.EndArray();
  json.Key("error");
  if (report.stop_error.empty())
    json.Null();
  else
    json.String(report.stop_error);
  json.Key("other_errors").BeginArray();
  for (const auto& error : report.other_errors) json.String(error);
  json.EndArray();
  json.Key("exit_code").Number(ExitCodeOf(report));
  json.EndObject();
  return json.Text();
}

}  // namespace velkor::ui
