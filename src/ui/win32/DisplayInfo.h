// What the display tells about its scale and its room, on every Windows from
// XP on. The calls that give a DPI per monitor or per window are newer than
// XP, so they are looked up at run time; where a Windows lacks them it has one
// DPI for the whole session, the system's, and that is the answer.
#pragma once
#include <windows.h>

#include "ui/DisplayScale.h"

namespace velkor::ui::win32 {

// The DPI the session lays the desktop out at (the screen's LOGPIXELSY).
int SystemDpi();
// The DPI of the monitor that holds `point`, or of the nearest one: its own
// from Windows 8.1 on (GetDpiForMonitor), the system's before.
int MonitorDpiAt(POINT point);
// The DPI `window` is drawn at: as the system tells from Windows 10 1607 on
// (GetDpiForWindow), its monitor's before.
int WindowDpi(HWND window);
// The work area (the screen less the task bar) of the monitor that holds
// `point`, or of the nearest one.
Box WorkAreaAt(POINT point);
// The outer size of a window with that style whose client area has that
// size at `dpi`: its frame and caption at that DPI where Windows draws them
// per monitor (AdjustWindowRectExForDpi, Windows 10 1607), else as the
// system's metrics give them.
SIZE OuterSize(int client_width, int client_height, DWORD style, DWORD ex_style, int dpi);
// Asks Windows to scale the window's frame and caption with its DPI; only
// per-monitor windows of the first kind need it (EnableNonClientDpiScaling,
// Windows 10 1607). To be called on WM_NCCREATE; does nothing elsewhere.
void ScaleNonClientArea(HWND window);

// Sent to a top-level window whose DPI changed (Windows 8.1 and later): the
// new DPI in both words of WPARAM, the suggested outer rectangle at LPARAM.
inline constexpr UINT kDpiChangedMessage = 0x02E0;

}  // namespace velkor::ui::win32
