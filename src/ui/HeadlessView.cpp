#include "ui/HeadlessView.h"

namespace velkor::ui {

HeadlessView::HeadlessView() {
  // The value labels carry their own names until the panel is filled.
  for (int i = 1; i <= 8; ++i) {
    controls_[static_cast<Ctl>(static_cast<int>(Ctl::Label1) + i - 1)].text =
        "Label" + std::to_string(i);
  }
}

void HeadlessView::SetText(Ctl control, const std::string& text) { controls_[control].text = text; }

std::string HeadlessView::GetText(Ctl control) { return controls_[control].text; }

void HeadlessView::SetColor(Ctl control, Color color) { controls_[control].color = color; }

Color HeadlessView::GetColor(Ctl control) { return controls_[control].color; }

void HeadlessView::SetVisible(Ctl control, bool visible) { controls_[control].visible = visible; }

}  // namespace velkor::ui
