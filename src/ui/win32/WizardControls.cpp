#include "ui/win32/WizardControls.h"

#include "platform/win32/Wide.h"
#include "ui/Layout.h"
#include "ui/win32/BaseWindow.h"
#include "ui/win32/ControlFactory.h"
#include "ui/win32/LayoutImages.h"
#include "ui/win32/LateLibraries.h"

namespace velkor::ui::win32 {

using platform::win32::Wide;

namespace {

constexpr wchar_t kPanelClass[] = L"VelkorPanel";

// Controls inside the panel and the group box tell their parent about clicks
// and colours; the form decides, so those messages are passed up to it.
bool IsForwarded(UINT msg) {
  return msg == WM_COMMAND || msg == WM_CTLCOLORSTATIC || msg == WM_CTLCOLOREDIT ||
         msg == WM_CTLCOLORBTN || msg == WM_DRAWITEM;
}

LRESULT CALLBACK PanelProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (IsForwarded(msg)) return SendMessageW(GetParent(hwnd), msg, wparam, lparam);
  return DefWindowProcW(hwnd, msg, wparam, lparam);
}

// The group box keeps the BUTTON class and its own procedure under this one.
LRESULT CALLBACK GroupBoxProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, UINT_PTR,
                              DWORD_PTR) {
  if (IsForwarded(msg)) return SendMessageW(GetParent(hwnd), msg, wparam, lparam);
  if (msg == WM_ERASEBKGND) {
    // The group box clips its children, so its face is filled here, in the
    // colour the form gives it.
    RECT rc;
    GetClientRect(hwnd, &rc);
    auto brush = reinterpret_cast<HBRUSH>(
        SendMessageW(GetParent(hwnd), WM_CTLCOLORSTATIC, wparam, reinterpret_cast<LPARAM>(hwnd)));
    FillRect(reinterpret_cast<HDC>(wparam), &rc, brush);
    return 1;
  }
  if (msg == WM_NCDESTROY) RemoveWindowSubclassLate(hwnd, GroupBoxProc, 0);
  return DefSubclassProcLate(hwnd, msg, wparam, lparam);
}

bool RegisterPanelClass() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  if (GetClassInfoExW(instance, kPanelClass, &wc)) return true;
  wc = WNDCLASSEXW{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = PanelProc;
  wc.hInstance = instance;
  wc.lpszClassName = kPanelClass;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  return RegisterClassExW(&wc) != 0;
}

// Window class and styles of each kind of control.
void StyleFor(const ControlSpec& spec, ControlArgs& args) {
  switch (spec.kind) {
    case Kind::Panel:
      args.class_name = kPanelClass;
      args.style = WS_BORDER | WS_CLIPCHILDREN;
      break;
    case Kind::Picture:
      // Keeps its box and stretches the picture into it.
      args.style = SS_BITMAP | SS_REALSIZECONTROL;
      break;
    case Kind::Label:
      // One line each; a text wider than a fixed box is cut, not wrapped.
      // A label that wraps breaks its text at words onto the lines of its
      // box, and tells the window of the pointer (for its tip).
      args.style = spec.wraps ? SS_LEFT | SS_NOPREFIX | SS_NOTIFY : SS_LEFTNOWORDWRAP | SS_NOPREFIX;
      break;
    case Kind::Line:
      args.style = SS_LEFT;
      break;
    case Kind::GroupBox:
      args.class_name = L"BUTTON";
      args.style = BS_GROUPBOX | WS_CLIPCHILDREN;
      // Lets keyboard navigation step into the rows it holds.
      args.ex_style = WS_EX_CONTROLPARENT;
      break;
    case Kind::Edit:
      args.class_name = L"EDIT";
      args.style = WS_TABSTOP | ES_AUTOHSCROLL | ES_LEFT;
      args.ex_style = WS_EX_CLIENTEDGE;
      break;
    case Kind::Memo:
      args.class_name = L"EDIT";
      args.style = WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
      args.ex_style = WS_EX_CLIENTEDGE;
      break;
    case Kind::Button:
      args.class_name = L"BUTTON";
      args.style = WS_TABSTOP | (spec.grey_face ? BS_OWNERDRAW : BS_PUSHBUTTON);
      break;
  }
}

}  // namespace

