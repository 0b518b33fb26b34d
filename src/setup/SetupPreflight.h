// What stands in the way of SQL Server 2005 Express's setup, looked at before
// it starts: the setup program and its command line, the Windows version,
// .NET Framework 2.0, Windows Installer 3.1, the VELKOR2010 instance already
// there, a restart Windows waits for, the sa password, free space and
// memory. It only reads (the registry, the file system, the service list,
// the machine's facts), never over the network, and takes well under a
// second.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace velkor::setup {

enum class Severity {
  Blocks,   // the setup fails for certain: it is not started
  MayFail,  // the setup may fail: started only when the user says so
  Note,     // worth knowing; no cause to stop
};

struct PreflightFinding {
  std::string code;  // stable, for tools: "dotnet_missing", ...
  Severity severity = Severity::Note;
  std::string text;  // what stands in the way and what to do, whole sentences
};

// The setup's own minimums (its readme): 600 MB of disk, 192 MB of memory,
// Windows Installer 3.1.4000.2435.
inline constexpr std::uint64_t kSetupDiskMb = 600;
inline constexpr std::uint64_t kSetupMemoryMb = 192;

// Where the registry says .NET Framework 2.0 is installed (HKLM; `Install` = 1).
inline constexpr const char* kDotNet2Key =
    "SOFTWARE\\Microsoft\\NET Framework Setup\\NDP\\v2.0.50727";
// The values that say Windows waits for a restart (HKLM).
inline constexpr const char* kSessionManagerKey =
    "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
inline constexpr const char* kPendingRenamesValue = "PendingFileRenameOperations";
inline constexpr const char* kRebootRequiredKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\WindowsUpdate\\Auto Update\\RebootRequired";

// The findings, most serious first, in the order of the checks within each.
// `exe_dir` is the wizard's folder (with its final backslash).
std::vector<PreflightFinding> LookBeforeSetup(platform::Platform& platform,
                                              const std::string& exe_dir,
                                              const std::string& sa_password);

bool AnyOf(const std::vector<PreflightFinding>& findings, Severity severity);
std::vector<PreflightFinding> OfSeverity(const std::vector<PreflightFinding>& findings,
                                         Severity severity);

// Whether VELKOR2010 is on this machine: its name listed under the SQL
// Server instances (either registry view) or its service there. `where`
// names each place it was seen or, when not there, each one it was missing
// from.
struct InstancePresence {
  bool registered = false;     // Instance Names\SQL lists it
  bool service = false;        // MSSQL$VELKOR2010 exists
  bool service_known = false;  // the service list could be asked
  std::string names_key;       // the key looked at, as text
};
InstancePresence LookForInstance(platform::Platform& platform);

}  // namespace velkor::setup
