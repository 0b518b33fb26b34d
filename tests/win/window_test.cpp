// The wizard's Win32 layer in its own process under Wine: the real controls,
// their colours, the rules for clicks and for closing, the hidden shortcut,
// the system menu, the restore window, errors at the window procedure's
// boundary, and a second window in one process.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "support/Dialogs.h"
#include "ui/Controls.h"
#include "ui/win32/MessageLoop.h"
#include "ui/win32/Win32RestoreView.h"
#include "ui/win32/Win32WizardView.h"

namespace velkor {
namespace {

using ui::Ctl;
using ui::RowButton;
using ui::RowField;
using ui::win32::Win32RestoreView;
using ui::win32::Win32WizardView;
using wintest::AnswerBox;
using wintest::Background;
using wintest::BoxContent;
using wintest::Pump;

const wchar_t* const kTitle = L"Sihirbaz";

std::wstring WindowText(HWND hwnd) {
  wchar_t text[2048] = {};
  GetWindowTextW(hwnd, text, 2048);
  return text;
}

COLORREF BrushColor(HBRUSH brush) {
  LOGBRUSH info{};
  GetObjectW(brush, sizeof info, &info);
  return info.lbColor;
}

// The wizard window as start-up makes it, shown, with every press recorded.
class WizardViewTest : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(view.Create(nullptr, nullptr));
    view.OnButton([this](Ctl button) { pressed.push_back(button); });
    view.Show(SW_SHOWNORMAL);
    Pump(50);
  }

  HWND Control(Ctl control) { return view.ControlHandle(control); }
  void Click(Ctl button) { SendMessageW(Control(button), BM_CLICK, 0, 0); }

  Win32WizardView view{"Sihirbaz"};
  std::vector<Ctl> pressed;
};

TEST_F(WizardViewTest, TextsWithTurkishLettersReachTheControlsAndComeBack) {
  const struct {
    Ctl control;
    std::string text;
    std::wstring wide;
  } cases[] = {
      {RowField(5), "C:\\Çağrı Şube\\İĞÜ öç\\",
       L"C:\\\u00c7a\u011fr\u0131 \u015eube\\\u0130\u011e\u00dc \u00f6\u00e7\\"},
      {RowField(7), "mdf Bulunamadı   ldf Bulunamadı  ",
       L"mdf Bulunamad\u0131   ldf Bulunamad\u0131  "},
      {Ctl::SystemDescription, "Microsoft Windows XP 5.01.2600 Ş",
       L"Microsoft Windows XP 5.01.2600 \u015e"},
      {RowField(8), "", L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ui::ControlName(c.control));
    view.SetText(c.control, c.text);
    EXPECT_EQ(WindowText(Control(c.control)), c.wide);
    EXPECT_EQ(view.GetText(c.control), c.text);
  }
}

TEST_F(WizardViewTest, ALabelTakesTheWidthOfItsText) {
  RECT short_text, long_text;
  view.SetText(Ctl::SystemDescription, "XP");
  GetWindowRect(Control(Ctl::SystemDescription), &short_text);
  view.SetText(Ctl::SystemDescription,
               "Microsoft Windows XP 5.01.2600 Service Pack 3 Professional");
  GetWindowRect(Control(Ctl::SystemDescription), &long_text);
  EXPECT_GT(long_text.right - long_text.left, 3 * (short_text.right - short_text.left));
  // The busy text keeps its given box, whatever it says.
  RECT busy;
  GetWindowRect(Control(Ctl::BusyText), &busy);
  EXPECT_EQ(busy.right - busy.left, 231);
}

// A field asks its parent (the group box) for its colours, which passes the
// question on to the form.
TEST_F(WizardViewTest, FieldColoursAreWhatWmCtlColorEditAnswers) {
  const struct {
    Ctl field;
    bool set;
    ui::Color color;
  } cases[] = {
      {RowField(3), true, ui::kRed},
      {RowField(4), true, ui::kWhite},
      {RowField(6), false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ui::ControlName(c.field));
    if (c.set) view.SetColor(c.field, c.color);
    const COLORREF want = c.set ? RGB(c.color.r, c.color.g, c.color.b) : GetSysColor(COLOR_WINDOW);
    HWND field = Control(c.field);
    HDC dc = GetDC(field);
    const auto brush = reinterpret_cast<HBRUSH>(SendMessageW(GetParent(field), WM_CTLCOLOREDIT,
                                                             reinterpret_cast<WPARAM>(dc),
                                                             reinterpret_cast<LPARAM>(field)));
    EXPECT_EQ(GetBkColor(dc), want);
    ReleaseDC(field, dc);
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(BrushColor(brush), want);
    const ui::Color read = view.GetColor(c.field);
    EXPECT_EQ(RGB(read.r, read.g, read.b), want);
  }
}

