// The unattended installation (/install): the look before the setup that
// "Kur" makes, the setup itself and its verdict, without a window. What may
// make the setup fail stops it, as a No would in the window's question,
// unless /force was given.
#pragma once
#include <functional>
#include <string>

#include "platform/Platform.h"
#include "ui/CheckMode.h"
#include "ui/InstallReport.h"

namespace velkor::ui {

// What a run without a window tells its caller and asks it; either may be empty.
struct InstallObserver {
  std::function<void(const std::string&)> progress;  // a line saying what is being done
  // true: the caller wants the run to end. Asked until the setup starts;
  // once it runs, it is waited for (stopping the wizard would not stop it).
  std::function<bool()> stop_requested;
};

// Looks before the setup, installs when nothing stands in the way (or only
// what may make it fail, with `force`), and reports as text or JSON. A stop
// requested before the setup started ends the run without a report
// (interrupted, kInterruptedExitCode).
CheckResult RunUnattendedInstall(platform::Platform& platform, ReportFormat format, bool force,
                                 const InstallObserver& observer = {});

// The same decisions without the report, for tests and the report alike.
InstallOutcome InstallUnattended(platform::Platform& platform, bool force,
                                 const InstallObserver& observer, bool& interrupted);

}  // namespace velkor::ui
