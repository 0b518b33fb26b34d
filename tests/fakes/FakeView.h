// A wizard window in memory: keeps each control's text, colour and visibility,
// records every call in order, and answers boxes from a script.
#pragma once
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ui/WizardView.h"

namespace velkor::fakes {

class FakeView : public ui::WizardView {
 public:
  struct Field {
    std::string text;
    ui::Color color = ui::kWhite;
    bool color_set = false;
    bool visible = true;
  };

  std::map<ui::Ctl, Field> controls;
  std::vector<std::string>
      log;  // "text row1.field=Bulundu", "color row1.field=255,0,0", "events", ...
  std::map<ui::Ctl, std::string> tips;  // each field's tip as it stands (not in the log)
  std::vector<std::string> infos;
  std::vector<std::string> confirms;
  std::vector<std::string> errors;
  std::deque<bool> confirm_answers;  // empty: answers Cancel
  std::vector<std::string> questions;  // the Yes/No boxes' texts
  std::deque<bool> yes_no_answers;     // empty: answers No
  // Runs at each ProcessMessages, as queued input would.
  std::function<void()> on_events;
  // Runs once in each WaitUntil that is not done at once, with its time-out,
  // standing for what happens while the window waits (work ending, time
  // passing); the wait then ends as the work stands, as at its deadline.
  std::function<void(std::uint32_t timeout_ms)> on_wait;
  std::vector<std::uint32_t> waits;  // the time-out of each wait that had to wait
  // Set when the work runs on real threads (the Windows tests): WaitUntil
  // then really waits, in short sleeps of these threads, up to its time-out.
  platform::Threads* real_waiting = nullptr;
  int events = 0;
  unsigned paused_ms = 0;
  int restore_shown = 0;
  bool closed = false;
  // File dialog: the next answers; an empty optional means Cancel.
  std::deque<std::string> dialog_answers;
  std::vector<ui::FileDialogRequest> dialogs;

  FakeView();
  const Field& at(ui::Ctl control) { return controls[control]; }
  std::string TextOf(ui::Ctl control) { return controls[control].text; }

  void SetText(ui::Ctl control, const std::string& text) override;
  std::string GetText(ui::Ctl control) override;
  void SetColor(ui::Ctl control, ui::Color color) override;
  ui::Color GetColor(ui::Ctl control) override { return controls[control].color; }
  void SetVisible(ui::Ctl control, bool visible) override;
  void SetTip(ui::Ctl control, const std::string& text) override;
  void ProcessMessages() override;
  void Pause(unsigned milliseconds) override;
  bool WaitUntil(const std::function<bool()>& done, std::uint32_t timeout_ms) override;
  void ShowInfo(const std::string& text) override;
  bool Confirm(const std::string& text) override;
  void ShowErrorReport(const std::string& message) override;
  bool AskYesNo(const std::string& text) override;
  bool OpenFileDialog(ui::FileDialogRequest& request) override;
  void ShowRestoreWindowModal() override;
  void CloseWindow() override;
};

std::string CtlName(ui::Ctl control);

}  // namespace velkor::fakes
