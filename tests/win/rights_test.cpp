// The wizard over the real registry as a program that is not elevated meets
// it on Windows with User Account Control: the product's keys may be read
// and not changed. Wine enforces a key's DACL as Windows does, but its token
// holds every privilege and is still granted DELETE, WRITE_DAC and
// WRITE_OWNER where the DACL allows only reading; these keys therefore deny
// those three outright, as Windows does to such a program. Wine keeps a
// key's security only in its running server, so everything here happens in
// this one process, which keeps the server up from the first DACL set to
// the last check.
#include <gtest/gtest.h>
#include <windows.h>
#include <sddl.h>

#include <functional>
#include <string>
#include <vector>

#include "support/RegistrySetup.h"
#include "support/StandIns.h"

namespace velkor {
namespace {

using wintest::RealWizard;

const wchar_t* const kArpCache =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Management\\ARPCache";
const std::wstring kZuv = std::wstring(kArpCache) + L"\\ZUV";
const std::wstring kVelkor = std::wstring(kArpCache) + L"\\VELKOR";
const std::wstring kSqlCache = std::wstring(kArpCache) + L"\\Microsoft SQL Server 2005";
const wchar_t* const kKavriso = L"KAVRISOV2";
const std::string kArpCacheName =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Management\\ARPCache";
const std::string kZuvName = kArpCacheName + "\\ZUV";
const std::string kVelkorName = kArpCacheName + "\\VELKOR";
const std::string kKavrisoName = "HKEY_CURRENT_USER\\KAVRISOV2";

// Everyone may read; nobody may change, delete, or change the security.
const wchar_t* const kReadOnly = L"D:P(D;;SDWDWO;;;WD)(A;;KR;;;WD)";
const wchar_t* const kOpen = L"D:P(A;;KA;;;WD)";

bool SetSecurity(HKEY root, const std::wstring& path, const wchar_t* sddl) {
  HKEY key;
  if (RegOpenKeyExW(root, path.c_str(), 0, WRITE_DAC | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS)
    return false;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  bool ok = ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1,
                                                                 &descriptor, nullptr) &&
            RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor) == ERROR_SUCCESS;
  if (descriptor) LocalFree(descriptor);
  RegCloseKey(key);
  return ok;
}

// What the system answers a program that asks for every right on the key.
LONG FullAccessAnswer(HKEY root, const std::wstring& path) {
  HKEY key;
  const LONG rc = RegOpenKeyExW(root, path.c_str(), 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, &key);
  if (rc == ERROR_SUCCESS) RegCloseKey(key);
  return rc;
}

bool KeyThere(HKEY root, const std::wstring& path) {
  HKEY key;
  const LONG rc = RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &key);
  if (rc == ERROR_SUCCESS) RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

std::wstring ValueOf(HKEY root, const std::wstring& path, const wchar_t* name) {
  HKEY key;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS)
    return L"<no key>";
  wchar_t data[256] = {};
  DWORD size = sizeof data - sizeof(wchar_t);
  const LONG rc = RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(data),
                                   &size);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS ? std::wstring(data) : L"<no value>";
}