// The line on whether clients can connect: its text wraps at words in its
// box, in the colour the window sets for it, with the whole "Clients:" line
// as its tip; "İstemcilere aç" comes after every other control in keyboard
// order, and is pressed as they are.
TEST_F(WizardViewTest, TheClientsLineWrapsInItsColourAndItsButtonComesLast) {
  const std::string verdict = "İstemciler VELKOR2010'a bağlanamaz: TCP/IP kapalı (1 sorun daha var).";
  view.SetText(Ctl::ClientsVerdict, verdict);
  view.SetColor(Ctl::ClientsVerdict, ui::kBlack);
  view.SetTip(Ctl::ClientsVerdict, "İstemciler: diğer makineler ...");
  view.SetVisible(Ctl::ClientsVerdict, true);
  view.SetVisible(Ctl::OpenToClientsButton, true);
  Pump(50);
  HWND line = Control(Ctl::ClientsVerdict);
  EXPECT_EQ(view.GetText(Ctl::ClientsVerdict), verdict);
  // A fixed box: it does not grow with its text, which wraps (no
  // SS_LEFTNOWORDWRAP) and tells the window of the pointer for its tip.
  RECT box;
  GetClientRect(line, &box);
  EXPECT_EQ(box.right - box.left, 150);
  EXPECT_EQ(box.bottom - box.top, 39);
  const LONG style = GetWindowLongW(line, GWL_STYLE);
  EXPECT_EQ(style & SS_TYPEMASK, SS_LEFT);
  EXPECT_TRUE(style & SS_NOTIFY);
  HDC dc = GetDC(line);
  SendMessageW(view.Handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
               reinterpret_cast<LPARAM>(line));
  EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
  view.SetColor(Ctl::ClientsVerdict, ui::kMaroon);
  SendMessageW(view.Handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
               reinterpret_cast<LPARAM>(line));
  EXPECT_EQ(GetTextColor(dc), RGB(128, 0, 0));
  ReleaseDC(line, dc);
  if (HWND tips = view.TipsHandle()) {
    wchar_t text[256] = {};
    TOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.hwnd = GetParent(line);
    tool.uId = reinterpret_cast<UINT_PTR>(line);
    tool.lpszText = text;
    SendMessageW(tips, TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&tool));
    EXPECT_EQ(std::wstring(text), L"\u0130stemciler: di\u011fer makineler ...");
  }
  // Keyboard order: after the last row button that can take the focus
  // ("Kur"), and before Start again.
  HWND button = Control(Ctl::OpenToClientsButton);
  EXPECT_EQ(GetNextDlgTabItem(view.Handle(), Control(RowButton(9, 1)), FALSE), button);
  EXPECT_EQ(GetNextDlgTabItem(view.Handle(), button, FALSE), Control(Ctl::StartButton));
  Click(Ctl::OpenToClientsButton);
  ASSERT_EQ(pressed.size(), 1u);
  EXPECT_EQ(pressed[0], Ctl::OpenToClientsButton);
  // Hidden, it is neither in the order nor pressed.
  view.SetVisible(Ctl::OpenToClientsButton, false);
  EXPECT_NE(GetNextDlgTabItem(view.Handle(), Control(RowButton(9, 1)), FALSE), button);
  Click(Ctl::OpenToClientsButton);
  EXPECT_EQ(pressed.size(), 1u);
}

