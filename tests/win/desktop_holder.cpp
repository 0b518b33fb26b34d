// Brings a Wine prefix's desktop up and keeps it up while a test runs.
//
// Wine starts its desktop process (explorer.exe) for the first program of a
// prefix that needs a window, gives it a deadline, and when the deadline is
// missed (a loaded machine) that program gets no window driver at all: every
// CreateWindow fails ("no driver could be loaded", "The explorer process
// failed to start"). And a second after the last program using the desktop
// ends, Wine closes the desktop, so the next program starts it again. A test
// that starts its programs against a desktop this program holds meets
// neither.
//
//   desktop_holder [SECONDS]
//
// Waits until the desktop window answers (for SECONDS, 60 unless given),
// makes a hidden window (so the window driver is known to be loaded), prints
// "ready" on standard output, then keeps its window and answers messages
// until its standard input ends (the caller closed it or died). Exit code 0
// after that; 1 when no window could be made or the desktop did not answer,
// with the reason on standard error.
//
// The Windows tests and end-to-end scenarios hold each prefix's desktop with
// it, and so does the ring that runs the shipped 32-bit build (built for
// each tree's bitness): under the ring's emulated CPU a desktop that closes
// between two cases may miss its deadline when the next one starts it.
#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

DWORD g_main_thread = 0;

// Ends the message loop once standard input has nothing more to give.
DWORD WINAPI WatchInput(void*) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  char buffer[256];
  DWORD got = 0;
  while (input && input != INVALID_HANDLE_VALUE &&
         ReadFile(input, buffer, sizeof buffer, &got, nullptr) && got > 0) {
  }
  PostThreadMessageW(g_main_thread, WM_QUIT, 0, 0);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const long seconds = argc > 1 ? std::wcstol(argv[1], nullptr, 10) : 60;
  const DWORD limit = static_cast<DWORD>(seconds > 0 ? seconds : 60) * 1000;
  g_main_thread = GetCurrentThreadId();
  // The desktop first: asking for its window starts Wine's desktop process
  // when there is none, and waiting for its answer gives a slow start its
  // time. A window made before that loads the window driver at once, and
  // under an emulated CPU that missed the desktop's deadline at every try
  // (seen in the ring: "no driver could be loaded" each time). Not
  // SMTO_ABORTIFHUNG: on a loaded emulated machine the desktop's process may
  // not have run for seconds, which Wine takes for hung (seen).
  DWORD_PTR result = 0;
  const DWORD started = GetTickCount();
  for (;;) {
    const HWND desktop = GetDesktopWindow();
    if (desktop && SendMessageTimeoutW(desktop, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result)) break;
    if (GetTickCount() - started > limit) {
      std::fprintf(stderr, "desktop_holder: the desktop did not answer: error %lu\n",
                   GetLastError());
      return 1;
    }
    Sleep(500);
  }
  // Never shown: it proves that windows can be made, and keeps this program
  // among the desktop's users.
  HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  if (!window) {
    std::fprintf(stderr, "desktop_holder: no window could be made: error %lu\n", GetLastError());
    return 1;
  }
  // The message queue exists before the watcher may post to it.
  MSG msg;
  PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
  const HANDLE watcher = CreateThread(nullptr, 0, WatchInput, nullptr, 0, nullptr);
  if (!watcher) {
    std::fprintf(stderr, "desktop_holder: cannot watch standard input: error %lu\n",
                 GetLastError());
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  DestroyWindow(window);
  return 0;
}
