#include "ui/win32/Win32WizardView.h"

#include <algorithm>
#include <vector>

#include "platform/win32/Wide.h"
#include "ui/ErrorReport.h"
#include "ui/Layout.h"
#include "ui/ResultRows.h"
#include "ui/win32/Boxes.h"
#include "ui/win32/DisplayInfo.h"
#include "ui/win32/LateLibraries.h"
#include "ui/win32/Win32RestoreView.h"

namespace velkor::ui::win32 {

using platform::win32::Narrow;
using platform::win32::Wide;

namespace {

constexpr wchar_t kWizardClass[] = L"VelkorWizardWindow";

// Fixed single border, system menu and minimise box only; the client area is
// what the layout is measured in.
constexpr DWORD kWizardStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

}  // namespace

Win32WizardView::Win32WizardView(std::string application_title)
    : title_(std::move(application_title)) {}

Win32WizardView::~Win32WizardView() {
  if (hwnd_) DestroyWindow(hwnd_);
  if (accelerators_) DestroyAcceleratorTable(accelerators_);
}

bool Win32WizardView::Create(HICON icon, HBITMAP logo) {
  // The window opens at the DPI of the monitor under its top-left corner,
  // placed where the system's DPI puts it; on a Windows with one DPI for
  // all monitors that is the system's.
  const FormSpec at_system_dpi = WizardFormAt(SystemDpi());
  const POINT corner{at_system_dpi.left, at_system_dpi.top};
  const int dpi = MonitorDpiAt(corner);
  const FormSpec form = WizardFormAt(dpi);
  const SIZE outer = OuterSize(form.client_width, form.client_height, kWizardStyle, 0, dpi);
  // Larger than the layout's screen, it may not fit below and right of its
  // place: it moves as far as it must to stay on the work area.
  const Box place = PlaceOnWorkArea({form.left, form.top, outer.cx, outer.cy}, WorkAreaAt(corner));
  if (!CreateTopLevel(kWizardClass, Wide(form.caption).c_str(), kWizardStyle, place.left, place.top,
                      place.width, place.height, ClassBrush(ToColorRef(form.face)), icon)) {
    return false;
  }
  FitClientArea(form.client_width, form.client_height);
  if (!controls_.Create(hwnd_, logo, dpi)) return false;
  CreateTips();

  ACCEL shortcut{FVIRTKEY | FCONTROL | FALT, 'Z', kRestoreShortcutId};
  accelerators_ = CreateAcceleratorTableW(&shortcut, 1);
  loop_.SetAccelerators(hwnd_, accelerators_);
  loop_.AddDialogWindow(hwnd_);
  return true;
}

void Win32WizardView::CreateTips() {
  // A standard tooltip control, one tool for each row's result field, each
  // without text until the row has a reason, and one for the clients'
  // verdict. A window without it works all the same.
  if (!InitCommonControlsLate()) return;
  tips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                          WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                          CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr, GetModuleHandleW(nullptr),
                          nullptr);
  if (!tips_) return;
  // Long reasons wrap instead of running off the screen.
  SetTipWidth();
  // Reasons are long: the tip stays until the pointer leaves.
  SendMessageW(tips_, TTM_SETDELAYTIME, TTDT_AUTOPOP, MAKELPARAM(32000, 0));
  wchar_t none[] = L"";
  std::vector<Ctl> tipped{Ctl::ClientsVerdict};  // the whole "Clients:" line
  for (const ResultRow& row : ResultRows())
    if (row.kind != RowKind::Hidden) tipped.push_back(RowField(row.number));
  for (Ctl control : tipped) {
    HWND field = ControlHandle(control);
    if (!field) continue;
    TOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = GetParent(field);
    tool.uId = reinterpret_cast<UINT_PTR>(field);
    tool.lpszText = none;
    SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

void Win32WizardView::SetTipWidth() {
  // 480 pixels at 96 DPI, at the window's scale like everything else in it.
  if (tips_) SendMessageW(tips_, TTM_SETMAXTIPWIDTH, 0, ScaleForDpi(kTipWidth, Dpi()));
}

void Win32WizardView::SetTip(Ctl control, const std::string& text) {
  HWND field = ControlHandle(control);
  if (!tips_ || !field) return;
  std::wstring wide = Wide(text);
  TOOLINFOW tool{};
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.hwnd = GetParent(field);
  tool.uId = reinterpret_cast<UINT_PTR>(field);
  tool.lpszText = wide.data();
  SendMessageW(tips_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  // A tip on show that lost its text goes.
  if (text.empty()) SendMessageW(tips_, TTM_POP, 0, 0);
}

void Win32WizardView::SetRestoreWindow(Win32RestoreView* restore) {
  if (restore_) loop_.RemoveDialogWindow(restore_->Handle());
  restore_ = restore;
  // The restore window, when shown, handles its keys before the wizard.
  if (restore_) {
    loop_.RemoveDialogWindow(hwnd_);
    loop_.AddDialogWindow(restore_->Handle());
    loop_.AddDialogWindow(hwnd_);
  }
}

void Win32WizardView::AddSystemMenuItem(const std::string& text, std::function<void()> handler) {
  HMENU menu = GetSystemMenu(hwnd_, FALSE);
  if (!menu) return;
  const UINT id = kFirstSystemMenuId + 0x10 * static_cast<UINT>(system_menu_items_.size());
  if (system_menu_items_.empty()) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, id, Wide(text).c_str());
  system_menu_items_.push_back(std::move(handler));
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
  SetFocus(ControlHandle(Ctl::StartButton));
}

void Win32WizardView::PressButton(HWND button, Ctl control) {
  // A hidden or disabled button cannot be pressed, not even by a key that
  // reaches it while it still has the focus. Nor can any button while a modal
  // window or box has the wizard disabled: a click sent straight to the
  // button (as automation tools do) would otherwise start a handler inside
  // that window's loop.
  if (!IsWindowVisible(button) || !IsWindowEnabled(button) || !IsWindowEnabled(hwnd_)) return;
  if (waiting_) {
    PostMessageW(button, BM_CLICK, 0, 0);
    return;
  }
  if (on_button_) RunEvent([this, control] { on_button_(control); });
}

void Win32WizardView::SetText(Ctl control, const std::string& text) {
  SetWindowTextW(ControlHandle(control), Wide(text).c_str());
  const ControlSpec& spec = SpecOf(control);
  if (spec.kind == Kind::Label && !spec.fixed_size) controls_.FitLabel(control);
}

std::string Win32WizardView::GetText(Ctl control) {
  HWND hwnd = ControlHandle(control);
  const int length = GetWindowTextLengthW(hwnd);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(hwnd, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(std::max(copied, 0)));
  return Narrow(text);
}

void Win32WizardView::SetColor(Ctl control, Color color) { painter_.SetFieldColor(control, color); }

Color Win32WizardView::GetColor(Ctl control) { return painter_.FieldColor(control); }

void Win32WizardView::SetVisible(Ctl control, bool visible) {
  ShowWindow(ControlHandle(control), visible ? SW_SHOWNA : SW_HIDE);
}

bool Win32WizardView::WaitUntil(const std::function<bool()>& done, std::uint32_t timeout_ms) {
  const bool outer = waiting_;
  waiting_ = true;
  struct Restore {
    bool& flag;
    bool value;
    ~Restore() { flag = value; }
  } restore{waiting_, outer};
  return WaitKeepingWindowsAlive(done, timeout_ms);
}

void Win32WizardView::Pause(unsigned milliseconds) {
  WaitUntil([] { return false; }, milliseconds);
}

void Win32WizardView::ShowInfo(const std::string& text) { ShowInfoBox(title_, text); }

bool Win32WizardView::Confirm(const std::string& text) { return ConfirmBox(text); }

void Win32WizardView::ShowErrorReport(const std::string& message) {
  ShowErrorBox(title_, message);
}

bool Win32WizardView::AskYesNo(const std::string& text) { return AskYesNoBox(title_, text); }

void Win32WizardView::ReportUnexpected(const std::string& message) {
  ShowErrorReport(ErrorReportText(message));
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
  // Placed by the system over its owner, the wizard, and drawn at the scale
  // of the monitor it opens on.
  const SystemScaledDialogs scaled;
  if (!GetOpenFileNameLate(&ofn)) return false;
  request.file_name = Narrow(std::wstring(file.data()));
  return true;
}

void Win32WizardView::ShowRestoreWindowModal() {
  HWND restore = restore_ ? restore_->Handle() : nullptr;
  if (!restore) return;
  EnableWindow(hwnd_, FALSE);
  ShowWindow(restore, SW_SHOW);
  SetForegroundWindow(restore);
  loop_.RunWhileVisible(restore);
  // The restore window enables the wizard before it hides, so that the
  // activation comes back here; this covers a restore window that went
  // another way (or the end of the program).
  EnableWindow(hwnd_, TRUE);
  if (IsWindowVisible(restore)) ShowWindow(restore, SW_HIDE);
  SetActiveWindow(hwnd_);
}

void Win32WizardView::OnDpiChanged(int dpi, const RECT& suggested) {
  // Everything inside at the new DPI first, then the window around it, where
  // the system suggests (so that it stays on the monitor that asked).
  controls_.Rescale(dpi);
  SetTipWidth();
  const FormSpec form = WizardFormAt(dpi);
  const SIZE outer = OuterSize(form.client_width, form.client_height, kWizardStyle, 0, dpi);
  SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, outer.cx, outer.cy,
               SWP_NOZORDER | SWP_NOACTIVATE);
  FitClientArea(form.client_width, form.client_height);
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void Win32WizardView::FitClientArea(int width, int height) {
  // The frame and caption the window really has may differ from what was
  // reckoned for its DPI (a Windows that draws them at the system's DPI
  // whatever the window's): the client area is what the layout needs.
  RECT client, outer;
  if (!GetClientRect(hwnd_, &client) || !GetWindowRect(hwnd_, &outer)) return;
  const int wider = width - client.right, taller = height - client.bottom;
  if (wider == 0 && taller == 0) return;
  SetWindowPos(hwnd_, nullptr, 0, 0, outer.right - outer.left + wider,
               outer.bottom - outer.top + taller, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT Win32WizardView::HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_SYSCOMMAND: {
      const UINT id = static_cast<UINT>(wparam & 0xFFF0);
      if (id >= kFirstSystemMenuId && id < kFirstSystemMenuId + 0x10 * system_menu_items_.size()) {
        if (waiting_) {
          PostMessageW(hwnd_, WM_SYSCOMMAND, wparam, lparam);
          return 0;
        }
        RunEvent(system_menu_items_[(id - kFirstSystemMenuId) / 0x10]);
        return 0;
      }
      break;
    }
    case WM_COMMAND: {
      if (HIWORD(wparam) == 1 && LOWORD(wparam) == kRestoreShortcutId) {
        if (on_shortcut_) RunEvent(on_shortcut_);
        return 0;
      }
      if (HIWORD(wparam) != BN_CLICKED) break;
      HWND button = reinterpret_cast<HWND>(lparam);
      Ctl control;
      if (!button || !controls_.Find(button, control) || SpecOf(control).kind != Kind::Button)
        break;
      PressButton(button, control);
      return 0;
    }
    case DM_GETDEFID: {
      // Enter presses the focused push button, as in a dialog.
      HWND focus = GetFocus();
      Ctl control;
      if (focus && controls_.Find(focus, control) && SpecOf(control).kind == Kind::Button &&
          IsWindowVisible(focus) && IsWindowEnabled(focus)) {
        return MAKELRESULT(GetDlgCtrlID(focus), DC_HASDEFID);
      }
      return 0;
    }
    case WM_CTLCOLORSTATIC:
      return painter_.OnCtlColorStatic(reinterpret_cast<HDC>(wparam),
                                       reinterpret_cast<HWND>(lparam));
    case WM_CTLCOLOREDIT:
      return painter_.OnCtlColorEdit(reinterpret_cast<HDC>(wparam), reinterpret_cast<HWND>(lparam));
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      if (item->CtlType == ODT_BUTTON) {
        painter_.DrawGreyButton(*item);
        return TRUE;
      }
      break;
    }
    case WM_ACTIVATE:
      if (LOWORD(wparam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(hwnd_, focus)) last_focus_ = focus;
      } else {
        HWND target = last_focus_ ? last_focus_ : ControlHandle(Ctl::StartButton);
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