TEST_F(WizardViewTest, AClickReachesItsHandlerOnlyWhenTheButtonCanBePressed) {
  Click(Ctl::StartButton);
  Click(RowButton(6, 1));
  EXPECT_EQ(pressed, (std::vector<Ctl>{Ctl::StartButton, RowButton(6, 1)}));

  const struct {
    const char* name;
    Ctl button;
    void (*block)(WizardViewTest&);
    void (*unblock)(WizardViewTest&);
  } blocked[] = {
      {"hidden", RowButton(8, 1), [](WizardViewTest&) {}, [](WizardViewTest&) {}},
      {"disabled", RowButton(9, 2), [](WizardViewTest&) {}, [](WizardViewTest&) {}},
      {"hidden by the run", Ctl::StartButton,
       [](WizardViewTest& t) { t.view.SetVisible(Ctl::StartButton, false); },
       [](WizardViewTest& t) { t.view.SetVisible(Ctl::StartButton, true); }},
      {"wizard disabled by a modal window", RowButton(1, 1),
       [](WizardViewTest& t) { EnableWindow(t.view.Handle(), FALSE); },
       [](WizardViewTest& t) { EnableWindow(t.view.Handle(), TRUE); }},
  };
  for (const auto& c : blocked) {
    SCOPED_TRACE(c.name);
    pressed.clear();
    c.block(*this);
    // Both ways a press arrives: the button's own click and its notification
    // sent straight to the window, as automation tools do.
    Click(c.button);
    SendMessageW(view.Handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(Control(c.button)), BN_CLICKED),
                 reinterpret_cast<LPARAM>(Control(c.button)));
    c.unblock(*this);
    EXPECT_TRUE(pressed.empty());
  }
}

TEST_F(WizardViewTest, ClicksBehindAMessageBoxAreNotPressed) {
  BoxContent seen;
  bool answered = false;
  {
    Background answer([&] {
      HWND box = wintest::WaitForDialog(kTitle);
      if (!box) return;
      // While the box is up, a click sent straight to a button of the wizard.
      SendMessageW(view.ControlHandle(RowButton(6, 1)), BM_CLICK, 0, 0);
      seen = wintest::ReadBox(box);
      wintest::PressDialogButton(box, IDOK);
      answered = true;
    });
    view.RunEvent([&] { view.ShowInfo("ZUV-R Silindi"); });
  }
  ASSERT_TRUE(answered);
  EXPECT_EQ(seen.text, L"ZUV-R Silindi");
  EXPECT_EQ(seen.buttons, L"OK");
  EXPECT_FALSE(seen.icon);
  EXPECT_TRUE(pressed.empty());
  // The box gone, the wizard takes clicks again.
  Click(RowButton(6, 1));
  EXPECT_EQ(pressed, std::vector<Ctl>{RowButton(6, 1)});
}

TEST_F(WizardViewTest, ACloseRequestWaitsForTheRunningHandler) {
  bool alive_after_request = false;
  view.RunEvent([&] {
    PostMessageW(view.Handle(), WM_CLOSE, 0, 0);
    view.ProcessMessages();
    // The handler keeps writing to its controls after the request.
    alive_after_request = IsWindow(view.Handle()) && IsWindow(Control(RowField(1)));
    view.SetText(RowField(1), "Bulundu");
  });
  EXPECT_TRUE(alive_after_request);
  EXPECT_EQ(view.Handle(), nullptr);  // gone once the handler returned
}

TEST_F(WizardViewTest, ACloseRequestBetweenHandlersClosesAtOnce) {
  SendMessageW(view.Handle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(view.Handle(), nullptr);
}

// Ctrl+Alt+Z as the keyboard delivers it: the key state held down, the key
// message to the control with the focus.
void PressCtrlAltZ(ui::win32::MessageLoop& loop, HWND focus) {
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  keys[VK_CONTROL] = keys[VK_MENU] = keys[VK_LMENU] = keys[VK_LCONTROL] = 0x80;
  SetKeyboardState(keys);
  MSG msg{focus, WM_SYSKEYDOWN, 'Z', 0x20000001, GetTickCount(), {0, 0}};
  loop.Dispatch(msg);
  keys[VK_CONTROL] = keys[VK_MENU] = keys[VK_LMENU] = keys[VK_LCONTROL] = 0;
  SetKeyboardState(keys);
}

TEST_F(WizardViewTest, TheHiddenShortcutWorksOnlyWhileTheWizardIsActive) {
  int shortcuts = 0;
  view.OnRestoreShortcut([&] { ++shortcuts; });
  SetActiveWindow(view.Handle());
  ASSERT_EQ(GetActiveWindow(), view.Handle());
  PressCtrlAltZ(view.loop(), Control(Ctl::StartButton));
  EXPECT_EQ(shortcuts, 1);

  // Another window of the program active: the shortcut does nothing.
  HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100,
                               100, nullptr, nullptr, nullptr, nullptr);
  SetActiveWindow(other);
  ASSERT_EQ(GetActiveWindow(), other);
  PressCtrlAltZ(view.loop(), other);
  EXPECT_EQ(shortcuts, 1);
  DestroyWindow(other);
}

