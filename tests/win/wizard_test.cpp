// The wizard as the program builds it, in the test's own process under Wine:
// the real window and the wizard's logic over the real registry, files,
// version query, ODBC and processes, driven through the window's buttons with
// its boxes answered from a second thread. A run on a bare machine, a run
// stopped by a value of the wrong type, the row buttons, and a button pressed
// in the middle of a run.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fakes/FakeNetwork.h"
#include "platform/odbc/OdbcConnection.h"
#include "platform/win32/Win32ProcessLauncher.h"
#include "platform/win32/Win32Registry.h"
#include "platform/win32/Win32Threads.h"
#include "platform/win32/Win32Version.h"
#include "support/Dialogs.h"
#include "support/RegistrySetup.h"
#include "support/StandIns.h"
#include "ui/ErrorReport.h"
#include "ui/WizardWindow.h"
#include "ui/win32/Win32WizardView.h"

namespace velkor {
namespace {

using ui::Ctl;
using ui::RowButton;
using ui::RowField;
using wintest::AnswerBox;
using wintest::Background;
using wintest::BoxContent;
using wintest::W;

const wchar_t* const kArp =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Management\\ARPCache";
const std::wstring kZuvKey = std::wstring(kArp) + L"\\ZUV";
const std::wstring kVelkorKey = std::wstring(kArp) + L"\\VELKOR";
const wchar_t* const kKavrisoKey = L"KAVRISOV2";
const wchar_t* const kInfo = L"Sihirbaz";
const wchar_t* const kConfirm = L"Confirm";

std::string TestName() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

bool KeyExists(HKEY root, const std::wstring& path) {
  HKEY key;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS)
    return false;
  RegCloseKey(key);
  return true;
}

// "TYPE DATA" of a value in the 32-bit view ("SZ 1", "DWORD 1"); "" when absent.
std::wstring Value(const std::wstring& path, const wchar_t* name) {
  HKEY key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &key) !=
      ERROR_SUCCESS)
    return L"";
  DWORD type = 0;
  BYTE data[1024] = {};
  DWORD size = sizeof data;
  const LONG rc = RegQueryValueExW(key, name, nullptr, &type, data, &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS) return L"";
  if (type == REG_DWORD) return L"DWORD " + std::to_wstring(*reinterpret_cast<DWORD*>(data));
  if (type == REG_SZ) return L"SZ " + std::wstring(reinterpret_cast<wchar_t*>(data));
  return L"other";
}

void DropTree(HKEY root, const std::wstring& path) {
  HKEY key;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, &key) ==
      ERROR_SUCCESS) {
    wchar_t name[256];
    for (;;) {
      DWORD length = 256;
      if (RegEnumKeyExW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        break;
      DropTree(root, path + L"\\" + name);
    }
    RegCloseKey(key);
  }
  wintest::DropRegKey(root, path);
}

// The real files, with a look at the window each time the connection
// settings are looked for (step 8 of a run).
class WatchedFiles : public wintest::FilesWithModuleAt {
 public:
  using FilesWithModuleAt::FilesWithModuleAt;
  std::function<void()> at_connection_settings;
  platform::PathLook LookAt(const std::string& path) override {
    if (at_connection_settings && path.size() >= 10 &&
        path.compare(path.size() - 10, 10, "ACILIS.INI") == 0)
      at_connection_settings();
    return FilesWithModuleAt::LookAt(path);
  }
};

// The wizard as start-up makes it, from a wizard folder of the test's own.
class Wizard : public ::testing::Test {
 public:
  void SetUp() override {
    DropTree(HKEY_LOCAL_MACHINE, kZuvKey);
    DropTree(HKEY_LOCAL_MACHINE, kVelkorKey);
    DropTree(HKEY_CURRENT_USER, kKavrisoKey);
  }
  void TearDown() override { SetUp(); }

  // Makes the window; the registry and files are prepared first.
  void Start() {
    ASSERT_TRUE(view.Create(nullptr, nullptr));
    window = std::make_unique<ui::WizardWindow>(view, platform);
    view.OnButton([this](Ctl button) { window->OnPress(button); });
    view.RunEvent([this] { window->OnCreate(); });
    view.Show(SW_SHOWNORMAL);
    wintest::Pump(50);
  }

