// RegistryAccess over the real registry of a throwaway Wine prefix.
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0600  // RegDeleteTreeW for cleaning up
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/AppError.h"
#include "platform/RegistryAccess.h"
#include "platform/win32/Win32Registry.h"

namespace velkor {
namespace {

using platform::AppError;
using platform::KeyAccess;
using platform::RegistryAccess;
using profile::RegRoot;

// Every test works in a scratch key of its own, removed afterwards.
class RealRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    scratch_ = L"Software\\VelkorTest\\" + std::wstring(name.begin(), name.end());
    HKEY key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, scratch_.c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  void TearDown() override {
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\VelkorTest");
  }
  std::string Scratch() const { return std::string(scratch_.begin(), scratch_.end()); }
  void SetRaw(const wchar_t* name, DWORD type, const void* data, DWORD size,
              REGSAM view = KEY_WOW64_32KEY) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, scratch_.c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS | view, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  std::wstring scratch_;
  platform::win32::Win32Registry backend_;
};

TEST_F(RealRegistry, ReadsStringKindsAsStored) {
  const wchar_t sz[] = L"C:\\Program Files\\VELKOR\\";
  SetRaw(L"Sz", REG_SZ, sz, sizeof sz);
  const wchar_t expand[] = L"%SystemRoot%\\x";
  SetRaw(L"Expand", REG_EXPAND_SZ, expand, sizeof expand);
  const wchar_t no_nul[] = {L'a', L'b', L'c'};
  SetRaw(L"NoNul", REG_SZ, no_nul, sizeof no_nul);
  const char odd[] = {'a', 0, 'b', 0, 'c'};
  SetRaw(L"Odd", REG_SZ, odd, sizeof odd);
  const wchar_t inner[] = L"ab\0cd";
  SetRaw(L"Inner", REG_SZ, inner, sizeof inner);
  const wchar_t turkish[] = L"\u00c7a\u011f\u0131 \u015eube";
  SetRaw(L"Turkish", REG_SZ, turkish, sizeof turkish);
  SetRaw(L"EmptyDword", REG_DWORD, nullptr, 0);

  RegistryAccess access(backend_);
  ASSERT_TRUE(access.OpenPath(Scratch(), false, KeyAccess::Read));
  EXPECT_EQ(access.ReadText("sz"), "C:\\Program Files\\VELKOR\\");
  EXPECT_EQ(access.ReadText("EXPAND"), "%SystemRoot%\\x");
  EXPECT_EQ(access.ReadText("NoNul"), "abc");
  EXPECT_EQ(access.ReadText("Odd"), "ab");
  EXPECT_EQ(access.ReadText("Inner"), "ab");
  EXPECT_EQ(access.ReadText("Turkish"), "Çağı Şube");
  EXPECT_EQ(access.ReadText("EmptyDword"), "");
  EXPECT_EQ(access.ReadText("Absent"), "");
}

TEST_F(RealRegistry, OtherTypesWithDataRaiseTheReadError) {
  const DWORD dword = 1;
  SetRaw(L"Dword", REG_DWORD, &dword, sizeof dword);
  const BYTE binary[] = {1, 2, 3};
  SetRaw(L"Binary", REG_BINARY, binary, sizeof binary);
  const wchar_t multi[] = L"a\0b\0";
  SetRaw(L"Multi", REG_MULTI_SZ, multi, sizeof multi);
  const ULONGLONG qword = 5;
  SetRaw(L"Qword", REG_QWORD, &qword, sizeof qword);
  RegistryAccess access(backend_);
  ASSERT_TRUE(access.OpenPath(Scratch(), false, KeyAccess::Read));
  for (const char* name : {"Dword", "Binary", "Multi", "Qword"}) {
    try {
      access.ReadText(name);
      ADD_FAILURE() << name << " raised nothing";
    } catch (const AppError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("Invalid data type for '") + name + "'");
    }
  }
}

TEST_F(RealRegistry, ReadsAOneMegabyteValue) {
  std::wstring big(512 * 1024 - 1, L'x');
  SetRaw(L"Big", REG_SZ, big.c_str(), static_cast<DWORD>((big.size() + 1) * sizeof(wchar_t)));
  RegistryAccess access(backend_);
  ASSERT_TRUE(access.OpenPath(Scratch(), false, KeyAccess::Read));
  EXPECT_EQ(access.ReadText("Big"), std::string(big.size(), 'x'));
}

TEST_F(RealRegistry, WritesRegSzWithItsTerminator) {
  RegistryAccess access(backend_);
  ASSERT_TRUE(access.OpenPath(Scratch(), false, KeyAccess::Change));
  access.WriteText("SERVER", "1");
  HKEY key;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, scratch_.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &key),
            ERROR_SUCCESS);
  DWORD type = 0;
  BYTE data[16] = {};
  DWORD size = sizeof data;
  ASSERT_EQ(RegQueryValueExW(key, L"Server", nullptr, &type, data, &size), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(data[0], '1');
  EXPECT_EQ(data[2], 0);
}