TEST_F(WizardViewTest, SystemMenuItemIsThereAndRunsItsHandler) {
  int copies = 0;
  view.AddSystemMenuItem("Raporu Kopyala", [&] { ++copies; });
  HMENU menu = GetSystemMenu(view.Handle(), FALSE);
  ASSERT_NE(menu, nullptr);
  const int last = GetMenuItemCount(menu) - 1;
  wchar_t text[64] = {};
  GetMenuStringW(menu, static_cast<UINT>(last), text, 64, MF_BYPOSITION);
  EXPECT_STREQ(text, L"Raporu Kopyala");
  const UINT id = GetMenuItemID(menu, last);
  EXPECT_EQ(id & 0xF, 0u);  // system-menu commands keep their low bits clear
  EXPECT_LT(id, 0xF000u);   // and stay below the system's own
  SendMessageW(view.Handle(), WM_SYSCOMMAND, id, 0);
  EXPECT_EQ(copies, 1);
}

TEST_F(WizardViewTest, WhateverAHandlerThrowsIsReportedAndTheWindowGoesOn) {
  const struct {
    const char* name;
    void (*raise)();
    const wchar_t* text;
  } cases[] = {
      {"an error with a message",
       [] { throw std::runtime_error("Invalid data type for 'SERVER'"); },
       L"Invalid data type for 'SERVER'"},
      {"something that is no exception", [] { throw 42; }, L"Beklenmeyen hata."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BoxContent seen;
    bool answered = false;
    view.OnButton([&](Ctl) { c.raise(); });
    {
      Background answer([&] { answered = AnswerBox(kTitle, IDOK, &seen); });
      Click(RowButton(6, 1));
    }
    ASSERT_TRUE(answered);
    EXPECT_EQ(seen.text, c.text);
    EXPECT_TRUE(seen.icon);
    EXPECT_TRUE(IsWindow(view.Handle()));
  }
}

// Windows of one class share its background brush, which must outlive each
// of them: the second window of a process paints with it too.
TEST(WizardViewClass, ASecondWindowInTheSameProcessPaintsWithALiveBrush) {
  HBRUSH first_brush = nullptr;
  {
    Win32WizardView first("Sihirbaz");
    ASSERT_TRUE(first.Create(nullptr, nullptr));
    first_brush = reinterpret_cast<HBRUSH>(GetClassLongPtrW(first.Handle(), GCLP_HBRBACKGROUND));
  }
  Pump(20);
  Win32WizardView second("Sihirbaz");
  ASSERT_TRUE(second.Create(nullptr, nullptr));
  const auto brush =
      reinterpret_cast<HBRUSH>(GetClassLongPtrW(second.Handle(), GCLP_HBRBACKGROUND));
  EXPECT_EQ(brush, first_brush);
  EXPECT_EQ(GetObjectType(brush), static_cast<DWORD>(OBJ_BRUSH));
  EXPECT_EQ(BrushColor(brush), RGB(226, 226, 226));
  second.SetText(RowField(2), "Bulundu");
  EXPECT_EQ(second.GetText(RowField(2)), "Bulundu");
}

// The restore window, shown modally over the wizard by the shortcut.
class RestoreWindowTest : public WizardViewTest {
 protected:
  void SetUp() override {
    WizardViewTest::SetUp();
    ASSERT_TRUE(restore.Create(view.Handle(), nullptr));
    view.SetRestoreWindow(&restore);
  }
  void TearDown() override { view.SetRestoreWindow(nullptr); }

  Win32RestoreView restore{"Sihirbaz"};
};

// What happens when the restore window's close box is used: whether the
// wizard is enabled at the moment the restore window hides, and which window
// is active right after, before the wizard's modal loop has ended.
struct CloseWatch {
  static HHOOK hook;
  static HWND restore, wizard, active_after_close;
  static int hides;
  static bool wizard_enabled_at_hide;
  static LRESULT CALLBACK Hook(int code, WPARAM wparam, LPARAM lparam) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lparam);
    if (code == HC_ACTION && call->hwnd == restore && call->message == WM_SHOWWINDOW &&
        call->wParam == FALSE) {
      ++hides;
      wizard_enabled_at_hide = IsWindowEnabled(wizard) != 0;
    }
    return CallNextHookEx(hook, code, wparam, lparam);
  }
  // Runs inside the modal loop, as the close box would.
  static void CALLBACK Close(HWND hwnd, UINT, UINT_PTR id, DWORD) {
    KillTimer(hwnd, id);
    SendMessageW(hwnd, WM_CLOSE, 0, 0);
    active_after_close = GetActiveWindow();
  }
};
HHOOK CloseWatch::hook = nullptr;
HWND CloseWatch::restore = nullptr;
HWND CloseWatch::wizard = nullptr;
HWND CloseWatch::active_after_close = nullptr;
int CloseWatch::hides = 0;
bool CloseWatch::wizard_enabled_at_hide = false;

