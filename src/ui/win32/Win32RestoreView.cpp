#include "ui/win32/Win32RestoreView.h"

#include "ui/ErrorReport.h"
#include "ui/Layout.h"
#include "ui/win32/Boxes.h"
#include "ui/win32/ControlFactory.h"
#include "ui/win32/DisplayInfo.h"
#include "ui/win32/LayoutImages.h"

namespace velkor::ui::win32 {

Win32RestoreView::~Win32RestoreView() {
  if (hwnd_) DestroyWindow(hwnd_);
  if (font_) DeleteObject(font_);
}

bool Win32RestoreView::Create(HWND owner, HICON icon) {
  // Sizeable, with minimise and maximise boxes; its outer box is the layout's.
  // Like the wizard it opens at the DPI of the monitor under its top-left
  // corner, placed where the system's DPI puts it, and kept on that
  // monitor's work area; Windows creates it at that monitor's DPI.
  const RestoreFormSpec at_system_dpi = RestoreFormAt(SystemDpi());
  const POINT corner{at_system_dpi.outer.left, at_system_dpi.outer.top};
  const int dpi = MonitorDpiAt(corner);
  const RestoreFormSpec form = RestoreFormAt(dpi);
  const Box place = PlaceOnWorkArea(form.outer, WorkAreaAt(corner));
  if (!CreateTopLevel(L"VelkorRestoreWindow", L"ATTACH i\u015eLEM\u0130", WS_OVERLAPPEDWINDOW,
                      place.left, place.top, place.width, place.height,
                      GetSysColorBrush(COLOR_BTNFACE), icon, owner)) {
    return false;
  }
  ControlArgs button;
  button.parent = hwnd_;
  button.class_name = L"BUTTON";
  button.text = L"Attach Ba\u015flat";
  button.style = BS_PUSHBUTTON | WS_TABSTOP;
  button.left = form.button.left;
  button.top = form.button.top;
  button.width = form.button.width;
  button.height = form.button.height;
  button.id = kRestoreButtonId;
  font_ = CreateLayoutFont(dpi, false);
  button.font = font_;
  button_ = CreateControl(button);
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  return button_ != nullptr;
}

bool Win32RestoreView::WaitUntil(const std::function<bool()>& done, std::uint32_t timeout_ms) {
  waiting_ = true;
  const bool ended = WaitKeepingWindowsAlive(done, timeout_ms);
  waiting_ = false;
  return ended;
}

void Win32RestoreView::ShowInfo(const std::string& text) { ShowInfoBox(title_, text); }

void Win32RestoreView::ReportUnexpected(const std::string& message) {
  ShowErrorBox(title_, ErrorReportText(message));
}

void Win32RestoreView::OnDpiChanged(int dpi, const RECT& suggested) {
  const RestoreFormSpec form = RestoreFormAt(dpi);
  HFONT old_font = font_;
  font_ = CreateLayoutFont(dpi, false);
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  SendMessageW(button_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
  if (old_font) DeleteObject(old_font);
  SetWindowPos(button_, nullptr, form.button.left, form.button.top, form.button.width,
               form.button.height, SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, form.outer.width, form.outer.height,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT Win32RestoreView::HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_COMMAND:
      if (LOWORD(wparam) == kRestoreButtonId && HIWORD(wparam) == BN_CLICKED) {
        if (waiting_) {
          PostMessageW(button_, BM_CLICK, 0, 0);
        } else if (on_restore_) {
          on_restore_();
        }
        return 0;
      }
      break;
    case WM_CLOSE:
      // Closing only hides it; it lives until the program ends. The wizard is
      // given back first, as every modal dialog does: hiding the active window
      // while its owner is still disabled would hand the activation to
      // another program.
      if (HWND owner = GetWindow(hwnd_, GW_OWNER)) EnableWindow(owner, TRUE);
      ShowWindow(hwnd_, SW_HIDE);
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wparam) != WA_INACTIVE) SetFocus(button_);
      return 0;
  }
  return DefWindowProcW(hwnd_, msg, wparam, lparam);
}

}  // namespace velkor::ui::win32
