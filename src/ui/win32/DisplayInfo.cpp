#include "ui/win32/DisplayInfo.h"

namespace velkor::ui::win32 {

namespace {

// A function of `module` that this Windows may lack; nullptr when it does.
// The system's DLLs only: shcore.dll is loaded from the system folder.
template <class Function>
Function Lookup(const wchar_t* module, const char* name) {
  HMODULE handle = GetModuleHandleW(module);
  if (!handle) {
    // LOAD_LIBRARY_SEARCH_SYSTEM32; Windows that do not know the flag have
    // no shcore.dll either, and refuse the call.
    constexpr DWORD kSystemFolderOnly = 0x00000800;
    handle = LoadLibraryExW(module, nullptr, kSystemFolderOnly);
  }
  if (!handle) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(handle, name)));
}

using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
using EnableNonClientDpiScalingFn = BOOL(WINAPI*)(HWND);

GetDpiForMonitorFn GetDpiForMonitorCall() {
  static const auto call = Lookup<GetDpiForMonitorFn>(L"shcore.dll", "GetDpiForMonitor");
  return call;
}
GetDpiForWindowFn GetDpiForWindowCall() {
  static const auto call = Lookup<GetDpiForWindowFn>(L"user32.dll", "GetDpiForWindow");
  return call;
}
AdjustWindowRectExForDpiFn AdjustWindowRectExForDpiCall() {
  static const auto call =
      Lookup<AdjustWindowRectExForDpiFn>(L"user32.dll", "AdjustWindowRectExForDpi");
  return call;
}
EnableNonClientDpiScalingFn EnableNonClientDpiScalingCall() {
  static const auto call =
      Lookup<EnableNonClientDpiScalingFn>(L"user32.dll", "EnableNonClientDpiScaling");
  return call;
}

// A DPI that can be laid out at; anything else counts as the layout's own.
int Usable(int dpi) { return dpi >= 48 && dpi <= 1920 ? dpi : kLayoutDpi; }

int MonitorDpi(HMONITOR monitor) {
  if (GetDpiForMonitorFn call = GetDpiForMonitorCall(); call && monitor) {
    UINT x = 0, y = 0;
    constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI
    if (SUCCEEDED(call(monitor, kEffectiveDpi, &x, &y))) return Usable(static_cast<int>(y));
  }
  return SystemDpi();
}

}  // namespace

int SystemDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : kLayoutDpi;
  if (screen) ReleaseDC(nullptr, screen);
  return Usable(dpi);
}

int MonitorDpiAt(POINT point) {
  return MonitorDpi(MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST));
}

int WindowDpi(HWND window) {
  if (GetDpiForWindowFn call = GetDpiForWindowCall(); call && window) {
    if (const UINT dpi = call(window)) return Usable(static_cast<int>(dpi));
  }
  return MonitorDpi(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST));
}

Box WorkAreaAt(POINT point) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (!GetMonitorInfoW(MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST), &info))
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &info.rcWork, 0);
  const RECT& r = info.rcWork;
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

SIZE OuterSize(int client_width, int client_height, DWORD style, DWORD ex_style, int dpi) {
  RECT rect{0, 0, client_width, client_height};
  AdjustWindowRectExForDpiFn call = AdjustWindowRectExForDpiCall();
  if (!call || !call(&rect, style, FALSE, ex_style, static_cast<UINT>(dpi)))
    AdjustWindowRectEx(&rect, style, FALSE, ex_style);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

void ScaleNonClientArea(HWND window) {
  if (EnableNonClientDpiScalingFn call = EnableNonClientDpiScalingCall()) call(window);
}

}  // namespace velkor::ui::win32
