// The program's message loop and the loops nested in it (pending events
// between the steps of a run, a modal window): the hidden shortcut for the
// window that owns it, dialog-style keyboard navigation, then dispatch.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace velkor::ui::win32 {

class MessageLoop {
 public:
  // The shortcut table of `target`, translated only while it is the active window.
  void SetAccelerators(HWND target, HACCEL table);
  // A window whose keys work as in a dialog (Tab, Enter on the focused
  // button); hidden ones are passed over. Windows added first are asked first.
  void AddDialogWindow(HWND window);
  void RemoveDialogWindow(HWND window);

  // Until WM_QUIT; returns its exit code.
  int Run();
  // Handles every queued message, running its handlers to their end, and
  // returns when the queue is empty. A WM_QUIT met here is posted again and
  // left to Run.
  void ProcessPending();
  // Handles messages while `window` is visible. False when WM_QUIT came
  // first; it is posted again for the outer loop.
  bool RunWhileVisible(HWND window);

  void Dispatch(MSG& msg);

 private:
  HWND accelerator_target_ = nullptr;
  HACCEL accelerators_ = nullptr;
  std::vector<HWND> dialog_windows_;
};

// Waits until `done` answers true (true) or `timeout_ms` has passed (false;
// platform::Waiter::kNoLimit waits for ever), keeping every window of this
// thread painted and answering what is sent to it (another program's
// SendMessageTimeout included). Posted messages, the user's input among them,
// stay in the queue for the loop that handles them between two steps.
bool WaitKeepingWindowsAlive(const std::function<bool()>& done, std::uint32_t timeout_ms);

}  // namespace velkor::ui::win32