TEST_F(RestoreWindowTest, ClosingGivesTheWizardBackBeforeItHides) {
  CloseWatch::restore = restore.Handle();
  CloseWatch::wizard = view.Handle();
  CloseWatch::hook =
      SetWindowsHookExW(WH_CALLWNDPROC, CloseWatch::Hook, nullptr, GetCurrentThreadId());
  ASSERT_NE(CloseWatch::hook, nullptr);
  int shortcuts = 0;
  view.OnRestoreShortcut([&] {
    ++shortcuts;
    SetTimer(restore.Handle(), 1, 200, CloseWatch::Close);
    view.ShowRestoreWindowModal();
  });
  SetActiveWindow(view.Handle());
  PressCtrlAltZ(view.loop(), Control(Ctl::StartButton));
  UnhookWindowsHookEx(CloseWatch::hook);
  EXPECT_EQ(shortcuts, 1);
  EXPECT_EQ(CloseWatch::hides, 1);
  EXPECT_TRUE(CloseWatch::wizard_enabled_at_hide);
  EXPECT_EQ(CloseWatch::active_after_close, view.Handle());
  EXPECT_FALSE(IsWindowVisible(restore.Handle()));
  EXPECT_TRUE(IsWindowEnabled(view.Handle()));
  EXPECT_EQ(GetActiveWindow(), view.Handle());
}

TEST_F(RestoreWindowTest, WhileShownTheWizardTakesNoClicks) {
  bool wizard_enabled_while_shown = true;
  view.OnRestoreShortcut([&] { view.ShowRestoreWindowModal(); });
  {
    Background outside([&] {
      const DWORD end = GetTickCount() + 10000;
      while (!IsWindowVisible(restore.Handle()) && static_cast<LONG>(GetTickCount() - end) < 0)
        Sleep(20);
      wizard_enabled_while_shown = IsWindowEnabled(view.Handle()) != 0;
      SendMessageW(view.ControlHandle(Ctl::StartButton), BM_CLICK, 0, 0);
      PostMessageW(restore.Handle(), WM_CLOSE, 0, 0);
    });
    PressCtrlAltZ(view.loop(), Control(Ctl::StartButton));
  }
  EXPECT_FALSE(wizard_enabled_while_shown);
  EXPECT_TRUE(pressed.empty());
}

TEST_F(RestoreWindowTest, AnErrorOfTheRestoreButtonIsReported) {
  restore.OnRestorePressed([] { throw std::runtime_error("Login failed for user 'x'"); });
  BoxContent seen;
  bool answered = false;
  {
    Background answer([&] { answered = AnswerBox(kTitle, IDOK, &seen); });
    SendMessageW(GetDlgItem(restore.Handle(), Win32RestoreView::kRestoreButtonId), BM_CLICK, 0, 0);
  }
  ASSERT_TRUE(answered);
  EXPECT_EQ(seen.text, L"Login failed for user 'x'");
  EXPECT_TRUE(seen.icon);
  EXPECT_TRUE(IsWindow(restore.Handle()));
}

}  // namespace
}  // namespace velkor
