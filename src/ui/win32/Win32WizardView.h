// The wizard window on Win32: the form with its controls (WizardControls), how
// they are coloured (WizardPainter), the message loops (MessageLoop), the
// standard boxes, and the rules for input: a button that is hidden, disabled
// or behind a modal window is not pressed, and a close request waits for the
// running handler.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/Controls.h"
#include "ui/WizardView.h"
#include "ui/win32/BaseWindow.h"
#include "ui/win32/MessageLoop.h"
#include "ui/win32/WizardControls.h"
#include "ui/win32/WizardPainter.h"

namespace velkor::ui::win32 {

class Win32RestoreView;

class Win32WizardView : public WizardView, public BaseWindow<Win32WizardView> {
 public:
  explicit Win32WizardView(std::string application_title);
  ~Win32WizardView() override;
  Win32WizardView(const Win32WizardView&) = delete;
  Win32WizardView& operator=(const Win32WizardView&) = delete;

  // Creates the window and its controls, hidden, at the DPI of the monitor
  // it opens on. `icon` must outlive the program's windows (load it
  // LR_SHARED); `logo` is the logo's picture at any size, kept while the
  // window lives (it is resized into its box at every DPI).
  bool Create(HICON icon, HBITMAP logo);
  // The restore window that ShowRestoreWindowModal shows; set at start-up.
  void SetRestoreWindow(Win32RestoreView* restore);
  // What pressing a button runs, as an event of this window.
  void OnButton(std::function<void(Ctl)> handler) { on_button_ = std::move(handler); }
  // What the hidden shortcut Ctrl+Alt+Z runs, as an event of this window.
  void OnRestoreShortcut(std::function<void()> handler) { on_shortcut_ = std::move(handler); }
  // Adds an item to the window's system menu; choosing it runs the handler.
  void AddSystemMenuItem(const std::string& text, std::function<void()> handler);
  // Runs a handler as an event of this window: an error goes to the default
  // error report, and a close requested meanwhile happens once it has returned.
  void RunEvent(const std::function<void()>& handler);

  // Shows the window where it first stands and gives the Start button the focus.
  void Show(int show_command);
  // Runs the message loop until the window is gone; returns the exit code.
  int RunMessageLoop() { return loop_.Run(); }

  HWND ControlHandle(Ctl control) const { return controls_.Handle(control); }
  HFONT Font() const { return controls_.font(); }
  // The DPI the window is laid out at.
  int Dpi() const { return controls_.dpi(); }
  MessageLoop& loop() { return loop_; }

  // WizardView
  void SetText(Ctl control, const std::string& text) override;
  std::string GetText(Ctl control) override;
  void SetColor(Ctl control, Color color) override;
  Color GetColor(Ctl control) override;
  void SetVisible(Ctl control, bool visible) override;
  // The field's tool in the window's tooltip control takes the text.
  void SetTip(Ctl control, const std::string& text) override;
  void ProcessMessages() override { loop_.ProcessPending(); }
  void Pause(unsigned milliseconds) override;
  bool WaitUntil(const std::function<bool()>& done, std::uint32_t timeout_ms) override;
  void ShowInfo(const std::string& text) override;
  bool Confirm(const std::string& text) override;
  bool AskYesNo(const std::string& text) override;
  void ShowErrorReport(const std::string& message) override;
  bool OpenFileDialog(FileDialogRequest& request) override;
  void ShowRestoreWindowModal() override;
  void CloseWindow() override { RequestClose(); }

  LRESULT HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam);
  // Moved to a monitor of another DPI: laid out again at `dpi`.
  void OnDpiChanged(int dpi, const RECT& suggested);
  void ReportUnexpected(const std::string& message);

  // The standard tooltip control that shows the result fields' tips; null
  // when the common controls could not make one.
  HWND TipsHandle() const { return tips_; }

  // The command of the hidden shortcut.
  static constexpr int kRestoreShortcutId = 90;

 private:
  void PressButton(HWND button, Ctl control);
  void CreateTips();
  void SetTipWidth();
  static constexpr int kTipWidth = 480;
  void RequestClose();
  // Resizes the window so that its client area has that size.
  void FitClientArea(int width, int height);

  std::string title_;
  WizardControls controls_;
  WizardPainter painter_{controls_};
  MessageLoop loop_;
  std::function<void(Ctl)> on_button_;
  std::function<void()> on_shortcut_;
  std::vector<std::function<void()>> system_menu_items_;
  // System-menu command ids must keep their low four bits clear and stay
  // below the system's own (0xF000 and up).
  static constexpr UINT kFirstSystemMenuId = 0x0100;
  Win32RestoreView* restore_ = nullptr;
  HACCEL accelerators_ = nullptr;
  HWND tips_ = nullptr;  // owned by the window, destroyed with it
  HWND last_focus_ = nullptr;
  int running_handlers_ = 0;
  bool close_pending_ = false;
  // While a step waits, a press sent straight to the window (as automation
  // tools may send it) is queued again, to be handled between two steps
  // with the user's other input.
  bool waiting_ = false;
};

}  // namespace velkor::ui::win32
