#include "ui/JsonReport.h"

#include <cstdio>

#include "profile/Json.h"
#include "profile/Text.h"

namespace velkor::ui {

std::string Iso8601(const platform::UtcTime& time) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", time.year, time.month,
                time.day, time.hour, time.minute, time.second);
  return text;
}

void WriteClientsObject(profile::JsonWriter& json, const probes::ClientsReach& clients) {
  json.BeginObject();
  json.Key("reachable");
  if (clients.reachable == platform::Answer::Unknown)
    json.Null();
  else
    json.Bool(clients.reachable == platform::Answer::Yes);
  json.Key("causes").BeginArray();
  for (const auto& cause : clients.causes) json.String(cause);
  json.EndArray();
  json.Key("line").String(profile::VisibleText(clients.line));
  json.EndObject();
}

std::string FormatJsonReport(const RunReport& report, const std::string& version,
                             const platform::UtcTime& time) {
  // Every text as the text report writes it (profile::VisibleText): a tool
  // reads the same characters, and no value from the system hides what it
  // holds behind a control or bidirectional character.
  const auto shown = [](const std::string& text) { return profile::VisibleText(text); };
  profile::JsonWriter json;
  json.BeginObject();
  json.Key("format").String(kJsonReportFormat);
  json.Key("version").String(version);
  json.Key("time").String(Iso8601(time));
  json.Key("rows").BeginArray();
  for (const auto& row : report.rows) {
    json.BeginObject();
    json.Key("number").Number(row.step);
    json.Key("caption").String(shown(row.caption));
    json.Key("text").String(shown(row.text));
    json.Key("outcome").String(OutcomeCode(row.result));
    json.Key("reason");
    if (row.reason.empty())
      json.Null();
    else
      json.String(shown(row.reason));
    json.Key("cause");
    if (row.cause.empty())
      json.Null();
    else
      json.String(row.cause);
    json.EndObject();
  }
  json.EndArray();
  json.Key("system").BeginArray();
  for (const auto& line : report.system) json.String(shown(line));
  json.EndArray();
  json.Key("clients");
  if (!report.clients.present)
    json.Null();
  else
    WriteClientsObject(json, report.clients);
  json.Key("error");
  if (report.stop_error.empty())
    json.Null();
  else
    json.String(shown(report.stop_error));
  json.Key("other_errors").BeginArray();
  for (const auto& error : report.other_errors) json.String(shown(error));
  json.EndArray();
  json.Key("exit_code").Number(ExitCodeOf(report));
  json.EndObject();
  return json.Text();
}

}  // namespace velkor::ui
