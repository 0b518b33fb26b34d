#include "fakes/FakeView.h"

#include "ui/Layout.h"

namespace velkor::fakes {

std::string CtlName(ui::Ctl control) { return ui::ControlName(control); }

FakeView::FakeView() {
  // As the window starts: every control as the layout makes it (the busy
  // text and the last row hidden, the panel's values showing their names).
  for (const ui::ControlSpec& spec : ui::WizardLayout()) {
    Field& field = controls[spec.id];
    field.text = spec.text;
    field.visible = spec.visible;
  }
}

void FakeView::SetText(ui::Ctl control, const std::string& text) {
  controls[control].text = text;
  log.push_back("text " + CtlName(control) + "=" + text);
}

std::string FakeView::GetText(ui::Ctl control) { return controls[control].text; }

void FakeView::SetColor(ui::Ctl control, ui::Color color) {
  controls[control].color = color;
  controls[control].color_set = true;
  log.push_back("color " + CtlName(control) + "=" + std::to_string(color.r) + "," +
                std::to_string(color.g) + "," + std::to_string(color.b));
}

void FakeView::SetVisible(ui::Ctl control, bool visible) {
  controls[control].visible = visible;
  log.push_back((visible ? "show " : "hide ") + CtlName(control));
}

void FakeView::SetTip(ui::Ctl control, const std::string& text) {
  if (text.empty())
    tips.erase(control);
  else
    tips[control] = text;
}

void FakeView::ProcessMessages() {
  ++events;
  log.push_back("events");
  if (on_events) on_events();
}

void FakeView::Pause(unsigned milliseconds) {
  paused_ms += milliseconds;
  log.push_back("pause " + std::to_string(milliseconds));
}

bool FakeView::WaitUntil(const std::function<bool()>& done, std::uint32_t timeout_ms) {
  if (done()) return true;
  waits.push_back(timeout_ms);
  if (real_waiting) {
    const std::uint32_t start = real_waiting->TickMs();
    while (!done()) {
      if (timeout_ms != kNoLimit && platform::ElapsedMs(*real_waiting, start) >= timeout_ms)
        return false;
      real_waiting->SleepMs(2);
    }
    return true;
  }
  if (on_wait) on_wait(timeout_ms);
  return done();
}

void FakeView::ShowInfo(const std::string& text) {
  infos.push_back(text);
  log.push_back("info " + text);
}

bool FakeView::Confirm(const std::string& text) {
  confirms.push_back(text);
  log.push_back("confirm " + text);
  if (confirm_answers.empty()) return false;
  const bool answer = confirm_answers.front();
  confirm_answers.pop_front();
  return answer;
}

void FakeView::ShowErrorReport(const std::string& message) {
  errors.push_back(message);
  log.push_back("error " + message);
}

bool FakeView::AskYesNo(const std::string& text) {
  questions.push_back(text);
  log.push_back("ask " + text);
  if (yes_no_answers.empty()) return false;
  const bool answer = yes_no_answers.front();
  yes_no_answers.pop_front();
  return answer;
}

bool FakeView::OpenFileDialog(ui::FileDialogRequest& request) {
  dialogs.push_back(request);
  log.push_back("dialog " + request.initial_dir);
  if (dialog_answers.empty()) return false;
  const std::string answer = dialog_answers.front();
  dialog_answers.pop_front();
  if (answer.empty()) return false;
  request.file_name = answer;
  return true;
}

void FakeView::ShowRestoreWindowModal() {
  ++restore_shown;
  log.push_back("restore window");
}

void FakeView::CloseWindow() {
  closed = true;
  log.push_back("close");
}

}  // namespace velkor::fakes
