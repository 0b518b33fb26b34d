// Registry set-up for the Windows tests, in the 32-bit view the wizard sees.
#pragma once
#include <windows.h>

#include <string>

namespace velkor::wintest {

inline bool SetRegString(HKEY root, const std::wstring& path, const wchar_t* name,
                         const std::wstring& text, REGSAM view = KEY_WOW64_32KEY) {
  HKEY key;
  if (RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return false;
  const LONG rc = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                 static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

inline bool SetRegDword(HKEY root, const std::wstring& path, const wchar_t* name, DWORD value) {
  HKEY key;
  if (RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY,
                      nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  const LONG rc =
      RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

inline bool AddRegKey(HKEY root, const std::wstring& path, REGSAM view = KEY_WOW64_32KEY) {
  HKEY key;
  if (RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return false;
  RegCloseKey(key);
  return true;
}

// Removes a leaf key from both views; absent keys are fine.
inline void DropRegKey(HKEY root, const std::wstring& path) {
  RegDeleteKeyExW(root, path.c_str(), KEY_WOW64_32KEY, 0);
  RegDeleteKeyExW(root, path.c_str(), KEY_WOW64_64KEY, 0);
}

}  // namespace velkor::wintest
