#include "ui/win32/Win32WizardView.h"

#include <commdlg.h>

#include <vector>

#include "platform/win32/Wide.h"
#include "ui/ErrorReport.h"
#include "ui/Layout.h"
#include "ui/win32/Boxes.h"
#include "ui/win32/ControlFactory.h"
#include "ui/win32/RestoreWindow.h"

namespace velkor::ui::win32 {

using platform::win32::Narrow;
using platform::win32::Wide;

namespace {

constexpr wchar_t kFormClass[] = L"Tfrm_SistemBilgileri";
constexpr wchar_t kPanelClass[] = L"VelkorPanel";

COLORREF ToColorRef(Color c) { return RGB(c.r, c.g, c.b); }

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

// The group box keeps the BUTTON class; its own procedure is kept in its user data.
LRESULT CALLBACK GroupBoxProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  auto original = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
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
  return CallWindowProcW(original, hwnd, msg, wparam, lparam);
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

HFONT MakeFont(bool bold) {
  const FormSpec& form = WizardForm();
  return CreateFontW(form.font_height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                     DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_SWISS, Wide(form.font_name).c_str());
}

}  // namespace

Win32WizardView::Win32WizardView(std::string application_title)
    : title_(std::move(application_title)) {}

Win32WizardView::~Win32WizardView() {
  if (hwnd_) DestroyWindow(hwnd_);
  for (auto& entry : brushes_) DeleteObject(entry.second);
  if (font_) DeleteObject(font_);
  if (bold_font_) DeleteObject(bold_font_);
  if (accelerators_) DestroyAcceleratorTable(accelerators_);
}

bool Win32WizardView::Create(HICON icon, HBITMAP logo) {
  const FormSpec& form = WizardForm();
  font_ = MakeFont(false);
  bold_font_ = MakeFont(true);
  if (!RegisterPanelClass()) return false;

  // Fixed single border, system menu and minimise box only; the client area is
  // what the layout is measured in.
  const DWORD style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
  RECT outer{0, 0, form.client_width, form.client_height};
  AdjustWindowRectEx(&outer, style, FALSE, 0);
  if (!CreateTopLevel(kFormClass, Wide(form.caption).c_str(), style, form.left, form.top,
                      outer.right - outer.left, outer.bottom - outer.top,
                      BrushFor(ToColorRef(form.face)), icon)) {
    return false;
  }
  CreateControls(logo);

  ACCEL shortcut{FVIRTKEY | FCONTROL | FALT, 'Z', kAction1Id};
  accelerators_ = CreateAcceleratorTableW(&shortcut, 1);
  return true;
}

void Win32WizardView::CreateControls(HBITMAP logo) {
  const auto& layout = WizardLayout();
  for (std::size_t index = 0; index < layout.size(); ++index) {
    const ControlSpec& spec = layout[index];
    ControlArgs args;
    args.parent = spec.parent == kForm ? hwnd_ : ControlHandle(spec.parent);
    args.text = Wide(spec.text);
    args.left = spec.left;
    args.top = spec.top;
    args.width = spec.width;
    args.height = spec.height;
    args.id = kFirstControlId + static_cast<int>(spec.id);
    args.visible = spec.visible;
    args.enabled = spec.enabled;
    args.font = spec.bold ? bold_font_ : font_;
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
        args.style = SS_LEFTNOWORDWRAP | SS_NOPREFIX;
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
    HWND control = CreateControl(args);
    controls_[static_cast<int>(spec.id)] = control;
    by_handle_[control] = spec.id;
    if (spec.kind == Kind::GroupBox) {
      const LONG_PTR original = GetWindowLongPtrW(control, GWLP_WNDPROC);
      SetWindowLongPtrW(control, GWLP_USERDATA, original);
      SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(GroupBoxProc));
    }
    if (spec.kind == Kind::Picture && logo) {
      SendMessageW(control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(logo));
      SetWindowPos(control, nullptr, spec.left, spec.top, spec.width, spec.height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (spec.kind == Kind::Label && !spec.fixed_size) FitLabel(spec.id);
  }
}

void Win32WizardView::FitLabel(Ctl control) {
  HWND label = ControlHandle(control);
  const int length = GetWindowTextLengthW(label);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  GetWindowTextW(label, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(length));
  const SIZE size = TextExtent(label, SpecOf(control).bold ? bold_font_ : font_, text);
  SetWindowPos(label, nullptr, 0, 0, size.cx, size.cy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32WizardView::OnClick(Ctl control, std::function<void()> handler) {
  on_click_[control] = std::move(handler);
}

void Win32WizardView::RunEvent(const std::function<void()>& handler) {
  ++running_handlers_;
  RunHandler(*this, handler);
  --running_handlers_;
  if (running_handlers_ == 0 && close_pending_ && hwnd_) {
    close_pending_ = false;
    DestroyWindow(hwnd_);
  }
}

void Win32WizardView::RequestClose() {
  // A running handler keeps writing to the controls; the window goes when it returns.
  if (running_handlers_ > 0) {
    close_pending_ = true;
    return;
  }
  if (hwnd_) DestroyWindow(hwnd_);
}

void Win32WizardView::Show(int show_command) {
  ShowWindow(hwnd_, show_command);
  UpdateWindow(hwnd_);
  SetFocus(ControlHandle(Ctl::btn_ileri));
}

int Win32WizardView::RunMessageLoop() {
  MSG msg{};
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) Dispatch(msg);
  return static_cast<int>(msg.wParam);
}

void Win32WizardView::Dispatch(MSG& msg) {
  // The hidden shortcut works only while the wizard window is the active one.
  if (hwnd_ && accelerators_ && GetActiveWindow() == hwnd_ &&
      TranslateAcceleratorW(hwnd_, accelerators_, &msg)) {
    return;
  }
  HWND restore = restore_ ? restore_->Handle() : nullptr;
  if (restore && IsWindowVisible(restore) && IsDialogMessageW(restore, &msg)) return;
  if (hwnd_ && IsDialogMessageW(hwnd_, &msg)) return;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

void Win32WizardView::SetText(Ctl control, const std::string& text) {
  SetWindowTextW(ControlHandle(control), Wide(text).c_str());
  const ControlSpec& spec = SpecOf(control);
  if (spec.kind == Kind::Label && !spec.fixed_size) FitLabel(control);
}

std::string Win32WizardView::GetText(Ctl control) {
  HWND hwnd = ControlHandle(control);
  const int length = GetWindowTextLengthW(hwnd);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(hwnd, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(copied));
  return Narrow(text);
}

void Win32WizardView::SetColor(Ctl control, Color color) {
  field_colors_[control] = ToColorRef(color);
  InvalidateRect(ControlHandle(control), nullptr, TRUE);
}

Color Win32WizardView::GetColor(Ctl control) {
  const auto found = field_colors_.find(control);
  const COLORREF color = found != field_colors_.end() ? found->second : GetSysColor(COLOR_WINDOW);
  return Color{GetRValue(color), GetGValue(color), GetBValue(color)};
}

void Win32WizardView::SetVisible(Ctl control, bool visible) {
  ShowWindow(ControlHandle(control), visible ? SW_SHOWNA : SW_HIDE);
}

void Win32WizardView::ProcessMessages() {
  MSG msg{};
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Leave the end of the program to the main loop.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    Dispatch(msg);
  }
}

void Win32WizardView::Pause(unsigned milliseconds) { Sleep(milliseconds); }

void Win32WizardView::ShowInfo(const std::string& text) { ShowInfoBox(title_, text); }

bool Win32WizardView::Confirm(const std::string& text) { return ConfirmBox(text); }

void Win32WizardView::ShowErrorReport(const std::string& message) {
  ShowErrorBox(title_, message);
}

bool Win32WizardView::OpenFileDialog(FileDialogRequest& request) {
  // Filter entries are pairs of NUL-terminated texts, ended by one more NUL.
  std::wstring filter = Wide(request.filter_name);
  filter.push_back(L'\0');
  filter += Wide(request.filter_pattern);
  filter.push_back(L'\0');
  std::vector<wchar_t> file(32768, L'\0');
  const std::wstring current = Wide(request.file_name);
  current.copy(file.data(), std::min(current.size(), file.size() - 1));
  const std::wstring initial_dir = Wide(request.initial_dir);

  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = hwnd_;
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrInitialDir = initial_dir.empty() ? nullptr : initial_dir.c_str();
  ofn.Flags = OFN_HIDEREADONLY | OFN_EXPLORER;
  if (!GetOpenFileNameW(&ofn)) return false;
  request.file_name = Narrow(std::wstring(file.data()));
  return true;
}

void Win32WizardView::ShowRestoreWindowModal() {
  HWND restore = restore_ ? restore_->Handle() : nullptr;
  if (!restore) return;
  EnableWindow(hwnd_, FALSE);
  ShowWindow(restore, SW_SHOW);
  SetForegroundWindow(restore);
  MSG msg{};
  bool quit = false;
  while (IsWindowVisible(restore)) {
    if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
      quit = true;
      break;
    }
    Dispatch(msg);
  }
  // Enable before the restore window goes, so activation returns to the wizard.
  EnableWindow(hwnd_, TRUE);
  if (IsWindowVisible(restore)) ShowWindow(restore, SW_HIDE);
  SetActiveWindow(hwnd_);
  if (quit) PostQuitMessage(static_cast<int>(msg.wParam));
}

void Win32WizardView::CloseWindow() { RequestClose(); }

bool Win32WizardView::FindControl(HWND hwnd, Ctl& control) const {
  const auto found = by_handle_.find(hwnd);
  if (found == by_handle_.end()) return false;
  control = found->second;
  return true;
}

HBRUSH Win32WizardView::BrushFor(COLORREF color) {
  auto& brush = brushes_[color];
  if (!brush) brush = CreateSolidBrush(color);
  return brush;
}

LRESULT Win32WizardView::ColorStatic(HDC dc, HWND hwnd) {
  COLORREF back = ToColorRef(WizardForm().face);
  COLORREF text = RGB(0, 0, 0);
  Ctl control;
  if (FindControl(hwnd, control)) {
    const ControlSpec& spec = SpecOf(control);
    if (spec.kind == Kind::Line) {
      back = ToColorRef(spec.color);
    } else {
      if (spec.parent == Ctl::Panel1 || spec.kind == Kind::Panel) back = RGB(255, 255, 255);
      text = ToColorRef(spec.color);
    }
  }
  SetTextColor(dc, text);
  SetBkColor(dc, back);
  return reinterpret_cast<LRESULT>(BrushFor(back));
}

LRESULT Win32WizardView::ColorEdit(HDC dc, HWND hwnd) {
  Ctl control;
  COLORREF back = GetSysColor(COLOR_WINDOW);
  HBRUSH brush = GetSysColorBrush(COLOR_WINDOW);
  if (FindControl(hwnd, control)) {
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

void Win32WizardView::DrawGreyButton(const DRAWITEMSTRUCT& item) {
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
  HGDIOBJ old_font = SelectObject(dc, font_);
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

void Win32WizardView::AddSystemMenuItem(const std::string& text,
                                        std::function<void()> handler) {
  HMENU menu = GetSystemMenu(hwnd_, FALSE);
  if (!menu) return;
  const UINT id = kFirstSystemMenuId + 0x10 * static_cast<UINT>(system_menu_items_.size());
  if (system_menu_items_.empty()) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, id, Wide(text).c_str());
  system_menu_items_.push_back(std::move(handler));
}

LRESULT Win32WizardView::HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_SYSCOMMAND: {
      const UINT id = static_cast<UINT>(wparam & 0xFFF0);
      if (id >= kFirstSystemMenuId && id < kFirstSystemMenuId + 0x10 * system_menu_items_.size()) {
        RunEvent(system_menu_items_[(id - kFirstSystemMenuId) / 0x10]);
        return 0;
      }
      break;
    }
    case WM_COMMAND: {
      if (HIWORD(wparam) == 1 && LOWORD(wparam) == kAction1Id) {
        if (on_action1_) RunEvent(on_action1_);
        return 0;
      }
      if (HIWORD(wparam) != BN_CLICKED) break;
      const int index = static_cast<int>(LOWORD(wparam)) - kFirstControlId;
      if (index < 0 || index >= static_cast<int>(Ctl::Count)) break;
      const Ctl control = static_cast<Ctl>(index);
      HWND button = ControlHandle(control);
      // A hidden or disabled button cannot be pressed, not even by a key that
      // reaches it while it still has the focus. Nor can any button while a
      // modal window or box has the wizard disabled: a click sent straight to
      // the button (as automation tools do) would otherwise start a handler
      // inside that window's loop.
      if (!IsWindowVisible(button) || !IsWindowEnabled(button) || !IsWindowEnabled(hwnd_))
        return 0;
      const auto handler = on_click_.find(control);
      if (handler != on_click_.end()) RunEvent(handler->second);
      return 0;
    }
    case DM_GETDEFID: {
      // Enter presses the focused push button, as in a dialog.
      HWND focus = GetFocus();
      Ctl control;
      if (focus && FindControl(focus, control) && SpecOf(control).kind == Kind::Button &&
          IsWindowVisible(focus) && IsWindowEnabled(focus)) {
        return MAKELRESULT(GetDlgCtrlID(focus), DC_HASDEFID);
      }
      return 0;
    }
    case WM_CTLCOLORSTATIC:
      return ColorStatic(reinterpret_cast<HDC>(wparam), reinterpret_cast<HWND>(lparam));
    case WM_CTLCOLOREDIT:
      return ColorEdit(reinterpret_cast<HDC>(wparam), reinterpret_cast<HWND>(lparam));
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      if (item->CtlType == ODT_BUTTON) {
        DrawGreyButton(*item);
        return TRUE;
      }
      break;
    }
    case WM_ACTIVATE:
      if (LOWORD(wparam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(hwnd_, focus)) last_focus_ = focus;
      } else {
        HWND target = last_focus_ ? last_focus_ : ControlHandle(Ctl::btn_ileri);
        if (!IsWindowVisible(target) || !IsWindowEnabled(target)) target = hwnd_;
        SetFocus(target);
      }
      return 0;
    case WM_CLOSE:
      RequestClose();
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(hwnd_, msg, wparam, lparam);
}

}  // namespace velkor::ui::win32
