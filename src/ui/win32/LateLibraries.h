// Functions looked up at run time: any that this Windows may lack (FindLate),
// and the common controls' and common dialogs', looked up the first time they
// are needed. A program started for the unattended check
// never loads those libraries: under Wine, loading them at start-up starts
// the display driver and takes most of the program's start (measured in
// bench/run), and the check needs no window. Where a function cannot be
// found, the call reports failure as the function itself would.
#pragma once
#include <windows.h>
// commctrl.h and commdlg.h need the types of windows.h first.
#include <commctrl.h>
#include <commdlg.h>

namespace velkor::ui::win32 {

// A function of `library` that this Windows may lack: by name or, failing
// that, by `ordinal` (0: none); nullptr when it is not there. A library not
// yet loaded is loaded with LoadLibraryExW's `load_flags`.
FARPROC FindLate(const wchar_t* library, const char* name, WORD ordinal = 0,
                 DWORD load_flags = 0);

// FindLate's answer as the function type the caller names.
template <class Function>
Function LateFunction(const wchar_t* library, const char* name, WORD ordinal = 0,
                      DWORD load_flags = 0) {
  return reinterpret_cast<Function>(
      reinterpret_cast<void (*)()>(FindLate(library, name, ordinal, load_flags)));
}

// The common controls of the program's manifest (version 6) with the tooltip
// control among them, initialised (calling it again does no harm).
bool InitCommonControlsLate();
BOOL SetWindowSubclassLate(HWND window, SUBCLASSPROC proc, UINT_PTR id, DWORD_PTR data);
BOOL RemoveWindowSubclassLate(HWND window, SUBCLASSPROC proc, UINT_PTR id);
LRESULT DefSubclassProcLate(HWND window, UINT msg, WPARAM wparam, LPARAM lparam);
BOOL GetOpenFileNameLate(OPENFILENAMEW* request);

}  // namespace velkor::ui::win32
