#include "ui/win32/DisplayInfo.h"

#include "ui/win32/LateLibraries.h"

namespace velkor::ui::win32 {

namespace {

// A function of `module` that this Windows may lack; nullptr when it does.
// The system's DLLs only: shcore.dll is loaded from the system folder.
template <class Function>
void Lookup(Function& function, const wchar_t* module, const char* name) {
  // LOAD_LIBRARY_SEARCH_SYSTEM32; Windows that do not know the flag have no
  // shcore.dll either, and refuse the call.
  constexpr DWORD kSystemFolderOnly = 0x00000800;
  function = LateFunction<Function>(module, name, 0, kSystemFolderOnly);
}

DpiCalls LookUpDpiCalls() {
  DpiCalls calls;
  Lookup(calls.get_dpi_for_monitor, L"shcore.dll", "GetDpiForMonitor");
  Lookup(calls.get_dpi_for_window, L"user32.dll", "GetDpiForWindow");
  Lookup(calls.adjust_window_rect_ex_for_dpi, L"user32.dll", "AdjustWindowRectExForDpi");
  Lookup(calls.enable_non_client_dpi_scaling, L"user32.dll", "EnableNonClientDpiScaling");
  Lookup(calls.get_thread_dpi_awareness_context, L"user32.dll", "GetThreadDpiAwarenessContext");
  Lookup(calls.set_thread_dpi_awareness_context, L"user32.dll", "SetThreadDpiAwarenessContext");
  Lookup(calls.are_dpi_awareness_contexts_equal, L"user32.dll", "AreDpiAwarenessContextsEqual");
  return calls;
}

// A DPI that can be laid out at; anything else counts as the layout's own.
int Usable(int dpi) { return dpi >= 48 && dpi <= 1920 ? dpi : kLayoutDpi; }

int MonitorDpi(HMONITOR monitor, const DpiCalls& calls) {
  if (calls.get_dpi_for_monitor && monitor) {
    UINT x = 0, y = 0;
    constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI
    if (SUCCEEDED(calls.get_dpi_for_monitor(monitor, kEffectiveDpi, &x, &y)))
      return Usable(static_cast<int>(y));
  }
  return SystemDpi();
}

}  // namespace

const DpiCalls& SystemDpiCalls() {
  static const DpiCalls calls = LookUpDpiCalls();
  return calls;
}

int SystemDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : kLayoutDpi;
  if (screen) ReleaseDC(nullptr, screen);
  return Usable(dpi);
}

int MonitorDpiAt(POINT point, const DpiCalls& calls) {
  return MonitorDpi(MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST), calls);
}

int WindowDpi(HWND window, const DpiCalls& calls) {
  if (calls.get_dpi_for_window && window) {
    if (const UINT dpi = calls.get_dpi_for_window(window)) return Usable(static_cast<int>(dpi));
  }
  return MonitorDpi(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), calls);
}

Box WorkAreaAt(POINT point) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (!GetMonitorInfoW(MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST), &info))
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &info.rcWork, 0);
  const RECT& r = info.rcWork;
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

SIZE OuterSize(int client_width, int client_height, DWORD style, DWORD ex_style, int dpi,
               const DpiCalls& calls) {
  RECT rect{0, 0, client_width, client_height};
  if (!calls.adjust_window_rect_ex_for_dpi ||
      !calls.adjust_window_rect_ex_for_dpi(&rect, style, FALSE, ex_style, static_cast<UINT>(dpi))) {
    rect = RECT{0, 0, client_width, client_height};
    AdjustWindowRectEx(&rect, style, FALSE, ex_style);
  }
  return {rect.right - rect.left, rect.bottom - rect.top};
}

void ScaleNonClientArea(HWND window, const DpiCalls& calls) {
  if (calls.enable_non_client_dpi_scaling) calls.enable_non_client_dpi_scaling(window);
}

SystemScaledDialogs::SystemScaledDialogs(const DpiCalls& calls)
    : set_context_(calls.set_thread_dpi_awareness_context) {
  if (!calls.get_thread_dpi_awareness_context || !set_context_ ||
      !calls.are_dpi_awareness_contexts_equal)
    return;
  if (calls.are_dpi_awareness_contexts_equal(calls.get_thread_dpi_awareness_context(),
                                             kPerMonitorAwareContext))
    previous_ = set_context_(kSystemAwareContext);
}

SystemScaledDialogs::~SystemScaledDialogs() {
  if (previous_) set_context_(previous_);
}

}  // namespace velkor::ui::win32
