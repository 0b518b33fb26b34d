#include "ui/Unit1.h"

#include "profile/ExeDir.h"

namespace velkor::ui {

Tfrm_SistemBilgileri::Tfrm_SistemBilgileri(WizardView& view, platform::Platform& platform)
    : ADOConnection1(platform.databases.Create()), view_(view), platform_(platform) {
  settings_ = profile::Settings::Load(platform_.files, ExeDir());
  // The data access layer's defaults: 15 s to connect, 30 s per command.
  ADOConnection1->SetTimeouts(15, 30);
}

Tfrm_SistemBilgileri::~Tfrm_SistemBilgileri() = default;

std::string Tfrm_SistemBilgileri::ExeDir() {
  return profile::ExeDirOf(platform_.files.ModulePath());
}

void Tfrm_SistemBilgileri::SetOutcome(Ctl field, const probes::StepOutcome& outcome) {
  view_.SetText(field, outcome.text);
  view_.SetColor(field, outcome.color);
}

void Tfrm_SistemBilgileri::SetOutcome(int row, bool good, const probes::StepOutcome& yes,
                                      const probes::StepOutcome& no) {
  SetOutcome(ResultField(row), good ? yes : no);
}

void Tfrm_SistemBilgileri::btn_iptalClick() { view_.CloseWindow(); }

void Tfrm_SistemBilgileri::Action1Execute() { view_.ShowRestoreWindowModal(); }

}  // namespace velkor::ui
