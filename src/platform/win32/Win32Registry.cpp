#include "platform/win32/Win32Registry.h"

#include <windows.h>

#include "platform/win32/SystemErrorText.h"
#include "platform/win32/Wide.h"

namespace velkor::platform::win32 {

namespace {

HKEY RootKey(RegRoot root) {
  switch (root) {
    case RegRoot::LocalMachine: return HKEY_LOCAL_MACHINE;
    case RegRoot::ClassesRoot: return HKEY_CLASSES_ROOT;
    case RegRoot::CurrentUser:
    default: return HKEY_CURRENT_USER;
  }
}

REGSAM Access(REGSAM rights) {
#ifdef _WIN64
  // The shipped program is 32-bit and sees the 32-bit view by itself; this
  // build asks for the same view so both read and write the same keys.
  return rights | KEY_WOW64_32KEY;
#else
  return rights;
#endif
}

HKEY AsHkey(KeyHandle key) { return reinterpret_cast<HKEY>(key); }

// What a key is opened with for each use: a check reads values and subkeys;
// a repair reads and sets values.
REGSAM Rights(KeyAccess access) {
  return access == KeyAccess::Change ? KEY_QUERY_VALUE | KEY_SET_VALUE : KEY_READ;
}

bool IsAbsence(LONG rc) { return rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND; }

KeyOpening Opened(HKEY key) {
  KeyOpening opening;
  opening.key = reinterpret_cast<KeyHandle>(key);
  return opening;
}

// Why there is no key: absent, or refused by the key at `at` (from the root).
KeyOpening Refusal(LONG rc, const std::string& at) {
  KeyOpening opening;
  if (IsAbsence(rc)) {
    opening.absent = true;
    return opening;
  }
  opening.error = SystemErrorText(static_cast<unsigned long>(rc));
  if (rc == ERROR_ACCESS_DENIED) {
    opening.denied = true;
    opening.refused_by = at;
  }
  return opening;
}

}  // namespace

KeyOpening Win32Registry::Open(RegRoot root, const std::string& path, bool create,
                                KeyAccess access) {
  const REGSAM rights = Rights(access);
  HKEY key = nullptr;
  LONG rc = RegOpenKeyExW(RootKey(root), Wide(path).c_str(), 0, Access(rights), &key);
  if (rc == ERROR_SUCCESS) return Opened(key);
  if (rc == ERROR_ACCESS_DENIED && access != KeyAccess::Read) {
    // A missing key under one that may only be read: Windows answers
    // "absent", but Wine, asked for the 32-bit view, opens each key along
    // the path with the access asked for and answers "denied". Whether the
    // key is there at all decides.
    HKEY seen = nullptr;
    const LONG there = RegOpenKeyExW(RootKey(root), Wide(path).c_str(), 0, Access(KEY_READ), &seen);
    if (there == ERROR_SUCCESS) RegCloseKey(seen);
    if (IsAbsence(there)) rc = there;
  }
  if (!create || path.empty() || !IsAbsence(rc)) return Refusal(rc, path);

  // The key is missing: it is created under the nearest existing key above
  // it, opened for creating subkeys. Windows asks that key's leave for the
  // creation; asking it here, explicitly, makes Wine ask it too (its own
  // creation does not).
  std::string above = path;
  HKEY parent = nullptr;
  for (;;) {
    const auto slash = above.rfind('\\');
    above = slash == std::string::npos ? std::string() : above.substr(0, slash);
    if (above.empty()) break;
    rc = RegOpenKeyExW(RootKey(root), Wide(above).c_str(), 0, Access(KEY_CREATE_SUB_KEY), &parent);
    if (rc == ERROR_SUCCESS) break;
    if (!IsAbsence(rc)) return Refusal(rc, above);
  }
  const std::string below = above.empty() ? path : path.substr(above.size() + 1);
  rc = RegCreateKeyExW(parent ? parent : RootKey(root), Wide(below).c_str(), 0, nullptr,
                       REG_OPTION_NON_VOLATILE, Access(rights), nullptr, &key, nullptr);
  if (parent) RegCloseKey(parent);
  if (rc == ERROR_SUCCESS) return Opened(key);
  return Refusal(rc, above);
}

KeyOpening Win32Registry::OpenInView(RegRoot root, const std::string& path, RegView view) {
  if (view == RegView::Program) return Open(root, path, false, KeyAccess::Read);
  HKEY key = nullptr;
  const LONG rc =
      RegOpenKeyExW(RootKey(root), Wide(path).c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &key);
  if (rc == ERROR_SUCCESS) return Opened(key);
  return Refusal(rc, path);
}

KeyOpening Win32Registry::OpenInViewToChange(RegRoot root, const std::string& path,
                                              RegView view) {
  if (view == RegView::Program) return Open(root, path, false, KeyAccess::Change);
  HKEY key = nullptr;
  const LONG rc = RegOpenKeyExW(RootKey(root), Wide(path).c_str(), 0,
                                Rights(KeyAccess::Change) | KEY_WOW64_64KEY, &key);
  if (rc == ERROR_SUCCESS) return Opened(key);
  return Refusal(rc, path);
}

void Win32Registry::Close(KeyHandle key) {
  if (key != kNoKey) RegCloseKey(AsHkey(key));
}

ValueInfo Win32Registry::QueryInfo(KeyHandle key, const std::string& name) {
  DWORD type = 0;
  DWORD size = 0;
  const LONG rc = RegQueryValueExW(AsHkey(key), Wide(name).c_str(), nullptr, &type, nullptr, &size);
  if (rc != ERROR_SUCCESS) return {};
  return {true, type, size};
}

ValueData Win32Registry::QueryData(KeyHandle key, const std::string& name,
                                   std::uint32_t capacity) {
  ValueData out;
  out.bytes.resize(capacity);
  DWORD type = 0;
  DWORD size = capacity;
  const LONG rc = RegQueryValueExW(AsHkey(key), Wide(name).c_str(), nullptr, &type,
                                   capacity ? out.bytes.data() : nullptr, &size);
  if (rc != ERROR_SUCCESS || size > capacity) return {};
  out.ok = true;
  out.type = type;
  out.bytes.resize(size);
  return out;
}

bool Win32Registry::SetValue(KeyHandle key, const std::string& name, std::uint32_t type,
                             const std::vector<std::uint8_t>& bytes) {
  if (key == kNoKey) return false;
  return RegSetValueExW(AsHkey(key), Wide(name).c_str(), 0, type, bytes.data(),
                        static_cast<DWORD>(bytes.size())) == ERROR_SUCCESS;
}

std::vector<std::string> Win32Registry::SubkeyNames(KeyHandle key) {
  std::vector<std::string> names;
  // Key names are at most 255 characters.
  wchar_t name[256];
  for (DWORD index = 0;; ++index) {
    DWORD length = 256;
    const LONG rc =
        RegEnumKeyExW(AsHkey(key), index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (rc != ERROR_SUCCESS) break;
    names.push_back(Narrow(name, length));
  }
  return names;
}

KeyOpening Win32Registry::OpenForDelete(RegRoot root, KeyHandle parent, const std::string& path) {
  if (path.empty()) return {};
  HKEY key = nullptr;
  // REG_OPTION_OPEN_LINK: a link is opened as the link, not as its target.
  const LONG rc = RegOpenKeyExW(parent != kNoKey ? AsHkey(parent) : RootKey(root),
                                Wide(path).c_str(), REG_OPTION_OPEN_LINK,
                                Access(DELETE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE), &key);
  if (rc == ERROR_SUCCESS && key != nullptr) return Opened(key);
  return Refusal(rc, path);
}

bool Win32Registry::IsLink(KeyHandle key) {
  DWORD type = REG_NONE;
  return RegQueryValueExW(AsHkey(key), L"SymbolicLinkValue", nullptr, &type, nullptr, nullptr) ==
             ERROR_SUCCESS &&
         type == REG_LINK;
}

std::uint32_t Win32Registry::DeleteKey(KeyHandle key) {
  // RegDeleteKey and RegDeleteTree open the name again and follow a link
  // (Wine's do too), deleting its target; NtDeleteKey deletes the very key
  // of the handle. It is in ntdll on every NT system but not in the import
  // libraries for XP, so it is looked up.
  using NtDeleteKeyFn = LONG(WINAPI*)(HANDLE);
  using RtlNtStatusToDosErrorFn = ULONG(WINAPI*)(LONG);
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  const auto nt_delete_key = reinterpret_cast<NtDeleteKeyFn>(
      reinterpret_cast<void*>(GetProcAddress(ntdll, "NtDeleteKey")));
  const auto to_error = reinterpret_cast<RtlNtStatusToDosErrorFn>(
      reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlNtStatusToDosError")));
  if (nt_delete_key == nullptr) return ERROR_CALL_NOT_IMPLEMENTED;
  const LONG status = nt_delete_key(AsHkey(key));
  if (status == 0) return 0;
  if (to_error) return to_error(status);
  constexpr LONG kStatusAccessDenied = static_cast<LONG>(0xC0000022);
  return status == kStatusAccessDenied ? ERROR_ACCESS_DENIED : ERROR_GEN_FAILURE;
}

std::string Win32Registry::ErrorText(std::uint32_t error) { return SystemErrorText(error); }

}  // namespace velkor::platform::win32
