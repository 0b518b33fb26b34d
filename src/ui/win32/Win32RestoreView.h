// The restore window on Win32: created hidden at start-up, owned by the
// wizard, shown modally over it by the hidden shortcut, hidden again by its
// close box. The restore itself belongs to the window's logic, reached
// through OnRestorePressed.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "ui/RestoreView.h"
#include "ui/win32/BaseWindow.h"
#include "ui/win32/MessageLoop.h"

namespace velkor::ui::win32 {

class Win32RestoreView : public RestoreView, public BaseWindow<Win32RestoreView> {
 public:
  explicit Win32RestoreView(std::string application_title) : title_(std::move(application_title)) {}
  ~Win32RestoreView() override;
  Win32RestoreView(const Win32RestoreView&) = delete;
  Win32RestoreView& operator=(const Win32RestoreView&) = delete;

  // Hidden, owned by `owner`, laid out at the DPI of the monitor it opens
  // on, in the layout's font at that DPI (a font of its own, which follows
  // its DPI). `icon` must outlive the program's windows (load it LR_SHARED).
  bool Create(HWND owner, HICON icon);
  // What "Attach Başlat" runs; an error it raises goes to the default error report.
  void OnRestorePressed(std::function<void()> handler) { on_restore_ = std::move(handler); }

  // RestoreView
  void ShowInfo(const std::string& text) override;
  bool WaitUntil(const std::function<bool()>& done, std::uint32_t timeout_ms) override;

  LRESULT HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam);
  // Moved to a monitor of another DPI: laid out again at `dpi`.
  void OnDpiChanged(int dpi, const RECT& suggested);
  void ReportUnexpected(const std::string& message);

  static constexpr int kRestoreButtonId = 101;

 private:

  std::string title_;
  std::function<void()> on_restore_;
  HWND button_ = nullptr;
  HFONT font_ = nullptr;
  // While the restore runs, a press sent straight to the button is queued
  // again, to be handled once it has ended.
  bool waiting_ = false;
};

}  // namespace velkor::ui::win32
