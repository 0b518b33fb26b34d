// The instance seen from the machine that hosts it: whether the settings
// name this machine, the instance's own settings in either registry view,
// the local cause a failed connecting row names first, the "Clients:" line of
// the reports (also when every row passed), and the one repair, starting a
// stopped service after the user's Yes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fakes/FakeSystem.h"
#include "probes/ServerSide.h"
#include "ui/JsonReport.h"
#include "ui/Report.h"

namespace velkor {
namespace {

using fakes::Harness;
using fakes::MemoryRegistry;
using platform::Answer;
using platform::RegRoot;
using platform::ServiceStatus;

const char kConnected[] = "Bağlantı Sağlandı";
const char kNotConnected[] = "Bağlantı Sağlanamadı";
const char kInstanceNames[] = "SOFTWARE\\Microsoft\\Microsoft SQL Server\\Instance Names\\SQL";
const char kServerKey[] = "SOFTWARE\\Microsoft\\Microsoft SQL Server\\MSSQL.1\\MSSQLServer";

bool StartsWith(const std::string& text, const std::string& lead) {
  return text.compare(0, lead.size(), lead) == 0;
}
bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// ---- Which names are this machine ---------------------------------------------

struct NameCase {
  const char* server;
  bool local;
};

class ThisMachine : public ::testing::TestWithParam<NameCase> {};

TEST_P(ThisMachine, NamesThisMachineOnlyForItsOwnNamesAndAddresses) {
  fakes::FakeNetwork network;  // this machine: VELKORSRV, velkorsrv.example.local, 10.9.8.7
  network.hosts["alias-of-me"] = {true, {"10.9.8.7"}, ""};
  network.hosts["OTHERHOST"] = {true, {"10.1.1.1"}, ""};
  network.hosts["nowhere"] = {false, {}, "not found"};
  EXPECT_EQ(probes::NamesThisMachine(network, GetParam().server), GetParam().local)
      << GetParam().server;
  EXPECT_TRUE(network.log.empty()) << network.log[0];
}

INSTANTIATE_TEST_SUITE_P(
    Names, ThisMachine,
    ::testing::Values(NameCase{".", true}, NameCase{"(local)", true}, NameCase{"(LOCAL)", true},
                      NameCase{"localhost", true}, NameCase{"LocalHost", true},
                      NameCase{"127.0.0.1", true}, NameCase{"127.3.4.5", true},
                      NameCase{"::1", true}, NameCase{"tcp:localhost,1433", true},
                      NameCase{"velkorsrv", true}, NameCase{"VELKORSRV.example.local", true},
                      NameCase{"10.9.8.7", true}, NameCase{"10.9.8.7,1433", true},
                      // Names are not looked up: an alias is another host.
                      NameCase{"alias-of-me", false}, NameCase{"OTHERHOST", false},
                      NameCase{"10.1.1.1", false}, NameCase{"nowhere", false},
                      NameCase{"", false}, NameCase{"velkorsrv2", false}));

// ---- The instance's settings in either view -----------------------------------

void InstanceInView(MemoryRegistry& reg, bool native, std::uint32_t login_mode, int tcp_enabled,
                    const std::string& port, const std::string& dynamic_port) {
  const auto at = [&](const std::string& path) {
    return native ? MemoryRegistry::In64BitView(path) : path;
  };
  reg.SetString(RegRoot::LocalMachine, at(kInstanceNames), "VELKOR2010", "MSSQL.1");
  if (login_mode) reg.SetDword(RegRoot::LocalMachine, at(kServerKey), "LoginMode", login_mode);
  const std::string tcp = std::string(kServerKey) + "\\SuperSocketNetLib\\Tcp";
  if (tcp_enabled >= 0)
    reg.SetDword(RegRoot::LocalMachine, at(tcp), "Enabled", static_cast<std::uint32_t>(tcp_enabled));
  reg.SetString(RegRoot::LocalMachine, at(tcp + "\\IPAll"), "TcpPort", port);
  reg.SetString(RegRoot::LocalMachine, at(tcp + "\\IPAll"), "TcpDynamicPorts", dynamic_port);
}

TEST(InstanceConfig, ReadInTheProgramsViewThenTheNativeOne) {
  struct Case {
    const char* name;
    std::function<void(MemoryRegistry&)> prepare;
    bool found;
    platform::RegView view;
    std::uint32_t login_mode;
    Answer tcp;
    std::string port, dynamic_port;
  };
  const Case cases[] = {
      {"absent", [](MemoryRegistry&) {}, false, platform::RegView::Program, 0, Answer::Unknown, "", ""},
      {"32-bit, mixed, TCP on, fixed port",
       [](MemoryRegistry& r) { InstanceInView(r, false, 2, 1, "1533", ""); }, true,
       platform::RegView::Program, 2, Answer::Yes, "1533", ""},
      {"32-bit, Windows logins only, TCP off",
       [](MemoryRegistry& r) { InstanceInView(r, false, 1, 0, "", "49172"); }, true,
       platform::RegView::Program, 1, Answer::No, "", "49172"},
      {"64-bit view only",
       [](MemoryRegistry& r) { InstanceInView(r, true, 2, 1, " 1433 ", ""); }, true,
       platform::RegView::Native, 2, Answer::Yes, "1433", ""},
      {"the program's view first",
       [](MemoryRegistry& r) {
         InstanceInView(r, true, 2, 1, "1433", "");
         InstanceInView(r, false, 1, 0, "", "");
       },
       true, platform::RegView::Program, 1, Answer::No, "", ""},
      {"listed, settings unreadable",
       [](MemoryRegistry& r) {
         r.SetString(RegRoot::LocalMachine, kInstanceNames, "VELKOR2010", "MSSQL.1");
         r.SetString(RegRoot::LocalMachine, kServerKey, "LoginMode", "2");  // a string, not a number
       },
       true, platform::RegView::Program, 0, Answer::Unknown, "", ""},
  };
  for (const Case& c : cases) {
    MemoryRegistry reg;
    c.prepare(reg);
    const probes::InstanceConfig config = probes::ReadInstanceConfig(reg);
    EXPECT_EQ(config.found, c.found) << c.name;
    EXPECT_EQ(config.view, c.view) << c.name;
    EXPECT_EQ(config.login_mode, c.login_mode) << c.name;
    EXPECT_EQ(config.tcp_enabled, c.tcp) << c.name;
    EXPECT_EQ(config.tcp_port, c.port) << c.name;
    EXPECT_EQ(config.dynamic_port, c.dynamic_port) << c.name;
    EXPECT_EQ(config.problem.empty(), c.found && c.login_mode != 0) << c.name << ": " << config.problem;
    // Every key opened for reading only, and closed.
    for (const auto& open : reg.opens) EXPECT_EQ(open.access, platform::KeyAccess::Read) << c.name;
    EXPECT_EQ(reg.open_handles(), 0) << c.name;
  }
}

TEST(ServiceProgram, TheProgramWithoutQuotesAndArguments) {
  EXPECT_EQ(probes::ProgramOfService(
                "\"C:\\Program Files\\Microsoft SQL Server\\MSSQL.1\\MSSQL\\Binn\\sqlservr.exe\" "
                "-sVELKOR2010"),
            "C:\\Program Files\\Microsoft SQL Server\\MSSQL.1\\MSSQL\\Binn\\sqlservr.exe");
  EXPECT_EQ(probes::ProgramOfService("C:\\Binn\\SQLSERVR.EXE -sVELKOR2010"), "C:\\Binn\\SQLSERVR.EXE");
  EXPECT_EQ(probes::ProgramOfService("\"C:\\unclosed"), "C:\\unclosed");
  EXPECT_EQ(probes::ProgramOfService(""), "");
}

// ---- A run on the server: the rows' causes and the Clients line ---------------

// A machine whose ACILIS.INI names `server`, serving the connections when
// `serves`, its instance set in the registry (32-bit view), the Browser running.
void OnTheServer(Harness& h, const std::string& server, bool serves) {
  h.ServeEveryConnection();
  h.files.AddFile("C:\\Setup\\ACILIS.INI", "[BAGLANTI_STRINGI]\nSERVER=" + server + "\n");
  h.db.server = server + "\\VELKOR2010";
  h.db.driver_records = true;
  h.db.reachable = serves;
  InstanceInView(h.registry, false, 2, 1, "", "49172");
  h.services.Set("MSSQL$VELKOR2010", ServiceStatus::Running, ServiceStatus::Automatic,
                 "\"C:\\SQL\\Binn\\sqlservr.exe\" -sVELKOR2010");
  h.services.Set("SQLBrowser", ServiceStatus::Running, ServiceStatus::Automatic);
  h.firewall.answer.enabled = Answer::Yes;
  h.firewall.answer.instance_allowed = Answer::Yes;
  h.firewall.answer.browser_allowed = Answer::Yes;
}

struct ServerCase {
  const char* name;
  std::string server;  // as ACILIS.INI names it
  std::function<void(Harness&)> prepare;
  std::string row_cause;   // rows 10, 12 and 13 (and 11 after them); empty: they connect
  std::string lead;        // how row 10's reason begins
  int clients;             // 1 reachable, 0 not, -1 not known, -2 no Clients line
  std::vector<std::string> clients_causes;
  std::string clients_part;  // a part of the Clients line
  bool local_cause = true;   // row_cause is this machine's (false: the way's, the driver's)
};

void PrintTo(const ServerCase& c, std::ostream* os) { *os << c.name; }

class ServerRuns : public ::testing::TestWithParam<ServerCase> {};

TEST_P(ServerRuns, TheRowsNameTheLocalCauseAndTheReportSaysWhetherClientsReachIt) {
  const ServerCase& c = GetParam();
  Harness h;
  OnTheServer(h, c.server, true);
  c.prepare(h);
  h.Press(ui::Ctl::StartButton);
  ASSERT_TRUE(h.view.errors.empty()) << h.view.errors[0];
  for (int row : {10, 11, 12, 13}) {
    const ui::Ctl field = ui::RowField(row);
    EXPECT_EQ(h.window().Cause(row), c.row_cause) << row;
    EXPECT_EQ(h.view.TextOf(field), c.row_cause.empty() ? kConnected : kNotConnected) << row;
    if (!c.row_cause.empty()) {
      const std::string reason = h.window().Reason(row);
      // Row 11 leads with a local cause too; else with what it says of a closed connection.
      if (row != 11 || c.local_cause) {
        EXPECT_TRUE(StartsWith(reason, c.lead)) << row << ": " << reason;
      }
      EXPECT_EQ(h.view.tips[field], reason) << row;
    }
  }
  // The look reads only: no service was started, nothing written.
  for (const auto& call : h.services.log) EXPECT_TRUE(StartsWith(call, "query ")) << call;
  for (const auto& open : h.registry.opens) EXPECT_EQ(open.access, platform::KeyAccess::Read);

  const probes::ClientsReach& clients = h.window().clients();
  auto report = ui::CollectReport(h.view, h.window().rows_shown(), h.window().reasons(),
                                  h.window().causes());
  report.clients = clients;
  const std::string text = ui::FormatReport(report);
  const std::string json = ui::FormatJsonReport(report, "1.0.0.0", {});
  if (c.clients == -2) {
    EXPECT_FALSE(clients.present);
    EXPECT_FALSE(Has(text, "İstemciler:")) << text;
    EXPECT_TRUE(Has(json, "\"clients\": null")) << json;
    return;
  }
  ASSERT_TRUE(clients.present);
  const Answer want = c.clients == 1 ? Answer::Yes : c.clients == 0 ? Answer::No : Answer::Unknown;
  EXPECT_EQ(clients.reachable, want) << clients.line;
  EXPECT_EQ(clients.causes, c.clients_causes) << clients.line;
  EXPECT_TRUE(StartsWith(clients.line, "İstemciler: ")) << clients.line;
  EXPECT_TRUE(Has(clients.line, c.clients_part)) << clients.line;
  // The text report: right after the system lines.
  EXPECT_TRUE(Has(text, "Ürün Türü:" + h.view.TextOf(ui::Ctl::ProductTypeValue) + "\r\n" +
                            clients.line + "\r\n"))
      << text;
  const char* reachable = c.clients == 1 ? "true" : c.clients == 0 ? "false" : "null";
  EXPECT_TRUE(Has(json, std::string("\"reachable\": ") + reachable)) << json;
  for (const auto& cause : c.clients_causes) EXPECT_TRUE(Has(json, "\"" + cause + "\"")) << json;
}

const std::string kStoppedLead =
    "Sunucu olan bu makinede SQL Server (VELKOR2010) hizmeti (MSSQL$VELKOR2010) durdurulmuş. "
    "Hizmeti başlatın: bu satırın Kontrol Et düğmesi başlatmayı önerir; Hizmetler'den "
    "(services.msc) de başlatabilirsiniz. ";

void InstanceDown(Harness& h, ServiceStatus::State state, ServiceStatus::StartType start) {
  h.db.reachable = false;
  h.services.Set("MSSQL$VELKOR2010", state, start, "\"C:\\SQL\\Binn\\sqlservr.exe\" -sVELKOR2010");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServerRuns,
    ::testing::Values(
        ServerCase{"AllWellFirewallOn", "localhost", [](Harness&) {}, "", "", 1, {},
                   "diğer makineler bu sunucudaki VELKOR2010'a ulaşabilir: MSSQL$VELKOR2010 "
                   "hizmeti ve SQL Server Browser çalışıyor, TCP/IP etkin (TCP 49172 bağlantı "
                   "noktası) ve güvenlik duvarı VELKOR2010'a ve UDP 1434'e izin veriyor."},
        ServerCase{"AllWellFirewallOff", ".",
                   [](Harness& h) { h.firewall.answer = {}; h.firewall.answer.enabled = Answer::No; },
                   "", "", 1, {}, "ve güvenlik duvarı kapalı."},
        ServerCase{"StoppedDot", ".",
                   [](Harness& h) { InstanceDown(h, ServiceStatus::Stopped, ServiceStatus::Manual); },
                   "service_stopped", kStoppedLead, 0, {"service_stopped"},
                   "bu sunucudaki VELKOR2010'a ulaşamıyor: MSSQL$VELKOR2010 hizmeti durdurulmuş."},
        ServerCase{"StoppedLocal", "(local)",
                   [](Harness& h) { InstanceDown(h, ServiceStatus::Stopped, ServiceStatus::Automatic); },
                   "service_stopped", kStoppedLead, 0, {"service_stopped"}, "durdurulmuş"},
        ServerCase{"StoppedByComputerName", "VELKORSRV",
                   [](Harness& h) { InstanceDown(h, ServiceStatus::Stopped, ServiceStatus::Manual); },
                   "service_stopped", kStoppedLead, 0, {"service_stopped"}, "durdurulmuş"},
        ServerCase{"StoppedByOwnAddress", "10.9.8.7",
                   [](Harness& h) { InstanceDown(h, ServiceStatus::Stopped, ServiceStatus::Manual); },
                   "service_stopped", kStoppedLead, 0, {"service_stopped"}, "durdurulmuş"},
        ServerCase{"Disabled", "localhost",
                   [](Harness& h) { InstanceDown(h, ServiceStatus::Stopped, ServiceStatus::Disabled); },
                   "service_disabled",
                   "Sunucu olan bu makinede SQL Server (VELKOR2010) hizmeti (MSSQL$VELKOR2010) "
                   "devre dışı. Hizmetler'de (services.msc) başlangıç türünü Otomatik yapın",
                   0, {"service_disabled"}, "MSSQL$VELKOR2010 hizmeti devre dışı"},
        ServerCase{"ServiceMissingInstanceListed", "localhost",
                   [](Harness& h) {
                     h.db.reachable = false;
                     h.services.services.erase("MSSQL$VELKOR2010");
                   },
                   "service_missing",
                   "ACILIS.INI'nin sunucu olarak gösterdiği bu makinede MSSQL$VELKOR2010 hizmeti "
                   "yok",
                   0, {"service_missing"}, "MSSQL$VELKOR2010 hizmeti yok"},
        ServerCase{"NothingOfTheInstanceHereLeadsWithItsAbsence", "localhost",
                   [](Harness& h) {
                     h.db.reachable = false;
                     h.services.services.erase("MSSQL$VELKOR2010");
                     h.registry.DeleteLeaf(RegRoot::LocalMachine, kInstanceNames);
                   },
                   // Neither registry view lists it and it has no service: what to install leads.
                   "instance_missing", "VELKOR2010 bu makinede kurulu değil: ACILIS.INI bu makineyi",
                   0, {"instance_missing"}, "VELKOR2010 burada kurulu değil"},
        ServerCase{"WindowsLoginsOnly", "localhost",
                   [](Harness& h) {
                     h.registry.SetDword(RegRoot::LocalMachine, kServerKey, "LoginMode", 1);
                     h.db.accounts.clear();  // the server refuses every SQL login
                   },
                   "windows_logins_only",
                   "Bu makinedeki VELKOR2010 yalnızca Windows oturumlarını kabul ediyor "
                   "(HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Microsoft SQL Server\\MSSQL.1\\"
                   "MSSQLServer (32 bit görünüm) altında LoginMode 1), bu yüzden sa ve uygulama "
                   "kullanıcısı hiçbir zaman oturum açamaz.",
                   1, {"windows_logins_only"}, "Yalnızca Windows oturumlarını kabul ediyor"},
        ServerCase{"WrongPasswordInMixedModeStaysARefusedLogin", "localhost",
                   [](Harness& h) { h.db.accounts.clear(); }, "login_refused", "Oturum açma reddedildi", 1,
                   {}, "ulaşabilir", false},
        ServerCase{"TcpOff", "localhost",
                   [](Harness& h) {
                     h.db.reachable = false;
                     h.registry.SetDword(RegRoot::LocalMachine,
                                         std::string(kServerKey) + "\\SuperSocketNetLib\\Tcp",
                                         "Enabled", 0);
                   },
                   "tcp_disabled",
                   "Bu makinede VELKOR2010 için TCP/IP devre dışı (HKEY_LOCAL_MACHINE\\SOFTWARE\\"
                   "Microsoft\\Microsoft SQL Server\\MSSQL.1\\MSSQLServer\\SuperSocketNetLib\\"
                   "Tcp (32 bit görünüm) altında Enabled 0): istemciler bağlanamaz; bu makine "
                   "paylaşılan bellek",
                   0, {"tcp_disabled"}, "TCP/IP devre dışı"},
        ServerCase{"TcpOffButTheRowsPass", "localhost",
                   [](Harness& h) {
                     h.registry.SetDword(RegRoot::LocalMachine,
                                         std::string(kServerKey) + "\\SuperSocketNetLib\\Tcp",
                                         "Enabled", 0);
                   },
                   "", "", 0, {"tcp_disabled"}, "TCP/IP devre dışı"},
        ServerCase{"BrowserStoppedFirewallBlocksBoth", "localhost",
                   [](Harness& h) {
                     h.services.Set("SQLBrowser", ServiceStatus::Stopped, ServiceStatus::Manual);
                     h.firewall.answer.instance_allowed = Answer::No;
                     h.firewall.answer.browser_allowed = Answer::No;
                   },
                   "", "", 0,
                   {"browser_stopped", "firewall_blocks_instance", "firewall_blocks_browser"},
                   "SQL Server Browser (SQLBrowser) durdurulmuş; güvenlik duvarı VELKOR2010'un "
                   "programını (sqlservr.exe) ve TCP 49172 bağlantı noktasını engelliyor; "
                   "güvenlik duvarı UDP 1434'ü (SQL Server Browser) engelliyor"},
        ServerCase{"BrowserDisabledAndMissing", "localhost",
                   [](Harness& h) {
                     h.services.Set("SQLBrowser", ServiceStatus::Stopped, ServiceStatus::Disabled);
                   },
                   "", "", 0, {"browser_disabled"}, "(SQLBrowser) devre dışı"},
        ServerCase{"FirewallUnknown", "localhost",
                   [](Harness& h) {
                     h.firewall.answer = {};
                     h.firewall.answer.error = "Class not registered";
                   },
                   "", "", -1, {}, "bilinmiyor; sihirbaz şunları öğrenemedi: güvenlik duvarının "
                   "açık olup olmadığı (Class not registered)"},
        ServerCase{"MarkedServerButAnotherHostNamed", "OTHERHOST",
                   [](Harness& h) {
                     h.registry.SetString(RegRoot::LocalMachine,
                                          "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App "
                                          "Management\\ARPCache\\ZUV",
                                          "SERVER", "1");
                     InstanceDown(h, ServiceStatus::Stopped, ServiceStatus::Manual);
                   },
                   // Another host's failure is not this machine's service.
                   "connection_failed", "Sunucu bulunamadı", 0, {"service_stopped"},
                   "ACILIS.INI başka bir makineyi gösteriyor", false},
        ServerCase{"AnotherHost", "OTHERHOST",
                   [](Harness& h) { InstanceDown(h, ServiceStatus::Stopped, ServiceStatus::Manual); },
                   "connection_failed", "Sunucu bulunamadı", -2, {}, "", false}));

// ---- The repair: starting the stopped service ---------------------------------

struct StartCase {
  const char* name;
  std::function<void(Harness&)> prepare;
  bool yes;
  std::vector<std::string> service_log;  // the starts asked
  std::string row_text;                  // row 10 afterwards
  std::string error_part;                // a part of the error box; empty: none
  int restart_offers;                    // Yes/No boxes beyond the first
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class StartService : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartService, KontrolEtOffersToStartAStoppedServiceThenChecksAgain) {
  const StartCase& c = GetParam();
  Harness h;
  OnTheServer(h, "localhost", true);
  InstanceDown(h, ServiceStatus::Stopped, ServiceStatus::Manual);
  // The server answers once its service runs.
  h.services.on_start = [&h](const std::string&) { h.db.reachable = true; };
  c.prepare(h);
  h.Press(ui::Ctl::StartButton);
  ASSERT_EQ(h.window().Cause(10), "service_stopped");
  h.services.log.clear();
  h.view.questions.clear();
  h.view.yes_no_answers = {c.yes};
  h.launcher.restart_answers.clear();
  h.Press(ui::RowButton(10, 1));

  ASSERT_GE(h.view.questions.size(), 1u);
  EXPECT_EQ(h.view.questions[0], "VELKOR2010 hizmeti (MSSQL$VELKOR2010) durdurulmuş. Başlatılsın mı?");
  EXPECT_EQ(static_cast<int>(h.view.questions.size()) - 1, c.restart_offers);
  std::vector<std::string> starts;
  for (const auto& call : h.services.log)
    if (StartsWith(call, "start ")) starts.push_back(call);
  EXPECT_EQ(starts, c.service_log);
  EXPECT_EQ(h.view.TextOf(ui::RowField(10)), c.row_text);
  if (c.error_part.empty()) {
    EXPECT_TRUE(h.view.errors.empty()) << h.view.errors[0];
  } else {
    ASSERT_EQ(h.view.errors.size(), 1u);
    EXPECT_TRUE(Has(h.view.errors[0], c.error_part)) << h.view.errors[0];
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartService,
    ::testing::Values(
        StartCase{"YesStartsItAndTheRowConnects",
                  [](Harness& h) { h.services.starting_queries = 3; }, true,
                  {"start MSSQL$VELKOR2010"}, kConnected, "", 0},
        StartCase{"NoChecksAgainWithoutStarting", [](Harness&) {}, false, {}, kNotConnected, "", 0},
        StartCase{"AServiceThatStopsAgainIsSaidSo",
                  [](Harness& h) {
                    h.services.after_start = ServiceStatus::Stopped;
                    h.services.on_start = nullptr;
                  },
                  true, {"start MSSQL$VELKOR2010"}, kNotConnected,
                  "VELKOR2010 hizmeti başlatılamadı: MSSQL$VELKOR2010 hizmeti başlarken yeniden "
                  "durdu", 0},
        StartCase{"AServiceThatNeverRunsIsGivenUpAtTheDeadline",
                  [](Harness& h) {
                    h.services.starting_queries = 1000;
                    h.services.on_start = nullptr;
                  },
                  true, {"start MSSQL$VELKOR2010"}, kNotConnected,
                  "MSSQL$VELKOR2010 hizmeti başlatıldıktan 30 sn sonra hâlâ çalışmıyordu", 0},
        StartCase{"RefusedForWantOfRightsOffersTheAdministratorsRestart",
                  [](Harness& h) {
                    h.services.start_answers = {fakes::DeniedStart()};
                    h.launcher.elevation = platform::Elevation::NotElevated;
                  },
                  true, {"start MSSQL$VELKOR2010"}, kNotConnected, "", 1},
        StartCase{"RefusedToAnElevatedWizardSaysWhy",
                  [](Harness& h) { h.services.start_answers = {fakes::DeniedStart()}; }, true,
                  {"start MSSQL$VELKOR2010"}, kNotConnected,
                  "VELKOR2010 hizmeti başlatılamadı: MSSQL$VELKOR2010 hizmeti başlatılamadı: Access is "
                  "denied. (error 5)", 0}));

TEST(StartService, OnlyAStoppedServiceIsOffered) {
  Harness h;
  OnTheServer(h, "localhost", true);
  InstanceDown(h, ServiceStatus::Stopped, ServiceStatus::Disabled);
  h.Press(ui::Ctl::StartButton);
  ASSERT_EQ(h.window().Cause(10), "service_disabled");
  h.Press(ui::RowButton(10, 1));
  EXPECT_TRUE(h.view.questions.empty());
  for (const auto& call : h.services.log) EXPECT_TRUE(StartsWith(call, "query ")) << call;
}

}  // namespace
}  // namespace velkor
