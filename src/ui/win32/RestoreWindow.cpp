#include "ui/win32/RestoreWindow.h"

#include "ui/win32/ControlFactory.h"

namespace velkor::ui::win32 {

bool RestoreWindow::Create(HFONT font, HICON icon) {
  // Outer size 238 x 153 at 401, 197; sizeable, with minimise and maximise boxes.
  if (!CreateTopLevel(L"TForm2", L"ATTACH i\u015eLEM\u0130", WS_OVERLAPPEDWINDOW, 401, 197, 238,
                      153, GetSysColorBrush(COLOR_BTNFACE), icon)) {
    return false;
  }
  ControlArgs button;
  button.parent = hwnd_;
  button.class_name = L"BUTTON";
  button.text = L"Attach Ba\u015flat";
  button.style = BS_PUSHBUTTON | WS_TABSTOP;
  button.left = 80;
  button.top = 40;
  button.width = 75;
  button.height = 25;
  button.id = kButton1Id;
  button.font = font;
  button1_ = CreateControl(button);
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return button1_ != nullptr;
}

void RestoreWindow::Destroy() {
  if (hwnd_) DestroyWindow(hwnd_);
}

LRESULT RestoreWindow::HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_COMMAND:
      if (LOWORD(wparam) == kButton1Id && HIWORD(wparam) == BN_CLICKED) {
        if (on_button1) on_button1();
        return 0;
      }
      break;
    case WM_CLOSE:
      // Closing only hides it; it lives until the program ends.
      ShowWindow(hwnd_, SW_HIDE);
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wparam) != WA_INACTIVE) SetFocus(button1_);
      return 0;
  }
  return DefWindowProcW(hwnd_, msg, wparam, lparam);
}

}  // namespace velkor::ui::win32