// The product installed, its keys (and the key they live in) read-only.
class ReadOnlyProduct : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(wintest::SetRegString(HKEY_LOCAL_MACHINE, kZuv, L"SERVER", L"1"));
    ASSERT_TRUE(wintest::SetRegString(HKEY_LOCAL_MACHINE, kVelkor, L"Path", L"C:\\VELKOR\\"));
    ASSERT_TRUE(wintest::AddRegKey(HKEY_LOCAL_MACHINE, kSqlCache));
    ASSERT_TRUE(wintest::AddRegKey(HKEY_CURRENT_USER, kKavriso));
  }
  void TearDown() override {
    for (const auto& key : Keys()) SetSecurity(key.first, key.second, kOpen);
    for (const auto& key : Keys())
      if (key.second != kArpCache) wintest::DropRegKey(key.first, key.second);
  }
  static std::vector<std::pair<HKEY, std::wstring>> Keys() {
    return {{HKEY_LOCAL_MACHINE, kZuv},
            {HKEY_LOCAL_MACHINE, kVelkor},
            {HKEY_LOCAL_MACHINE, kSqlCache},
            {HKEY_LOCAL_MACHINE, kArpCache},
            {HKEY_CURRENT_USER, kKavriso}};
  }
  void MakeReadOnly() {
    for (const auto& key : Keys()) {
      if (!KeyThere(key.first, key.second)) continue;
      ASSERT_TRUE(SetSecurity(key.first, key.second, kReadOnly)) << wintest::U(key.second);
      // The DACL holds: what the wizard used to ask for is refused.
      ASSERT_EQ(FullAccessAnswer(key.first, key.second), ERROR_ACCESS_DENIED)
          << wintest::U(key.second);
    }
  }
};

TEST_F(ReadOnlyProduct, EveryCheckSeesWhatIsThere) {
  MakeReadOnly();
  RealWizard wizard("C:\\Setup\\Sihirbaz.exe");
  wizard.Run([](ui::WizardWindow& w) { w.RunAllChecks(); });
  const struct {
    int row;
    const char* text;
  } rows[] = {{1, "Bulundu"}, {2, "Bulundu"}, {3, "Bulundu"},
              {4, "Server"},  {5, "C:\\VELKOR\\"}, {9, "Bulundu"}};
  for (const auto& r : rows) {
    EXPECT_EQ(wizard.view.TextOf(ui::RowField(r.row)), r.text) << "row " << r.row;
    EXPECT_EQ(wizard.window.Reason(r.row), "") << "row " << r.row;
  }
  EXPECT_TRUE(wizard.view.errors.empty());
}

struct Refusal {
  const char* name;
  ui::Ctl button;
  std::function<void(RealWizard&)> prepare;
  std::string starts;  // what the box says first; the system's text for "denied" follows
  std::function<void()> unchanged;
};

// Each repair on such a key (and a creation under such a key) says what
// failed and why, and changes nothing.
TEST_F(ReadOnlyProduct, EveryRepairIsRefusedWithWhyAndChangesNothing) {
  const auto confirm = [](RealWizard& w) { w.view.confirm_answers = {true}; };
  const auto flag_stays = [] { EXPECT_TRUE(ValueOf(HKEY_LOCAL_MACHINE, kZuv, L"SERVER") == L"1"); };
  const Refusal refusals[] = {
      {"Sil ZUV", ui::RowButton(1, 1), confirm,
       "ZUV-R Silinemedi: " + kZuvName + " kayıt defteri anahtarı silinemedi: ", flag_stays},
      {"Sil VELKOR", ui::RowButton(2, 1), confirm,
       "VELKOR-R Silinemedi: " + kVelkorName + " kayıt defteri anahtarı silinemedi: ",
       [] { EXPECT_TRUE(KeyThere(HKEY_LOCAL_MACHINE, kVelkor)); }},
      {"Sil KAVRISO", ui::RowButton(3, 1), confirm,
       "KAVRISO-R Silinemedi: " + kKavrisoName + " kayıt defteri anahtarı silinemedi: ",
       [] { EXPECT_TRUE(KeyThere(HKEY_CURRENT_USER, kKavriso)); }},
      {"Olustur ZUV", ui::RowButton(1, 2), [](RealWizard&) {},
       "Failed to set data for 'Server': " + kZuvName +
           " kayıt defteri anahtarı değiştirilmek üzere açılamadı: ",
       flag_stays},
      {"Degistir", ui::RowButton(4, 1), [](RealWizard&) {},
       "Failed to set data for 'SERVER': " + kZuvName +
           " kayıt defteri anahtarı değiştirilmek üzere açılamadı: ",
       flag_stays},
      {"Onar", ui::RowButton(5, 1),
       [](RealWizard& w) {
         w.view.dialog_answers = {"D:\\New\\VELKOR.EXE"};
         w.view.confirm_answers = {true};
       },
       "Failed to set data for 'PATH': " + kVelkorName +
           " kayıt defteri anahtarı değiştirilmek üzere açılamadı: ",
       [] { EXPECT_TRUE(ValueOf(HKEY_LOCAL_MACHINE, kVelkor, L"Path") == L"C:\\VELKOR\\"); }},
  };
  MakeReadOnly();
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.name);
    RealWizard wizard("C:\\Setup\\Sihirbaz.exe");
    r.prepare(wizard);
    wizard.Run([&](ui::WizardWindow& w) { w.OnPress(r.button); });
    ASSERT_EQ(wizard.view.errors.size(), 1u);
    const std::string& box = wizard.view.errors[0];
    EXPECT_EQ(box.substr(0, r.starts.size()), r.starts) << box;
    // The system's own text, then its number.
    EXPECT_NE(box.find("(hata 5)"), std::string::npos) << box;
    EXPECT_TRUE(wizard.view.infos.empty());
    r.unchanged();
    EXPECT_FALSE(wizard.Written(ui::RowField(5)) &&
                 wizard.view.TextOf(ui::RowField(5)) == "D:\\New\\")
        << "row 5 left showing a folder that was not recorded";
  }
}

