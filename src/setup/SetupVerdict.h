// What SQL Server 2005 Express's setup did, told after it ends: its exit
// code and what it means, whether VELKOR2010 is then there, and, from the
// summary log it wrote during this run, the first product that failed and
// what to do about it. A summary log written before this run (an earlier
// setup's) is never quoted.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "setup/SetupPreflight.h"
#include "setup/SqlServerInstall.h"
#include "setup/SummaryLog.h"

namespace velkor::setup {

// Where the setup writes its summary logs: Setup Bootstrap\LOG\Summary.txt
// and a service pack's LOG\Hotfix\Summary.txt, under the Program Files
// folder of 32-bit programs (the registry's ProgramFilesDir in this
// program's view, C:\Program Files when it names none).
std::vector<std::string> SummaryLogPaths(platform::RegistryBackend& registry);

// The summary logs as they stood before the setup started, and the clock
// then (read just before the start).
struct LogsBefore {
  std::vector<std::string> paths;
  std::vector<std::optional<platform::FileTime>> written;  // nullopt: not there
  platform::FileTime started = 0;
};
LogsBefore LookAtLogsBefore(platform::Platform& platform);

// A file system's time may be this much earlier than the clock's for the
// same moment: FAT keeps write times to 2 s, and the clock is read to the
// second.
inline constexpr platform::FileTime kFileTimeSlack = 2 * 10000000ULL;
// The most of a summary log that is read; a longer one is read to there.
inline constexpr std::size_t kSummaryLogLimit = 1u << 20;

// The summary log of this run, when the setup wrote one.
struct ThisRunsLog {
  enum Kind {
    Written,  // `log` read from `path`
    Older,    // `path` is there, but was written before this run
    Absent,   // `path` is not there (or could not be read)
  } kind = Absent;
  std::string path;
  SummaryLog log;
};
ThisRunsLog FindThisRunsLog(platform::FileSystem& files, const LogsBefore& before);

struct SetupVerdict {
  enum Kind {
    Installed,              // ended with success and VELKOR2010 is there
    InstalledNeedsRestart,  // the same, and Windows must be restarted
    NotInstalled,           // ended with success, but VELKOR2010 is not there
    Failed,                 // ended with a failure code
    NotStarted,             // the setup program did not run
  } kind = NotStarted;
  Installation run;
  std::string exit_meaning;   // what the exit code means; empty when not known
  InstancePresence instance;  // looked at after the setup ended
  ThisRunsLog log;
  std::optional<SummaryBlock> failed_product;  // from this run's log
  std::string advice;  // what to do, for a cause seen in the field; may be empty
};

// What exit code `code` of the setup means, in the process's language
// (empty when not known), and whether it is a success.
std::string ExitMeaning(int code);
bool IsSuccessCode(int code);
bool NeedsRestart(int code);

// Judges a run from what it left: its exit code, the instance, this run's
// summary log. Secrets (the sa password) are taken out of every text quoted
// from the log.
SetupVerdict JudgeSetup(platform::Platform& platform, const Installation& run,
                        const LogsBefore& before, const std::vector<std::string>& secrets);

// Looks at the logs, runs the setup through `wait` (which runs the work it
// is given and returns when it ended: on a thread of its own while a window
// stays painted, or at once) and judges it.
SetupVerdict InstallAndJudge(platform::Platform& platform, const std::string& exe_dir,
                             const std::string& sa_password,
                             const std::function<void(const std::function<void()>&)>& wait);

}  // namespace velkor::setup
