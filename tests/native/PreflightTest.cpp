// What stands in the way of SQL Server 2005 Express's setup, each finding
// against a machine prepared for it (registry, folder, version, facts): the
// finding, what "Kur" then shows, and whether anything started.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fakes/FakeSystem.h"
#include "profile/Messages.h"
#include "profile/Text.h"
#include "setup/SaPasswordRule.h"
#include "setup/SetupPreflight.h"
#include "ui/InstallReport.h"

namespace velkor {
namespace {

using fakes::Harness;
using fakes::MemoryRegistry;
using platform::RegRoot;
using setup::PasswordWeakness;

constexpr RegRoot HKLM = RegRoot::LocalMachine;
const char* const kInstanceNames = "SOFTWARE\\Microsoft\\Microsoft SQL Server\\Instance Names\\SQL";
const char* const kSetupProgram = "C:\\Setup\\SQLServer\\SQLEXPR.EXE";

enum class Box {
  None,      // the setup starts at once, without a question
  Question,  // Yes/No: answered No here, so nothing starts
  Refusal,   // nothing starts; one box says why
};

struct PreflightCase {
  const char* name;
  std::function<void(Harness&)> prepare;
  // "severity:code" of each finding, in order.
  std::vector<std::string> findings;
  Box box;
  // A part of the first finding's text (empty: not looked at).
  std::string says = "";
};

void Windows(Harness& h, std::uint32_t major, std::uint32_t minor, std::uint32_t build,
             std::uint16_t pack, std::uint8_t type = 1, std::uint32_t platform = 2) {
  const std::string csd = pack ? "Service Pack " + std::to_string(pack) : "";
  h.version.info = {};
  h.version.info.major = major;
  h.version.info.minor = minor;
  h.version.info.build_number = build;
  h.version.info.platform_id = platform;
  h.version.info.csd_version = csd;
  h.version.info.service_pack_major = pack;
  h.version.info.product_type = type;
}

// PendingFileRenameOperations as the system writes it: pairs of names, each
// ended by a NUL, the list by one more.
std::vector<std::uint8_t> MultiString(const std::vector<std::u16string>& texts) {
  std::vector<std::uint8_t> bytes;
  for (const auto& text : texts) {
    for (char16_t unit : text) {
      bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
      bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
  }
  bytes.push_back(0);
  bytes.push_back(0);
  return bytes;
}

void Password(Harness& h, const std::string& password) {
  h.files.AddFile("C:\\Setup\\SIHIRBAZ.INI", "[AYARLAR]\nSaPassword=" + password + "\n");
}

const std::string kSessionManager = setup::kSessionManagerKey;

const PreflightCase kCases[] = {
    {"ReadyMachine", [](Harness&) {}, {}, Box::None},

    // The setup program and its command line.
    {"SetupProgramMissing", [](Harness& h) { h.files.RemoveFile(kSetupProgram); },
     {"blocks:setup_missing"}, Box::Refusal,
     "Kurulum programı bulunamadı: C:\\Setup\\SQLServer\\SQLEXPR.EXE."},
    {"SetupProgramIsAFolder",
     [](Harness& h) {
       h.files.RemoveFile(kSetupProgram);
       h.files.AddFolder(kSetupProgram);
     },
     {"blocks:setup_missing"}, Box::Refusal, "bir dosya değil, bir klasör"},
    {"SetupProgramUnreachable",
     [](Harness& h) { h.files.MakeUnreachable(kSetupProgram, "Erişim engellendi. (error 5)"); },
     {"blocks:setup_missing"}, Box::Refusal, "(Erişim engellendi. (error 5))"},
    {"PasswordWithAQuote", [](Harness& h) { Password(h, "Parola\"9x"); },
     {"blocks:password_quote"}, Box::Refusal, "çift tırnak içeriyor"},
    {"FolderWithAQuote",
     [](Harness& h) {
       h.files.module_path = "C:\\A\"B\\Sihirbaz.exe";
       h.ReadyForSetup();
     },
     {"blocks:folder_quote"}, Box::Refusal, "adında çift tırnak var"},

    // Windows: too old for certain, newer than supported, or with the
    // setup's compatibility warning.
    {"Windows2000Sp3", [](Harness& h) { Windows(h, 5, 0, 2195, 3); }, {"blocks:windows_too_old"},
     Box::Refusal, "bu Windows'a kurulamaz (5.0.2195 Service Pack 3)"},
    {"Windows2000Sp4", [](Harness& h) { Windows(h, 5, 0, 2195, 4); }, {}, Box::None},
    {"WindowsXpSp1", [](Harness& h) { Windows(h, 5, 1, 2600, 1); }, {"blocks:windows_too_old"},
     Box::Refusal},
    {"WindowsXpSp2", [](Harness& h) { Windows(h, 5, 1, 2600, 2); }, {}, Box::None},
    {"Server2003WithoutServicePack", [](Harness& h) { Windows(h, 5, 2, 3790, 0, 3); },
     {"blocks:windows_too_old"}, Box::Refusal},
    {"Server2003Sp1", [](Harness& h) { Windows(h, 5, 2, 3790, 1, 3); }, {}, Box::None},
    {"XpProfessionalX64", [](Harness& h) { Windows(h, 5, 2, 3790, 0, 1); }, {}, Box::None},
    {"WindowsNt4", [](Harness& h) { Windows(h, 4, 0, 1381, 6); }, {"blocks:windows_too_old"},
     Box::Refusal},
    {"Windows98", [](Harness& h) { Windows(h, 4, 10, 2222, 0, 0, 1); }, {"blocks:windows_too_old"},
     Box::Refusal},
    {"Vista", [](Harness& h) { Windows(h, 6, 0, 6002, 2); }, {"note:windows_compatibility"},
     Box::None, "uyumluluk uyarısı"},
    {"Windows7", [](Harness& h) { Windows(h, 6, 1, 7601, 1); }, {"note:windows_compatibility"},
     Box::None},
    {"Windows8", [](Harness& h) { Windows(h, 6, 2, 9200, 0); }, {"may_fail:windows_unsupported"},
     Box::Question, "bu Windows sürümünü (6.2.9200) desteklemiyor"},
    {"Windows10", [](Harness& h) { Windows(h, 10, 0, 19045, 0); },
     {"may_fail:windows_unsupported"}, Box::Question},
    {"VersionRefused",
     [](Harness& h) {
       h.version.basic_ok = false;
       h.version.extended_ok = false;
     },
     {"note:windows_unknown"}, Box::None},
    {"OnlyTheBasicQuery",
     [](Harness& h) {
       Windows(h, 5, 1, 2600, 0);
       h.version.info.csd_version = "Service Pack 1";
       h.version.extended_ok = false;
     },
     {"blocks:windows_too_old"}, Box::Refusal},

    // .NET Framework 2.0, in either view.
    {"DotNetMissing",
     [](Harness& h) { h.registry.DeleteLeaf(HKLM, setup::kDotNet2Key); },
     {"blocks:dotnet_missing"}, Box::Refusal,
     ".NET Framework 2.0 kurulu değil (HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\NET Framework "
     "Setup\\NDP\\v2.0.50727 anahtarında Install = 1 yok)"},
    {"DotNetInstallZero",
     [](Harness& h) { h.registry.SetDword(HKLM, setup::kDotNet2Key, "Install", 0); },
     {"blocks:dotnet_missing"}, Box::Refusal},
    {"DotNetInstallAsText",
     [](Harness& h) { h.registry.SetString(HKLM, setup::kDotNet2Key, "Install", "1"); },
     {"blocks:dotnet_missing"}, Box::Refusal},
    {"DotNetInTheNativeViewOnly",
     [](Harness& h) {
       h.registry.DeleteLeaf(HKLM, setup::kDotNet2Key);
       h.registry.SetDword(HKLM, MemoryRegistry::In64BitView(setup::kDotNet2Key), "Install", 1);
     },
     {}, Box::None},
    {"DotNetKeyRefused",
     [](Harness& h) { h.registry.RefuseAccess(HKLM, setup::kDotNet2Key); },
     {"note:dotnet_unknown"}, Box::None, "Access is denied. (error 5)"},

    // Windows Installer 3.1, from msi.dll's version.
    {"WindowsInstaller31",
     [](Harness& h) { h.machine.SetVersion(h.machine.MsiPath(), {3, 1, 4000, 2435}); }, {},
     Box::None},
    {"WindowsInstaller31FirstRelease",
     [](Harness& h) { h.machine.SetVersion(h.machine.MsiPath(), {3, 1, 4000, 1823}); },
     {"blocks:windows_installer_old"}, Box::Refusal,
     "Windows Installer'ın sürümü 3.1.4000.1823 (C:\\WINDOWS\\system32\\msi.dll)"},
    {"WindowsInstaller20",
     [](Harness& h) { h.machine.SetVersion(h.machine.MsiPath(), {2, 0, 2600, 2}); },
     {"blocks:windows_installer_old"}, Box::Refusal},
    {"WindowsInstallerMissing", [](Harness& h) { h.machine.versions.clear(); },
     {"blocks:windows_installer_missing"}, Box::Refusal},
    {"WindowsInstallerUnreadable",
     [](Harness& h) {
       platform::FileVersionLook unreadable;
       unreadable.error = "The specified resource type cannot be found. (error 1813)";
       h.machine.versions[profile::LowerCaseText(h.machine.MsiPath())] = unreadable;
     },
     {"note:windows_installer_unknown"}, Box::None},

    // VELKOR2010 already there: listed in either view, or its service.
    {"InstanceListed",
     [](Harness& h) { h.registry.SetString(HKLM, kInstanceNames, "VELKOR2010", "MSSQL.1"); },
     {"blocks:instance_exists"}, Box::Refusal,
     "VELKOR2010 örneği bu bilgisayarda zaten var: kayıt defterinde "
     "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Microsoft SQL Server\\Instance Names\\SQL anahtarı "
     "VELKOR2010'u listeliyor."},
    {"InstanceListedInTheNativeView",
     [](Harness& h) {
       h.registry.SetString(HKLM, MemoryRegistry::In64BitView(kInstanceNames), "VELKOR2010",
                            "MSSQL.2");
     },
     {"blocks:instance_exists"}, Box::Refusal},
    {"InstanceServiceOnly",
     [](Harness& h) { h.services.Set("MSSQL$VELKOR2010", platform::ServiceStatus::Stopped); },
     {"blocks:instance_exists"}, Box::Refusal, "zaten var: MSSQL$VELKOR2010 hizmeti var."},
    {"AnotherInstanceIsNoMatter",
     [](Harness& h) {
       h.registry.SetString(HKLM, kInstanceNames, "SQLEXPRESS", "MSSQL.1");
       h.services.Set("MSSQL$SQLEXPRESS", platform::ServiceStatus::Running);
     },
     {}, Box::None},

    // A restart Windows waits for.
    {"PendingFileRenames",
     [](Harness& h) {
       h.registry.SetRaw(HKLM, kSessionManager, setup::kPendingRenamesValue, platform::kRegMultiSz,
                         MultiString({u"\\??\\C:\\WINDOWS\\system32\\old.dll", u""}));
     },
     {"may_fail:restart_pending"}, Box::Question,
     "Windows yeniden başlatılmayı bekliyor: HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\"
     "Control\\Session Manager\\PendingFileRenameOperations değerinde bekleyen dosya işlemleri var."},
    {"PendingFileRenamesEmpty",
     [](Harness& h) {
       h.registry.SetRaw(HKLM, kSessionManager, setup::kPendingRenamesValue, platform::kRegMultiSz,
                         MultiString({}));
     },
     {}, Box::None},
    {"WindowsUpdateRebootRequired",
     [](Harness& h) { h.registry.AddKey(HKLM, setup::kRebootRequiredKey); },
     {"may_fail:restart_pending"}, Box::Question, "Windows Update'in"},
    {"WindowsUpdateRebootRequiredNativeView",
     [](Harness& h) {
       h.registry.AddKey(HKLM, MemoryRegistry::In64BitView(setup::kRebootRequiredKey));
     },
     {"may_fail:restart_pending"}, Box::Question},

    // The sa password.
    {"PasswordEmpty", [](Harness& h) { Password(h, ""); }, {"may_fail:password_weak"},
     Box::Question,
     "sa parolası (SaPassword) SQL Server'ın güçlü parola kuralına uymuyor: boş. Kurulum"},
    {"PasswordShort", [](Harness& h) { Password(h, "Ab1!"); }, {"may_fail:password_weak"},
     Box::Question, "uymuyor: 6 karakterden kısa. Kurulum"},
    {"PasswordOfTwoKinds", [](Harness& h) { Password(h, "kurulum2024"); },
     {"may_fail:password_weak"}, Box::Question},
    {"PasswordHoldingTheComputersName", [](Harness& h) { Password(h, "magaza-pc!X"); },
     {"may_fail:password_weak"}, Box::Question, "uymuyor: bilgisayarın adını içeriyor."},

    // Space and memory.
    {"DiskAlmostFull", [](Harness& h) { h.machine.free_bytes = 599ull << 20; },
     {"may_fail:disk_space_low"}, Box::Question,
     "C: sürücüsünde 599 MB boş yer var; SQL Server 2005 Express'in kurulumu en az 600 MB ister."},
    {"DiskJustEnough", [](Harness& h) { h.machine.free_bytes = 600ull << 20; }, {}, Box::None},
    {"MemoryLow", [](Harness& h) { h.machine.memory_bytes = 128ull << 20; },
     {"may_fail:memory_low"}, Box::Question, "128 MB bellek var"},
    {"MemoryJustEnough", [](Harness& h) { h.machine.memory_bytes = 192ull << 20; }, {}, Box::None},
    {"FactsNotAnswered",
     [](Harness& h) {
       h.machine.free_bytes.reset();
       h.machine.memory_bytes.reset();
     },
     {}, Box::None},

    // Several at once: the certain ones first, and no question.
    {"CertainAndMayFail",
     [](Harness& h) {
       h.registry.DeleteLeaf(HKLM, setup::kDotNet2Key);
       h.registry.AddKey(HKLM, setup::kRebootRequiredKey);
       Windows(h, 6, 1, 7601, 1);
       Password(h, "kisa");
     },
     {"blocks:dotnet_missing", "may_fail:restart_pending", "may_fail:password_weak",
      "note:windows_compatibility"},
     Box::Refusal},
};

std::vector<std::string> Codes(const std::vector<setup::PreflightFinding>& findings) {
  std::vector<std::string> codes;
  for (const auto& finding : findings)
    codes.push_back(std::string(ui::SeverityCode(finding.severity)) + ":" + finding.code);
  return codes;
}

class Preflight : public ::testing::TestWithParam<PreflightCase> {};

TEST_P(Preflight, FindsWhatStandsInTheWayAndKurActsOnIt) {
  const auto& c = GetParam();
  Harness h;
  h.ReadyForSetup();
  h.SetupRegistersInstance();
  c.prepare(h);
  const std::string password = h.window().settings().SaPassword();
  const auto findings = setup::LookBeforeSetup(h.platform, h.window().ExeDir(), password);
  EXPECT_EQ(Codes(findings), c.findings);
  if (!c.says.empty()) {
    ASSERT_FALSE(findings.empty());
    EXPECT_NE(findings[0].text.find(c.says), std::string::npos) << findings[0].text;
  }
  h.registry.opens.clear();

  h.Press(ui::RowButton(9, 1));
  switch (c.box) {
    case Box::None:
      EXPECT_TRUE(h.view.questions.empty());
      EXPECT_EQ(h.launcher.runs.size(), 1u);
      EXPECT_EQ(h.view.infos, std::vector<std::string>{ui::kInstallDone});
      break;
    case Box::Question:
      ASSERT_EQ(h.view.questions.size(), 1u);
      EXPECT_EQ(h.view.questions[0], ui::QuestionText(findings));
      EXPECT_TRUE(h.launcher.runs.empty());
      EXPECT_TRUE(h.view.infos.empty());
      break;
    case Box::Refusal:
      EXPECT_TRUE(h.view.questions.empty());
      EXPECT_TRUE(h.launcher.runs.empty());
      EXPECT_EQ(h.view.infos, std::vector<std::string>{ui::RefusalText(findings)});
      break;
  }
  // The look only read.
  for (const auto& open : h.registry.opens)
    EXPECT_TRUE(!open.create && open.access == platform::KeyAccess::Read) << open.path;
  EXPECT_TRUE(h.view.errors.empty());
  // Never the password, wherever it is shown.
  if (password.size() >= 4) {
    for (const auto& finding : findings) EXPECT_EQ(finding.text.find(password), std::string::npos);
    for (const auto& text : h.view.questions) EXPECT_EQ(text.find(password), std::string::npos);
    for (const auto& text : h.view.infos) EXPECT_EQ(text.find(password), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Machines, Preflight, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The question answered Yes starts the setup; the notes go with it.
TEST(PreflightQuestion, YesStartsTheSetupAndTheQuestionListsEveryRisk) {
  Harness h;
  h.ReadyForSetup("kisa");
  h.SetupRegistersInstance();
  h.machine.free_bytes = 100ull << 20;
  Windows(h, 6, 1, 7601, 1);
  h.view.yes_no_answers = {true};
  h.Press(ui::RowButton(9, 1));
  ASSERT_EQ(h.view.questions.size(), 1u);
  EXPECT_EQ(h.view.questions[0],
            "Şunlar kurulumun başarısız olmasına yol açabilir:\r\n"
            "- SIHIRBAZ.INI'deki sa parolası (SaPassword) SQL Server'ın güçlü parola kuralına "
            "uymuyor: 6 karakterden kısa; büyük harf, küçük harf, rakam ve simgeden üçünü "
            "içermiyor. Kurulum bu parolayı reddedebilir (hata 29552). En az 6 karakterli; büyük "
            "harf, küçük harf, rakam ve simgeden en az üçünü içeren; bilgisayarın ve kullanıcının "
            "adını içermeyen bir parola yazın.\r\n"
            "- C: sürücüsünde 100 MB boş yer var; SQL Server 2005 Express'in kurulumu en az 600 MB "
            "ister. Önce yer açın.\r\n"
            "Bilgi:\r\n"
            "- Bu Windows'ta (6.1.7601 Service Pack 1) kurulum başlarken Windows bir uyumluluk "
            "uyarısı gösterebilir; uyarıda programı çalıştırmayı seçin. Kurulum programı SQL "
            "Server 2005 Service Pack 2 (Windows 7'de Service Pack 3) ya da sonrasını "
            "içermelidir.\r\n"
            "Kurulum yine de başlatılsın mı?");
  EXPECT_EQ(h.launcher.runs.size(), 1u);
  EXPECT_EQ(h.view.infos, std::vector<std::string>{ui::kInstallDone});
  // The system drive, asked once.
  EXPECT_EQ(h.machine.free_asked, std::vector<std::string>{"C:\\"});
}

// The refusal box in full: what stands in the way, what may also, the notes.
TEST(PreflightRefusal, OneBoxSaysEverything) {
  const std::vector<setup::PreflightFinding> findings = {
      {"dotnet_missing", setup::Severity::Blocks, "A."},
      {"instance_exists", setup::Severity::Blocks, "B."},
      {"restart_pending", setup::Severity::MayFail, "C."},
      {"windows_compatibility", setup::Severity::Note, "D."},
  };
  EXPECT_EQ(ui::RefusalText(findings),
            "Kurulum Sırasında Hata Oluştu\r\n"
            "Kurulum başlatılmadı. Şunlar kurulumu kesinlikle başarısız kılar; önce bunları "
            "giderin:\r\n- A.\r\n- B.\r\n"
            "Şunlar kurulumun başarısız olmasına yol açabilir:\r\n- C.\r\n"
            "Bilgi:\r\n- D.");
  profile::LanguageForTest english(profile::Language::English);
  EXPECT_EQ(ui::RefusalText({findings[0]}),
            "Kurulum Sırasında Hata Oluştu\r\n"
            "The setup was not started. These make it fail for certain; put them right first:\r\n"
            "- A.");
}

// SQL Server's rule for a strong sa password, case by case.
TEST(SaPasswordRule, Table) {
  using W = PasswordWeakness;
  const struct {
    const char* password;
    std::vector<W> weaknesses;
  } cases[] = {
      {"Kur-Parola1", {}},
      {"Ab1!xy", {}},                       // six, four kinds
      {"Ab1xyz", {}},                       // six, three kinds
      {"Ab1xy", {W::TooShort}},
      {"abcdef12", {W::FewKinds}},
      {"ABCDEF!!", {W::FewKinds}},
      {"", {W::Empty}},
      {"sa", {W::ReservedWord, W::TooShort, W::FewKinds}},
      {"Password", {W::ReservedWord, W::FewKinds}},
      {"SYSADMIN", {W::ReservedWord, W::FewKinds}},
      {"Şifre-2024", {}},                   // Turkish capitals count as upper case
      {"şifre2024", {W::FewKinds}},         // and small ones as lower case
      {"ŞİFRE2024ğ", {}},
      {"xMAGAZA-pc9", {W::HoldsComputerName}},
      {"Kurulumcu-7", {W::HoldsUserName}},
      {"Ab1-ma", {}},                       // names shorter than three are not looked for
      {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80" "Ab1x", {}},  // a character beyond the BMP is one
  };
  for (const auto& c : cases) {
    const std::string user = std::string(c.password) == "Ab1-ma" ? "ma" : "Kurulumcu";
    EXPECT_EQ(setup::WeaknessesOf(c.password, user, "MAGAZA-PC"), c.weaknesses) << c.password;
  }
}

}  // namespace
}  // namespace velkor
