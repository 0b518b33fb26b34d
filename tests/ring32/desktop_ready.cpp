// Tells whether this Wine prefix's desktop is up: exit code 0 once a window
// can be made and the desktop window answers a message, 1 when not (with the
// reason on standard error).
//
// Wine starts its desktop process (explorer.exe) for the first program that
// needs a window, and waits for it a fixed time. Under an emulated CPU that
// wait can run out: the program's CreateWindow then fails ("no driver could
// be loaded") and a window program ends at once. The ring brings the desktop
// up with this program before any program under test starts, trying again
// until it answers.
#include <windows.h>

#include <cstdio>

int wmain() {
  HWND desktop = GetDesktopWindow();
  if (!desktop) {
    std::fprintf(stderr, "desktop_ready: no desktop window (error %lu)\n", GetLastError());
    return 1;
  }
  // Not SMTO_ABORTIFHUNG: on a loaded emulated machine the desktop's process
  // may not have run for seconds, which Wine takes for hung (seen); it is
  // given its time instead.
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutW(desktop, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &answer)) {
    std::fprintf(stderr, "desktop_ready: the desktop window does not answer (error %lu)\n",
                 GetLastError());
    return 1;
  }
  HWND probe = CreateWindowExW(0, L"STATIC", L"desktop_ready", WS_POPUP, 0, 0, 1, 1, nullptr,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!probe) {
    std::fprintf(stderr, "desktop_ready: no window could be made (error %lu)\n", GetLastError());
    return 1;
  }
  DestroyWindow(probe);
  return 0;
}
