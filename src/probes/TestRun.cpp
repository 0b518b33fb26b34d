// The test run behind the Start button: the thirteen steps in order, each
// presenting its probe's outcome in its row.
#include <array>

#include "ui/Unit1.h"

namespace velkor::ui {

namespace {

using RowPresentation = void (Tfrm_SistemBilgileri::*)();

// One entry per step, in step order.
constexpr std::array<RowPresentation, 13> kSteps{
    &Tfrm_SistemBilgileri::ShowRow1,  &Tfrm_SistemBilgileri::ShowRow2,
    &Tfrm_SistemBilgileri::ShowRow3,  &Tfrm_SistemBilgileri::ShowRow4,
    &Tfrm_SistemBilgileri::ShowRow5,  &Tfrm_SistemBilgileri::ShowRow6,
    &Tfrm_SistemBilgileri::ShowRow7,  &Tfrm_SistemBilgileri::ShowRow8,
    &Tfrm_SistemBilgileri::ShowRow9,  &Tfrm_SistemBilgileri::ShowRow10,
    &Tfrm_SistemBilgileri::ShowRow11, &Tfrm_SistemBilgileri::ShowRow12,
    &Tfrm_SistemBilgileri::ShowRow13,
};

}  // namespace

void Tfrm_SistemBilgileri::PresentRow(int row) {
  (this->*kSteps[row - 1])();
  rows_shown_ |= 1u << (row - 1);
}

void Tfrm_SistemBilgileri::btn_ileriClick() {
  view_.SetVisible(Ctl::cxLabel1, true);
  view_.SetVisible(Ctl::btn_ileri, false);
  view_.SetVisible(Ctl::btn_iptal, false);
  for (int step = 1; step <= static_cast<int>(kSteps.size()); ++step) {
    PresentRow(step);
    // Between steps the window repaints and handles queued input; an error
    // raised by a step leaves the window in its running state.
    if (step < static_cast<int>(kSteps.size())) view_.ProcessMessages();
  }
  view_.SetVisible(Ctl::cxLabel1, false);
  view_.SetVisible(Ctl::btn_ileri, true);
  view_.SetVisible(Ctl::btn_iptal, true);
}

}  // namespace velkor::ui