  HWND Control(Ctl control) { return view.ControlHandle(control); }
  void Click(Ctl button) { SendMessageW(Control(button), BM_CLICK, 0, 0); }
  std::string Text(Ctl control) { return view.GetText(control); }
  bool Shown(Ctl control) { return IsWindowVisible(Control(control)) != 0; }
  // Presses a button whose action shows boxes, answering each in turn.
  std::vector<BoxContent> ClickAnswering(Ctl button,
                                         std::vector<std::pair<const wchar_t*, int>> answers) {
    std::vector<BoxContent> seen(answers.size());
    {
      Background answer([&] {
        for (std::size_t i = 0; i < answers.size(); ++i) {
          if (!AnswerBox(answers[i].first, answers[i].second, &seen[i])) break;
          // The next box comes only once this one is gone.
          while (wintest::WaitForDialog(answers[i].first, 0)) Sleep(20);
        }
      });
      Click(button);
    }
    return seen;
  }

  wintest::ScratchFolder dir{"velkor_wizard_" + TestName()};
  platform::win32::Win32Registry registry;
  WatchedFiles files{dir.path() + "Sihirbaz.exe"};
  platform::win32::Win32Version version;
  platform::odbc::OdbcConnectionFactory databases;
  platform::win32::Win32ProcessLauncher processes;
  platform::win32::Win32Threads threads;
  fakes::FakeNetwork network;
  platform::Platform platform{registry, files, version, databases, processes, threads, network};
  ui::win32::Win32WizardView view{"Sihirbaz"};
  std::unique_ptr<ui::WizardWindow> window;
};

TEST_F(Wizard, RunOnABareMachine) {
  Start();
  struct State {
    bool busy, start, close;
  } during{}, before{Shown(Ctl::BusyText), Shown(Ctl::StartButton), Shown(Ctl::CloseButton)};
  files.at_connection_settings = [&] {
    during = {Shown(Ctl::BusyText), Shown(Ctl::StartButton), Shown(Ctl::CloseButton)};
  };
  Click(Ctl::StartButton);
  EXPECT_FALSE(before.busy);
  EXPECT_TRUE(before.start && before.close);
  EXPECT_TRUE(during.busy);
  EXPECT_FALSE(during.start || during.close);
  EXPECT_FALSE(Shown(Ctl::BusyText));
  EXPECT_TRUE(Shown(Ctl::StartButton) && Shown(Ctl::CloseButton));
  const char* const expected[] = {"Bulunamadı",
                                  "Bulunamadı",
                                  "Bulunamadı",
                                  "Client",
                                  "Bulunamadı",
                                  "Bulunamadı",
                                  "mdf Bulunamadı   ldf Bulunamadı  ",
                                  "Dosya Bulunamadı",
                                  "Bulunamadı",
                                  "Bağlantı Sağlanamadı",
                                  "Bağlantı Sağlanamadı",
                                  "Bağlantı Sağlanamadı",
                                  "Bağlantı Sağlanamadı"};
  for (int row = 1; row <= 13; ++row) EXPECT_EQ(Text(RowField(row)), expected[row - 1]) << row;
  // A second run writes every row again.
  for (int row = 1; row <= 13; ++row) view.SetText(RowField(row), "-");
  Click(Ctl::StartButton);
  for (int row = 1; row <= 13; ++row) EXPECT_EQ(Text(RowField(row)), expected[row - 1]) << row;
}

// The text of the tool that a result field is in the window's tooltip control.
std::wstring TipOf(HWND tips, HWND field) {
  wchar_t text[4096] = {};
  TOOLINFOW tool{};
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.hwnd = GetParent(field);
  tool.uId = reinterpret_cast<UINT_PTR>(field);
  tool.lpszText = text;
  SendMessageW(tips, TTM_GETTEXTW, sizeof text / sizeof text[0], reinterpret_cast<LPARAM>(&tool));
  return text;
}

