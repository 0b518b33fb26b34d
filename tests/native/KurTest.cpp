// What "Kur" says after the setup ended: success only when VELKOR2010 is then
// there, a restart when the setup asks for one, and for a failure the code,
// what it means and, from the summary log this run wrote (never an older
// one), the first product that failed and what to do.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fakes/FakeSystem.h"
#include "platform/Threads.h"
#include "setup/SetupVerdict.h"
#include "SummaryLogSamples.h"
#include "ui/InstallReport.h"

namespace velkor {
namespace {

using fakes::Harness;
using platform::RegRoot;

const std::string kSummary =
    "C:\\Program Files\\Microsoft SQL Server\\90\\Setup Bootstrap\\LOG\\Summary.txt";
const std::string kHotfixSummary =
    "C:\\Program Files\\Microsoft SQL Server\\90\\Setup Bootstrap\\LOG\\Hotfix\\Summary.txt";
constexpr platform::FileTime kSecond = 10000000ULL;

// The clock the fake threads read, in the file system's unit.
platform::FileTime Now(Harness& h) { return platform::FileTimeOf(h.threads.utc_now); }

// What stands at a summary log's place before the setup, and what the setup
// writes there while it runs.
struct LogFile {
  std::string path = kSummary;
  std::string bytes;
  long long seconds_from_start = 0;  // its write time, from the clock at the start
};

struct KurCase {
  const char* name;
  std::uint32_t exit_code;
  bool registers;                  // the setup registers VELKOR2010 (and its service)
  std::vector<LogFile> before;     // logs left by an earlier setup
  std::vector<LogFile> written;    // logs this setup writes
  std::string box;
};

const std::string kFailed = std::string(ui::kInstallFailed) + "\r\n";
const std::string kNotThisRun =
    "Kurulum bu çalıştırmada özet günlüğü yazmadı (" + kSummary + " bu kurulumdan önce yazılmış).";
const std::string kNoLog = "Kurulum bu çalıştırmada özet günlüğü yazmadı (" + kSummary + " yok).";

const KurCase kCases[] = {
    {"ZeroWithTheInstance", 0, true, {}, {}, ui::kInstallDone},
    {"ZeroWithoutTheInstance", 0, false, {}, {},
     kFailed +
         "Kurulum programı 0 koduyla bitti, ama VELKOR2010 örneğini kurmadı: kayıt defterinde "
         "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Microsoft SQL Server\\Instance Names\\SQL "
         "anahtarı VELKOR2010'u listelemiyor; MSSQL$VELKOR2010 hizmeti yok.\r\n" +
         kNoLog},
    {"RestartNeeded", 3010, true, {}, {},
     std::string(ui::kInstallDone) +
         "\r\nKurulumun tamamlanması için Windows yeniden başlatılmalı."},
    {"RestartNeededWithoutTheInstance", 3010, false, {}, {},
     kFailed +
         "Kurulum programı 3010 koduyla bitti, ama VELKOR2010 örneğini kurmadı: kayıt defterinde "
         "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Microsoft SQL Server\\Instance Names\\SQL "
         "anahtarı VELKOR2010'u listelemiyor; MSSQL$VELKOR2010 hizmeti yok.\r\n" +
         kNoLog},
    {"FatalErrorWithAFailedBlock", 1603, false, {}, {{kSummary, samples::kServiceDidNotStart, 60}},
     kFailed +
         "Kurulum programı 1603 koduyla bitti: kurulum sırasında önemli bir hata oluştu (Windows "
         "Installer'ın genel hata kodu; nedeni kurulumun günlüğündedir).\r\n"
         "Başarısız olan ilk ürün: SQL Server Database Services.\r\n"
         "Hata 29503: The SQL Server service failed to start. For more information, see the SQL "
         "Server Books Online topics, \"How to: View SQL Server 2005 Setup Log Files\" and "
         "\"Starting SQL Server Manually.\"\r\n"
         "Ayrıntılar için şu günlüğü okuyun: C:\\Program Files\\Microsoft SQL Server\\90\\Setup "
         "Bootstrap\\LOG\\Files\\SQLSetup0001_MAGAZA-PC_SQL.log\r\n"
         "Ne yapmalı: Olay Görüntüleyicisi'nin Uygulama günlüğünde MSSQL$VELKOR2010 hizmetinin "
         "neden başlamadığına bakın; yarım kalan örneği Program Ekle/Kaldır'dan kaldırıp yeniden "
         "deneyin."},
    {"NativeClientInTheWay", 1603, false, {}, {{kSummary, samples::kNativeClientFailed, 1}},
     kFailed +
         "Kurulum programı 1603 koduyla bitti: kurulum sırasında önemli bir hata oluştu (Windows "
         "Installer'ın genel hata kodu; nedeni kurulumun günlüğündedir).\r\n"
         "Başarısız olan ilk ürün: Microsoft SQL Server Native Client.\r\n"
         "Hata 1706: An installation package for the product Microsoft SQL Native Client cannot "
         "be found. Try the installation again using a valid copy of the installation package "
         "'sqlncli.msi'.\r\n"
         "Ayrıntılar için şu günlüğü okuyun: C:\\Program Files\\Microsoft SQL Server\\90\\Setup "
         "Bootstrap\\LOG\\Files\\SQLSetup0003_MAGAZA-PC_SQLNCLI_1.log\r\n"
         "Ne yapmalı: Program Ekle/Kaldır'dan eski Microsoft SQL Native Client'ı kaldırın ve "
         "kurulumu yeniden başlatın."},
    // The same log, left by an earlier setup: never quoted.
    {"AnEarlierRunsLog", 1603, false, {{kSummary, samples::kNativeClientFailed, -3600}}, {},
     kFailed +
         "Kurulum programı 1603 koduyla bitti: kurulum sırasında önemli bir hata oluştu (Windows "
         "Installer'ın genel hata kodu; nedeni kurulumun günlüğündedir).\r\n" +
         kNotThisRun +
         "\r\nNe yapmalı: Yarım kalmış bir önceki kurulumun kalıntıları (VELKOR2010 anahtarları, "
         "MSSQL$VELKOR2010 hizmeti, Microsoft SQL Server klasörleri) kurulumu engelleyebilir: "
         "Program Ekle/Kaldır'dan kalanları kaldırın, Windows'u yeniden başlatın ve yeniden "
         "deneyin."},
    // Written a second before the start (within the file system's grain),
    // but it stood there before: the earlier setup's still.
    {"TheLogThatStoodThereWithinTheGrain", 29503, false,
     {{kSummary, samples::kNativeClientFailed, -1}}, {},
     kFailed + "Kurulum programı 29503 koduyla bitti: SQL Server hizmeti başlatılamadı.\r\n" +
         kNotThisRun +
         "\r\nNe yapmalı: Olay Görüntüleyicisi'nin Uygulama günlüğünde MSSQL$VELKOR2010 "
         "hizmetinin neden başlamadığına bakın; yarım kalan örneği Program Ekle/Kaldır'dan "
         "kaldırıp yeniden deneyin."},
    // Rewritten by this run and stamped (FAT's two seconds) before the clock read.
    {"ThisRunsLogStampedBeforeTheClock", 1603, false,
     {{kSummary, samples::kAllSuccessful, -7200}}, {{kSummary, samples::kOnlyErrorNumber, -1}},
     kFailed +
         "Kurulum programı 1603 koduyla bitti: kurulum sırasında önemli bir hata oluştu (Windows "
         "Installer'ın genel hata kodu; nedeni kurulumun günlüğündedir).\r\n"
         "Başarısız olan ilk ürün: Microsoft SQL Server 2005 Express Edition.\r\nHata 1603.\r\n"
         "Kurulumun özet günlüğü: " + kSummary + "\r\n"
         "Ne yapmalı: Yarım kalmış bir önceki kurulumun kalıntıları (VELKOR2010 anahtarları, "
         "MSSQL$VELKOR2010 hizmeti, Microsoft SQL Server klasörleri) kurulumu engelleyebilir: "
         "Program Ekle/Kaldır'dan kalanları kaldırın, Windows'u yeniden başlatın ve yeniden "
         "deneyin."},
    // A service pack's log, the newer of the two this run wrote.
    {"TheNewestOfThisRunsLogs", 1622, false, {},
     {{kSummary, samples::kAllSuccessful, 10}, {kHotfixSummary, samples::kServicePack, 20}},
     kFailed +
         "Kurulum programı 1622 koduyla bitti: kurulumun günlük dosyası açılamadı.\r\n"
         "Başarısız olan ilk ürün: MSXML 6.0 Parser.\r\n"
         "Hata 1622: Unable to install Windows Installer MSI file\r\n"
         "Ayrıntılar için şu günlüğü okuyun: C:\\Program Files\\Microsoft SQL Server\\90\\Setup "
         "Bootstrap\\LOG\\Hotfix\\Redist9_Hotfix_KB921896_msxml6.msi.log\r\n"
         "Ne yapmalı: Program Ekle/Kaldır'dan MSXML 6.0 Parser'ı kaldırın (ya da onarın), "
         "Windows'u yeniden başlatın ve kurulumu yeniden başlatın."},
    {"WeakPasswordRefusedBySetup", 1603, false, {}, {{kSummary, samples::kWeakPassword, 5}},
     kFailed +
         "Kurulum programı 1603 koduyla bitti: kurulum sırasında önemli bir hata oluştu (Windows "
         "Installer'ın genel hata kodu; nedeni kurulumun günlüğündedir).\r\n"
         "Başarısız olan ilk ürün: SQL Server Database Services.\r\n"
         "Hata 1603: SQL Server Setup has encountered the following error: [Microsoft][SQL "
         "Native Client][SQL Server]Password validation failed. The password does not meet "
         "Windows policy requirements because it is too short..\r\n"
         "Ayrıntılar için şu günlüğü okuyun: C:\\Program Files\\Microsoft SQL Server\\90\\Setup "
         "Bootstrap\\LOG\\Files\\SQLSetup0004_MAGAZA-PC_SQL.log\r\n"
         "Ne yapmalı: SIHIRBAZ.INI'deki SaPassword'e güçlü bir parola yazın (en az 6 karakter; "
         "büyük harf, küçük harf, rakam ve simgeden üçü; bilgisayarın ve kullanıcının adı "
         "olmadan) ve yeniden deneyin."},
    {"ALogWithoutAFailure", 1603, false, {}, {{kSummary, samples::kAllSuccessful, 5}},
     kFailed +
         "Kurulum programı 1603 koduyla bitti: kurulum sırasında önemli bir hata oluştu (Windows "
         "Installer'ın genel hata kodu; nedeni kurulumun günlüğündedir).\r\n"
         "Kurulumun özet günlüğünde (" + kSummary + ") başarısız bir ürün yok.\r\n"
         "Ne yapmalı: Yarım kalmış bir önceki kurulumun kalıntıları (VELKOR2010 anahtarları, "
         "MSSQL$VELKOR2010 hizmeti, Microsoft SQL Server klasörleri) kurulumu engelleyebilir: "
         "Program Ekle/Kaldır'dan kalanları kaldırın, Windows'u yeniden başlatın ve yeniden "
         "deneyin."},
    {"AGarbledLog", 1706, false, {}, {{kSummary, std::string("\x01\xFF\xFE\x00garbage", 11), 5}},
     kFailed +
         "Kurulum programı 1706 koduyla bitti: bir ürünün kurulum paketi bulunamadı (çoğunlukla "
         "eski bir SQL Native Client'ın sqlncli.msi paketi).\r\n"
         "Kurulumun özet günlüğünde (" + kSummary + ") başarısız bir ürün yok.\r\n"
         "Ne yapmalı: Program Ekle/Kaldır'dan eski Microsoft SQL Native Client'ı kaldırın ve "
         "kurulumu yeniden başlatın."},
    {"UnknownCode", 12345, false, {}, {},
     kFailed + "Kurulum programı 12345 koduyla bitti.\r\n" + kNoLog},
    {"MinusOne", 0xFFFFFFFFu, false, {}, {},
     kFailed + "Kurulum programı -1 koduyla bitti: kurulum programının çıkış kodu okunamadı.\r\n" +
         kNoLog},
    {"CancelledByTheUser", 1602, false, {}, {},
     kFailed +
         "Kurulum programı 1602 koduyla bitti: kurulum kullanıcı tarafından iptal edildi.\r\n" +
         kNoLog},
};

void Place(Harness& h, const LogFile& log, platform::FileTime start) {
  const long long offset = log.seconds_from_start * static_cast<long long>(kSecond);
  h.files.AddFile(log.path, log.bytes);
  h.files.SetWritten(log.path, start + static_cast<platform::FileTime>(offset));
}

class KurVerdict : public ::testing::TestWithParam<KurCase> {};

TEST_P(KurVerdict, SaysWhatTheSetupDid) {
  const auto& c = GetParam();
  Harness h;
  h.ReadyForSetup();
  h.launcher.exit_code = c.exit_code;
  const platform::FileTime start = Now(h);
  for (const auto& log : c.before) Place(h, log, start);
  h.launcher.while_running = [&] {
    if (c.registers) h.RegisterInstance();
    for (const auto& log : c.written) Place(h, log, start);
  };
  h.view.controls[ui::RowField(9)].text = "Bulunamadı";
  h.Press(ui::RowButton(9, 1));
  EXPECT_EQ(h.launcher.runs.size(), 1u);
  EXPECT_TRUE(h.view.questions.empty());
  EXPECT_EQ(h.view.infos, std::vector<std::string>{c.box});
  // Row 9 is left as it was: the next run shows whether SQL Server is there.
  EXPECT_EQ(h.view.TextOf(ui::RowField(9)), "Bulunamadı");
  EXPECT_TRUE(h.view.errors.empty());
}

INSTANTIATE_TEST_SUITE_P(Setups, KurVerdict, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Success needs the service too: a setup that registered the instance but
// left no service did not install it.
TEST(KurVerdictInstance, ARegisteredInstanceWithoutItsServiceIsNotInstalled) {
  Harness h;
  h.ReadyForSetup();
  h.launcher.while_running = [&] {
    h.RegisterInstance();
    h.services.services.erase("MSSQL$VELKOR2010");
  };
  h.Press(ui::RowButton(9, 1));
  ASSERT_EQ(h.view.infos.size(), 1u);
  EXPECT_EQ(h.view.infos[0], kFailed +
                                 "Kurulum programı 0 koduyla bitti, ama VELKOR2010 örneğini "
                                 "kurmadı: MSSQL$VELKOR2010 hizmeti yok.\r\n" + kNoLog);
}

// The 32-bit Program Files of a 64-bit Windows, as this program's registry
// view names it, is where the 32-bit setup writes its log.
TEST(KurVerdictLog, TheLogIsLookedForUnderTheProgramFilesTheRegistryNames) {
  Harness h;
  h.ReadyForSetup();
  h.registry.SetString(RegRoot::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                       "ProgramFilesDir", "D:\\Program Files (x86)\\");
  const std::string path =
      "D:\\Program Files (x86)\\Microsoft SQL Server\\90\\Setup Bootstrap\\LOG\\Summary.txt";
  EXPECT_EQ(setup::SummaryLogPaths(h.registry),
            (std::vector<std::string>{path, "D:\\Program Files (x86)\\Microsoft SQL Server\\90\\"
                                            "Setup Bootstrap\\LOG\\Hotfix\\Summary.txt"}));
  h.launcher.exit_code = 29503u;
  h.launcher.while_running = [&] { Place(h, {path, samples::kServiceDidNotStart, 1}, Now(h)); };
  h.Press(ui::RowButton(9, 1));
  ASSERT_EQ(h.view.infos.size(), 1u);
  EXPECT_NE(h.view.infos[0].find("Başarısız olan ilk ürün: SQL Server Database Services."),
            std::string::npos)
      << h.view.infos[0];
}

// An unreadable log, and one too large to read whole: neither stops the
// wizard; the large one is read as far as the limit.
TEST(KurVerdictLog, AnUnreadableOrHugeLogNeverStopsTheWizard) {
  {
    Harness h;
    h.ReadyForSetup();
    h.launcher.exit_code = 1603u;
    h.launcher.while_running = [&] {
      Place(h, {kSummary, samples::kOnlyErrorNumber, 1}, Now(h));
      h.files.unreadable.insert(fakes::MemoryFiles::Norm(kSummary));
    };
    h.Press(ui::RowButton(9, 1));
    ASSERT_EQ(h.view.infos.size(), 1u);
    EXPECT_NE(h.view.infos[0].find(kNoLog), std::string::npos) << h.view.infos[0];
    EXPECT_TRUE(h.view.errors.empty());
  }
  {
    Harness h;
    h.ReadyForSetup();
    h.launcher.exit_code = 1603u;
    std::string huge = samples::kNativeClientFailed;
    while (huge.size() <= setup::kSummaryLogLimit)
      huge += "Product : x\r\nInstall : Successful\r\n-----\r\n";
    h.launcher.while_running = [&] { Place(h, {kSummary, huge, 1}, Now(h)); };
    h.Press(ui::RowButton(9, 1));
    ASSERT_EQ(h.view.infos.size(), 1u);
    EXPECT_NE(h.view.infos[0].find("Başarısız olan ilk ürün: Microsoft SQL Server Native Client."),
              std::string::npos);
  }
}

// A log that could not be read before the start (held open by another
// program) and is readable after it: its write time alone says it is older
// than this run.
TEST(KurVerdictLog, ALogUnreadableBeforeTheStartIsJudgedByItsTime) {
  for (const long long seconds : {-3, 5}) {
    SCOPED_TRACE(seconds);
    Harness h;
    h.ReadyForSetup();
    h.launcher.exit_code = 1603u;
    Place(h, {kSummary, samples::kOnlyErrorNumber, seconds}, Now(h));
    h.files.unreadable.insert(fakes::MemoryFiles::Norm(kSummary));
    h.launcher.while_running = [&] { h.files.unreadable.clear(); };
    h.Press(ui::RowButton(9, 1));
    ASSERT_EQ(h.view.infos.size(), 1u);
    EXPECT_EQ(h.view.infos[0].find("Başarısız olan ilk ürün") != std::string::npos, seconds > 0)
        << h.view.infos[0];
  }
}

// The sa password never shows, not even when the setup's log quotes it.
TEST(KurVerdictLog, ThePasswordQuotedByTheLogIsTakenOut) {
  Harness h;
  h.ReadyForSetup("Gizli-Parola9");
  h.launcher.exit_code = 1603u;
  const std::string log =
      "Product : SQL Server Database Services\r\nInstall : Failed\r\n"
      "Error String : SAPWD=Gizli-Parola9 was refused\r\nError Number : 1603\r\n";
  h.launcher.while_running = [&] { Place(h, {kSummary, log, 1}, Now(h)); };
  h.Press(ui::RowButton(9, 1));
  ASSERT_EQ(h.view.infos.size(), 1u);
  EXPECT_EQ(h.view.infos[0].find("Gizli-Parola9"), std::string::npos);
  EXPECT_NE(h.view.infos[0].find("Hata 1603: SAPWD=*** was refused"), std::string::npos)
      << h.view.infos[0];
}

// A setup program the system would not start: why, in the box.
TEST(KurNotStarted, TheSystemsReasonIsInTheBox) {
  Harness h;
  h.ReadyForSetup();
  h.launcher.exit_code = std::nullopt;
  h.launcher.start_error = 193;
  h.Press(ui::RowButton(9, 1));
  EXPECT_EQ(h.view.infos, std::vector<std::string>{kFailed +
                                                   "Kurulum programı başlatılamadı: error 193"});
}

}  // namespace
}  // namespace velkor
