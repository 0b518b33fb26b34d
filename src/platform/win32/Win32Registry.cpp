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

}  // namespace

KeyHandle Win32Registry::Open(RegRoot root, const std::string& path, bool create) {
  if (!create) return OpenExisting(root, path).key;
  HKEY key = nullptr;
  const LONG rc = RegCreateKeyExW(RootKey(root), Wide(path).c_str(), 0, nullptr,
                                  REG_OPTION_NON_VOLATILE, Access(KEY_ALL_ACCESS), nullptr, &key,
                                  nullptr);
  if (rc != ERROR_SUCCESS || key == nullptr) return kNoKey;
  return reinterpret_cast<KeyHandle>(key);
}

KeyOpening Win32Registry::OpenExisting(RegRoot root, const std::string& path) {
  HKEY key = nullptr;
  const LONG rc = RegOpenKeyExW(RootKey(root), Wide(path).c_str(), 0, Access(KEY_ALL_ACCESS), &key);
  KeyOpening opening;
  if (rc == ERROR_SUCCESS && key != nullptr) {
    opening.key = reinterpret_cast<KeyHandle>(key);
  } else if (rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND) {
    opening.absent = true;
  } else {
    opening.error = SystemErrorText(static_cast<unsigned long>(rc));
  }
  return opening;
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

KeyHandle Win32Registry::OpenForDelete(RegRoot root, KeyHandle parent, const std::string& path) {
  if (path.empty()) return kNoKey;
  HKEY key = nullptr;
  // REG_OPTION_OPEN_LINK: a link is opened as the link, not as its target.
  const LONG rc = RegOpenKeyExW(parent != kNoKey ? AsHkey(parent) : RootKey(root),
                                Wide(path).c_str(), REG_OPTION_OPEN_LINK,
                                Access(DELETE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE), &key);
  if (rc != ERROR_SUCCESS || key == nullptr) return kNoKey;
  return reinterpret_cast<KeyHandle>(key);
}

bool Win32Registry::IsLink(KeyHandle key) {
  DWORD type = REG_NONE;
  return RegQueryValueExW(AsHkey(key), L"SymbolicLinkValue", nullptr, &type, nullptr, nullptr) ==
             ERROR_SUCCESS &&
         type == REG_LINK;
}

bool Win32Registry::DeleteKey(KeyHandle key) {
  // RegDeleteKey and RegDeleteTree open the name again and follow a link
  // (Wine's do too), deleting its target; NtDeleteKey deletes the very key
  // of the handle. It is in ntdll on every NT system but not in the import
  // libraries for XP, so it is looked up.
  using NtDeleteKeyFn = LONG(WINAPI*)(HANDLE);
  const auto nt_delete_key = reinterpret_cast<NtDeleteKeyFn>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtDeleteKey")));
  return nt_delete_key != nullptr && nt_delete_key(AsHkey(key)) == 0;
}

}  // namespace velkor::platform::win32
