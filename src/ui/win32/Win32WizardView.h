// The wizard window on Win32: every control a real child window built from the
// layout table, the standard boxes, the message loop with the hidden shortcut
// and dialog-style keyboard navigation, and the rule that a close request
// waits for the running handler.
#pragma once
#include <windows.h>

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ui/Controls.h"
#include "ui/WizardView.h"
#include "ui/win32/BaseWindow.h"

namespace velkor::ui::win32 {

class RestoreWindow;

class Win32WizardView : public WizardView, public BaseWindow<Win32WizardView> {
 public:
  explicit Win32WizardView(std::string application_title);
  ~Win32WizardView() override;
  Win32WizardView(const Win32WizardView&) = delete;
  Win32WizardView& operator=(const Win32WizardView&) = delete;

  // Creates the window and its controls, hidden.
  bool Create(HICON icon, HBITMAP logo);
  // The restore window that ShowRestoreWindowModal shows; set at start-up.
  void SetRestoreWindow(RestoreWindow* restore) { restore_ = restore; }
  // What a click on `control` runs (through the error report).
  void OnClick(Ctl control, std::function<void()> handler);
  // What the hidden shortcut Ctrl+Alt+Z runs.
  void OnAction1(std::function<void()> handler) { on_action1_ = std::move(handler); }
  // Adds an item to the window's system menu; choosing it runs the handler.
  void AddSystemMenuItem(const std::string& text, std::function<void()> handler);
  // Runs a handler as an event of this window: an error goes to the default
  // error report, and a close requested meanwhile happens once it has returned.
  void RunEvent(const std::function<void()>& handler);

  // Shows the window where it first stands and gives the Start button the focus.
  void Show(int show_command);
  // Runs the message loop until the window is gone; returns the exit code.
  int RunMessageLoop();

  HWND ControlHandle(Ctl control) const { return controls_[static_cast<int>(control)]; }
  HFONT Font() const { return font_; }

  // WizardView
  void SetText(Ctl control, const std::string& text) override;
  std::string GetText(Ctl control) override;
  void SetColor(Ctl control, Color color) override;
  Color GetColor(Ctl control) override;
  void SetVisible(Ctl control, bool visible) override;
  void ProcessMessages() override;
  void Pause(unsigned milliseconds) override;
  void ShowInfo(const std::string& text) override;
  bool Confirm(const std::string& text) override;
  void ShowErrorReport(const std::string& message) override;
  bool OpenFileDialog(FileDialogRequest& request) override;
  void ShowRestoreWindowModal() override;
  void CloseWindow() override;

  LRESULT HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam);

  static constexpr int kFirstControlId = 100;
  static constexpr int kAction1Id = 90;

 private:
  void CreateControls(HBITMAP logo);
  void FitLabel(Ctl control);
  // Hidden shortcut, then dialog keyboard handling, then the window.
  void Dispatch(MSG& msg);
  bool FindControl(HWND hwnd, Ctl& control) const;
  HBRUSH BrushFor(COLORREF color);
  LRESULT ColorStatic(HDC dc, HWND control);
  LRESULT ColorEdit(HDC dc, HWND control);
  void DrawGreyButton(const DRAWITEMSTRUCT& item);
  void RequestClose();

  std::string title_;
  std::array<HWND, static_cast<int>(Ctl::Count)> controls_{};
  std::map<HWND, Ctl> by_handle_;
  std::map<Ctl, COLORREF> field_colors_;
  std::map<COLORREF, HBRUSH> brushes_;
  std::map<Ctl, std::function<void()>> on_click_;
  std::function<void()> on_action1_;
  std::vector<std::function<void()>> system_menu_items_;
  // System-menu command ids must keep their low four bits clear and stay
  // below the system's own (0xF000 and up).
  static constexpr UINT kFirstSystemMenuId = 0x0100;
  RestoreWindow* restore_ = nullptr;
  HFONT font_ = nullptr;
  HFONT bold_font_ = nullptr;
  HACCEL accelerators_ = nullptr;
  HWND last_focus_ = nullptr;
  int running_handlers_ = 0;
  bool close_pending_ = false;
};

}  // namespace velkor::ui::win32
