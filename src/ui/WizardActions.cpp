// The buttons beside the rows: delete or create the registration keys, switch
// the server flag, record a new installation folder, re-run single checks and
// install SQL Server Express. None of them rewrites another row; the
// deletions, creations and the switch rewrite no row at all, so the user sees
// their effect at the next run.
#include "platform/RegistryAccess.h"
#include "probes/RegistrationProbes.h"
#include "profile/ProductProfile.h"
#include "setup/SqlServerInstall.h"
#include "ui/ErrorReport.h"
#include "ui/WizardWindow.h"

namespace velkor::ui {

namespace {

constexpr const char* kConfirmDelete = "Silme işlemini onaylıyor musunuz?";
constexpr const char* kZuvCreated = "ZUV-R Oluşturuldu";
constexpr const char* kVelkorCreated = "VELKOR-R Oluşturuldu";
constexpr const char* kServerSwitched = "Server Bilgisi Değiştirildi";
constexpr const char* kConfirmPath =
    "VELKOR ürününün çalıştığı klasörü değiştirmek istiyor musunuz?";
constexpr const char* kInstallDone = "Kurulum Başarıyla Yapıldı";
constexpr const char* kInstallFailed = "Kurulum Sırasında Hata Oluştu";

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

}  // namespace

void WizardWindow::DeleteKeyAfterConfirmation(const profile::RegKeyName& key,
                                              const char* done_message,
                                              const char* failed_message) {
  if (!view_.Confirm(kConfirmDelete)) return;
  std::string still_there;  // why the key is still there; empty when it is gone
  {
    platform::RegistryAccess reg(platform_.registry);
    reg.SelectRoot(key.root);
    // A key that was already gone counts as deleted; one that is still there
    // (the system refused to delete it or something under it) is never
    // reported as deleted.
    if (!reg.DeletePath(key.path)) {
      const platform::KeyOpening left = reg.OpenExisting(key.path);
      if (left.key != platform::kNoKey)
        still_there = "registry key " + probes::KeyText(key) + " is still there";
      else if (!left.absent && !left.error.empty())
        still_there = probes::KeyProblem(probes::KeyText(key), left);
    }
  }
  if (!still_there.empty()) {
    view_.ShowErrorReport(ErrorReportText(std::string(failed_message) + ": " + still_there));
    return;
  }
  view_.ShowInfo(done_message);
}

void WizardWindow::CreateServerKey() {
  {
    platform::RegistryAccess reg(platform_.registry);
    reg.SelectRoot(profile::kZuvKey.root);
    // A key that could neither be opened nor created makes the write raise.
    reg.OpenPath(profile::kZuvKey.path, true);
    reg.WriteText(profile::kServerValueCreate, profile::kServerFlagOn);
  }
  view_.ShowInfo(kZuvCreated);
}

void WizardWindow::CreateProductKey() {
  {
    platform::RegistryAccess reg(platform_.registry);
    reg.SelectRoot(profile::kVelkorKey.root);
    reg.OpenPath(profile::kVelkorKey.path, true);
  }
  view_.ShowInfo(kVelkorCreated);
}

void WizardWindow::SwitchServerFlag() {
  {
    platform::RegistryAccess reg(platform_.registry);
    reg.SelectRoot(profile::kZuvKey.root);
    reg.OpenPath(profile::kZuvKey.path, true);
    // Only an exact "1" marks the server; anything else, or nothing, is a client.
    const bool isServer = reg.ReadText(profile::kServerValueSwitchRead) == profile::kServerFlagOn;
    reg.WriteText(profile::kServerValueWrite,
                  isServer ? profile::kServerFlagOff : profile::kServerFlagOn);
  }
  view_.ShowInfo(kServerSwitched);
}

void WizardWindow::ChooseInstallFolder(int row) {
  FileDialogRequest request{kExeFilterName, kExeFilterPattern, kDialogStartFolder, chosen_file_};
  // The dialog keeps its file name between uses; only a confirmed choice replaces it.
  if (view_.OpenFileDialog(request)) chosen_file_ = request.file_name;
  ShowText(row, FolderOf(chosen_file_));
  if (!view_.Confirm(kConfirmPath)) return;

  platform::RegistryAccess reg(platform_.registry);
  reg.SelectRoot(profile::kVelkorKey.root);
  // Without the VELKOR key there is no product to point at: nothing is written.
  // The field is read back, as the user sees it after the confirmation.
  if (reg.OpenPath(profile::kVelkorKey.path, false))
    reg.WriteText(profile::kPathValueWrite, RowText(row));
}

void WizardWindow::SlowRecheck(int row) {
  ShowText(row, "");
  view_.ProcessMessages();
  view_.Pause(kRecheckPauseMs);
  PresentRow(row);
}

void WizardWindow::InstallSqlServer() {
  // The row is left as it is: the next run shows whether the instance is registered.
  // The installer runs for minutes: the window stays painted meanwhile.
  const std::string exeDir = ExeDir();
  bool started = false;
  platform::RunWaiting(platform_.threads, view_, [&] {
    started = setup::InstallSqlServerExpress(platform_.processes, exeDir, settings_.SaPassword());
  });
  view_.ShowInfo(started ? kInstallDone : kInstallFailed);
}

}  // namespace velkor::ui
