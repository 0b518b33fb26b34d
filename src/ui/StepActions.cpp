// The buttons beside the rows: delete or create the registration keys, switch
// the server flag, record a new installation folder and re-run single checks.
// None of them rewrites another row; the deletions, creations and the switch
// rewrite no row at all, so the user sees their effect at the next run.
#include "platform/RegistryAccess.h"
#include "profile/ProductProfile.h"
#include "ui/Unit1.h"

namespace velkor::ui {

namespace {

constexpr const char* kConfirmDelete = "Silme işlemini onaylıyor musunuz?";
constexpr const char* kZuvDeleted = "ZUV-R Silindi";
constexpr const char* kVelkorDeleted = "VELKOR-R Silindi";
constexpr const char* kKavrisoDeleted = "KAVRISO-R Silindi";
constexpr const char* kZuvCreated = "ZUV-R Oluşturuldu";
constexpr const char* kVelkorCreated = "VELKOR-R Oluşturuldu";
constexpr const char* kServerSwitched = "Server Bilgisi Değiştirildi";
constexpr const char* kConfirmPath =
    "VELKOR ürününün çalıştığı klasörü değiştirmek istiyor musunuz?";

constexpr const char* kExeFilterName = "Exe Files (*.exe)";
constexpr const char* kExeFilterPattern = "*.exe";
constexpr const char* kDialogStartFolder = "C:\\";

// The slow re-checks pause so that the emptied field is seen before the
// probe, which may take its whole connection time-out, fills it again.
constexpr unsigned kRecheckPauseMs = 1500;

void DeleteKey(platform::RegistryBackend& backend, const profile::RegKeyName& key) {
  platform::RegistryAccess reg(backend);
  reg.SelectRoot(key.root);
  // A key that was already gone or could not be deleted is reported the same way.
  reg.DeletePath(key.path);
}

// The folder part of a file name, up to and including its last backslash.
std::string FolderOf(const std::string& fileName) {
  const auto slash = fileName.rfind('\\');
  return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
}

}  // namespace

void Tfrm_SistemBilgileri::ZUVSil() { DeleteKey(platform_.registry, profile::kZuvKey); }

void Tfrm_SistemBilgileri::VELKORSil() { DeleteKey(platform_.registry, profile::kVelkorKey); }

void Tfrm_SistemBilgileri::KAVRISOSil() { DeleteKey(platform_.registry, profile::kKavrisoKey); }

void Tfrm_SistemBilgileri::PathSec() {
  FileDialogRequest request{kExeFilterName, kExeFilterPattern, kDialogStartFolder,
                            path_dialog_file_name};
  // The dialog keeps its file name between uses; only a confirmed choice replaces it.
  if (view_.OpenFileDialog(request)) path_dialog_file_name = request.file_name;
  view_.SetText(Ctl::ed5, FolderOf(path_dialog_file_name));
  if (!view_.Confirm(kConfirmPath)) return;

  platform::RegistryAccess reg(platform_.registry);
  reg.SelectRoot(profile::kVelkorKey.root);
  // Without the VELKOR key there is no product to point at: nothing is written.
  if (reg.OpenPath(profile::kVelkorKey.path, false))
    reg.WriteText(profile::kPathValueWrite, view_.GetText(Ctl::ed5));
}

void Tfrm_SistemBilgileri::SlowRecheck(int row, bool (Tfrm_SistemBilgileri::*probe)()) {
  view_.SetText(ResultField(row), "");
  view_.ProcessMessages();
  view_.Pause(kRecheckPauseMs);
  SetOutcome(row, (this->*probe)(), probes::kConnected, probes::kNotConnected);
  rows_shown_ |= 1u << (row - 1);
}

void Tfrm_SistemBilgileri::cxButton1Click() {
  if (!view_.Confirm(kConfirmDelete)) return;
  ZUVSil();
  view_.ShowInfo(kZuvDeleted);
}

void Tfrm_SistemBilgileri::cxButton2Click() {
  if (!view_.Confirm(kConfirmDelete)) return;
  VELKORSil();
  view_.ShowInfo(kVelkorDeleted);
}

void Tfrm_SistemBilgileri::cxButton3Click() {
  if (!view_.Confirm(kConfirmDelete)) return;
  KAVRISOSil();
  view_.ShowInfo(kKavrisoDeleted);
}

void Tfrm_SistemBilgileri::cxButton12Click() {
  {
    platform::RegistryAccess reg(platform_.registry);
    reg.SelectRoot(profile::kZuvKey.root);
    // A key that could neither be opened nor created makes the write raise.
    reg.OpenPath(profile::kZuvKey.path, true);
    reg.WriteText(profile::kServerValueCreate, profile::kServerFlagOn);
  }
  view_.ShowInfo(kZuvCreated);
}

void Tfrm_SistemBilgileri::cxButton13Click() {
  {
    platform::RegistryAccess reg(platform_.registry);
    reg.SelectRoot(profile::kVelkorKey.root);
    reg.OpenPath(profile::kVelkorKey.path, true);
  }
  view_.ShowInfo(kVelkorCreated);
}

void Tfrm_SistemBilgileri::cxButton4Click() {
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

void Tfrm_SistemBilgileri::cxButton5Click() { PathSec(); }

void Tfrm_SistemBilgileri::cxButton6Click() { PresentRow(6); }

void Tfrm_SistemBilgileri::cxButton7Click() { PresentRow(7); }

void Tfrm_SistemBilgileri::cxButton9Click() {
  SlowRecheck(10, &Tfrm_SistemBilgileri::masterKontrol);
}

void Tfrm_SistemBilgileri::cxButton10Click() {
  SlowRecheck(11, &Tfrm_SistemBilgileri::AttachKontrol);
}

void Tfrm_SistemBilgileri::cxButton11Click() {
  SlowRecheck(12, &Tfrm_SistemBilgileri::saKontrol);
}

void Tfrm_SistemBilgileri::cxButton14Click() {
  SlowRecheck(13, &Tfrm_SistemBilgileri::DatabaseUSerKontrol);
}

}  // namespace velkor::ui
