#include "ui/win32/WizardPainter.h"

#include <string>

#include "ui/Layout.h"
#include "ui/win32/WizardControls.h"

namespace velkor::ui::win32 {

COLORREF ToColorRef(Color c) { return RGB(c.r, c.g, c.b); }

WizardPainter::~WizardPainter() {
  for (auto& entry : brushes_) DeleteObject(entry.second);
}

void WizardPainter::SetFieldColor(Ctl control, Color color) {
  field_colors_[control] = ToColorRef(color);
  if (HWND field = controls_.Handle(control)) InvalidateRect(field, nullptr, TRUE);
}

Color WizardPainter::FieldColor(Ctl control) const {
  const auto found = field_colors_.find(control);
  const COLORREF color = found != field_colors_.end() ? found->second : GetSysColor(COLOR_WINDOW);
  return Color{GetRValue(color), GetGValue(color), GetBValue(color)};
}

HBRUSH WizardPainter::BrushFor(COLORREF color) {
  auto& brush = brushes_[color];
  if (!brush) brush = CreateSolidBrush(color);
  return brush;
}

LRESULT WizardPainter::OnCtlColorStatic(HDC dc, HWND hwnd) {
  COLORREF back = ToColorRef(WizardForm().face);
  COLORREF text = RGB(0, 0, 0);
  Ctl control;
  if (controls_.Find(hwnd, control)) {
    const ControlSpec& spec = SpecOf(control);
    if (spec.kind == Kind::Line) {
      back = ToColorRef(spec.color);
    } else {
      if (spec.parent == Ctl::HeaderPanel || spec.kind == Kind::Panel) back = RGB(255, 255, 255);
      // A label's text in the colour set for it, else in the layout's.
      const auto set = field_colors_.find(control);
      text = set != field_colors_.end() ? set->second : ToColorRef(spec.color);
    }
  }
  SetTextColor(dc, text);
  SetBkColor(dc, back);
  return reinterpret_cast<LRESULT>(BrushFor(back));
}

LRESULT WizardPainter::OnCtlColorEdit(HDC dc, HWND hwnd) {
  Ctl control;
  COLORREF back = GetSysColor(COLOR_WINDOW);
  HBRUSH brush = GetSysColorBrush(COLOR_WINDOW);
  if (controls_.Find(hwnd, control)) {
    const auto color = field_colors_.find(control);
    if (color != field_colors_.end()) {
      back = color->second;
      brush = BrushFor(back);
    }
  }
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkColor(dc, back);
  return reinterpret_cast<LRESULT>(brush);
}

void WizardPainter::DrawGreyButton(const DRAWITEMSTRUCT& item) {
  HDC dc = item.hDC;
  RECT rc = item.rcItem;
  FillRect(dc, &rc, BrushFor(ToColorRef(WizardForm().face)));
  const bool focused = (item.itemState & ODS_FOCUS) != 0;
  if (focused) {
    // The focused button is the one Enter presses: a dark frame, as on a default button.
    FrameRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    InflateRect(&rc, -1, -1);
  }
  const bool pressed = (item.itemState & ODS_SELECTED) != 0;
  DrawEdge(dc, &rc, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  const int length = GetWindowTextLengthW(item.hwndItem);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  GetWindowTextW(item.hwndItem, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(length));
  HGDIOBJ old_font = SelectObject(dc, controls_.font());
  SetBkMode(dc, TRANSPARENT);
  const bool disabled = (item.itemState & ODS_DISABLED) != 0;
  SetTextColor(dc, disabled ? GetSysColor(COLOR_GRAYTEXT) : RGB(0, 0, 0));
  RECT text_rc = rc;
  if (pressed) OffsetRect(&text_rc, 1, 1);
  DrawTextW(dc, text.c_str(), length, &text_rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SelectObject(dc, old_font);
  if (focused) {
    RECT focus_rc = rc;
    InflateRect(&focus_rc, -3, -3);
    DrawFocusRect(dc, &focus_rc);
  }
}

}  // namespace velkor::ui::win32
