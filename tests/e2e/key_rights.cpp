// Sets and tries the security of a registry key, in the 32-bit view the
// wizard sees, for the scenarios that show the wizard as a program that is
// not elevated meets the machine's keys. Wine keeps a key's security only in
// its running server: the scenario keeps it running between the two.
//
//   key_rights set KEY SDDL   set the key's DACL from an SDDL text
//   key_rights full KEY       print what opening the key with every right
//                             answers (0: granted, 5: access denied)
//
// KEY starts with HKLM\, HKCU\ or HKCR\. Exit code 0 on success, 1 when the
// system refused, 2 on bad usage.
#include <windows.h>
#include <sddl.h>

#include <cstdio>
#include <string>

namespace {

bool Split(const std::wstring& key, HKEY& root, std::wstring& path) {
  const struct {
    const wchar_t* prefix;
    HKEY root;
  } roots[] = {{L"HKLM\\", HKEY_LOCAL_MACHINE},
               {L"HKCU\\", HKEY_CURRENT_USER},
               {L"HKCR\\", HKEY_CLASSES_ROOT}};
  for (const auto& r : roots) {
    const std::wstring prefix = r.prefix;
    if (key.compare(0, prefix.size(), prefix) == 0) {
      root = r.root;
      path = key.substr(prefix.size());
      return true;
    }
  }
  return false;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  HKEY root = nullptr;
  std::wstring path;
  if (argc < 3 || !Split(argv[2], root, path)) {
    std::fprintf(stderr, "usage: key_rights set KEY SDDL | key_rights full KEY\n");
    return 2;
  }
  const std::wstring verb = argv[1];
  if (verb == L"full") {
    HKEY key = nullptr;
    const LONG rc =
        RegOpenKeyExW(root, path.c_str(), 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, &key);
    if (rc == ERROR_SUCCESS) RegCloseKey(key);
    std::printf("%ld\n", rc);
    return 0;
  }
  if (verb != L"set" || argc < 4) return 2;
  HKEY key = nullptr;
  LONG rc = RegOpenKeyExW(root, path.c_str(), 0, WRITE_DAC | KEY_WOW64_32KEY, &key);
  if (rc != ERROR_SUCCESS) {
    std::fprintf(stderr, "key_rights: the key did not open: %ld\n", rc);
    return 1;
  }
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(argv[3], SDDL_REVISION_1, &descriptor,
                                                            nullptr)) {
    RegCloseKey(key);
    std::fprintf(stderr, "key_rights: not an SDDL text\n");
    return 2;
  }
  rc = RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor);
  LocalFree(descriptor);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS) std::fprintf(stderr, "key_rights: refused: %ld\n", rc);
  return rc == ERROR_SUCCESS ? 0 : 1;
}
