// The wizard's window while a run waits on a server that holds the login:
// it answers what is sent to it at once and keeps painting, while the user's
// clicks wait for the end of the step. Real window, real ODBC through Wine's
// odbc32 and FreeTDS, real threads, against the TDS test server that
// odbc-run.sh starts (VELKOR_TEST_ADDR, VELKOR_TEST_CONFIG and the passwords
// in the environment; see odbc_probes.cpp).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "fakes/FakeNetwork.h"
#include "fakes/FakeSystem.h"
#include "platform/odbc/OdbcConnection.h"
#include "platform/win32/Win32Threads.h"
#include "support/Dialogs.h"
#include "ui/WizardWindow.h"
#include "ui/win32/Win32WizardView.h"

namespace velkor {
namespace {

using ui::Ctl;
using ui::RowButton;
using ui::RowField;

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Which fields were written, in order, and how often the watched one was painted.
struct Watch {
  static std::vector<HWND> fields;  // rows 1 to 13
  static std::vector<int> written;  // row numbers
  static HWND painted_field;
  static int paints;
  static HHOOK sent_hook, posted_hook;
  static LRESULT CALLBACK Sent(int code, WPARAM wparam, LPARAM lparam) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lparam);
    if (code == HC_ACTION && call->message == WM_SETTEXT) {
      for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i] == call->hwnd) written.push_back(static_cast<int>(i) + 1);
    }
    return CallNextHookEx(sent_hook, code, wparam, lparam);
  }
  static LRESULT CALLBACK Posted(int code, WPARAM wparam, LPARAM lparam) {
    const auto* msg = reinterpret_cast<const MSG*>(lparam);
    if (code == HC_ACTION && wparam == PM_REMOVE && msg->message == WM_PAINT &&
        msg->hwnd == painted_field)
      ++paints;
    return CallNextHookEx(posted_hook, code, wparam, lparam);
  }
};
std::vector<HWND> Watch::fields;
std::vector<int> Watch::written;
HWND Watch::painted_field = nullptr;
int Watch::paints = 0;
HHOOK Watch::sent_hook = nullptr;
HHOOK Watch::posted_hook = nullptr;