WizardControls::~WizardControls() {
  if (font_) DeleteObject(font_);
  if (bold_font_) DeleteObject(bold_font_);
  // The picture control, if it still lives, shows a bitmap that is gone from
  // here on; it is only ever destroyed with the form, before this object.
  if (logo_) DeleteObject(logo_);
}

bool WizardControls::Create(HWND form, HBITMAP logo, int dpi) {
  if (!RegisterPanelClass()) return false;
  dpi_ = dpi;
  logo_source_ = logo;
  font_ = CreateLayoutFont(dpi, false);
  bold_font_ = CreateLayoutFont(dpi, true);
  for (const ControlSpec& spec : WizardLayoutAt(dpi)) {
    ControlArgs args;
    args.parent = spec.parent == kForm ? form : Handle(spec.parent);
    args.text = Wide(spec.text);
    args.left = spec.left;
    args.top = spec.top;
    args.width = spec.width;
    args.height = spec.height;
    args.id = IdOf(spec.id);
    args.visible = spec.visible;
    args.enabled = spec.enabled;
    args.font = spec.bold ? bold_font_ : font_;
    StyleFor(spec, args);
    HWND control = CreateControl(args);
    if (!control) return false;
    handles_[spec.id] = control;
    controls_[control] = spec.id;
    if (spec.kind == Kind::GroupBox) SetWindowSubclassLate(control, GroupBoxProc, 0, 0);
    if (spec.kind == Kind::Picture) ShowLogo(control, spec.width, spec.height);
    if (spec.kind == Kind::Label && !spec.fixed_size) FitLabel(spec.id);
  }
  return true;
}

void WizardControls::Rescale(int dpi) {
  HFONT old_font = font_;
  HFONT old_bold_font = bold_font_;
  dpi_ = dpi;
  font_ = CreateLayoutFont(dpi, false);
  bold_font_ = CreateLayoutFont(dpi, true);
  for (const ControlSpec& spec : WizardLayoutAt(dpi)) {
    HWND control = Handle(spec.id);
    if (!control) continue;
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(spec.bold ? bold_font_ : font_),
                 FALSE);
    SetWindowPos(control, nullptr, spec.left, spec.top, spec.width, spec.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    if (spec.kind == Kind::Picture) ShowLogo(control, spec.width, spec.height);
    if (spec.kind == Kind::Label && !spec.fixed_size) FitLabel(spec.id);
    InvalidateRect(control, nullptr, TRUE);
  }
  // No control uses the old fonts any more.
  if (old_font) DeleteObject(old_font);
  if (old_bold_font) DeleteObject(old_bold_font);
}

void WizardControls::ShowLogo(HWND control, int box_width, int box_height) {
  HBITMAP resized = ResizedBitmap(logo_source_, box_width, box_height);
  if (!resized) return;
  auto previous = reinterpret_cast<HBITMAP>(
      SendMessageW(control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(resized)));
  // The control hands back what it showed: ours, or a copy of its own.
  if (previous && previous != logo_) DeleteObject(previous);
  if (logo_) DeleteObject(logo_);
  logo_ = resized;
  // The box is the layout's, whatever the control makes of the bitmap.
  SetWindowPos(control, nullptr, 0, 0, box_width, box_height,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND WizardControls::Handle(Ctl control) const {
  const auto found = handles_.find(control);
  return found == handles_.end() ? nullptr : found->second;
}

bool WizardControls::Find(HWND hwnd, Ctl& control) const {
  const auto found = controls_.find(hwnd);
  if (found == controls_.end()) return false;
  control = found->second;
  return true;
}

void WizardControls::FitLabel(Ctl control) {
  HWND label = Handle(control);
  if (!label) return;
  const int length = GetWindowTextLengthW(label);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  GetWindowTextW(label, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(length));
  const SIZE size = TextExtent(label, SpecOf(control).bold ? bold_font_ : font_, text);
  SetWindowPos(label, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace velkor::ui::win32