TEST_F(Wizard, ARedFieldShowsItsReasonAsItsTooltipAndAPassingOneNone) {
  ASSERT_TRUE(wintest::SetRegString(HKEY_LOCAL_MACHINE, kZuvKey, L"SERVER", L"1"));
  Start();
  HWND tips = view.TipsHandle();
  ASSERT_NE(tips, nullptr);
  wchar_t kind[64] = {};
  GetClassNameW(tips, kind, 64);
  EXPECT_EQ(std::wstring(kind), TOOLTIPS_CLASSW);
  EXPECT_EQ(GetWindow(tips, GW_OWNER), view.Handle());
  // A tool for each row's result field and one for the clients' line, none
  // with a text before a run.
  EXPECT_EQ(SendMessageW(tips, TTM_GETTOOLCOUNT, 0, 0), 14);
  for (int row = 1; row <= 13; ++row) EXPECT_EQ(TipOf(tips, Control(RowField(row))), L"") << row;
  EXPECT_EQ(TipOf(tips, Control(Ctl::ClientsVerdict)), L"");

  Click(Ctl::StartButton);
  // Row 1 passed (its key is there), row 4 only informs: no tip. Row 2 failed.
  EXPECT_EQ(Text(RowField(1)), "Bulundu");
  EXPECT_EQ(TipOf(tips, Control(RowField(1))), L"");
  EXPECT_EQ(TipOf(tips, Control(RowField(4))), L"");
  EXPECT_EQ(TipOf(tips, Control(RowField(2))),
            L"HKEY_LOCAL_MACHINE\\" + kVelkorKey + L" kay\u0131t defteri anahtar\u0131 yok");
  // Every red field's tip is the reason the window keeps for its row.
  for (int row = 2; row <= 13; ++row) {
    if (row == 4) continue;
    EXPECT_FALSE(window->Reason(row).empty()) << row;
    EXPECT_EQ(TipOf(tips, Control(RowField(row))), W(window->Reason(row))) << row;
  }
  // Once the key is there, its re-check clears the tip.
  ASSERT_TRUE(wintest::SetRegString(HKEY_LOCAL_MACHINE, kVelkorKey, L"Path", L"C:\\"));
  Click(Ctl::StartButton);
  EXPECT_EQ(TipOf(tips, Control(RowField(2))), L"");
  EXPECT_EQ(window->Reason(2), "");
}

TEST_F(Wizard, ServerFlagStoredAsANumberStopsTheRunAndTheWindowGoesOn) {
  ASSERT_TRUE(wintest::SetRegDword(HKEY_LOCAL_MACHINE, kZuvKey, L"SERVER", 1));
  Start();
  const auto seen = ClickAnswering(Ctl::StartButton, {{kInfo, IDOK}});
  // The message ends in an apostrophe, which sorts before the full stop: no
  // full stop is added.
  EXPECT_EQ(seen[0].text, L"Invalid data type for 'SERVER'");
  EXPECT_EQ(seen[0].buttons, L"OK");
  EXPECT_TRUE(seen[0].icon);
  EXPECT_EQ(Text(RowField(1)), "Bulundu");
  EXPECT_EQ(Text(RowField(4)), "");
  EXPECT_TRUE(Shown(Ctl::BusyText));
  EXPECT_FALSE(Shown(Ctl::StartButton) || Shown(Ctl::CloseButton));
  // Still usable: a row button works, and the close box ends the window.
  Click(RowButton(6, 1));
  EXPECT_EQ(Text(RowField(6)), "Bulunamadı");
  SendMessageW(view.Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(view.Handle(), nullptr);
}

TEST_F(Wizard, DeletionsAskFirstAndDeleteOnlyOnOk) {
  const struct {
    const char* name;
    HKEY root;
    std::wstring path;
    int row;
    const wchar_t* message;
  } cases[] = {
      {"ZUV", HKEY_LOCAL_MACHINE, kZuvKey, 1, L"ZUV-R Silindi"},
      {"VELKOR", HKEY_LOCAL_MACHINE, kVelkorKey, 2, L"VELKOR-R Silindi"},
      {"KAVRISO", HKEY_CURRENT_USER, kKavrisoKey, 3, L"KAVRISO-R Silindi"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(wintest::SetRegString(c.root, c.path, L"Any", L"x"));
    ASSERT_TRUE(wintest::AddRegKey(c.root, c.path + L"\\Sub\\Deeper"));
  }
  Start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto seen = ClickAnswering(RowButton(c.row, 1), {{kConfirm, IDCANCEL}});
    EXPECT_EQ(seen[0].text, L"Silme i\u015flemini onayl\u0131yor musunuz?");
    EXPECT_EQ(seen[0].buttons, L"OK|Cancel");
    EXPECT_TRUE(seen[0].icon);
    EXPECT_EQ(wintest::WaitForDialog(kInfo, 0.5), nullptr);  // nothing more after Cancel
    EXPECT_TRUE(KeyExists(c.root, c.path + L"\\Sub\\Deeper"));

    seen = ClickAnswering(RowButton(c.row, 1), {{kConfirm, IDOK}, {kInfo, IDOK}});
    EXPECT_EQ(seen[1].text, c.message);
    EXPECT_FALSE(seen[1].icon);
    EXPECT_FALSE(KeyExists(c.root, c.path));
    EXPECT_EQ(Text(RowField(c.row)), "");  // no row is rewritten
  }
}

TEST_F(Wizard, CreationsAndTheServerSwitchWriteTheRegistryAndNoRow) {
  Start();
  auto seen = ClickAnswering(RowButton(1, 2), {{kInfo, IDOK}});
  EXPECT_EQ(seen[0].text, L"ZUV-R Olu\u015fturuldu");
  EXPECT_EQ(Value(kZuvKey, L"Server"), L"SZ 1");
  seen = ClickAnswering(RowButton(2, 2), {{kInfo, IDOK}});
  EXPECT_EQ(seen[0].text, L"VELKOR-R Olu\u015fturuldu");
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kVelkorKey));
  EXPECT_EQ(Value(kVelkorKey, L"Path"), L"");
  EXPECT_EQ(Text(RowField(1)), "");
  // The next run sees both keys, and the machine as the server.
  Click(Ctl::StartButton);
  EXPECT_EQ(Text(RowField(1)), "Bulundu");
  EXPECT_EQ(Text(RowField(2)), "Bulundu");
  EXPECT_EQ(Text(RowField(4)), "Server");
  EXPECT_EQ(Text(RowField(5)), "Bulunamadı");

  for (const wchar_t* expected : {L"SZ 0", L"SZ 1"}) {
    seen = ClickAnswering(RowButton(4, 1), {{kInfo, IDOK}});
    EXPECT_EQ(seen[0].text, L"Server Bilgisi De\u011fi\u015ftirildi");
    EXPECT_EQ(Value(kZuvKey, L"SERVER"), expected);
  }
  EXPECT_EQ(Text(RowField(4)), "Server");  // the switch rewrites no row
  // A number stored as the flag: the read raises and nothing is written.
  ASSERT_TRUE(wintest::SetRegDword(HKEY_LOCAL_MACHINE, kZuvKey, L"Server", 1));
  seen = ClickAnswering(RowButton(4, 1), {{kInfo, IDOK}});
  EXPECT_EQ(seen[0].text, L"Invalid data type for 'Server'");
  EXPECT_TRUE(seen[0].icon);
  EXPECT_EQ(Value(kZuvKey, L"SERVER"), L"DWORD 1");
}

