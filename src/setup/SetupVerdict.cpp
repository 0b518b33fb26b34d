#include "setup/SetupVerdict.h"

#include <cstdlib>

#include "platform/ViewKey.h"
#include "profile/Messages.h"
#include "profile/Text.h"

namespace velkor::setup {

namespace {

using profile::Msg;
using profile::Say;

constexpr const char* kWindowsKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
constexpr const char* kLogFolder = "\\Microsoft SQL Server\\90\\Setup Bootstrap\\LOG\\";

bool Holds(const std::string& text, const char* part) {
  return profile::LowerCaseText(text).find(part) != std::string::npos;
}

// The number a log writes ("1603", " 29503 "); 0 when it is none.
long NumberOf(const std::string& text) {
  const std::string trimmed = profile::TrimText(text);
  if (trimmed.empty() || trimmed.size() > 10 ||
      trimmed.find_first_not_of("-0123456789") != std::string::npos)
    return 0;
  return std::strtol(trimmed.c_str(), nullptr, 10);
}

// What to do, for the causes seen in the field: by the failed product's
// error (its number, its text, the product) or by the exit code.
std::string AdviceFor(int code, const std::optional<SummaryBlock>& failed) {
  const long number = failed ? NumberOf(failed->error_number) : 0;
  const std::string text = failed ? failed->error_text : std::string();
  const std::string product = failed ? failed->product : std::string();
  const auto is = [&](long wanted) { return number == wanted || code == wanted; };
  if (is(1706) || Holds(text, "sqlncli") || Holds(product, "native client"))
    return Say(Msg::DoRemoveNativeClient);
  if (Holds(product, "msxml")) return Say(Msg::DoRepairMsxml);
  if (is(29503)) return Say(Msg::DoCheckServiceStart);
  if (is(28062)) return Say(Msg::DoUncompressFolder);
  if (is(29552) || Holds(text, "password validation") || Holds(text, "strong sa password"))
    return Say(Msg::DoStrongerPassword);
  if (is(1618)) return Say(Msg::DoWaitForOtherInstall);
  if (is(1603)) return Say(Msg::DoCleanLeftovers);
  return {};
}

SummaryBlock WithoutSecrets(SummaryBlock block, const std::vector<std::string>& secrets) {
  for (std::string* field :
       {&block.machine, &block.product, &block.product_version, &block.outcome, &block.log_file,
        &block.last_action, &block.error_text, &block.error_number})
    *field = profile::WithoutSecrets(*field, secrets);
  return block;
}

}  // namespace

std::vector<std::string> SummaryLogPaths(platform::RegistryBackend& registry) {
  platform::ViewKey windows(registry, kWindowsKey, platform::RegView::Program);
  std::string folder = windows.Text("ProgramFilesDir");
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  if (folder.empty()) folder = "C:\\Program Files";
  const std::string logs = folder + kLogFolder;
  return {logs + "Summary.txt", logs + "Hotfix\\Summary.txt"};
}

LogsBefore LookAtLogsBefore(platform::Platform& platform) {
  LogsBefore before;
  before.paths = SummaryLogPaths(platform.registry);
  for (const auto& path : before.paths) {
    const auto head = platform.files.ReadHead(path, 0);
    before.written.push_back(head ? std::optional<platform::FileTime>(head->written)
                                  : std::nullopt);
  }
  before.started = platform::FileTimeOf(platform.threads.UtcNow());
  return before;
}

ThisRunsLog FindThisRunsLog(platform::FileSystem& files, const LogsBefore& before) {
  ThisRunsLog found;
  std::optional<platform::FileHead> newest;
  std::string older;
  for (std::size_t i = 0; i < before.paths.size(); ++i) {
    auto head = files.ReadHead(before.paths[i], kSummaryLogLimit);
    if (!head) continue;
    // Written during this run: not before the clock read at its start
    // (within the file system's grain), and not the file that stood there.
    const bool this_run =
        head->written + kFileTimeSlack >= before.started &&
        !(i < before.written.size() && before.written[i] && *before.written[i] == head->written);
    if (!this_run) {
      if (older.empty()) older = before.paths[i];
      continue;
    }
    if (!newest || head->written > newest->written) {
      found.path = before.paths[i];
      newest = std::move(head);
    }
  }
  if (newest) {
    found.kind = ThisRunsLog::Written;
    found.log = ReadSummaryLog(
        newest->bytes, [&files](const std::string& bytes) { return files.AnsiToUtf8(bytes); },
        newest->cut);
    return found;
  }
  found.kind = older.empty() ? ThisRunsLog::Absent : ThisRunsLog::Older;
  found.path = older.empty() ? (before.paths.empty() ? std::string() : before.paths[0]) : older;
  return found;
}

bool IsSuccessCode(int code) { return code == 0 || code == 3010 || code == 1641; }

bool NeedsRestart(int code) { return code == 3010 || code == 1641; }

std::string ExitMeaning(int code) {
  switch (code) {
    case 1602:
      return Say(Msg::ExitUserCancelled);
    case 1603:
      return Say(Msg::ExitFatalError);
    case 1618:
      return Say(Msg::ExitAnotherInstall);
    case 1619:
      return Say(Msg::ExitPackageNotOpened);
    case 1622:
      return Say(Msg::ExitLogNotOpened);
    case 1625:
      return Say(Msg::ExitPolicy);
    case 1633:
      return Say(Msg::ExitPlatform);
    case 1638:
      return Say(Msg::ExitOtherVersion);
    case 1641:
      return Say(Msg::ExitRestartStarted);
    case 1706:
      return Say(Msg::ExitNoSource);
    case 28062:
      return Say(Msg::ExitCompressedFolder);
    case 29503:
      return Say(Msg::ExitServiceNotStarted);
    case 29552:
      return Say(Msg::ExitWeakPassword);
    case -1:
      return Say(Msg::ExitMinusOne);
    default:
      return {};
  }
}

SetupVerdict JudgeSetup(platform::Platform& platform, const Installation& run,
                        const LogsBefore& before, const std::vector<std::string>& secrets) {
  SetupVerdict verdict;
  verdict.run = run;
  if (!run.started) return verdict;
  verdict.exit_meaning = ExitMeaning(run.exit_code);
  verdict.instance = LookForInstance(platform);
  const bool there =
      verdict.instance.registered && (verdict.instance.service || !verdict.instance.service_known);
  if (IsSuccessCode(run.exit_code) && there) {
    verdict.kind =
        NeedsRestart(run.exit_code) ? SetupVerdict::InstalledNeedsRestart : SetupVerdict::Installed;
    return verdict;
  }
  verdict.kind = IsSuccessCode(run.exit_code) ? SetupVerdict::NotInstalled : SetupVerdict::Failed;
  verdict.log = FindThisRunsLog(platform.files, before);
  if (verdict.log.kind == ThisRunsLog::Written) {
    if (const SummaryBlock* failed = FirstFailedBlock(verdict.log.log))
      verdict.failed_product = WithoutSecrets(*failed, secrets);
  }
  verdict.advice = AdviceFor(run.exit_code, verdict.failed_product);
  return verdict;
}

SetupVerdict InstallAndJudge(platform::Platform& platform, const std::string& exe_dir,
                             const std::string& sa_password,
                             const std::function<void(const std::function<void()>&)>& wait) {
  const LogsBefore before = LookAtLogsBefore(platform);
  Installation run;
  wait([&] { run = InstallSqlServerExpress(platform.processes, exe_dir, sa_password); });
  return JudgeSetup(platform, run, before, {sa_password});
}

}  // namespace velkor::setup
