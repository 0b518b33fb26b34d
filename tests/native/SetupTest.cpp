// Installing SQL Server 2005 Express from the setup program beside the wizard:
// the command line "Kur" starts it with, and the runner's limits. What "Kur"
// says before and after the setup is KurTest's.
#include <gtest/gtest.h>

#include "fakes/FakeSystem.h"
#include "platform/AppError.h"
#include "setup/InstallerCommand.h"
#include "setup/ProcessRunner.h"

namespace velkor {
namespace {

using fakes::Harness;

const char* const kDone = "Kurulum Başarıyla Yapıldı";
const char* const kFailed = "Kurulum Sırasında Hata Oluştu";

struct CommandCase {
  const char* name;
  const char* exe_dir;
  const char* password;
  const char* expected;
};

const CommandCase kCommands[] = {
    {"Plain", "C:\\Setup\\", "fake-pw",
     "\"C:\\Setup\\SQLServer\\SQLEXPR.EXE\" /qb ADDLOCAL=ALL instancename=VELKOR2010 "
     "SQLAUTOSTART=1 DISABLENETWORKPROTOCOLS=2 SQLBROWSERAUTOSTART=1 SECURITYMODE=SQL "
     "SAPWD=\"fake-pw\" SQLACCOUNT=\"NT AUTHORITY\\SYSTEM\" "},
    {"EmptyPassword", "C:\\Setup\\", "",
     "\"C:\\Setup\\SQLServer\\SQLEXPR.EXE\" /qb ADDLOCAL=ALL instancename=VELKOR2010 "
     "SQLAUTOSTART=1 DISABLENETWORKPROTOCOLS=2 SQLBROWSERAUTOSTART=1 SECURITYMODE=SQL "
     "SAPWD=\"\" SQLACCOUNT=\"NT AUTHORITY\\SYSTEM\" "},
    {"FolderWithSpacesAndApostrophe", "D:\\Kurulum Dosyaları\\Ali'nin CD\\", "a b'c;d",
     "\"D:\\Kurulum Dosyaları\\Ali'nin CD\\SQLServer\\SQLEXPR.EXE\" /qb ADDLOCAL=ALL "
     "instancename=VELKOR2010 SQLAUTOSTART=1 DISABLENETWORKPROTOCOLS=2 "
     "SQLBROWSERAUTOSTART=1 SECURITYMODE=SQL SAPWD=\"a b'c;d\" "
     "SQLACCOUNT=\"NT AUTHORITY\\SYSTEM\" "},
    {"DriveRoot", "E:\\", "x",
     "\"E:\\SQLServer\\SQLEXPR.EXE\" /qb ADDLOCAL=ALL instancename=VELKOR2010 "
     "SQLAUTOSTART=1 DISABLENETWORKPROTOCOLS=2 SQLBROWSERAUTOSTART=1 SECURITYMODE=SQL "
     "SAPWD=\"x\" SQLACCOUNT=\"NT AUTHORITY\\SYSTEM\" "},
};

class InstallerCommand : public ::testing::TestWithParam<CommandCase> {};

TEST_P(InstallerCommand, IsBuiltByteForByte) {
  const auto& c = GetParam();
  EXPECT_EQ(setup::InstallerCommandLine(c.exe_dir, c.password), c.expected);
}

TEST_P(InstallerCommand, KurStartsItWithANormalWindow) {
  const auto& c = GetParam();
  Harness h;
  h.files.module_path = std::string(c.exe_dir) + "Sihirbaz.exe";
  h.ReadyForSetup(c.password);
  h.SetupRegistersInstance();
  // These passwords are weak: the question is answered Yes.
  h.view.yes_no_answers = {true};
  h.Press(ui::RowButton(9, 1));
  ASSERT_EQ(h.launcher.runs.size(), 1u);
  EXPECT_EQ(h.launcher.runs[0].first, c.expected);
  EXPECT_EQ(h.launcher.runs[0].second, 1);
  EXPECT_EQ(h.view.infos, std::vector<std::string>{kDone});
  EXPECT_TRUE(h.view.confirms.empty());
}

INSTANTIATE_TEST_SUITE_P(Folders, InstallerCommand, ::testing::ValuesIn(kCommands),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InstallerCommandRefused, DoubleQuoteInThePasswordStartsNothing) {
  // A quote would close SAPWD early and let the rest of the password add
  // switches of its own to the installer.
  EXPECT_THROW(setup::InstallerCommandLine("C:\\Setup\\", "x\" SECURITYMODE=WIN \""),
               platform::AppError);
  EXPECT_THROW(setup::InstallerCommandLine("C:\\Setup\\", "\""), platform::AppError);
  try {
    setup::InstallerCommandLine("C:\\Setup\\", "never-shown\"");
  } catch (const platform::AppError& error) {
    EXPECT_EQ(std::string(error.what()).find("never-shown"), std::string::npos);
  }

  // "Kur" finds it before anything starts, and says so without the password.
  Harness h;
  h.ReadyForSetup("Gizli\"Parola9");
  ASSERT_EQ(h.window().settings().SaPassword(), "Gizli\"Parola9");
  h.Press(ui::RowButton(9, 1));
  EXPECT_TRUE(h.launcher.runs.empty());
  ASSERT_EQ(h.view.infos.size(), 1u);
  EXPECT_EQ(h.view.infos[0],
            std::string(kFailed) +
                "\r\nKurulum başlatılmadı. Şunlar kurulumu kesinlikle başarısız kılar; önce "
                "bunları giderin:\r\n- SIHIRBAZ.INI'deki sa parolası (SaPassword) çift tırnak "
                "içeriyor; kurulum programına bu haliyle verilemez. Çift tırnak içermeyen bir "
                "parola yazın.");
  EXPECT_EQ(h.view.infos[0].find("Gizli"), std::string::npos);
  EXPECT_TRUE(h.view.errors.empty());
}

// ---- The runner ------------------------------------------------------------

struct LengthCase {
  const char* name;
  std::string command_line;
  bool started;
};

// A command line of `units` UTF-16 code units made of `unit` repeated after a
// quoted program name.
std::string CommandOf(std::size_t units, const std::string& unit, std::size_t unit_width) {
  std::string text = "\"p.exe\" ";
  std::size_t n = 8;
  while (n + unit_width <= units) {
    text += unit;
    n += unit_width;
  }
  while (n < units) {
    text += "x";
    ++n;
  }
  return text;
}

const LengthCase kLengths[] = {
    {"AsciiAtLimit", CommandOf(512, "x", 1), true},
    {"AsciiOverLimit", CommandOf(513, "x", 1), false},
    {"TurkishAtLimit", CommandOf(512, "ş", 1), true},  // 2 bytes, 1 unit each
    {"TurkishOverLimit", CommandOf(513, "ş", 1), false},
    {"SurrogatePairsAtLimit", CommandOf(512, "\xF0\x9F\x98\x80", 2), true},  // 2 units each
    {"SurrogatePairsOverLimit", CommandOf(513, "\xF0\x9F\x98\x80", 2), false},
    {"FarOver", std::string(4096, 'y'), false},
};

class RunnerLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(RunnerLength, LongerThan512UnitsIsRefusedUnstarted) {
  const auto& c = GetParam();
  fakes::FakeLauncher launcher;
  launcher.exit_code = 0u;
  const int result = setup::RunAndWait(launcher, c.command_line, 1);
  if (c.started) {
    ASSERT_EQ(launcher.runs.size(), 1u);
    EXPECT_EQ(launcher.runs[0].first, c.command_line);
    EXPECT_EQ(result, 0);
  } else {
    EXPECT_TRUE(launcher.runs.empty());
    EXPECT_EQ(result, -1);
  }
}

INSTANTIATE_TEST_SUITE_P(Lengths, RunnerLength, ::testing::ValuesIn(kLengths),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Runner, PassesTheShowStateAndTheExitCodeThrough) {
  fakes::FakeLauncher launcher;
  launcher.exit_code = 3010u;
  EXPECT_EQ(setup::RunAndWait(launcher, "\"a.exe\" ", 7), 3010);
  ASSERT_EQ(launcher.runs.size(), 1u);
  EXPECT_EQ(launcher.runs[0].second, 7);
  launcher.exit_code = 0xFFFFFFFFu;
  EXPECT_EQ(setup::RunAndWait(launcher, "\"a.exe\" ", 1), -1);
  launcher.exit_code = 0x80000000u;
  EXPECT_EQ(setup::RunAndWait(launcher, "\"a.exe\" ", 1), static_cast<int>(0x80000000u));
  launcher.exit_code = std::nullopt;
  EXPECT_EQ(setup::RunAndWait(launcher, "\"a.exe\" ", 1), -1);
}

// ---- "Kur" at the runner's limit ------------------------------------------------

TEST(KurLength, WizardFolderMakingTheLineExactly512StartsAnd513IsRefusedBeforehand) {
  const std::string password = "Kur-Parola1";
  const std::size_t fixed = setup::InstallerCommandLine("", password).size();
  for (std::size_t total : {511u, 512u, 513u}) {
    SCOPED_TRACE(total);
    Harness h;
    // "C:\" + padding + "\" as the wizard's folder.
    const std::string dir = "C:\\" + std::string(total - fixed - 4, 'k') + "\\";
    h.files.module_path = dir + "Sihirbaz.exe";
    h.ReadyForSetup(password);
    h.SetupRegistersInstance();
    h.Press(ui::RowButton(9, 1));
    ASSERT_EQ(h.view.infos.size(), 1u);
    if (total <= 512) {
      ASSERT_EQ(h.launcher.runs.size(), 1u);
      EXPECT_EQ(h.launcher.runs[0].first.size(), total);
      EXPECT_EQ(h.view.infos[0], kDone);
    } else {
      EXPECT_TRUE(h.launcher.runs.empty());
      EXPECT_EQ(h.view.infos[0].rfind(std::string(kFailed) + "\r\nKurulum başlatılmadı.", 0), 0u);
      EXPECT_NE(h.view.infos[0].find("Kurulumun komut satırı 513 karakter; en çok 512 karakter"),
                std::string::npos)
          << h.view.infos[0];
    }
  }
}

}  // namespace
}  // namespace velkor
