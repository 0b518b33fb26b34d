// A top-level window that keeps its object in GWLP_USERDATA from WM_NCCREATE on
// and hands every message to one HandleMessage. Two small windows need no more.
//
// Every such window follows its monitor's DPI: its frame is scaled from
// WM_NCCREATE on, and a DPI change goes to Derived::OnDpiChanged(dpi,
// suggested rectangle) instead of HandleMessage.
//
// Nothing thrown may leave a window procedure: the system's own frames lie
// between it and the message loop, and a C++ exception cannot cross them
// (32-bit MinGW unwinds with tables that end the process there). So every
// message is handled inside a catch-all that shows the default error report.
#pragma once
#include <windows.h>

#include <exception>

#include "ui/ErrorReport.h"
#include "ui/win32/DisplayInfo.h"

namespace velkor::ui::win32 {

template <class Derived>
class BaseWindow {
 public:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    Derived* self = nullptr;
    if (msg == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
      self = static_cast<Derived*>(create->lpCreateParams);
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
      self->hwnd_ = hwnd;
    } else {
      self = reinterpret_cast<Derived*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    }
    if (!self) return DefWindowProcW(hwnd, msg, wparam, lparam);
    LRESULT result = 0;
    try {
      if (msg == WM_NCCREATE) ScaleNonClientArea(hwnd);
      if (msg == kDpiChangedMessage)
        self->OnDpiChanged(HIWORD(wparam), *reinterpret_cast<const RECT*>(lparam));
      else
        result = self->HandleMessage(msg, wparam, lparam);
    } catch (const std::exception& error) {
      self->ReportUnexpected(error.what());
    } catch (...) {
      self->ReportUnexpected(UnexpectedErrorText());
    }
    // Messages after WM_NCDESTROY must not reach a window object that may be gone.
    if (msg == WM_NCDESTROY) {
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      self->hwnd_ = nullptr;
    }
    return result;
  }

  HWND Handle() const { return hwnd_; }

 protected:
  // Registers the class on first use. Its background brush and icon belong to
  // the class, which stays registered until the program ends, so they must
  // live as long: pass a brush from ClassBrush and an icon loaded LR_SHARED.
  bool CreateTopLevel(const wchar_t* class_name, const wchar_t* caption, DWORD style, int left,
                      int top, int width, int height, HBRUSH background, HICON icon = nullptr,
                      HWND owner = nullptr) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    if (!GetClassInfoExW(instance, class_name, &wc)) {
      wc = WNDCLASSEXW{};
      wc.cbSize = sizeof(wc);
      wc.lpfnWndProc = &Derived::WindowProc;
      wc.hInstance = instance;
      wc.lpszClassName = class_name;
      wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
      wc.hbrBackground = background;
      wc.hIcon = icon;
      wc.hIconSm = icon;
      if (!RegisterClassExW(&wc)) return false;
    }
    return CreateWindowExW(0, class_name, caption, style, left, top, width, height, owner, nullptr,
                           instance, static_cast<Derived*>(this)) != nullptr;
  }

  HWND hwnd_ = nullptr;
};

// A solid brush made once per colour and kept until the program ends, for
// window classes (which outlive every window of theirs).
HBRUSH ClassBrush(COLORREF color);

}  // namespace velkor::ui::win32
