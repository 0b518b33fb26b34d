#include "ui/win32/MessageLoop.h"

#include <algorithm>

#include "platform/Threads.h"

namespace velkor::ui::win32 {

void MessageLoop::SetAccelerators(HWND target, HACCEL table) {
  accelerator_target_ = target;
  accelerators_ = table;
}

void MessageLoop::AddDialogWindow(HWND window) { dialog_windows_.push_back(window); }

void MessageLoop::RemoveDialogWindow(HWND window) {
  dialog_windows_.erase(std::remove(dialog_windows_.begin(), dialog_windows_.end(), window),
                        dialog_windows_.end());
}

int MessageLoop::Run() {
  MSG msg{};
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) Dispatch(msg);
  return static_cast<int>(msg.wParam);
}

void MessageLoop::ProcessPending() {
  MSG msg{};
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Leave the end of the program to the main loop.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    Dispatch(msg);
  }
}

bool MessageLoop::RunWhileVisible(HWND window) {
  MSG msg{};
  while (IsWindowVisible(window)) {
    if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
    Dispatch(msg);
  }
  return true;
}

void MessageLoop::Dispatch(MSG& msg) {
  // The hidden shortcut works only while its window is the active one.
  if (accelerator_target_ && accelerators_ && GetActiveWindow() == accelerator_target_ &&
      TranslateAcceleratorW(accelerator_target_, accelerators_, &msg)) {
    return;
  }
  for (HWND window : dialog_windows_) {
    if (IsWindow(window) && IsWindowVisible(window) && IsDialogMessageW(window, &msg)) return;
  }
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

bool WaitKeepingWindowsAlive(const std::function<bool()>& done, std::uint32_t timeout_ms) {
  // Short slices, so that work that ends is seen soon and a sent message is
  // answered within a few milliseconds.
  constexpr DWORD kSliceMs = 10;
  // A window that does not validate itself must not hold the wait.
  constexpr int kPaintsPerSlice = 64;
  const DWORD start = GetTickCount();
  for (;;) {
    if (done()) return true;
    const DWORD elapsed = GetTickCount() - start;
    DWORD slice = kSliceMs;
    if (timeout_ms != platform::Waiter::kNoLimit) {
      if (elapsed >= timeout_ms) return false;
      slice = std::min<DWORD>(slice, timeout_ms - elapsed);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, slice, QS_PAINT | QS_SENDMESSAGE);
    MSG msg;
    // Any look at the queue delivers the messages sent to this thread.
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    for (int i = 0; i < kPaintsPerSlice && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE | PM_QS_PAINT);
         ++i)
      DispatchMessageW(&msg);
  }
}

}  // namespace velkor::ui::win32
