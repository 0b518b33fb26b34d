// The buttons beside the rows: delete or create the registration keys, switch
// the server flag, record a new installation folder, re-run single checks and
// install SQL Server Express. None of them rewrites another row; the
// deletions, creations and the switch rewrite no row at all, so the user sees
// their effect at the next run. Each asks the registry for what it changes
// only when it changes it; a change the system refuses for want of rights is
// reported as such, with the offer to start the wizard again elevated where
// that can help.
#include "platform/RegistryAccess.h"
#include "probes/RegistrationProbes.h"
#include "profile/Messages.h"
#include "profile/ProductProfile.h"
#include "setup/ServiceActions.h"
#include "setup/SetupPreflight.h"
#include "setup/SetupVerdict.h"
#include "ui/ErrorReport.h"
#include "ui/InstallReport.h"
#include "ui/WizardWindow.h"

namespace velkor::ui {

namespace {

constexpr const char* kConfirmDelete = "Silme işlemini onaylıyor musunuz?";
constexpr const char* kZuvCreated = "ZUV-R Oluşturuldu";
constexpr const char* kVelkorCreated = "VELKOR-R Oluşturuldu";
constexpr const char* kVelkorNotCreated = "VELKOR-R Oluşturulamadı";
constexpr const char* kServerSwitched = "Server Bilgisi Değiştirildi";
constexpr const char* kConfirmPath =
    "VELKOR ürününün çalıştığı klasörü değiştirmek istiyor musunuz?";

constexpr const char* kExeFilterName = "Exe Files (*.exe)";
constexpr const char* kExeFilterPattern = "*.exe";
constexpr const char* kDialogStartFolder = "C:\\";

// The slow re-checks pause so that the emptied field is seen before the
// check, which may take its whole connection time-out, fills it again.
constexpr unsigned kRecheckPauseMs = 1500;

// The folder part of a file name, up to and including its last backslash.
std::string FolderOf(const std::string& fileName) {
  const auto slash = fileName.rfind('\\');
  return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
}

using profile::Msg;
using profile::Say;

enum class Wanted { Change, Creation };

// Why the system did not give `key` as asked (to change it, or to create
// it): the key itself refused, or, for a key to be created, the key above it
// refused the creation.
std::string WhyNotOpened(const profile::RegKeyName& key, const platform::KeyOpening& opening,
                         Wanted wanted) {
  const std::string key_text = probes::KeyText(key);
  if (opening.denied && probes::KeyText(key.root, opening.refused_by) != key_text)
    return Say(Msg::KeyNotCreatedIn, key_text, probes::KeyText(key.root, opening.refused_by),
               opening.error);
  return Say(wanted == Wanted::Creation ? Msg::KeyNotCreated : Msg::KeyNotOpenedForChange,
             key_text, opening.error);
}

}  // namespace

void WizardWindow::ReportRefusal(const std::string& failure, const std::string& why) {
  OfferElevation(ErrorReportText(failure + ": " + why));
}

void WizardWindow::OfferElevation(const std::string& text) {
  switch (platform_.processes.OwnElevation()) {
    case platform::Elevation::Elevated:
      // Even an administrator is refused: the key's own permissions say no.
      view_.ShowErrorReport(text);
      return;
    case platform::Elevation::Unknown:
      view_.ShowErrorReport(text + "\r\n" + Say(Msg::NeedsAdministrator));
      return;
    case platform::Elevation::NotElevated:
      break;
  }
  if (!view_.AskYesNo(text + "\r\n" + Say(Msg::OfferRestartElevated))) return;
  const platform::Launch restart = platform_.processes.RestartElevated();
  // The elevated wizard takes over; this one closes.
  if (restart.started) return view_.CloseWindow();
  // The prompt refused: nothing changes.
  if (restart.error == platform::kErrorCancelled) return;
  view_.ShowErrorReport(ErrorReportText(Say(Msg::NotRestartedElevated, restart.error_text)));
}

void WizardWindow::DeleteKeyAfterConfirmation(const profile::RegKeyName& key,
                                              const char* done_message,
                                              const char* failed_message) {
  if (!view_.Confirm(kConfirmDelete)) return;
  platform::KeyDeletion deletion;
  std::string still_there;  // why the key is still there; empty when it is gone
  {
    platform::RegistryAccess reg(platform_.registry);
    reg.SelectRoot(key.root);
    // A key that was already gone counts as deleted; one that is still there
    // (the system refused to delete it or something under it) is never
    // reported as deleted.
    deletion = reg.DeletePath(key.path);
    if (!deletion.deleted) {
      const platform::KeyOpening left = reg.OpenForReading(key.path);
      if (left.key != platform::kNoKey)
        still_there = Say(Msg::KeyStillThere, probes::KeyText(key));
      else if (!left.absent && !left.error.empty())
        still_there = probes::KeyProblem(probes::KeyText(key), left);
    }
  }
  if (!still_there.empty() && !deletion.refused_key.empty()) {
    return ReportRefusal(failed_message,
                         Say(Msg::KeyNotDeleted, probes::KeyText(key.root, deletion.refused_key),
                             deletion.error));
  }
  if (!still_there.empty()) {
    view_.ShowErrorReport(ErrorReportText(std::string(failed_message) + ": " + still_there));
    return;
  }
  view_.ShowInfo(done_message);
}

void WizardWindow::CreateServerKey() {
  platform::KeyOpening opened;
  {
    platform::RegistryAccess reg(platform_.registry);
    reg.SelectRoot(profile::kZuvKey.root);
    opened = reg.Open(profile::kZuvKey.path, true, platform::KeyAccess::Change);
    // A key that could neither be opened nor created for another reason
    // makes the write raise.
    if (!opened.denied) reg.WriteText(profile::kServerValueCreate, profile::kServerFlagOn);
  }
  if (opened.denied)
    return ReportRefusal(platform::WriteErrorText(profile::kServerValueCreate),
                         WhyNotOpened(profile::kZuvKey, opened, Wanted::Change));
  view_.ShowInfo(kZuvCreated);
}

void WizardWindow::CreateProductKey() {
  platform::KeyOpening opened;
  {
    platform::RegistryAccess reg(platform_.registry);
    reg.SelectRoot(profile::kVelkorKey.root);
    // Nothing is written: an existing key is only opened, for reading.
    opened = reg.Open(profile::kVelkorKey.path, true, platform::KeyAccess::Read);
  }
  if (opened.key != platform::kNoKey) return view_.ShowInfo(kVelkorCreated);
  // A key that is not there afterwards is never reported as created.
  const std::string why = WhyNotOpened(profile::kVelkorKey, opened, Wanted::Creation);
  if (opened.denied) return ReportRefusal(kVelkorNotCreated, why);
  view_.ShowErrorReport(ErrorReportText(std::string(kVelkorNotCreated) + ": " + why));
}

void WizardWindow::SwitchServerFlag() {
  platform::KeyOpening opened;
  {
    platform::RegistryAccess reg(platform_.registry);
    reg.SelectRoot(profile::kZuvKey.root);
    opened = reg.Open(profile::kZuvKey.path, true, platform::KeyAccess::Change);
    if (!opened.denied) {
      // Only an exact "1" marks the server; anything else, or nothing, is a client.
      const bool isServer =
          reg.ReadText(profile::kServerValueSwitchRead) == profile::kServerFlagOn;
      reg.WriteText(profile::kServerValueWrite,
                    isServer ? profile::kServerFlagOff : profile::kServerFlagOn);
    }
  }
  if (opened.denied)
    return ReportRefusal(platform::WriteErrorText(profile::kServerValueWrite),
                         WhyNotOpened(profile::kZuvKey, opened, Wanted::Change));
  view_.ShowInfo(kServerSwitched);
}

void WizardWindow::ChooseInstallFolder(int row) {
  FileDialogRequest request{kExeFilterName, kExeFilterPattern, kDialogStartFolder, chosen_file_};
  // The dialog keeps its file name between uses; only a confirmed choice replaces it.
  if (view_.OpenFileDialog(request)) chosen_file_ = request.file_name;
  const std::string shown_before = RowText(row);
  const std::string reason_before = Reason(row);
  ShowText(row, FolderOf(chosen_file_));
  if (!view_.Confirm(kConfirmPath)) return;

  platform::KeyOpening opened;
  {
    platform::RegistryAccess reg(platform_.registry);
    reg.SelectRoot(profile::kVelkorKey.root);
    // Without the VELKOR key there is no product to point at: nothing is
    // written. The field is read back, as the user sees it after the
    // confirmation.
    opened = reg.Open(profile::kVelkorKey.path, false, platform::KeyAccess::Change);
    if (opened.key != platform::kNoKey) reg.WriteText(profile::kPathValueWrite, RowText(row));
  }
  if (!opened.denied) return;
  // Nothing was recorded: the row shows again what it showed before.
  ShowText(row, shown_before);
  Explain(row, reason_before);
  ReportRefusal(platform::WriteErrorText(profile::kPathValueWrite),
                WhyNotOpened(profile::kVelkorKey, opened, Wanted::Change));
}

bool WizardWindow::StartInstanceService() {
  if (!platform_.services) return true;
  setup::ServiceResult result;
  // The start is waited for with a deadline; the window stays painted.
  platform::RunWaiting(platform_.threads, view_, [&] {
    result = setup::StartServiceAndWait(*platform_.services, platform_.threads,
                                        probes::kInstanceService);
  });
  if (result.done) return true;
  if (result.denied) {
    ReportRefusal(Say(Msg::InstanceServiceNotStarted), result.why);
    return false;
  }
  view_.ShowErrorReport(ErrorReportText(Say(Msg::InstanceServiceNotStarted) + ": " + result.why));
  return true;
}

void WizardWindow::SlowRecheck(int row) {
  // A connecting row that failed because the service is stopped on this
  // machine offers to start it; a start refused for want of rights leaves
  // the row as it is.
  const bool connects = RowSpec(row).login.has_value();
  if (connects && Cause(row) == "service_stopped" && view_.AskYesNo(Say(Msg::AskStartService)) &&
      !StartInstanceService())
    return;
  // The server's services and settings are looked at afresh.
  ForgetServerSide();
  if (connects) HideClientsVerdict();
  ShowText(row, "");
  view_.ProcessMessages();
  view_.Pause(kRecheckPauseMs);
  PresentRow(row);
  if (!connects) return;
  // On the server, the line says again whether clients can connect.
  clients_ = probes::ClientsReachOf(ServerSide());
  ShowClientsVerdict();
}

void WizardWindow::InstallSqlServer() {
  // The row is left as it is: the next run shows whether the instance is registered.
  const std::string exe_dir = ExeDir();
  // First what stands in the way (reading only, at once): what makes the
  // setup fail for certain starts nothing; what may make it fail is asked
  // about; nothing found starts it without a question.
  const auto findings = setup::LookBeforeSetup(platform_, exe_dir, settings_.SaPassword());
  if (setup::AnyOf(findings, setup::Severity::Blocks)) return view_.ShowInfo(RefusalText(findings));
  if (setup::AnyOf(findings, setup::Severity::MayFail) && !view_.AskYesNo(QuestionText(findings)))
    return;
  // The installer runs for minutes: the window stays painted meanwhile.
  const setup::SetupVerdict verdict = setup::InstallAndJudge(
      platform_, exe_dir, settings_.SaPassword(), [this](const std::function<void()>& work) {
        platform::RunWaiting(platform_.threads, view_, work);
      });
  view_.ShowInfo(VerdictText(verdict));
}

}  // namespace velkor::ui
