// Steps 1 to 5: the product's registration keys, the server flag and the
// recorded installation folder.
#include "platform/RegistryAccess.h"
#include "profile/ProductProfile.h"
#include "profile/Text.h"
#include "ui/Unit1.h"

namespace velkor::ui {

namespace {

bool KeyOpens(platform::RegistryBackend& backend, const profile::RegKeyName& key) {
  platform::RegistryAccess reg(backend);
  reg.SelectRoot(key.root);
  return reg.OpenPath(key.path, false);
}

std::string ReadFromKey(platform::RegistryBackend& backend, const profile::RegKeyName& key,
                        const char* name) {
  platform::RegistryAccess reg(backend);
  reg.SelectRoot(key.root);
  if (!reg.OpenPath(key.path, false)) return {};
  return reg.ReadText(name);
}

}  // namespace

bool Tfrm_SistemBilgileri::ZUVKontrol() { return KeyOpens(platform_.registry, profile::kZuvKey); }

bool Tfrm_SistemBilgileri::VELKORKontrol() {
  return KeyOpens(platform_.registry, profile::kVelkorKey);
}

bool Tfrm_SistemBilgileri::KAVRISOKontrol() {
  return KeyOpens(platform_.registry, profile::kKavrisoKey);
}

void Tfrm_SistemBilgileri::SERVERKontrol(std::string& text) {
  text = ReadFromKey(platform_.registry, profile::kZuvKey, profile::kServerValueRead);
}

void Tfrm_SistemBilgileri::PATHKontrol(std::string& text) {
  text = ReadFromKey(platform_.registry, profile::kVelkorKey, profile::kPathValueRead);
}

void Tfrm_SistemBilgileri::ShowRow1() {
  SetOutcome(1, ZUVKontrol(), probes::kFound, probes::kNotFound);
}

void Tfrm_SistemBilgileri::ShowRow2() {
  SetOutcome(2, VELKORKontrol(), probes::kFound, probes::kNotFound);
}

void Tfrm_SistemBilgileri::ShowRow3() {
  SetOutcome(3, KAVRISOKontrol(), probes::kFound, probes::kNotFound);
}

void Tfrm_SistemBilgileri::ShowRow4() {
  std::string flag;
  SERVERKontrol(flag);
  // Text only: row 4 informs and keeps whatever colour it has.
  view_.SetText(Ctl::ed4, flag == profile::kServerFlagOn ? "Server" : "Client");
}

void Tfrm_SistemBilgileri::ShowRow5() {
  std::string folder;
  PATHKontrol(folder);
  if (!profile::TrimText(folder).empty()) {
    PATHKontrol(folder);
    view_.SetText(Ctl::ed5, folder);
    view_.SetColor(Ctl::ed5, kWhite);
  } else {
    SetOutcome(Ctl::ed5, probes::kNotFound);
  }
}

}  // namespace velkor::ui
