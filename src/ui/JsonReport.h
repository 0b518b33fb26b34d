// The report of a run as one JSON document, for tools that run /check on
// many machines: the program's version, the time, each row with its outcome
// and reason, the system lines, the error that stopped the run and the exit
// code. Its form is docs/check-report.schema.json.
#pragma once
#include <string>

#include "platform/Threads.h"
#include "profile/Json.h"
#include "ui/Report.h"

namespace velkor::ui {

// "2024-05-06T07:08:09Z".
std::string Iso8601(const platform::UtcTime& time);

// The document, UTF-8, with a final line break.
std::string FormatJsonReport(const RunReport& report, const std::string& version,
                             const platform::UtcTime& time);

// Whether clients reach the instance, as the reports' "clients" object
// writes it: {"reachable": true|false|null, "causes": [...], "line": "..."}.
void WriteClientsObject(profile::JsonWriter& json, const probes::ClientsReach& clients);

// Names the document's form; a later form that breaks readers gets another.
inline constexpr const char* kJsonReportFormat = "velkor-check-report/1";

}  // namespace velkor::ui
