// The "Sil" buttons over the real registry when a product key holds a link
// to another program's keys, or is one: the wizard must remove the product
// key (the link as a link) and leave the link's target whole. The system's
// own RegDeleteKey and RegDeleteTree follow a link and delete its target.
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0600
#include <gtest/gtest.h>
#include <windows.h>
#include <sddl.h>

#include <string>
#include <vector>

#include "platform/RegistryAccess.h"
#include "profile/ProductProfile.h"
#include "support/StandIns.h"

namespace velkor {
namespace {

using wintest::W;

const wchar_t* const kArp = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Management\\ARPCache";

// The current user's key as the kernel names it: \Registry\User\<SID>.
std::wstring UserKeyName() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  BYTE buffer[512];
  DWORD size = 0;
  std::wstring name;
  if (GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size)) {
    LPWSTR sid = nullptr;
    if (ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &sid)) {
      name = std::wstring(L"\\Registry\\User\\") + sid;
      LocalFree(sid);
    }
  }
  CloseHandle(token);
  return name;
}

// A victim tree: a key with a value, a subkey with a value, a deeper subkey.
struct Victim {
  HKEY root;
  const wchar_t* path;
  REGSAM view;         // the view the tree lives in
  std::wstring kernel;  // the same key as a link names it
};

bool Put(HKEY root, const std::wstring& path, const wchar_t* value, REGSAM view) {
  HKEY key;
  if (RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return false;
  const wchar_t data[] = L"keep";
  const bool ok = RegSetValueExW(key, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(data),
                                 sizeof data) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}

// Every key and value under path, as "key|value" lines; links not followed.
void Dump(HKEY root, const std::wstring& path, REGSAM view, std::vector<std::wstring>& out) {
  HKEY key;
  if (RegOpenKeyExW(root, path.c_str(), REG_OPTION_OPEN_LINK, KEY_READ | view, &key) !=
      ERROR_SUCCESS)
    return;
  out.push_back(path);
  wchar_t name[256];
  for (DWORD i = 0;; ++i) {
    DWORD length = 256;
    if (RegEnumValueW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      break;
    out.push_back(path + L"|" + name);
  }
  std::vector<std::wstring> children;
  for (DWORD i = 0;; ++i) {
    DWORD length = 256;
    if (RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      break;
    children.push_back(name);
  }
  RegCloseKey(key);
  for (const auto& child : children) Dump(root, path + L"\\" + child, view, out);
}

std::vector<std::wstring> Dump(HKEY root, const std::wstring& path, REGSAM view) {
  std::vector<std::wstring> out;
  Dump(root, path, view, out);
  return out;
}

bool MakeLink(HKEY root, const std::wstring& path, const std::wstring& target) {
  HKEY key;
  if (RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_CREATE_LINK,
                      KEY_ALL_ACCESS | KEY_CREATE_LINK | KEY_WOW64_32KEY, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return false;
  // The target without a terminating NUL, as the system wants it.
  const bool ok = RegSetValueExW(key, L"SymbolicLinkValue", 0, REG_LINK,
                                 reinterpret_cast<const BYTE*>(target.data()),
                                 static_cast<DWORD>(target.size() * sizeof(wchar_t))) ==
                  ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}

// The key under this very name (a link opened as itself).
bool Exists(HKEY root, const std::wstring& path) {
  HKEY key;
  if (RegOpenKeyExW(root, path.c_str(), REG_OPTION_OPEN_LINK, KEY_READ | KEY_WOW64_32KEY, &key) !=
      ERROR_SUCCESS)
    return false;
  RegCloseKey(key);
  return true;
}

// Reads the victim's value through the product key: the link is live.
bool ReachesVictim(HKEY root, const std::wstring& through) {
  HKEY key;
  if (RegOpenKeyExW(root, (through + L"\\Deep").c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &key) !=
      ERROR_SUCCESS)
    return false;
  const bool found = RegQueryValueExW(key, L"Inner", nullptr, nullptr, nullptr, nullptr) ==
                     ERROR_SUCCESS;
  RegCloseKey(key);
  return found;
}

struct Button {
  const char* name;
  int row;
  HKEY root;
  std::wstring path;
  const char* info;
};

class RegistryLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(UserKeyName().empty());
    victims_ = {
        {HKEY_LOCAL_MACHINE, L"SOFTWARE\\VelkorVictim", KEY_WOW64_64KEY,
         L"\\Registry\\Machine\\SOFTWARE\\VelkorVictim"},
        {HKEY_CURRENT_USER, L"Software\\VelkorVictim", 0,
         UserKeyName() + L"\\Software\\VelkorVictim"},
    };
    for (const auto& v : victims_) {
      ASSERT_TRUE(Put(v.root, v.path, L"Top", v.view));
      ASSERT_TRUE(Put(v.root, std::wstring(v.path) + L"\\Deep", L"Inner", v.view));
      ASSERT_TRUE(Put(v.root, std::wstring(v.path) + L"\\Deep\\Er", L"Bottom", v.view));
    }
  }
  void TearDown() override {
    // With the wizard's own delete: the system's would follow the links.
    platform::win32::Win32Registry registry;
    platform::RegistryAccess access(registry);
    access.SelectRoot(profile::RegRoot::LocalMachine);
    access.DeletePath(profile::kZuvKey.path);
    access.DeletePath(profile::kVelkorKey.path);
    access.SelectRoot(profile::RegRoot::CurrentUser);
    access.DeletePath(profile::kKavrisoKey.path);
    for (const auto& v : victims_) RegDeleteKeyExW(v.root, v.path, v.view, 0);
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\VelkorVictim");
    HKEY machine;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE", 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY,
                      &machine) == ERROR_SUCCESS) {
      RegDeleteTreeW(machine, L"VelkorVictim");
      RegCloseKey(machine);
    }
  }
  std::vector<Victim> victims_;
};

