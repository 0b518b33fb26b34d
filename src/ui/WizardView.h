// What the wizard window's logic asks of its window: the controls by name and
// the standard boxes. The Win32 window implements it; tests use a recording fake.
#pragma once
#include <string>

#include "platform/Threads.h"
#include "ui/Controls.h"

namespace velkor::ui {

struct FileDialogRequest {
  std::string filter_name;     // "Exe Files (*.exe)"
  std::string filter_pattern;  // "*.exe"
  std::string initial_dir;
  std::string file_name;       // in: shown in the name box; out: the chosen file
};

// WaitUntil (from platform::Waiter): the window stays painted and answering
// while work runs on another thread; the user's input waits for the end.
class WizardView : public platform::Waiter {
 public:
  virtual ~WizardView() = default;
  virtual void SetText(Ctl control, const std::string& text) = 0;
  virtual std::string GetText(Ctl control) = 0;
  // A result field's background colour; a label's text colour.
  virtual void SetColor(Ctl control, Color color) = 0;
  // A result field's background colour as it stands (white until set).
  virtual Color GetColor(Ctl control) = 0;
  virtual void SetVisible(Ctl control, bool visible) = 0;
  // The tip a result field shows when the pointer rests on it (a row's
  // reason); empty: none.
  virtual void SetTip(Ctl control, const std::string& text) = 0;
  // Repaints and handles all queued input, running its handlers to their end.
  virtual void ProcessMessages() = 0;
  // Lets `milliseconds` pass with the window painted, its input waiting.
  virtual void Pause(unsigned milliseconds) = 0;
  // Modal box without icon, titled with the application title, centred.
  virtual void ShowInfo(const std::string& text) = 0;
  // "Confirm" box with question icon, OK (default) and Cancel; true only for OK.
  virtual bool Confirm(const std::string& text) = 0;
  // The default error report: error icon, OK, application title; `message`
  // already carries its final full stop.
  virtual void ShowErrorReport(const std::string& message) = 0;
  // A box with a warning icon, the application title, Yes (default) and No;
  // true only for Yes.
  virtual bool AskYesNo(const std::string& text) = 0;
  // File-open dialog; true when the user confirmed a file (request.file_name set).
  virtual bool OpenFileDialog(FileDialogRequest& request) = 0;
  // Shows the restore window modally until it is closed.
  virtual void ShowRestoreWindowModal() = 0;
  // Closes the wizard window, which ends the program once the running handler returns.
  virtual void CloseWindow() = 0;
  // A run is about to check `row` (its number in the row table). The window
  // shows its busy text for the whole run instead; a run without a window
  // may tell its caller, or stop here by throwing.
  virtual void CheckingRow(int /*row*/) {}
};

}  // namespace velkor::ui
