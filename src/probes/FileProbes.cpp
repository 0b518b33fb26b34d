// Steps 6 to 8: the product's files in the recorded installation folder and
// the SQL Server host named in ACILIS.INI.
#include "profile/ProductProfile.h"
#include "ui/Unit1.h"

namespace velkor::ui {

namespace {

constexpr const char* kMdfMissing = "mdf Bulunamadı  ";
constexpr const char* kLdfMissing = " ldf Bulunamadı  ";
constexpr const char* kIniMissing = "Dosya Bulunamadı";

}  // namespace

bool Tfrm_SistemBilgileri::ExeFileKontrol() {
  std::string folder;
  PATHKontrol(folder);
  return platform_.files.FileExists(folder + profile::kExeFile);
}

bool Tfrm_SistemBilgileri::MDFFileKontrol() {
  std::string folder;
  PATHKontrol(folder);
  return platform_.files.FileExists(folder + profile::kDataFileRel);
}

bool Tfrm_SistemBilgileri::LDFFileKontrol() {
  std::string folder;
  PATHKontrol(folder);
  return platform_.files.FileExists(folder + profile::kLogFileRel);
}

void Tfrm_SistemBilgileri::ServerName() {
  const std::string path = ExeDir() + profile::kConnectionIni;
  if (platform_.files.FileExists(path)) {
    auto ini = platform_.files.OpenIni(path);
    FServerName = ini ? ini->ReadString(profile::kConnectionSection,
                                        profile::kConnectionServerKey, "")
                      : std::string();
    FServerFound = true;
  } else {
    FServerName.clear();
    FServerFound = false;
  }
}

void Tfrm_SistemBilgileri::ShowRow6() {
  SetOutcome(6, ExeFileKontrol(), probes::kFound, probes::kNotFound);
}

void Tfrm_SistemBilgileri::ShowRow7() {
  if (MDFFileKontrol() && LDFFileKontrol()) {
    SetOutcome(Ctl::ed7, probes::kFound);
    return;
  }
  view_.SetText(Ctl::ed7, "");
  if (!MDFFileKontrol()) view_.SetText(Ctl::ed7, kMdfMissing);
  if (!LDFFileKontrol()) view_.SetText(Ctl::ed7, view_.GetText(Ctl::ed7) + kLdfMissing);
  view_.SetColor(Ctl::ed7, kRed);
}

void Tfrm_SistemBilgileri::ShowRow8() {
  ServerName();
  if (FServerFound) {
    view_.SetText(Ctl::ed8, FServerName);
    view_.SetColor(Ctl::ed8, kWhite);
  } else {
    view_.SetText(Ctl::ed8, kIniMissing);
    view_.SetColor(Ctl::ed8, kRed);
  }
}

}  // namespace velkor::ui
