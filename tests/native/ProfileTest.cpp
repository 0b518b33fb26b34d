#include <gtest/gtest.h>

#include "fakes/FakeSystem.h"
#include "platform/AppError.h"
#include "platform/SettingsFile.h"
#include "profile/ExeDir.h"
#include "profile/Settings.h"
#include "profile/Text.h"
#include "ui/ErrorReport.h"

namespace velkor {
namespace {

struct PathCase {
  const char* module;
  const char* dir;
  const char* title;
};

class ModulePath : public ::testing::TestWithParam<PathCase> {};

TEST_P(ModulePath, ExeDirAndTitle) {
  EXPECT_EQ(profile::ExeDirOf(GetParam().module), GetParam().dir);
  EXPECT_EQ(profile::ApplicationTitleOf(GetParam().module), GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModulePath,
    ::testing::Values(PathCase{"C:\\Setup\\Wizard.exe", "C:\\Setup\\", "Wizard"},
                      PathCase{"C:\\Sihirbaz.exe", "C:\\", "Sihirbaz"},
                      PathCase{"C:\\SIHIRBAZ.EXE", "C:\\", "Sihirbaz"},
                      PathCase{"D:\\Kurulum Dosyaları\\O'Brien's\\SIHIRBAZ.EXE",
                               "D:\\Kurulum Dosyaları\\O'Brien's\\", "Sihirbaz"},
                      PathCase{"C:\\a.b\\SETUP.V2.EXE", "C:\\a.b\\", "Setup"},
                      PathCase{"\\\\server\\share\\ŞİFRE.exe", "\\\\server\\share\\", "Şifre"}));

TEST(ErrorReport, FullStopOnlyAfterCharactersThatSortAfterIt) {
  const struct {
    const char* message;
    const char* shown;
  } cases[] = {
      {"Invalid data type for 'SERVER'", "Invalid data type for 'SERVER'"},
      {"Failed to set data", "Failed to set data."},
      {"Error 42", "Error 42."},
      {"done.", "done."},
      {"(closed)", "(closed)"},
      {"a-", "a-"},
      {"path/", "path/."},
      {"Bağlantı", "Bağlantı."},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ui::ErrorReportText(c.message), c.shown) << c.message;
}

TEST(ErrorReport, RunHandlerShowsTheErrorAndGoesOn) {
  fakes::FakeView view;
  ui::RunHandler(view, [] { throw platform::AppError("Failed to set data for 'Server'"); });
  ui::RunHandler(view, [&] { view.ShowInfo("still running"); });
  ui::RunHandler(view, [] { throw std::runtime_error("Out of memory"); });
  ASSERT_EQ(view.errors.size(), 2u);
  EXPECT_EQ(view.errors[0], "Failed to set data for 'Server'");
  EXPECT_EQ(view.errors[1], "Out of memory.");
  EXPECT_EQ(view.infos, std::vector<std::string>{"still running"});
}

TEST(Settings, ReadFromTheFileBesideTheWizard) {
  const struct {
    const char* label;
    const char* content;  // nullptr: no file
    const char* sa;
    const char* login;
    const char* password;
  } cases[] = {
      {"no_file", nullptr, "", "", ""},
      {"empty_file", "", "", "", ""},
      {"other_section", "[OTHER]\nSaPassword=x\n", "", "", ""},
      {"all", "[AYARLAR]\nSaPassword=s3cr;et\nAppLogin=velkor_app\nAppPassword=\"p w\"\n",
       "s3cr;et", "velkor_app", "p w"},
      {"case_and_spaces", "[ayarlar]\n  sapassword =  abc  \n", "abc", "", ""},
  };
  for (const auto& c : cases) {
    fakes::MemoryFiles files;
    if (c.content) files.AddFile("C:\\Setup\\SIHIRBAZ.INI", c.content);
    const auto settings = platform::LoadSettings(files, "C:\\Setup\\");
    EXPECT_EQ(settings.SaPassword(), c.sa) << c.label;
    EXPECT_EQ(settings.AppLogin(), c.login) << c.label;
    EXPECT_EQ(settings.AppPassword(), c.password) << c.label;
  }
}

TEST(Text, Utf8RoundTripAndInvalidInput) {
  const std::string turkish = "çğıöşü ÇĞİÖŞÜ €𝄞";
  EXPECT_EQ(profile::Utf16ToUtf8(profile::Utf8ToUtf16(turkish)), turkish);
  EXPECT_EQ(profile::Utf8ToUtf16("\xC3"), std::u16string(1, u'\uFFFD'));
  // A lone surrogate is part of a name, kept in its WTF-8 form (TextTest.cpp).
  EXPECT_EQ(profile::Utf8ToUtf16("\xED\xA0\x80"), std::u16string(1, u'\xD800'));
  EXPECT_EQ(profile::Utf16ToUtf8(std::u16string(1, u'\xD800')), "\xED\xA0\x80");
  EXPECT_EQ(profile::TrimText(" \t\r\nC:\\ x\n "), "C:\\ x");
}

}  // namespace
}  // namespace velkor
