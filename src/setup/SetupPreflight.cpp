#include "setup/SetupPreflight.h"

#include <algorithm>

#include "platform/ViewKey.h"
#include "profile/Messages.h"
#include "profile/ProductProfile.h"
#include "profile/Text.h"
#include "setup/InstallerCommand.h"
#include "setup/ProcessRunner.h"
#include "setup/SaPasswordRule.h"

namespace velkor::setup {

namespace {

using platform::RegView;
using profile::Msg;
using profile::Say;

const std::string kMachineRoot = "HKEY_LOCAL_MACHINE\\";
const std::string kInstanceNamesKey = std::string(profile::kSqlServerKey) + "\\Instance Names\\SQL";
// The first Windows Installer 3.1 (the redistributable's msi.dll).
const platform::FileVersion kWindowsInstaller31{3, 1, 4000, 2435};

class Findings {
 public:
  void Add(const char* code, Severity severity, std::string text) {
    list_.push_back({code, severity, std::move(text)});
  }
  std::vector<PreflightFinding> Sorted() {
    std::stable_sort(list_.begin(), list_.end(), [](const auto& a, const auto& b) {
      return static_cast<int>(a.severity) < static_cast<int>(b.severity);
    });
    return list_;
  }

 private:
  std::vector<PreflightFinding> list_;
};

void LookAtSetupProgram(platform::Platform& platform, const std::string& exe_dir,
                        const std::string& sa_password, Findings& findings) {
  const std::string program = exe_dir + kInstallerRel;
  const platform::PathLook look = platform.files.LookAt(program);
  switch (look.kind) {
    case platform::PathLook::File:
      break;
    case platform::PathLook::Absent:
      findings.Add("setup_missing", Severity::Blocks, Say(Msg::SetupProgramMissing, program));
      break;
    case platform::PathLook::Folder:
      findings.Add("setup_missing", Severity::Blocks, Say(Msg::SetupProgramIsFolder, program));
      break;
    case platform::PathLook::Unreachable:
      findings.Add("setup_missing", Severity::Blocks,
                   Say(Msg::SetupProgramUnreachable, program, look.error));
      break;
  }
  // The command line as "Kur" builds it: a quote would end a quoted part
  // early, and the runner refuses one longer than it takes.
  if (sa_password.find('"') != std::string::npos)
    return findings.Add("password_quote", Severity::Blocks, Say(Msg::SetupPasswordHoldsQuote));
  if (exe_dir.find('"') != std::string::npos)
    return findings.Add("folder_quote", Severity::Blocks, Say(Msg::SetupFolderHoldsQuote));
  const std::size_t length =
      profile::Utf8ToUtf16(InstallerCommandLine(exe_dir, sa_password)).size();
  if (length > kMaxCommandLine)
    findings.Add("command_too_long", Severity::Blocks,
                 Say(Msg::SetupCommandTooLong, length, kMaxCommandLine));
}

// "5.1.2600 Service Pack 1": the numbers and the service pack as the system
// names them, a product's words no language changes.
std::string WindowsText(const platform::OsVersionInfo& info) {
  std::string text = std::to_string(info.major) + "." + std::to_string(info.minor) + "." +
                     std::to_string(info.build_number & 0xFFFF);
  const std::string pack = profile::TrimText(info.csd_version);
  return pack.empty() ? text : text + " " + pack;
}

// The service pack's number from its text ("Service Pack 2" -> 2), for a
// system that answers only the basic query.
int ServicePackOf(const std::string& csd) {
  const auto digit = csd.find_first_of("0123456789");
  return digit == std::string::npos ? 0 : csd[digit] - '0';
}

void LookAtWindows(platform::Platform& platform, Findings& findings) {
  platform::OsVersionInfoEx info;
  int service_pack = 0;
  bool workstation = true;
  if (platform.version.Extended(info)) {
    service_pack = info.service_pack_major;
    workstation = info.product_type == 1;
  } else if (platform.version.Basic(info)) {
    service_pack = ServicePackOf(info.csd_version);
  } else {
    return findings.Add("windows_unknown", Severity::Note, Say(Msg::WindowsVersionUnknown));
  }
  const std::string text = WindowsText(info);
  const auto version = std::make_pair(info.major, info.minor);
  bool too_old = info.platform_id != 2 || info.major < 5;
  if (!too_old && version == std::make_pair(5u, 0u)) too_old = service_pack < 4;
  if (!too_old && version == std::make_pair(5u, 1u)) too_old = service_pack < 2;
  // 5.2: Server 2003 needs its first service pack; XP Professional x64
  // (a workstation) was built on it.
  if (!too_old && version == std::make_pair(5u, 2u)) too_old = !workstation && service_pack < 1;
  if (too_old)
    return findings.Add("windows_too_old", Severity::Blocks, Say(Msg::WindowsTooOld, text));
  if (version >= std::make_pair(6u, 2u))
    return findings.Add("windows_unsupported", Severity::MayFail,
                        Say(Msg::WindowsUnsupported, text));
  if (version >= std::make_pair(6u, 0u))
    findings.Add("windows_compatibility", Severity::Note,
                 Say(Msg::WindowsCompatibilityWarning, text));
}

void LookAtDotNet(platform::Platform& platform, Findings& findings) {
  std::string refused;
  for (RegView view : {RegView::Program, RegView::Native}) {
    platform::ViewKey key(platform.registry, kDotNet2Key, view);
    std::uint32_t installed = 0;
    if (key.Number("Install", installed) && installed == 1) return;
    if (!key.open() && !key.opening().absent && refused.empty()) refused = key.opening().error;
  }
  const std::string key_text = kMachineRoot + kDotNet2Key;
  if (!refused.empty())
    return findings.Add("dotnet_unknown", Severity::Note,
                        Say(Msg::DotNet2Unknown, key_text, refused));
  findings.Add("dotnet_missing", Severity::Blocks, Say(Msg::DotNet2Missing, key_text));
}

void LookAtWindowsInstaller(platform::MachineFacts& machine, Findings& findings) {
  // The system always names its folder; should it not, there is no file to read.
  const std::string folder = machine.SystemFolder();
  if (folder.empty()) return;
  const std::string msi = folder + "\\msi.dll";
  const platform::FileVersionLook look = machine.VersionOf(msi);
  switch (look.kind) {
    case platform::FileVersionLook::Found:
      if (look.version < kWindowsInstaller31)
        findings.Add("windows_installer_old", Severity::Blocks,
                     Say(Msg::WindowsInstallerTooOld, look.version.Text(), msi));
      break;
    case platform::FileVersionLook::Absent:
      findings.Add("windows_installer_missing", Severity::Blocks,
                   Say(Msg::WindowsInstallerMissing, msi));
      break;
    case platform::FileVersionLook::Unreadable:
      findings.Add("windows_installer_unknown", Severity::Note,
                   Say(Msg::WindowsInstallerUnknown, msi, look.error));
      break;
  }
}

void LookAtInstance(platform::Platform& platform, Findings& findings) {
  const InstancePresence presence = LookForInstance(platform);
  std::vector<std::string> seen;
  if (presence.registered) seen.push_back(Say(Msg::InstanceSeenInRegistry, presence.names_key));
  if (presence.service) seen.push_back(Say(Msg::InstanceSeenAsService));
  if (!seen.empty())
    findings.Add("instance_exists", Severity::Blocks,
                 Say(Msg::InstanceAlreadyThere, profile::ListOf(seen)));
}

void LookForRestart(platform::Platform& platform, Findings& findings) {
  std::vector<std::string> seen;
  {
    // The system's own hive: one view.
    platform::ViewKey session(platform.registry, kSessionManagerKey, RegView::Program);
    if (!session.Texts(kPendingRenamesValue).empty())
      seen.push_back(Say(Msg::RestartPendingFileRenames,
                         kMachineRoot + kSessionManagerKey + "\\" + kPendingRenamesValue));
  }
  for (RegView view : {RegView::Program, RegView::Native}) {
    platform::ViewKey update(platform.registry, kRebootRequiredKey, view);
    if (!update.open()) continue;
    seen.push_back(Say(Msg::RestartPendingUpdates, kMachineRoot + kRebootRequiredKey));
    break;
  }
  if (!seen.empty())
    findings.Add("restart_pending", Severity::MayFail,
                 Say(Msg::RestartPending, profile::ListOf(seen)));
}

void LookAtPassword(platform::Platform& platform, const std::string& sa_password,
                    Findings& findings) {
  const std::string user = platform.machine ? platform.machine->UserName() : "";
  const std::string computer = platform.machine ? platform.machine->ComputerName() : "";
  std::vector<std::string> why;
  for (PasswordWeakness weakness : WeaknessesOf(sa_password, user, computer)) {
    switch (weakness) {
      case PasswordWeakness::Empty:
        why.push_back(Say(Msg::PasswordIsEmpty));
        break;
      case PasswordWeakness::ReservedWord:
        why.push_back(Say(Msg::PasswordIsReservedWord));
        break;
      case PasswordWeakness::TooShort:
        why.push_back(Say(Msg::PasswordIsShort));
        break;
      case PasswordWeakness::FewKinds:
        why.push_back(Say(Msg::PasswordHasFewKinds));
        break;
      case PasswordWeakness::HoldsComputerName:
        why.push_back(Say(Msg::PasswordHoldsComputerName));
        break;
      case PasswordWeakness::HoldsUserName:
        why.push_back(Say(Msg::PasswordHoldsUserName));
        break;
    }
  }
  if (!why.empty())
    findings.Add("password_weak", Severity::MayFail,
                 Say(Msg::SaPasswordWeak, profile::ListOf(why)));
}

void LookAtSpaceAndMemory(platform::MachineFacts& machine, Findings& findings) {
  constexpr std::uint64_t kMb = 1024 * 1024;
  const std::string windows = machine.WindowsFolder();
  // The system drive ("C:"), where the setup unpacks and installs.
  const std::string drive =
      windows.size() >= 2 && windows[1] == ':' ? windows.substr(0, 2) : std::string("C:");
  if (const auto free = machine.FreeBytesOn(drive + "\\"); free && *free < kSetupDiskMb * kMb)
    findings.Add("disk_space_low", Severity::MayFail,
                 Say(Msg::DiskSpaceLow, drive, *free / kMb, kSetupDiskMb));
  if (const auto memory = machine.MemoryBytes(); memory && *memory < kSetupMemoryMb * kMb)
    findings.Add("memory_low", Severity::MayFail,
                 Say(Msg::MemoryLow, *memory / kMb, kSetupMemoryMb));
}

}  // namespace

InstancePresence LookForInstance(platform::Platform& platform) {
  InstancePresence presence;
  presence.names_key = kMachineRoot + kInstanceNamesKey;
  for (RegView view : {RegView::Program, RegView::Native}) {
    platform::ViewKey names(platform.registry, kInstanceNamesKey, view);
    if (!names.Text(profile::kInstanceName).empty()) {
      presence.registered = true;
      break;
    }
  }
  if (platform.services) {
    const platform::ServiceStatus status = platform.services->Query(profile::kInstanceService);
    presence.service_known = status.state != platform::ServiceStatus::Unknown;
    presence.service = presence.service_known && status.state != platform::ServiceStatus::Missing;
  }
  return presence;
}

std::vector<PreflightFinding> LookBeforeSetup(platform::Platform& platform,
                                              const std::string& exe_dir,
                                              const std::string& sa_password) {
  Findings findings;
  LookAtSetupProgram(platform, exe_dir, sa_password, findings);
  LookAtWindows(platform, findings);
  LookAtDotNet(platform, findings);
  if (platform.machine) LookAtWindowsInstaller(*platform.machine, findings);
  LookAtInstance(platform, findings);
  LookForRestart(platform, findings);
  LookAtPassword(platform, sa_password, findings);
  if (platform.machine) LookAtSpaceAndMemory(*platform.machine, findings);
  return findings.Sorted();
}

bool AnyOf(const std::vector<PreflightFinding>& findings, Severity severity) {
  return std::any_of(findings.begin(), findings.end(),
                     [severity](const auto& finding) { return finding.severity == severity; });
}

std::vector<PreflightFinding> OfSeverity(const std::vector<PreflightFinding>& findings,
                                         Severity severity) {
  std::vector<PreflightFinding> chosen;
  for (const auto& finding : findings)
    if (finding.severity == severity) chosen.push_back(finding);
  return chosen;
}

}  // namespace velkor::setup