TEST_F(Wizard, NewInstallationFolderFromTheFileDialog) {
  ASSERT_TRUE(wintest::SetRegString(HKEY_LOCAL_MACHINE, kVelkorKey, L"Path", L"C:\\Old\\"));
  ASSERT_TRUE(dir.MakeFile("Velkor O'Neil Apps\\VELKOR.EXE"));
  const std::string folder = dir.path() + "Velkor O'Neil Apps\\";
  Start();
  BoxContent confirm;
  std::string shown_while_asked;
  bool answered = false;
  {
    Background answer([&] {
      HWND dialog = wintest::WaitForDialog(L"Open", 20);
      if (!dialog) return;
      // The file name box: the Explorer-style combo box, or the old-style field.
      HWND name = GetDlgItem(dialog, 0x47c);
      if (!name) name = GetDlgItem(dialog, 0x480);
      const std::wstring path = W(folder + "VELKOR.EXE");
      SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
      wintest::PressDialogButton(dialog, IDOK);
      HWND box = wintest::WaitForDialog(kConfirm, 20);
      if (!box) return;
      confirm = wintest::ReadBox(box);
      wchar_t field[1024] = {};
      SendMessageW(view.ControlHandle(RowField(5)), WM_GETTEXT, 1024,
                   reinterpret_cast<LPARAM>(field));
      shown_while_asked = wintest::U(field);
      wintest::PressDialogButton(box, IDOK);
      answered = true;
    });
    Click(RowButton(5, 1));
  }
  ASSERT_TRUE(answered);
  EXPECT_EQ(confirm.text,
            L"VELKOR \u00fcr\u00fcn\u00fcn\u00fcn \u00e7al\u0131\u015ft\u0131\u011f\u0131 "
            L"klas\u00f6r\u00fc de\u011fi\u015ftirmek istiyor musunuz?");
  EXPECT_EQ(shown_while_asked, folder);
  EXPECT_EQ(wintest::WaitForDialog(kInfo, 0.5), nullptr);  // no message after OK
  EXPECT_EQ(Value(kVelkorKey, L"PATH"), L"SZ " + W(folder));
  Click(RowButton(6, 1));
  EXPECT_EQ(Text(RowField(6)), "Bulundu");
}

