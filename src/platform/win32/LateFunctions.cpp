#include "platform/win32/LateFunctions.h"

namespace velkor::platform::win32 {

FARPROC FindLate(const wchar_t* library, const char* name, WORD ordinal, DWORD load_flags) {
  HMODULE module = GetModuleHandleW(library);
  if (!module) module = LoadLibraryExW(library, nullptr, load_flags);
  if (!module) return nullptr;
  FARPROC found = GetProcAddress(module, name);
  if (!found && ordinal) found = GetProcAddress(module, MAKEINTRESOURCEA(ordinal));
  return found;
}

}  // namespace velkor::platform::win32