// "Oluştur" for a key that is missing, under a key that may only be read.
TEST_F(ReadOnlyProduct, CreatingUnderAKeyThatMayOnlyBeReadIsRefused) {
  const struct {
    ui::Ctl button;
    const std::wstring* key;
    std::string starts;
  } cases[] = {
      {ui::RowButton(1, 2), &kZuv,
       "Failed to set data for 'Server': " + kZuvName + " kayıt defteri anahtarı " +
           kArpCacheName + " altında oluşturulamadı: "},
      {ui::RowButton(2, 2), &kVelkor,
       "VELKOR-R Oluşturulamadı: " + kVelkorName + " kayıt defteri anahtarı " + kArpCacheName +
           " altında oluşturulamadı: "},
  };
  wintest::DropRegKey(HKEY_LOCAL_MACHINE, kZuv);
  wintest::DropRegKey(HKEY_LOCAL_MACHINE, kVelkor);
  MakeReadOnly();
  for (const auto& c : cases) {
    RealWizard wizard("C:\\Setup\\Sihirbaz.exe");
    wizard.Run([&](ui::WizardWindow& w) { w.OnPress(c.button); });
    ASSERT_EQ(wizard.view.errors.size(), 1u);
    EXPECT_EQ(wizard.view.errors[0].substr(0, c.starts.size()), c.starts) << wizard.view.errors[0];
    EXPECT_TRUE(wizard.view.infos.empty());
    EXPECT_FALSE(KeyThere(HKEY_LOCAL_MACHINE, *c.key));
  }
}

// With the keys as an administrator has them, the repairs act as before.
TEST_F(ReadOnlyProduct, WithoutTheRestrictionTheRepairsAct) {
  RealWizard wizard("C:\\Setup\\Sihirbaz.exe");
  wizard.Run([](ui::WizardWindow& w) { w.OnPress(ui::RowButton(4, 1)); });
  EXPECT_EQ(wizard.view.infos, std::vector<std::string>{"Server Bilgisi Değiştirildi"});
  EXPECT_TRUE(ValueOf(HKEY_LOCAL_MACHINE, kZuv, L"SERVER") == L"0");
  wizard.view.confirm_answers = {true};
  wizard.Run([](ui::WizardWindow& w) { w.OnPress(ui::RowButton(1, 1)); });
  EXPECT_FALSE(KeyThere(HKEY_LOCAL_MACHINE, kZuv));
  EXPECT_TRUE(wizard.view.errors.empty());
}

}  // namespace
}  // namespace velkor
