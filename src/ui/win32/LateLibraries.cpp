#include "ui/win32/LateLibraries.h"

namespace velkor::ui::win32 {

namespace {

constexpr wchar_t kCommonControls[] = L"comctl32.dll";
constexpr wchar_t kCommonDialogs[] = L"comdlg32.dll";

}  // namespace

// Each function below is looked up on the user-interface thread only, once.

bool InitCommonControlsLate() {
  using Init = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
  static const Init init = LateFunction<Init>(kCommonControls, "InitCommonControlsEx");
  if (!init) return false;
  // The bar classes bring the tooltip control, which shows the rows' reasons.
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
  return init(&controls) != FALSE;
}

BOOL SetWindowSubclassLate(HWND window, SUBCLASSPROC proc, UINT_PTR id, DWORD_PTR data) {
  using Set = BOOL(WINAPI*)(HWND, SUBCLASSPROC, UINT_PTR, DWORD_PTR);
  static const Set set = LateFunction<Set>(kCommonControls, "SetWindowSubclass", 410);
  return set ? set(window, proc, id, data) : FALSE;
}

BOOL RemoveWindowSubclassLate(HWND window, SUBCLASSPROC proc, UINT_PTR id) {
  using Remove = BOOL(WINAPI*)(HWND, SUBCLASSPROC, UINT_PTR);
  static const Remove remove = LateFunction<Remove>(kCommonControls, "RemoveWindowSubclass", 412);
  return remove ? remove(window, proc, id) : FALSE;
}

LRESULT DefSubclassProcLate(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) {
  using Default = LRESULT(WINAPI*)(HWND, UINT, WPARAM, LPARAM);
  static const Default next = LateFunction<Default>(kCommonControls, "DefSubclassProc", 413);
  return next ? next(window, msg, wparam, lparam) : DefWindowProcW(window, msg, wparam, lparam);
}

BOOL GetOpenFileNameLate(OPENFILENAMEW* request) {
  using Open = BOOL(WINAPI*)(OPENFILENAMEW*);
  static const Open open = LateFunction<Open>(kCommonDialogs, "GetOpenFileNameW");
  return open ? open(request) : FALSE;
}

}  // namespace velkor::ui::win32