TEST_F(RealRegistry, DeletePathRemovesNestedSubkeys) {
  RegistryAccess access(backend_);
  ASSERT_TRUE(access.OpenPath(Scratch() + "\\A\\B\\C", true, KeyAccess::Change));
  access.WriteText("x", "1");
  ASSERT_TRUE(access.OpenPath(Scratch() + "\\A\\D", true, KeyAccess::Read));
  access.ClosePath();
  EXPECT_TRUE(access.DeletePath(Scratch() + "\\A").deleted);
  EXPECT_TRUE(access.Open(Scratch() + "\\A", false, KeyAccess::Read).absent);
  EXPECT_TRUE(access.OpenPath(Scratch(), false, KeyAccess::Read));
  const platform::KeyDeletion again = access.DeletePath(Scratch() + "\\A");
  EXPECT_FALSE(again.deleted);
  EXPECT_EQ(again.refused_key, "");
}

TEST_F(RealRegistry, SeesThe32BitViewOnly) {
  const wchar_t only64[] = L"64";
  SetRaw(L"Only64", REG_SZ, only64, sizeof only64, KEY_WOW64_64KEY);
  const wchar_t only32[] = L"32";
  SetRaw(L"Only32", REG_SZ, only32, sizeof only32, KEY_WOW64_32KEY);
  // HKCU\Software is shared between the views; HKLM\Software is redirected.
  HKEY key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\VelkorViewTest", 0, nullptr, 0,
                            KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(key, L"Where", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"64"), 6);
  RegCloseKey(key);
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\VelkorViewTest", 0, nullptr, 0,
                            KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(key, L"Where", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"32"), 6);
  RegCloseKey(key);
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\VelkorOnly64", 0, nullptr, 0,
                            KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(key);

  RegistryAccess access(backend_);
  access.SelectRoot(RegRoot::LocalMachine);
  ASSERT_TRUE(access.OpenPath("\\Software\\VelkorViewTest", false, KeyAccess::Read));
  EXPECT_EQ(access.ReadText("Where"), "32");
  EXPECT_FALSE(access.OpenPath("\\Software\\VelkorOnly64", false, KeyAccess::Read));
  // A key created under missing keys is created in the same view.
  ASSERT_TRUE(
      access.OpenPath("\\Software\\VelkorViewTest\\New\\Deeper", true, KeyAccess::Change));
  access.ClosePath();
  for (const REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
    const LONG rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\VelkorViewTest\\New\\Deeper",
                                  0, KEY_READ | view, &key);
    if (rc == ERROR_SUCCESS) RegCloseKey(key);
    EXPECT_EQ(rc, view == KEY_WOW64_32KEY ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND) << view;
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, L"Software\\VelkorViewTest\\New\\Deeper", view, 0);
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, L"Software\\VelkorViewTest\\New", view, 0);
  }
  RegDeleteKeyExW(HKEY_LOCAL_MACHINE, L"Software\\VelkorViewTest", KEY_WOW64_32KEY, 0);
  RegDeleteKeyExW(HKEY_LOCAL_MACHINE, L"Software\\VelkorViewTest", KEY_WOW64_64KEY, 0);
  RegDeleteKeyExW(HKEY_LOCAL_MACHINE, L"Software\\VelkorOnly64", KEY_WOW64_64KEY, 0);
}

// A repair of the instance's settings changes a value in the view that
// holds the instance, and only there; a key that is not there is said so.
TEST_F(RealRegistry, ChangesAValueInTheViewAsked) {
  const DWORD zero = 0;
  for (const REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\VelkorTcpTest", 0, nullptr, 0,
                              KEY_ALL_ACCESS | view, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, L"Enabled", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&zero), 4);
    RegCloseKey(key);
  }
  const auto enabled = [](REGSAM view) {
    DWORD value = 99, size = sizeof value;
    HKEY key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\VelkorTcpTest", 0, KEY_READ | view, &key) ==
        ERROR_SUCCESS) {
      RegQueryValueExW(key, L"Enabled", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
      RegCloseKey(key);
    }
    return value;
  };
  const struct {
    platform::RegView view;
    DWORD in32, in64;
  } cases[] = {{platform::RegView::Native, 0, 1}, {platform::RegView::Program, 1, 1}};
  for (const auto& c : cases) {
    const platform::KeyOpening opened =
        backend_.OpenInViewToChange(RegRoot::LocalMachine, "Software\\VelkorTcpTest", c.view);
    ASSERT_NE(opened.key, platform::kNoKey) << opened.error;
    EXPECT_TRUE(backend_.SetValue(opened.key, "Enabled", platform::kRegDword, {1, 0, 0, 0}));
    backend_.Close(opened.key);
    EXPECT_EQ(enabled(KEY_WOW64_32KEY), c.in32);
    EXPECT_EQ(enabled(KEY_WOW64_64KEY), c.in64);
  }
  const platform::KeyOpening absent = backend_.OpenInViewToChange(
      RegRoot::LocalMachine, "Software\\VelkorNoSuchKey", platform::RegView::Native);
  EXPECT_EQ(absent.key, platform::kNoKey);
  EXPECT_TRUE(absent.absent);
  RegDeleteKeyExW(HKEY_LOCAL_MACHINE, L"Software\\VelkorTcpTest", KEY_WOW64_32KEY, 0);
  RegDeleteKeyExW(HKEY_LOCAL_MACHINE, L"Software\\VelkorTcpTest", KEY_WOW64_64KEY, 0);
}

}  // namespace
}  // namespace velkor
