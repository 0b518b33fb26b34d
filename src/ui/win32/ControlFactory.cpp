#include "ui/win32/ControlFactory.h"

namespace velkor::ui::win32 {

HWND CreateControl(const ControlArgs& args) {
  DWORD style = WS_CHILD | args.style;
  if (args.visible) style |= WS_VISIBLE;
  if (!args.enabled) style |= WS_DISABLED;
  HWND hwnd = CreateWindowExW(args.ex_style, args.class_name, args.text.c_str(), style, args.left,
                              args.top, args.width, args.height, args.parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(args.id)),
                              GetModuleHandleW(nullptr), nullptr);
  if (hwnd && args.font) SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(args.font), FALSE);
  return hwnd;
}

SIZE TextExtent(HWND window, HFONT font, const std::wstring& text) {
  SIZE size{0, 0};
  HDC dc = GetDC(window);
  HGDIOBJ old = SelectObject(dc, font);
  if (text.empty()) {
    // An empty label keeps the height of one line.
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    size.cy = metrics.tmHeight;
  } else {
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  }
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return size;
}

}  // namespace velkor::ui::win32
