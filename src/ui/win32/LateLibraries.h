// The common controls' and common dialogs' functions, looked up the first
// time they are needed (platform/win32/LateFunctions.h looks them up). A
// program started for the unattended check never loads those libraries:
// under Wine, loading them at start-up starts the display driver and takes
// most of the program's start (measured in bench/run), and the check needs
// no window. Where a function cannot be found, the call reports failure as
// the function itself would.
#pragma once
#include <windows.h>
// commctrl.h and commdlg.h need the types of windows.h first.
#include <commctrl.h>
#include <commdlg.h>

#include "platform/win32/LateFunctions.h"

namespace velkor::ui::win32 {

using platform::win32::LateFunction;

// The common controls of the program's manifest (version 6) with the tooltip
// control among them, initialised (calling it again does no harm).
bool InitCommonControlsLate();
BOOL SetWindowSubclassLate(HWND window, SUBCLASSPROC proc, UINT_PTR id, DWORD_PTR data);
BOOL RemoveWindowSubclassLate(HWND window, SUBCLASSPROC proc, UINT_PTR id);
LRESULT DefSubclassProcLate(HWND window, UINT msg, WPARAM wparam, LPARAM lparam);
BOOL GetOpenFileNameLate(OPENFILENAMEW* request);

}  // namespace velkor::ui::win32