// A press queued while a run is between two steps runs to its end, box and
// all, before the run goes on.
TEST_F(Wizard, AButtonPressedDuringARunActsBetweenTwoSteps) {
  ASSERT_TRUE(wintest::SetRegString(HKEY_LOCAL_MACHINE, kZuvKey, L"SERVER", L"1"));
  Start();
  files.at_connection_settings = [&] {
    files.at_connection_settings = nullptr;
    PostMessageW(Control(RowButton(1, 1)), BM_CLICK, 0, 0);
  };
  BoxContent seen;
  std::vector<std::string> rows_while_asked;
  bool busy_while_asked = false;
  {
    Background answer([&] {
      HWND box = wintest::WaitForDialog(kConfirm, 20);
      if (!box) return;
      seen = wintest::ReadBox(box);
      for (int row = 8; row <= 13; ++row) {
        wchar_t text[256] = {};
        SendMessageW(view.ControlHandle(RowField(row)), WM_GETTEXT, 256,
                     reinterpret_cast<LPARAM>(text));
        rows_while_asked.push_back(wintest::U(text));
      }
      busy_while_asked = IsWindowVisible(view.ControlHandle(Ctl::BusyText)) != 0;
      wintest::PressDialogButton(box, IDCANCEL);
    });
    Click(Ctl::StartButton);
  }
  EXPECT_EQ(seen.text, L"Silme i\u015flemini onayl\u0131yor musunuz?");
  // Step 8 was done when the press was handled; the run waited for the box.
  EXPECT_EQ(rows_while_asked, (std::vector<std::string>{"Dosya Bulunamadı", "", "", "", "", ""}));
  EXPECT_TRUE(busy_while_asked);
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kZuvKey));  // Cancel kept it
  for (int row = 9; row <= 13; ++row) EXPECT_NE(Text(RowField(row)), "") << row;
  EXPECT_TRUE(Shown(Ctl::StartButton));
}

// What happens to one field: each text set ("text:..."), and each time it is
// painted ("paint").
struct FieldEvents {
  static HWND field;
  static std::vector<std::wstring> log;
  static HHOOK sent_hook, posted_hook;
  static LRESULT CALLBACK Sent(int code, WPARAM wparam, LPARAM lparam) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lparam);
    if (code == HC_ACTION && call->hwnd == field && call->message == WM_SETTEXT)
      log.push_back(L"text:" + std::wstring(reinterpret_cast<const wchar_t*>(call->lParam)));
    return CallNextHookEx(sent_hook, code, wparam, lparam);
  }
  static LRESULT CALLBACK Posted(int code, WPARAM wparam, LPARAM lparam) {
    const auto* msg = reinterpret_cast<const MSG*>(lparam);
    if (code == HC_ACTION && wparam == PM_REMOVE && msg->hwnd == field && msg->message == WM_PAINT)
      log.push_back(L"paint");
    return CallNextHookEx(posted_hook, code, wparam, lparam);
  }
};
HWND FieldEvents::field = nullptr;
std::vector<std::wstring> FieldEvents::log;
HHOOK FieldEvents::sent_hook = nullptr;
HHOOK FieldEvents::posted_hook = nullptr;

TEST_F(Wizard, SlowRecheckShowsTheEmptiedFieldThenAnswersAfterThePause) {
  Start();
  view.SetText(RowField(11), "typed by the user");
  wintest::Pump(100);
  FieldEvents::field = Control(RowField(11));
  FieldEvents::log.clear();
  FieldEvents::sent_hook =
      SetWindowsHookExW(WH_CALLWNDPROC, FieldEvents::Sent, nullptr, GetCurrentThreadId());
  FieldEvents::posted_hook =
      SetWindowsHookExW(WH_GETMESSAGE, FieldEvents::Posted, nullptr, GetCurrentThreadId());
  const DWORD started = GetTickCount();
  Click(RowButton(11, 1));
  const DWORD took = GetTickCount() - started;
  UnhookWindowsHookEx(FieldEvents::sent_hook);
  UnhookWindowsHookEx(FieldEvents::posted_hook);
  EXPECT_EQ(Text(RowField(11)), "Bağlantı Sağlanamadı");
  // Emptied and drawn so before the pause; the outcome after it.
  ASSERT_GE(FieldEvents::log.size(), 3u);
  EXPECT_EQ(FieldEvents::log[0], L"text:");
  EXPECT_EQ(FieldEvents::log[1], L"paint");
  EXPECT_EQ(FieldEvents::log.back().rfind(L"text:Bağlantı Sağlanamadı", 0), 0u);
  EXPECT_GE(took, 1400u);  // the pause happened (how long beyond it is the machine's business)
}

}  // namespace
}  // namespace velkor
