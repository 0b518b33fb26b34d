// The wizard's windows at the display's scale, in the test's own process
// under Wine: laid out again when Windows says their DPI changed (as when the
// window moves to a monitor of another scale), their texts fitting at every
// scale in the layout's font, and the logo resized smoothly into its box.
// Also what the display tells where Windows lacks the newer calls (XP, Vista,
// 7, 8) or answers them oddly, and the system's boxes and dialogs made
// system-aware on a per-monitor thread of the first kind.
// (The start-up at the prefix's DPI is tried from outside: tests/e2e/dpi.sh.)
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ui/Controls.h"
#include "ui/Layout.h"
#include "ui/ResultRows.h"
#include "ui/win32/ControlFactory.h"
#include "ui/win32/DisplayInfo.h"
#include "ui/win32/LayoutImages.h"
#include "ui/win32/Win32RestoreView.h"
#include "ui/win32/Win32WizardView.h"

namespace velkor {
namespace {

using ui::Box;
using ui::ControlSpec;
using ui::Ctl;
using ui::win32::DpiCalls;
using ui::win32::DpiContext;
using ui::win32::TopDownInfo;
using ui::win32::Win32RestoreView;
using ui::win32::Win32WizardView;

// Windows sends it with the new DPI and the outer rectangle it suggests.
constexpr UINT kDpiChanged = 0x02E0;
// The scales tried, ending where the prefix started, so that nothing drifts.
constexpr int kDpis[] = {144, 120, 192, 96};

void ChangeDpi(HWND window, int dpi, RECT suggested) {
  SendMessageW(window, kDpiChanged, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}

Box BoxInParent(HWND hwnd) {
  RECT rc;
  GetWindowRect(hwnd, &rc);
  MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&rc), 2);
  return {rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top};
}

std::string Describe(const Box& b) {
  return std::to_string(b.left) + "," + std::to_string(b.top) + " " + std::to_string(b.width) +
         "x" + std::to_string(b.height);
}

int FontHeight(HFONT font) {
  LOGFONTW info{};
  GetObjectW(font, sizeof(info), &info);
  return info.lfHeight;
}

std::wstring TextOf(HWND hwnd) {
  wchar_t text[512] = {};
  GetWindowTextW(hwnd, text, 512);
  return text;
}

// A source picture for the logo, of the real logo's size: red left of
// column 229, blue from there on. The edge between them falls inside a pixel
// of the logo's box at every scale tried.
HBITMAP RedAndBlue(int width = 459, int height = 448, int red_columns = 229) {
  BITMAPINFO info = TopDownInfo(width, height);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  auto* pixels = static_cast<std::uint32_t*>(bits);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels[y * width + x] = x < red_columns ? 0xFF0000u : 0x0000FFu;
  return bitmap;
}

// The picture a picture control shows, as 0xRRGGBB pixels row by row.
std::vector<std::uint32_t> Pixels(HBITMAP bitmap, int& width, int& height) {
  BITMAP size{};
  GetObjectW(bitmap, sizeof(size), &size);
  width = size.bmWidth;
  height = size.bmHeight;
  BITMAPINFO info = TopDownInfo(width, height);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  HDC screen = GetDC(nullptr);
  GetDIBits(screen, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  for (auto& pixel : pixels) pixel &= 0xFFFFFF;
  return pixels;
}

class WizardAtDpi : public ::testing::Test {
 public:
  void SetUp() override {
    logo = RedAndBlue();
    // Laid out and measured hidden: nothing here needs the screen.
    ASSERT_TRUE(view.Create(nullptr, logo));
  }
  void TearDown() override {
    DestroyWindow(view.Handle());
    DeleteObject(logo);
  }
  HWND Control(Ctl control) { return view.ControlHandle(control); }

  HBITMAP logo = nullptr;
  Win32WizardView view{"Sihirbaz"};
};

TEST_F(WizardAtDpi, ADpiChangeLaysEveryControlOutAtTheNewScale) {
  ASSERT_EQ(view.Dpi(), 96);  // the prefix's
  for (int dpi : kDpis) {
    SCOPED_TRACE("at " + std::to_string(dpi) + " dpi");
    const RECT suggested{20 + dpi, 10 + dpi / 4, 0, 0};  // only its top-left is used
    ChangeDpi(view.Handle(), dpi, suggested);
    EXPECT_EQ(view.Dpi(), dpi);

    const ui::FormSpec form = ui::WizardFormAt(dpi);
    RECT client, outer;
    GetClientRect(view.Handle(), &client);
    GetWindowRect(view.Handle(), &outer);
    EXPECT_EQ(client.right, form.client_width);
    EXPECT_EQ(client.bottom, form.client_height);
    EXPECT_EQ(outer.left, suggested.left);
    EXPECT_EQ(outer.top, suggested.top);
    EXPECT_EQ(FontHeight(view.Font()), form.font_height);
    // The reasons' tooltip wraps at a width of the same scale.
    ASSERT_NE(view.TipsHandle(), nullptr);
    EXPECT_EQ(SendMessageW(view.TipsHandle(), TTM_GETMAXTIPWIDTH, 0, 0),
              ui::ScaleForDpi(480, dpi));

    for (const ControlSpec& spec : ui::WizardLayoutAt(dpi)) {
      SCOPED_TRACE(ui::ControlName(spec.id));
      HWND control = Control(spec.id);
      const Box got = BoxInParent(control);
      if (spec.kind == ui::Kind::Label && !spec.fixed_size) {
        // Placed by the layout, sized by its text in the new font.
        EXPECT_EQ(got.left, spec.left);
        EXPECT_EQ(got.top, spec.top);
      } else {
        EXPECT_EQ(got, ui::BoxOf(spec)) << "got " << Describe(got);
      }
      if (spec.kind == ui::Kind::Panel || spec.kind == ui::Kind::Picture) continue;
      const auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
      EXPECT_EQ(FontHeight(font), form.font_height);
      if (spec.bold) {
        LOGFONTW info{};
        GetObjectW(font, sizeof(info), &info);
        EXPECT_EQ(info.lfWeight, FW_BOLD);
      }
    }
  }
}

// In the layout's font as Wine draws it (its own MS Sans Serif, from the
// template prefix's fonts): without it the row captions run over the
// separator and the busy text is cut.
TEST_F(WizardAtDpi, TheTextsFitTheirPlacesAtEveryScale) {
  for (int dpi : kDpis) {
    SCOPED_TRACE("at " + std::to_string(dpi) + " dpi");
    ChangeDpi(view.Handle(), dpi, RECT{0, 0, 0, 0});
    const Box rule = BoxInParent(Control(Ctl::CaptionRule));
    for (const ui::ResultRow& row : ui::ResultRows()) {
      if (row.kind == ui::RowKind::Hidden) continue;
      const Box caption = BoxInParent(Control(ui::RowCaption(row.number)));
      EXPECT_LT(caption.right(), rule.left) << row.caption;
      EXPECT_GT(caption.width, 0) << row.caption;
    }
    const Box panel = BoxInParent(Control(Ctl::HeaderPanel));
    for (Ctl label : {Ctl::WelcomeTitle, Ctl::WelcomeText})
      EXPECT_LE(BoxInParent(Control(label)).right(), panel.width) << ui::ControlName(label);
    // The busy text keeps its box; its words must fit in it.
    HWND busy = Control(Ctl::BusyText);
    const SIZE text = ui::win32::TextExtent(busy, view.Font(), TextOf(busy));
    EXPECT_LE(text.cx, BoxInParent(busy).width);
    EXPECT_LE(text.cy, BoxInParent(busy).height);
  }
}

TEST_F(WizardAtDpi, TheLogoIsResizedSmoothlyIntoItsBox) {
  for (int dpi : {96, 144, 192}) {
    SCOPED_TRACE("at " + std::to_string(dpi) + " dpi");
    if (dpi != view.Dpi()) ChangeDpi(view.Handle(), dpi, RECT{0, 0, 0, 0});
    const Box box = ui::ScaleBox(ui::BoxOf(ui::SpecOf(Ctl::Logo)), dpi);
    EXPECT_EQ(BoxInParent(Control(Ctl::Logo)), box);
    const auto shown = reinterpret_cast<HBITMAP>(
        SendMessageW(Control(Ctl::Logo), STM_GETIMAGE, IMAGE_BITMAP, 0));
    ASSERT_NE(shown, nullptr);
    int width = 0, height = 0;
    const std::vector<std::uint32_t> pixels = Pixels(shown, width, height);
    EXPECT_EQ(width, box.width);
    EXPECT_EQ(height, box.height);
    // Red at the left edge, blue at the right, and where the halves meet a
    // column that mixes them (a resize that picks pixels has none).
    const std::uint32_t* middle_row = &pixels[static_cast<std::size_t>(height / 2) * width];
    EXPECT_EQ(middle_row[0], 0xFF0000u);
    EXPECT_EQ(middle_row[width - 1], 0x0000FFu);
    int mixed = 0;
    for (int x = 0; x < width; ++x) {
      const std::uint32_t red = middle_row[x] >> 16, blue = middle_row[x] & 0xFF;
      if (red > 0 && blue > 0 && red + blue >= 254 && red + blue <= 256) ++mixed;
    }
    EXPECT_GE(mixed, 1);
  }
}

TEST_F(WizardAtDpi, TheRestoreWindowFollowsItsDpiToo) {
  Win32RestoreView restore("Sihirbaz");
  ASSERT_TRUE(restore.Create(view.Handle(), nullptr));
  HWND button = GetDlgItem(restore.Handle(), Win32RestoreView::kRestoreButtonId);
  // The wizard laid out again leaves the restore window's font alive and as
  // it was: each window has fonts of its own.
  ChangeDpi(view.Handle(), 144, RECT{0, 0, 0, 0});
  const auto font = reinterpret_cast<HFONT>(SendMessageW(button, WM_GETFONT, 0, 0));
  EXPECT_EQ(GetObjectType(font), static_cast<DWORD>(OBJ_FONT));
  EXPECT_EQ(FontHeight(font), ui::WizardForm().font_height);
  for (int dpi : {96, 144, 120}) {
    SCOPED_TRACE("at " + std::to_string(dpi) + " dpi");
    const ui::RestoreFormSpec form = ui::RestoreFormAt(dpi);
    RECT outer;
    if (dpi == 96) {
      // As created, at the wizard's DPI.
      GetWindowRect(restore.Handle(), &outer);
      EXPECT_EQ(outer.left, form.outer.left);
      EXPECT_EQ(outer.top, form.outer.top);
    } else {
      const RECT suggested{300, 200, 0, 0};
      ChangeDpi(restore.Handle(), dpi, suggested);
      GetWindowRect(restore.Handle(), &outer);
      EXPECT_EQ(outer.left, suggested.left);
      EXPECT_EQ(outer.top, suggested.top);
    }
    EXPECT_EQ(outer.right - outer.left, form.outer.width);
    EXPECT_EQ(outer.bottom - outer.top, form.outer.height);
    EXPECT_EQ(BoxInParent(button), form.button) << "got " << Describe(BoxInParent(button));
    EXPECT_EQ(FontHeight(reinterpret_cast<HFONT>(SendMessageW(button, WM_GETFONT, 0, 0))),
              ui::WizardFormAt(dpi).font_height);
  }
}

// ---- What the display tells, with and without the newer calls -------------

// Stand-ins for the newer calls, answering what a case sets.
struct Answers {
  UINT monitor_dpi = 0;
  HRESULT monitor_result = S_OK;
  UINT window_dpi = 0;
  BOOL adjusted = FALSE;
  UINT adjusted_for = 0;  // the DPI the frame was asked for
};
Answers answers;

HRESULT WINAPI FakeDpiForMonitor(HMONITOR, int, UINT* x, UINT* y) {
  *x = *y = answers.monitor_dpi;
  return answers.monitor_result;
}
UINT WINAPI FakeDpiForWindow(HWND) { return answers.window_dpi; }
BOOL WINAPI FakeAdjustForDpi(RECT* rect, DWORD, BOOL, DWORD, UINT dpi) {
  answers.adjusted_for = dpi;
  if (!answers.adjusted) return FALSE;
  // A frame of 10 pixels and a caption of 30 at any DPI, unlike the system's.
  *rect = RECT{rect->left - 10, rect->top - 40, rect->right + 10, rect->bottom + 10};
  return TRUE;
}

DpiCalls FakeCalls() {
  DpiCalls calls;
  calls.get_dpi_for_monitor = FakeDpiForMonitor;
  calls.get_dpi_for_window = FakeDpiForWindow;
  calls.adjust_window_rect_ex_for_dpi = FakeAdjustForDpi;
  return calls;
}

SIZE SystemOuterSize(int width, int height, DWORD style) {
  RECT rect{0, 0, width, height};
  AdjustWindowRectEx(&rect, style, FALSE, 0);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

constexpr DWORD kFixedFrame = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

TEST(DisplayInfo, WithoutTheNewerCallsEveryAnswerIsTheSystems) {
  // As on XP, Vista, 7 and 8: nothing to look up.
  const DpiCalls none;
  HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  const int system = ui::win32::SystemDpi();
  EXPECT_EQ(ui::win32::MonitorDpiAt(POINT{299, 48}, none), system);
  EXPECT_EQ(ui::win32::MonitorDpiAt(POINT{-5000, 9000}, none), system);
  EXPECT_EQ(ui::win32::WindowDpi(window, none), system);
  const SIZE outer = ui::win32::OuterSize(765, 920, kFixedFrame, 0, 144, none);
  const SIZE expected = SystemOuterSize(765, 920, kFixedFrame);
  EXPECT_EQ(outer.cx, expected.cx);
  EXPECT_EQ(outer.cy, expected.cy);
  ui::win32::ScaleNonClientArea(window, none);  // nothing to call, nothing to fail
  DestroyWindow(window);
}

TEST(DisplayInfo, TheNewerCallsAnswerUnlessTheirAnswerIsUnusable) {
  const DpiCalls calls = FakeCalls();
  const int system = ui::win32::SystemDpi();
  HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  const struct {
    const char* name;
    UINT monitor_dpi;
    HRESULT monitor_result;
    UINT window_dpi;
    int expected_monitor, expected_window;
  } cases[] = {
      {"both answer", 144, S_OK, 120, 144, 120},
      {"the window's DPI unknown: its monitor's", 192, S_OK, 0, 192, 192},
      {"the monitor's call fails: the system's", 144, E_FAIL, 0, system, system},
      {"a DPI no screen has: the layout's own", 5000, S_OK, 20, 96, 96},
      {"zero from the monitor's call", 0, S_OK, 0, 96, 96},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answers = Answers{c.monitor_dpi, c.monitor_result, c.window_dpi};
    EXPECT_EQ(ui::win32::MonitorDpiAt(POINT{299, 48}, calls), c.expected_monitor);
    EXPECT_EQ(ui::win32::WindowDpi(window, calls), c.expected_window);
  }
  DestroyWindow(window);

  // The frame at the window's DPI where Windows can tell it, the system's
  // metrics where the call refuses.
  answers = Answers{};
  answers.adjusted = TRUE;
  SIZE outer = ui::win32::OuterSize(765, 920, kFixedFrame, 0, 144, calls);
  EXPECT_EQ(answers.adjusted_for, 144u);
  EXPECT_EQ(outer.cx, 785);
  EXPECT_EQ(outer.cy, 970);
  answers.adjusted = FALSE;
  outer = ui::win32::OuterSize(765, 920, kFixedFrame, 0, 144, calls);
  const SIZE expected = SystemOuterSize(765, 920, kFixedFrame);
  EXPECT_EQ(outer.cx, expected.cx);
  EXPECT_EQ(outer.cy, expected.cy);
}

// The thread's awareness inside a SystemScaledDialogs and after it, for each
// awareness it may start with. Wine 8 knows no second kind of per-monitor
// awareness (setting it fails): that case is left out there, and said so.
TEST(DisplayInfo, OnlyAPerMonitorThreadOfTheFirstKindShowsItsDialogsSystemAware) {
  const DpiCalls& real = ui::win32::SystemDpiCalls();
  if (!real.set_thread_dpi_awareness_context || !real.get_thread_dpi_awareness_context ||
      !real.are_dpi_awareness_contexts_equal)
    GTEST_SKIP() << "this Windows has no thread awareness (before Windows 10 1607)";
  const auto same = [&](DpiContext a, DpiContext b) {
    return real.are_dpi_awareness_contexts_equal(a, b) != FALSE;
  };
  const DpiContext unaware = reinterpret_cast<DpiContext>(-1);
  const DpiContext system = ui::win32::kSystemAwareContext;
  const DpiContext per_monitor = ui::win32::kPerMonitorAwareContext;
  const DpiContext per_monitor_v2 = ui::win32::kPerMonitorAwareV2Context;
  const DpiContext original = real.get_thread_dpi_awareness_context();
  const struct {
    const char* name;
    DpiContext start, inside;
  } cases[] = {
      {"unaware", unaware, unaware},
      {"system-aware", system, system},
      {"per monitor, first kind", per_monitor, system},
      {"per monitor, second kind", per_monitor_v2, per_monitor_v2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!real.set_thread_dpi_awareness_context(c.start)) {
      EXPECT_EQ(c.start, per_monitor_v2) << "only the second kind may be unknown";
      std::printf("note: this Windows refuses the awareness \"%s\"; not tried\n", c.name);
      continue;
    }
    {
      const ui::win32::SystemScaledDialogs scaled(real);
      EXPECT_TRUE(same(real.get_thread_dpi_awareness_context(), c.inside));
    }
    EXPECT_TRUE(same(real.get_thread_dpi_awareness_context(), c.start));
    // Without the calls (as before Windows 10 1607) nothing changes.
    {
      const ui::win32::SystemScaledDialogs unchanged{DpiCalls{}};
      EXPECT_TRUE(same(real.get_thread_dpi_awareness_context(), c.start));
    }
  }
  real.set_thread_dpi_awareness_context(original);
}

}  // namespace
}  // namespace velkor
