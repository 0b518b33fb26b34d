// A window without a screen: keeps each control's text, colour and visibility
// so the run can go on without showing anything (the unattended check mode).
// Boxes are not shown: information is dropped, confirmations answer Cancel,
// the file dialog is cancelled, and error reports are kept for the report.
// A stop requested by the caller ends every wait with a limit at once (the
// work waited for is given up, as at its deadline) and the run at its next row.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ui/WizardView.h"

namespace velkor::ui {

// What a run without a window tells its caller and asks it. Either may be
// empty. `stop_requested` is asked from the run's thread only.
struct RunObserver {
  std::function<void(int row)> checking;  // the row about to be checked
  std::function<bool()> stop_requested;   // true: the caller wants the run to end now
  std::function<void(const std::string& what)> doing;  // a change about to be made
};

// Thrown by HeadlessView at the next row once a stop was requested: the run
// ends there, and what it opened is given up as at any end of a run.
struct RunInterrupted {};

class HeadlessView : public WizardView {
 public:
  explicit HeadlessView(platform::Threads& threads, RunObserver observer = {});
  void SetText(Ctl control, const std::string& text) override;
  std::string GetText(Ctl control) override;
  void SetColor(Ctl control, Color color) override;
  Color GetColor(Ctl control) override;
  void SetVisible(Ctl control, bool visible) override;
  // No pointer rests on a field here; the reasons are read from the window.
  void SetTip(Ctl, const std::string&) override {}
  void ProcessMessages() override {}
  void Pause(unsigned) override {}
  // No window to keep alive: the thread sleeps until a work ends.
  bool WaitUntil(const std::function<bool()>& done, std::uint32_t timeout_ms) override;
  void ShowInfo(const std::string&) override {}
  bool Confirm(const std::string&) override { return false; }
  bool AskYesNo(const std::string&) override { return false; }
  void ShowErrorReport(const std::string& message) override { errors_.push_back(message); }
  bool OpenFileDialog(FileDialogRequest&) override { return false; }
  void ShowRestoreWindowModal() override {}
  void CloseWindow() override {}
  // Tells the observer, or throws RunInterrupted once a stop was requested.
  void CheckingRow(int row) override;

  bool StopRequested() const { return observer_.stop_requested && observer_.stop_requested(); }

  const std::vector<std::string>& errors() const { return errors_; }

 private:
  struct State {
    std::string text;
    Color color = kWhite;
    bool visible = true;
  };
  platform::Threads& threads_;
  RunObserver observer_;
  std::map<Ctl, State> controls_;
  std::vector<std::string> errors_;
};

}  // namespace velkor::ui
