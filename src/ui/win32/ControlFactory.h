// Child controls made from a small struct of defaulted fields, so that each
// creation says only what differs from the usual.
#pragma once
#include <windows.h>

#include <string>

namespace velkor::ui::win32 {

struct ControlArgs {
  HWND parent = nullptr;
  const wchar_t* class_name = L"STATIC";
  std::wstring text;
  DWORD style = 0;     // WS_CHILD is always added; WS_VISIBLE when `visible`
  DWORD ex_style = 0;
  int left = 0, top = 0, width = 0, height = 0;
  int id = 0;
  bool visible = true;
  bool enabled = true;
  HFONT font = nullptr;
};

HWND CreateControl(const ControlArgs& args);

// The size `text` takes in `font`, as a self-sizing label shows it.
SIZE TextExtent(HWND window, HFONT font, const std::wstring& text);

}  // namespace velkor::ui::win32
