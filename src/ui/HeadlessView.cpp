#include "ui/HeadlessView.h"

#include <utility>

#include "ui/Layout.h"

namespace velkor::ui {

HeadlessView::HeadlessView(platform::Threads& threads, RunObserver observer)
    : threads_(threads), observer_(std::move(observer)) {
  // Every control starts as the layout makes it: the value labels, for one,
  // carry their own names until the panel is filled.
  for (const ControlSpec& spec : WizardLayout()) {
    State& state = controls_[spec.id];
    state.text = spec.text;
    state.visible = spec.visible;
  }
}

void HeadlessView::SetText(Ctl control, const std::string& text) { controls_[control].text = text; }

std::string HeadlessView::GetText(Ctl control) { return controls_[control].text; }

void HeadlessView::SetColor(Ctl control, Color color) { controls_[control].color = color; }

Color HeadlessView::GetColor(Ctl control) { return controls_[control].color; }

bool HeadlessView::WaitUntil(const std::function<bool()>& done, std::uint32_t timeout_ms) {
  const std::uint32_t start = threads_.TickMs();
  while (!done()) {
    std::uint32_t slice = 50;
    if (timeout_ms != kNoLimit) {
      if (StopRequested()) return false;
      const std::uint32_t elapsed = platform::ElapsedMs(threads_, start);
      if (elapsed >= timeout_ms) return false;
      if (timeout_ms - elapsed < slice) slice = timeout_ms - elapsed;
    }
    threads_.WaitForAnEnd(slice);
  }
  return true;
}

void HeadlessView::CheckingRow(int row) {
  if (StopRequested()) throw RunInterrupted{};
  if (observer_.checking) observer_.checking(row);
}

void HeadlessView::SetVisible(Ctl control, bool visible) { controls_[control].visible = visible; }

}  // namespace velkor::ui