TEST_F(RegistryLinks, EachSilRemovesTheProductKeyAndLeavesTheLinkTargetWhole) {
  const Button buttons[] = {
      {"ZUV", 1, HKEY_LOCAL_MACHINE, std::wstring(kArp) + L"\\ZUV", "ZUV-R Silindi"},
      {"VELKOR", 2, HKEY_LOCAL_MACHINE, std::wstring(kArp) + L"\\VELKOR", "VELKOR-R Silindi"},
      {"KAVRISO", 3, HKEY_CURRENT_USER, L"KAVRISOV2", "KAVRISO-R Silindi"},
  };
  const struct {
    const char* name;
    const wchar_t* link;  // under the product key; empty: the product key itself
  } shapes[] = {{"a link inside the key", L"\\Link"},
                {"a link deep inside the key", L"\\Sub\\Deeper\\Link"},
                {"the key itself a link", L""}};
  for (const auto& button : buttons) {
    for (const auto& shape : shapes) {
      for (const auto& victim : victims_) {
        SCOPED_TRACE(::testing::Message() << button.name << ", " << shape.name << ", victim "
                                          << wintest::U(victim.kernel));
        const std::wstring link = button.path + shape.link;
        if (*shape.link) {
          ASSERT_TRUE(Put(button.root, button.path, L"SERVER", KEY_WOW64_32KEY));
          ASSERT_TRUE(Put(button.root, button.path + L"\\Sub\\Deeper", L"x", KEY_WOW64_32KEY));
        }
        ASSERT_TRUE(MakeLink(button.root, link, victim.kernel));
        ASSERT_TRUE(ReachesVictim(button.root, link)) << "the link does not work";
        const auto before = Dump(victim.root, victim.path, victim.view);
        ASSERT_EQ(before.size(), 6u);

        wintest::RealWizard wizard("C:\\Setup\\Sihirbaz.exe");
        wizard.view.confirm_answers = {true};
        wizard.Run([&](ui::WizardWindow& w) { w.OnPress(ui::RowButton(button.row, 1)); });

        EXPECT_EQ(wizard.view.infos, std::vector<std::string>{button.info});
        EXPECT_TRUE(wizard.view.errors.empty());
        EXPECT_FALSE(Exists(button.root, button.path)) << "the product key is still there";
        EXPECT_FALSE(Exists(button.root, link)) << "the link is still there";
        EXPECT_EQ(Dump(victim.root, victim.path, victim.view), before) << "the victim changed";
      }
    }
  }
}

}  // namespace
}  // namespace velkor
