// Sihirbaz /open-clients: its command line, the run without a window and
// without asking, its text and JSON reports, and the exit code a batch file
// reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/FakeSystem.h"
#include "profile/Messages.h"
#include "ui/OpenClientsMode.h"

namespace velkor {
namespace {

using fakes::Harness;
using platform::Answer;
using platform::RegRoot;
using platform::ServiceStatus;
using ui::CommandLine;

const char kInstanceNames[] = "SOFTWARE\\Microsoft\\Microsoft SQL Server\\Instance Names\\SQL";
const char kTcpKey[] =
    "SOFTWARE\\Microsoft\\Microsoft SQL Server\\MSSQL.1\\MSSQLServer\\SuperSocketNetLib\\Tcp";

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(OpenClientsCommandLine, AModeOfItsOwnWithTheSwitchesOfCheck) {
  const struct {
    std::vector<std::string> args;
    CommandLine::Mode mode;
    std::string out;
    ui::ReportFormat format;
    std::string problem;  // a part of the usage's problem
  } cases[] = {
      {{"/open-clients"}, CommandLine::OpenClients, "", ui::ReportFormat::Text, ""},
      {{"-OPEN-CLIENTS", "/format", "json", "/out", "C:\\r.json"}, CommandLine::OpenClients,
       "C:\\r.json", ui::ReportFormat::Json, ""},
      {{"/lang", "en", "/open-clients"}, CommandLine::OpenClients, "", ui::ReportFormat::Text, ""},
      {{"/open-clients", "/check"}, CommandLine::Usage, "", ui::ReportFormat::Text,
       "/check, /install ve /open-clients'ten yalnızca biri verilebilir"},
      {{"/check", "/open-clients"}, CommandLine::Usage, "", ui::ReportFormat::Text,
       "/check, /install ve /open-clients'ten yalnızca biri verilebilir"},
      {{"/open-clients", "/open-clients"}, CommandLine::Usage, "", ui::ReportFormat::Text,
       "/check, /install ve /open-clients'ten yalnızca biri verilebilir"},
      {{"/open-clients", "/force"}, CommandLine::Usage, "", ui::ReportFormat::Text,
       "/force yalnızca /install ile birlikte kullanılır"},
      {{"/open-client"}, CommandLine::Usage, "", ui::ReportFormat::Text,
       "bilinmeyen bağımsız değişken"},
      {{"/out", "r.txt"}, CommandLine::Usage, "r.txt", ui::ReportFormat::Text,
       "/check, /install ya da /open-clients ile birlikte kullanılır"},
      {{"/check"}, CommandLine::Check, "", ui::ReportFormat::Text, ""},
  };
  for (const auto& c : cases) {
    const std::string args = ::testing::PrintToString(c.args);
    const CommandLine line = ui::ParseCommandLine(c.args);
    EXPECT_EQ(line.mode, c.mode) << args;
    EXPECT_EQ(line.out_file, c.out) << args;
    EXPECT_EQ(line.format, c.format) << args;
    EXPECT_TRUE(Has(line.problem, c.problem)) << args << ": " << line.problem;
  }
  // The usage names it, with its exit codes.
  EXPECT_TRUE(Has(ui::UsageText(), "  /open-clients   bu makinedeki VELKOR2010'u")) << ui::UsageText();
  EXPECT_TRUE(Has(ui::UsageText(), "  3  bir adım yönetici hakları olmadığı için reddedildi"));
}

// This machine hosting VELKOR2010 with TCP/IP off and the Browser stopped;
// ACILIS.INI names another host, which the command does not ask.
void LockedOutServer(Harness& h) {
  h.files.AddFile("C:\\Setup\\ACILIS.INI", "[BAGLANTI_STRINGI]\nSERVER=OTHERHOST\n");
  h.registry.SetString(RegRoot::LocalMachine, kInstanceNames, "VELKOR2010", "MSSQL.1");
  h.registry.SetDword(RegRoot::LocalMachine,
                      "SOFTWARE\\Microsoft\\Microsoft SQL Server\\MSSQL.1\\MSSQLServer",
                      "LoginMode", 2);
  h.registry.SetDword(RegRoot::LocalMachine, kTcpKey, "Enabled", 0);
  h.services.Set("MSSQL$VELKOR2010", ServiceStatus::Running, ServiceStatus::Automatic,
                 "\"C:\\SQL\\Binn\\sqlservr.exe\" -sVELKOR2010");
  h.services.Set("SQLBrowser", ServiceStatus::Stopped, ServiceStatus::Manual);
  h.firewall.answer.enabled = Answer::Yes;
  h.firewall.answer.instance_allowed = Answer::No;
  h.firewall.answer.browser_allowed = Answer::No;
}

TEST(OpenClientsRun, MakesEveryChangeWithoutAskingAndReportsEach) {
  Harness h;
  LockedOutServer(h);
  std::vector<std::string> doing;
  ui::RunObserver observer;
  observer.doing = [&](const std::string& what) { doing.push_back(what); };
  const ui::CheckResult result = ui::RunOpeningToClients(h.platform, ui::ReportFormat::Text, observer);
  EXPECT_EQ(result.exit_code, ui::kClientsCanConnect);
  EXPECT_FALSE(result.interrupted);
  EXPECT_TRUE(h.view.questions.empty());
  ASSERT_EQ(doing.size(), 6u);
  EXPECT_EQ(doing[0].rfind("Adım 1/6: VELKOR2010 için TCP/IP açılacak", 0), 0u) << doing[0];
  const std::string& report = result.report;
  EXPECT_EQ(report.rfind("Önce: İstemciler: diğer makineler bu sunucudaki VELKOR2010'a ulaşamıyor: "
                         "TCP/IP devre dışı; SQL Server Browser (SQLBrowser) durdurulmuş; ",
                         0),
            0u)
      << report;
  EXPECT_TRUE(Has(report, "\r\n1. VELKOR2010 için TCP/IP açıldı: ")) << report;
  EXPECT_TRUE(Has(report, "\r\n2. MSSQL$VELKOR2010 hizmeti yeniden başlatıldı ve çalışıyor. "
                          "[yapıldı]\r\n"))
      << report;
  EXPECT_TRUE(Has(report, "\r\n6. Güvenlik duvarına \"SQL Server Browser (UDP 1434)\" özel durumu "
                          "eklendi"))
      << report;
  EXPECT_TRUE(Has(report, "\r\nSonra: İstemciler: diğer makineler bu sunucudaki VELKOR2010'a "
                          "ulaşabilir"))
      << report;
  // Each line one line: CR LF only at their ends.
  std::size_t lines = 0;
  for (std::size_t at = report.find("\r\n"); at != std::string::npos; at = report.find("\r\n", at + 2))
    ++lines;
  EXPECT_EQ(lines, 8u) << report;
}

TEST(OpenClientsRun, TheExitCodeSaysWhetherClientsCanConnectNow) {
  const struct {
    const char* name;
    std::function<void(Harness&)> prepare;
    std::uint32_t code;
    std::string part;  // of the text report
  } cases[] = {
      {"opened", [](Harness&) {}, ui::kClientsCanConnect, "[yapıldı]"},
      {"already open",
       [](Harness& h) {
         h.registry.SetDword(RegRoot::LocalMachine, kTcpKey, "Enabled", 1);
         h.services.Set("SQLBrowser", ServiceStatus::Running, ServiceStatus::Automatic);
         h.firewall.answer.instance_allowed = Answer::Yes;
         h.firewall.answer.browser_allowed = Answer::Yes;
       },
       ui::kClientsCanConnect, "Bu makinede istemciler için değiştirilecek bir şey yok."},
      {"a step failed",
       [](Harness& h) { h.services.after_start = ServiceStatus::Stopped; },
       ui::kClientsCannotConnect, "başlarken yeniden durdu"},
      {"refused for want of rights",
       [](Harness& h) { h.registry.MakeReadOnly(RegRoot::LocalMachine, kTcpKey); },
       ui::kOpeningRefused, "Sihirbaz'ı yönetici olarak çalıştırın"},
      {"not installed here",
       [](Harness& h) {
         h.registry.DeleteLeaf(RegRoot::LocalMachine, kInstanceNames);
         h.services.services.erase("MSSQL$VELKOR2010");
       },
       ui::kClientsCannotConnect, "Değişikliklerin düzeltmediği: VELKOR2010 bu makinede kurulu değil"},
      {"the firewall does not answer afterwards",
       [](Harness& h) {
         platform::FirewallChange added;
         added.kind = platform::FirewallChange::Added;
         h.firewall.allow_answers = {added, added};
         h.firewall.answer = {};
         h.firewall.answer.enabled = Answer::Unknown;
       },
       ui::kClientsNotKnown, "Sonra: İstemciler: diğer makinelerin bu sunucudaki VELKOR2010'a "
                             "ulaşıp ulaşamadığı bilinmiyor"},
  };
  for (const auto& c : cases) {
    Harness h;
    LockedOutServer(h);
    c.prepare(h);
    const ui::CheckResult result = ui::RunOpeningToClients(h.platform, ui::ReportFormat::Text);
    EXPECT_EQ(result.exit_code, c.code) << c.name << "\n" << result.report;
    EXPECT_TRUE(Has(result.report, c.part)) << c.name << "\n" << result.report;
  }
}

TEST(OpenClientsRun, AStopBeginsNoFurtherStepAndTheReportIsWrittenAllTheSame) {
  Harness h;
  LockedOutServer(h);
  int asked = 0;
  ui::RunObserver observer;
  observer.stop_requested = [&] { return ++asked > 1; };
  const ui::CheckResult result = ui::RunOpeningToClients(h.platform, ui::ReportFormat::Text, observer);
  EXPECT_FALSE(result.interrupted);
  EXPECT_EQ(result.exit_code, ui::kClientsCannotConnect);
  EXPECT_TRUE(Has(result.report, "1. VELKOR2010 için TCP/IP açıldı")) << result.report;
  EXPECT_TRUE(Has(result.report, "2. Denenmedi, çünkü durdurulması istendi")) << result.report;
  EXPECT_EQ(h.services.Query("SQLBrowser").state, ServiceStatus::Stopped);
}

TEST(OpenClientsRun, TheJsonDocumentNamesEachStepItsOutcomeAndTheExitCode) {
  Harness h;
  LockedOutServer(h);
  h.services.start_answers = {};
  h.services.start_type_answers = {fakes::DeniedChange()};
  profile::LanguageForTest english(profile::Language::English);
  const ui::CheckResult result = ui::RunOpeningToClients(h.platform, ui::ReportFormat::Json);
  EXPECT_EQ(result.exit_code, ui::kOpeningRefused);
  const std::string& json = result.report;
  EXPECT_EQ(json.rfind("{\n  \"format\": \"velkor-open-clients-report/1\",\n  \"version\": ", 0), 0u)
      << json;
  EXPECT_TRUE(Has(json, "\"time\": \"2024-05-06T07:08:09Z\"")) << json;
  EXPECT_TRUE(Has(json, "\"before\": {\n    \"reachable\": false,\n    \"causes\": [\n      "
                        "\"tcp_disabled\",\n      \"browser_stopped\",\n      "
                        "\"firewall_blocks_instance\",\n      \"firewall_blocks_browser\"\n    ],"))
      << json;
  EXPECT_TRUE(Has(json, "{\n      \"action\": \"enable_tcp\",\n      \"outcome\": \"done\",\n      "
                        "\"text\": \"TCP/IP enabled for VELKOR2010: Enabled is 1 in "))
      << json;
  EXPECT_TRUE(Has(json, "\"action\": \"browser_automatic\",\n      \"outcome\": \"denied\""))
      << json;
  EXPECT_TRUE(Has(json, "\"action\": \"allow_browser\",\n      \"outcome\": \"not tried\""))
      << json;
  EXPECT_TRUE(Has(json, "\"beyond\": [],")) << json;
  EXPECT_TRUE(Has(json, "\"after\": {\n    \"reachable\": false,")) << json;
  EXPECT_TRUE(Has(json, "\"exit_code\": 3\n}\n")) << json;
}

}  // namespace
}  // namespace velkor
