// Functions looked up at run time: those a Windows may lack, and those of
// libraries that a program should load only when it needs them (the shell's,
// COM's), so that they are not in its import table. Where a function cannot
// be found, the caller reports failure as the function itself would.
#pragma once
#include <windows.h>

namespace velkor::platform::win32 {

// A function of `library`: by name or, failing that, by `ordinal` (0: none);
// nullptr when it is not there. A library not yet loaded is loaded with
// LoadLibraryExW's `load_flags`.
FARPROC FindLate(const wchar_t* library, const char* name, WORD ordinal = 0,
                 DWORD load_flags = 0);

// FindLate's answer as the function type the caller names.
template <class Function>
Function LateFunction(const wchar_t* library, const char* name, WORD ordinal = 0,
                      DWORD load_flags = 0) {
  return reinterpret_cast<Function>(
      reinterpret_cast<void (*)()>(FindLate(library, name, ordinal, load_flags)));
}

}  // namespace velkor::platform::win32
