// What the display tells about its scale and its room, on every Windows from
// XP on. The calls that give a DPI per monitor or per window are newer than
// XP, so they are looked up at run time; where a Windows lacks them it has one
// DPI for the whole session, the system's, and that is the answer.
#pragma once
#include <windows.h>

#include "ui/DisplayScale.h"

namespace velkor::ui::win32 {

// A thread's or a window's DPI awareness (DPI_AWARENESS_CONTEXT, a handle
// that XP's headers do not declare).
using DpiContext = HANDLE;

// The calls newer than XP that scaling uses, each null where this Windows
// lacks it (and then the answer is worked out without it).
struct DpiCalls {
  // Windows 8.1 (shcore.dll).
  HRESULT(WINAPI* get_dpi_for_monitor)(HMONITOR, int, UINT*, UINT*) = nullptr;
  // Windows 10 1607 (user32.dll), all of them.
  UINT(WINAPI* get_dpi_for_window)(HWND) = nullptr;
  BOOL(WINAPI* adjust_window_rect_ex_for_dpi)(RECT*, DWORD, BOOL, DWORD, UINT) = nullptr;
  BOOL(WINAPI* enable_non_client_dpi_scaling)(HWND) = nullptr;
  DpiContext(WINAPI* get_thread_dpi_awareness_context)() = nullptr;
  DpiContext(WINAPI* set_thread_dpi_awareness_context)(DpiContext) = nullptr;
  BOOL(WINAPI* are_dpi_awareness_contexts_equal)(DpiContext, DpiContext) = nullptr;
};

// The calls this Windows offers, looked up once.
const DpiCalls& SystemDpiCalls();

// The DPI the session lays the desktop out at (the screen's LOGPIXELSY).
int SystemDpi();
// The DPI of the monitor that holds `point`, or of the nearest one: its own
// from Windows 8.1 on (GetDpiForMonitor), the system's before.
int MonitorDpiAt(POINT point, const DpiCalls& calls = SystemDpiCalls());
// The DPI `window` is drawn at: as the system tells from Windows 10 1607 on
// (GetDpiForWindow), its monitor's before.
int WindowDpi(HWND window, const DpiCalls& calls = SystemDpiCalls());
// The work area (the screen less the task bar) of the monitor that holds
// `point`, or of the nearest one.
Box WorkAreaAt(POINT point);
// The outer size of a window with that style whose client area has that
// size at `dpi`: its frame and caption at that DPI where Windows draws them
// per monitor (AdjustWindowRectExForDpi, Windows 10 1607), else as the
// system's metrics give them.
SIZE OuterSize(int client_width, int client_height, DWORD style, DWORD ex_style, int dpi,
               const DpiCalls& calls = SystemDpiCalls());
// Asks Windows to scale the window's frame and caption with its DPI; only
// per-monitor windows of the first kind need it (EnableNonClientDpiScaling,
// Windows 10 1607). To be called on WM_NCCREATE; does nothing elsewhere.
void ScaleNonClientArea(HWND window, const DpiCalls& calls = SystemDpiCalls());

// While it lives, the boxes and dialogs that the system draws for this
// thread (message boxes, the file dialog) are scaled to the monitor they
// open on. Per-monitor awareness of the first kind (Windows 8.1 to 10 1607,
// and Windows 10 when the second kind is unknown) leaves them at the
// system's DPI, too small or too large on a monitor of another DPI; so for
// such a thread they are made system-aware, which Windows stretches to the
// monitor's scale (SetThreadDpiAwarenessContext, Windows 10 1607). The
// second kind scales them itself, and a Windows with one DPI needs nothing:
// those threads are left as they are.
class SystemScaledDialogs {
 public:
  explicit SystemScaledDialogs(const DpiCalls& calls = SystemDpiCalls());
  ~SystemScaledDialogs();
  SystemScaledDialogs(const SystemScaledDialogs&) = delete;
  SystemScaledDialogs& operator=(const SystemScaledDialogs&) = delete;

 private:
  DpiContext(WINAPI* set_context_)(DpiContext) = nullptr;
  DpiContext previous_ = nullptr;
};

// Sent to a top-level window whose DPI changed (Windows 8.1 and later): the
// new DPI in both words of WPARAM, the suggested outer rectangle at LPARAM.
inline constexpr UINT kDpiChangedMessage = 0x02E0;

// The awareness contexts (DPI_AWARENESS_CONTEXT_*), as Windows defines them.
inline const DpiContext kSystemAwareContext = reinterpret_cast<DpiContext>(-2);
inline const DpiContext kPerMonitorAwareContext = reinterpret_cast<DpiContext>(-3);
inline const DpiContext kPerMonitorAwareV2Context = reinterpret_cast<DpiContext>(-4);

}  // namespace velkor::ui::win32
