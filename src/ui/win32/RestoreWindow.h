// The restore window (Form2): created hidden at start-up, shown modally over
// the wizard by the hidden shortcut, hidden again by its close box. The
// restore itself belongs to the window's logic, reached through on_button1.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "ui/win32/BaseWindow.h"

namespace velkor::ui::win32 {

class RestoreWindow : public BaseWindow<RestoreWindow> {
 public:
  // Set before the window is first shown; runs when "Attach Başlat" is pressed.
  std::function<void()> on_button1;

  bool Create(HFONT font, HICON icon);
  void Destroy();
  LRESULT HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam);

  static constexpr int kButton1Id = 101;

 private:
  HWND button1_ = nullptr;
};

}  // namespace velkor::ui::win32