TEST(ResponsiveWindow, AnswersAndPaintsWhileAStepWaitsAndKeepsClicksForLater) {
  ASSERT_FALSE(Env("VELKOR_TEST_ADDR").empty()) << "run through odbc-run.sh";
  // The server reads every login and never answers one.
  std::ofstream(Env("VELKOR_TEST_CONFIG"), std::ios::binary | std::ios::trunc)
      << "account sa\npassword_env VELKOR_TEST_SA_PASSWORD\nallow *\ndatabase master\n"
         "never_answer_login yes\n";

  fakes::MemoryRegistry registry;
  fakes::MemoryFiles files;
  files.AddFile("C:\\Setup\\ACILIS.INI", "[BAGLANTI_STRINGI]\nSERVER=" + Env("VELKOR_TEST_ADDR") + "\n");
  fakes::FakeVersion version;
  fakes::FakeLauncher launcher;
  platform::odbc::OdbcConnectionFactory databases;
  platform::win32::Win32Threads threads;
  fakes::FakeNetwork network;
  platform::Platform platform{registry, files, version, databases, launcher, threads, network};
  ui::win32::Win32WizardView view("Sihirbaz");
  ASSERT_TRUE(view.Create(nullptr, nullptr));
  ui::WizardWindow window(view, platform);
  // Short time-outs keep the test short: each step's deadline is 3 s + 2 s.
  window.database().SetTimeouts(3, 3);
  view.OnButton([&window](Ctl button) { window.OnPress(button); });
  view.Show(SW_SHOWNORMAL);
  wintest::Pump(100);

  for (int row = 1; row <= 13; ++row) Watch::fields.push_back(view.ControlHandle(RowField(row)));
  Watch::painted_field = view.ControlHandle(RowField(1));
  Watch::sent_hook = SetWindowsHookExW(WH_CALLWNDPROC, Watch::Sent, nullptr, GetCurrentThreadId());
  Watch::posted_hook =
      SetWindowsHookExW(WH_GETMESSAGE, Watch::Posted, nullptr, GetCurrentThreadId());

  // From outside the window's thread, while the run goes on: ask it WM_NULL
  // every 50 ms and time each answer; make its first row need painting; and,
  // once the run waits on the server, click row 6's button.
  volatile LONG running = 1;
  DWORD slowest = 0;
  int asked = 0, unanswered = 0, slow = 0;
  HWND wizard = view.Handle();
  HWND button = view.ControlHandle(RowButton(6, 1));
  HWND sent_button = view.ControlHandle(RowButton(7, 1));
  DWORD took_ms = 0;
  {
    wintest::Background outside([&] {
      bool clicked = false;
      const DWORD begun = GetTickCount();
      while (InterlockedCompareExchange(&running, 1, 1)) {
        const DWORD before = GetTickCount();
        DWORD_PTR result = 0;
        const bool answered =
            SendMessageTimeoutW(wizard, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, 1000, &result);
        // Once the run has ended the test's thread waits for this one and
        // answers nothing: only what was asked during the run counts.
        if (!InterlockedCompareExchange(&running, 1, 1)) break;
        const DWORD took = GetTickCount() - before;
        if (answered) {
          slowest = std::max<DWORD>(slowest, took);
          if (took >= 100) ++slow;
        } else {
          ++unanswered;
        }
        ++asked;
        InvalidateRect(Watch::painted_field, nullptr, TRUE);
        // The run is in step 10's wait well after a second: a click as the
        // user makes it (posted), then one sent straight to a button, as an
        // automation tool may send it.
        if (!clicked && GetTickCount() - begun > 1500) {
          PostMessageW(button, BM_CLICK, 0, 0);
          DWORD_PTR ignored = 0;
          SendMessageTimeoutW(sent_button, BM_CLICK, 0, 0, SMTO_BLOCK, 2000, &ignored);
          clicked = true;
        }
        Sleep(50);
      }
    });
    const DWORD start = GetTickCount();
    SendMessageW(view.ControlHandle(Ctl::StartButton), BM_CLICK, 0, 0);
    took_ms = GetTickCount() - start;
    InterlockedExchange(&running, 0);
  }
  UnhookWindowsHookEx(Watch::sent_hook);
  UnhookWindowsHookEx(Watch::posted_hook);

  std::printf("[ MEASURED ] run %.1f s; WM_NULL asked %d times, slowest answer %lu ms\n",
              took_ms / 1000.0, asked, static_cast<unsigned long>(slowest));
  EXPECT_GE(asked, 40);
  // Never unanswered for a second; within 100 ms as a rule (a loaded test
  // machine may hold a thread now and then: bench/run measures it unloaded).
  EXPECT_EQ(unanswered, 0);
  EXPECT_LE(slow * 10, asked) << slow << " answers took 100 ms or more";
  EXPECT_GE(Watch::paints, 10);
  for (int row = 10; row <= 13; ++row)
    EXPECT_EQ(view.GetText(RowField(row)), "Bağlantı Sağlanamadı") << row;
  // One deadline for the three connecting rows, not three.
  EXPECT_LT(took_ms, 5000u + 4000u);
  // The clicks waited for the end of step 10 and ran between two steps, in
  // the order given.
  std::vector<int> order;
  for (int row : Watch::written)
    if (row == 6 || row == 7 || row >= 10) order.push_back(row);
  // The run's rows 6, 7 (the data files' row writes its field three times
  // when both are missing) and 10; then the two clicks.
  const std::vector<int> expected_start = {6, 7, 7, 7, 10, 6, 7, 7, 7};
  ASSERT_GE(order.size(), expected_start.size());
  EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + expected_start.size()), expected_start);
}

}  // namespace
}  // namespace velkor
