// Opening VELKOR2010 to clients for scripts (Sihirbaz /open-clients): on this
// machine, without a window and without asking, every change that clients
// need; then the look again, and a report of what each change did, as text
// or as one JSON document (docs/open-clients-report.schema.json), with an
// exit code that says whether clients can now connect.
#pragma once
#include <cstdint>
#include <string>

#include "platform/Platform.h"
#include "probes/ClientsReach.h"
#include "setup/OpeningToClients.h"
#include "ui/CheckMode.h"
#include "ui/HeadlessView.h"

namespace velkor::ui {

// The exit codes, a small set that a batch file tests with `if errorlevel`
// (each means "this or worse"); kReportNotWritten is added to them when the
// report could not be written.
inline constexpr std::uint32_t kClientsCanConnect = 0;
inline constexpr std::uint32_t kClientsNotKnown = 1;
inline constexpr std::uint32_t kClientsCannotConnect = 2;  // a step failed, or none puts it right
inline constexpr std::uint32_t kOpeningRefused = 3;        // a step needs administrator rights

struct OpeningRun {
  probes::ClientsReach before;
  setup::OpeningPlan plan;
  setup::OpeningReport steps;
  probes::ClientsReach after;
};

// The exit code of a run: whether clients can connect after it, a refusal
// for want of rights before whether they cannot.
std::uint32_t ExitCodeOf(const OpeningRun& run);

// The report: "Before: Clients: ...", each step numbered with what it did and
// its outcome, what no change puts right, and "After: Clients: ...".
std::string FormatOpeningReport(const OpeningRun& run);
std::string FormatOpeningJson(const OpeningRun& run, const std::string& version,
                              const platform::UtcTime& time);
inline constexpr const char* kOpeningJsonFormat = "velkor-open-clients-report/1";

// Looks at this machine as the server (whatever the connection settings
// name), makes every change of the plan, looks again and reports. The
// observer hears of each step as it begins (`doing`); a stop it requests
// begins no further step (the steps left are not tried), and the report is
// written all the same.
CheckResult RunOpeningToClients(platform::Platform& platform, ReportFormat format,
                                const RunObserver& observer = {});

}  // namespace velkor::ui
