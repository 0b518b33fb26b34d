// /install: the command line that asks for it, the same look and verdict as
// "Kur" without a window (what may fail stops it unless /force), its exit
// codes, and its report as text and as a JSON document read back by a real
// parser.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fakes/FakeSystem.h"
#include "platform/Threads.h"
#include "profile/Messages.h"
#include "setup/SetupVerdict.h"
#include "SummaryLogSamples.h"
#include "ui/CheckMode.h"
#include "ui/InstallMode.h"

namespace velkor {
namespace {

using fakes::Harness;
using nlohmann::json;
using ui::CommandLine;

TEST(InstallCommandLine, Table) {
  const struct {
    std::vector<std::string> args;
    CommandLine::Mode mode;
    bool force;
    ui::ReportFormat format;
    const char* out;
    const char* problem;  // with Usage: what it says
  } cases[] = {
      {{"/install"}, CommandLine::Install, false, ui::ReportFormat::Text, "", ""},
      {{"/INSTALL", "/Force"}, CommandLine::Install, true, ui::ReportFormat::Text, "", ""},
      {{"/force", "-install", "/format", "json", "/out", "C:\\k r.json", "/lang", "en"},
       CommandLine::Install, true, ui::ReportFormat::Json, "C:\\k r.json", ""},
      {{"/install", "/check"}, CommandLine::Usage, false, ui::ReportFormat::Text, "",
       "/check, /install ve /open-clients'ten yalnızca biri verilebilir"},
      {{"/check", "/force"}, CommandLine::Usage, false, ui::ReportFormat::Text, "",
       "/force yalnızca /install ile birlikte kullanılır"},
      {{"/force", "/lang", "en"}, CommandLine::Usage, false, ui::ReportFormat::Text, "",
       "/force needs /install"},
      {{"/install", "/install"}, CommandLine::Usage, false, ui::ReportFormat::Text, "",
       "/check, /install ve /open-clients'ten yalnızca biri verilebilir"},
      {{"/install", "/force", "/force"}, CommandLine::Usage, false, ui::ReportFormat::Text, "",
       "bilinmeyen bağımsız değişken: /force"},
      {{"/install", "/format", "xml"}, CommandLine::Usage, false, ui::ReportFormat::Text, "",
       "bilinmeyen rapor biçimi: xml"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const CommandLine line = ui::ParseCommandLine(c.args);
    EXPECT_EQ(line.mode, c.mode);
    if (c.mode == CommandLine::Install) {
      EXPECT_EQ(line.force, c.force);
      EXPECT_EQ(line.format, c.format);
      EXPECT_EQ(line.out_file, c.out);
    } else {
      EXPECT_EQ(line.problem, c.problem);
    }
  }
  EXPECT_NE(ui::UsageText().find("Kullanım: Sihirbaz [/check | /install [/force] | /open-clients]"),
            std::string::npos);
  EXPECT_NE(ui::UsageText().find("  3  başlatılmadı: risk var, /force verilmedi"), std::string::npos);
}

const std::string kSummary =
    "C:\\Program Files\\Microsoft SQL Server\\90\\Setup Bootstrap\\LOG\\Summary.txt";

// A machine for /install: the wizard's folder, and what the setup does when it runs.
struct Machine {
  const char* name;
  std::function<void(Harness&)> prepare;
  bool force;
  std::uint32_t exit_code;     // the process's
  const char* verdict;         // the JSON document's
  bool tried;                  // the setup program was asked to start
};

void WritesFailedLog(Harness& h) {
  h.launcher.exit_code = 29503u;
  h.launcher.while_running = [&h] {
    h.files.AddFile(kSummary, samples::kServiceDidNotStart);
    h.files.SetWritten(kSummary, platform::FileTimeOf(h.threads.utc_now) + 10000000ULL);
  };
}

const Machine kMachines[] = {
    {"Installed", [](Harness& h) { h.SetupRegistersInstance(); }, false, 0, "installed", true},
    {"InstalledRestartNeeded",
     [](Harness& h) {
       h.SetupRegistersInstance();
       h.launcher.exit_code = 3010u;
     },
     false, 1, "installed_restart_needed", true},
    {"RefusedForCertain",
     [](Harness& h) { h.registry.DeleteLeaf(platform::RegRoot::LocalMachine, setup::kDotNet2Key); },
     false, 2, "refused", false},
    {"RefusedForCertainEvenForced", [](Harness& h) { h.machine.versions.clear(); }, true, 2,
     "refused", false},
    {"MayFailWithoutForce",
     [](Harness& h) {
       h.registry.AddKey(platform::RegRoot::LocalMachine, setup::kRebootRequiredKey);
     },
     false, 3, "not_confirmed", false},
    {"MayFailForced",
     [](Harness& h) {
       h.registry.AddKey(platform::RegRoot::LocalMachine, setup::kRebootRequiredKey);
       h.SetupRegistersInstance();
     },
     true, 0, "installed", true},
    {"SetupFailed", WritesFailedLog, false, 4, "failed", true},
    {"EndedWithoutTheInstance", [](Harness&) {}, false, 4, "not_installed", true},
    {"NotStarted",
     [](Harness& h) {
       h.launcher.exit_code = std::nullopt;
       h.launcher.start_error = platform::kErrorElevationRequired;
       h.launcher.elevated_answers = {fakes::FailedStart(platform::kErrorCancelled)};
     },
     false, 5, "not_started", true},
};

class InstallRun : public ::testing::TestWithParam<Machine> {};

TEST_P(InstallRun, ExitCodeAndReportSayWhatHappened) {
  const auto& c = GetParam();
  Harness h;
  h.ReadyForSetup("Gizli-Parola9");
  c.prepare(h);
  const ui::CheckResult text =
      ui::RunUnattendedInstall(h.platform, ui::ReportFormat::Text, c.force);
  EXPECT_EQ(text.exit_code, c.exit_code);
  EXPECT_FALSE(text.interrupted);
  EXPECT_EQ(h.launcher.runs.size(), c.tried ? 1u : 0u);
  EXPECT_NE(text.report.find("Çıkış kodu: " + std::to_string(c.exit_code) + "\r\n"),
            std::string::npos)
      << text.report;
  EXPECT_EQ(text.report.find("Gizli-Parola9"), std::string::npos);
  // Nothing in the window's place: no box, no question.
  EXPECT_TRUE(h.view.infos.empty());
  EXPECT_TRUE(h.view.questions.empty());

  // The JSON document of a second, identical run on the same machine.
  Harness again;
  again.ReadyForSetup("Gizli-Parola9");
  c.prepare(again);
  const ui::CheckResult document =
      ui::RunUnattendedInstall(again.platform, ui::ReportFormat::Json, c.force);
  EXPECT_EQ(document.exit_code, c.exit_code);
  const json doc = json::parse(document.report);
  EXPECT_EQ(doc["format"], "velkor-install-report/1");
  EXPECT_EQ(doc["verdict"], c.verdict);
  EXPECT_EQ(doc["exit_code"], c.exit_code);
  EXPECT_EQ(doc["forced"], c.force);
  EXPECT_EQ(doc["time"], "2024-05-06T07:08:09Z");
  const bool ran = std::string(c.verdict) != "refused" && std::string(c.verdict) != "not_confirmed";
  EXPECT_EQ(doc["setup"].is_null(), !ran);
  if (ran) {
    EXPECT_EQ(doc["setup"]["started"], std::string(c.verdict) != "not_started");
  }
  EXPECT_EQ(document.report.find("Gizli-Parola9"), std::string::npos);
  // The message is the text report's outcome, as the window's box says it.
  std::string message;
  for (const auto& line : doc["message"]) message += line.get<std::string>() + "\r\n";
  EXPECT_EQ(text.report.rfind(message, 0), 0u) << message;
}

INSTANTIATE_TEST_SUITE_P(Machines, InstallRun, ::testing::ValuesIn(kMachines),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InstallReport, AFailedSetupInFull) {
  Harness h;
  h.ReadyForSetup();
  h.registry.AddKey(platform::RegRoot::LocalMachine, setup::kRebootRequiredKey);
  WritesFailedLog(h);
  const ui::CheckResult text = ui::RunUnattendedInstall(h.platform, ui::ReportFormat::Text, true);
  EXPECT_EQ(text.report,
            "Kurulum Sırasında Hata Oluştu\r\n"
            "Kurulum programı 29503 koduyla bitti: SQL Server hizmeti başlatılamadı.\r\n"
            "Başarısız olan ilk ürün: SQL Server Database Services.\r\n"
            "Hata 29503: The SQL Server service failed to start. For more information, see the "
            "SQL Server Books Online topics, \"How to: View SQL Server 2005 Setup Log Files\" and "
            "\"Starting SQL Server Manually.\"\r\n"
            "Ayrıntılar için şu günlüğü okuyun: C:\\Program Files\\Microsoft SQL Server\\90\\Setup "
            "Bootstrap\\LOG\\Files\\SQLSetup0001_MAGAZA-PC_SQL.log\r\n"
            "Ne yapmalı: Olay Görüntüleyicisi'nin Uygulama günlüğünde MSSQL$VELKOR2010 hizmetinin "
            "neden başlamadığına bakın; yarım kalan örneği Program Ekle/Kaldır'dan kaldırıp yeniden "
            "deneyin.\r\n"
            "\r\n"
            "Kurulumdan önce bulunanlar:\r\n"
            "- risk: Windows yeniden başlatılmayı bekliyor: Windows Update'in "
            "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\WindowsUpdate\\Auto "
            "Update\\RebootRequired anahtarı var. Kurulum bu durumda yarıda kalabilir; önce "
            "Windows'u yeniden başlatın.\r\n"
            "/force verildi: kurulum bunlara karşın başlatıldı.\r\n"
            "Çıkış kodu: 4\r\n");

  Harness again;
  again.ReadyForSetup();
  again.registry.AddKey(platform::RegRoot::LocalMachine, setup::kRebootRequiredKey);
  WritesFailedLog(again);
  profile::LanguageForTest english(profile::Language::English);
  const json doc = json::parse(
      ui::RunUnattendedInstall(again.platform, ui::ReportFormat::Json, true).report);
  EXPECT_EQ(doc["findings"], json::parse(R"([{"code": "restart_pending", "severity": "may_fail",
    "text": "Windows is waiting to be restarted: Windows Update's key HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\WindowsUpdate\\Auto Update\\RebootRequired is there. The setup may fail while it waits; restart Windows first."}])"));
  EXPECT_EQ(doc["setup"], json::parse(R"({"started": true, "exit_code": 29503,
    "meaning": "the SQL Server service could not be started", "why_not_started": null,
    "instance_registered": false, "instance_service": false})"));
  EXPECT_EQ(doc["summary_log"], json::parse(R"({"path": "C:\\Program Files\\Microsoft SQL Server\\90\\Setup Bootstrap\\LOG\\Summary.txt",
    "this_run": true, "failed_product": {"product": "SQL Server Database Services",
    "error_number": "29503", "error_text": "The SQL Server service failed to start. For more information, see the SQL Server Books Online topics, \"How to: View SQL Server 2005 Setup Log Files\" and \"Starting SQL Server Manually.\"",
    "log_file": "C:\\Program Files\\Microsoft SQL Server\\90\\Setup Bootstrap\\LOG\\Files\\SQLSetup0001_MAGAZA-PC_SQL.log"}})"));
  EXPECT_EQ(doc["advice"],
            "See in Event Viewer's Application log why the MSSQL$VELKOR2010 service did not start; "
            "remove the half-installed instance in Add/Remove Programs and try again.");
  EXPECT_EQ(doc["exit_code"], 4);
}

TEST(InstallReport, WhatMayFailWithoutForceSaysHowToGoOn) {
  Harness h;
  h.ReadyForSetup("kisa");
  const ui::CheckResult text = ui::RunUnattendedInstall(h.platform, ui::ReportFormat::Text, false);
  EXPECT_TRUE(h.launcher.runs.empty());
  EXPECT_EQ(text.report,
            "Şunlar kurulumun başarısız olmasına yol açabilir:\r\n"
            "- SIHIRBAZ.INI'deki sa parolası (SaPassword) SQL Server'ın güçlü parola kuralına "
            "uymuyor: 6 karakterden kısa; büyük harf, küçük harf, rakam ve simgeden üçünü "
            "içermiyor. Kurulum bu parolayı reddedebilir (hata 29552). En az 6 karakterli; büyük "
            "harf, küçük harf, rakam ve simgeden en az üçünü içeren; bilgisayarın ve kullanıcının "
            "adını içermeyen bir parola yazın.\r\n"
            "Kurulum başlatılmadı; bunlara karşın kurmak için /force ile çalıştırın.\r\n"
            "Çıkış kodu: 3\r\n");
}

// A stop asked for before the setup started: nothing starts, no report. Once
// the setup runs, it is waited for whatever is asked.
TEST(InstallStop, BeforeTheSetupNothingStartsAfterItTheSetupIsWaitedFor) {
  Harness h;
  h.ReadyForSetup();
  h.SetupRegistersInstance();
  ui::InstallObserver observer;
  std::vector<std::string> said;
  observer.progress = [&said](const std::string& line) { said.push_back(line); };
  observer.stop_requested = [] { return true; };
  const ui::CheckResult stopped =
      ui::RunUnattendedInstall(h.platform, ui::ReportFormat::Text, false, observer);
  EXPECT_TRUE(stopped.interrupted);
  EXPECT_EQ(stopped.exit_code, ui::kInterruptedExitCode);
  EXPECT_TRUE(stopped.report.empty());
  EXPECT_TRUE(h.launcher.runs.empty());
  EXPECT_EQ(said, std::vector<std::string>{"Kurulumdan önce denetleniyor..."});

  bool stop = false;
  observer.stop_requested = [&stop] { return stop; };
  said.clear();
  h.launcher.while_running = [&] {
    stop = true;
    h.RegisterInstance();
  };
  const ui::CheckResult ran =
      ui::RunUnattendedInstall(h.platform, ui::ReportFormat::Text, false, observer);
  EXPECT_FALSE(ran.interrupted);
  EXPECT_EQ(ran.exit_code, ui::kInstalledExit);
  EXPECT_EQ(said, (std::vector<std::string>{
                      "Kurulumdan önce denetleniyor...",
                      "SQL Server 2005 Express kuruluyor; kurulum programının bitmesi bekleniyor..."}));
}

}  // namespace
}  // namespace velkor
