// The wizard window on the VELKOR server: the rows that lead with the
// instance's absence, the look at the server made beside the logins, the
// line that says whether clients can connect, and "İstemcilere aç", which
// opens the instance to them after one Yes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "fakes/FakeSystem.h"
#include "profile/ProductProfile.h"
#include "ui/JsonReport.h"
#include "ui/Report.h"

namespace velkor {
namespace {

using fakes::Harness;
using platform::Answer;
using platform::RegRoot;
using platform::ServiceStatus;
using ui::Ctl;

const char kInstanceNames[] = "SOFTWARE\\Microsoft\\Microsoft SQL Server\\Instance Names\\SQL";
const char kServerKey[] = "SOFTWARE\\Microsoft\\Microsoft SQL Server\\MSSQL.1\\MSSQLServer";
const char kTcpKey[] =
    "SOFTWARE\\Microsoft\\Microsoft SQL Server\\MSSQL.1\\MSSQLServer\\SuperSocketNetLib\\Tcp";
const char kNotConnected[] = "Bağlantı Sağlanamadı";

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// This machine named as the server in ACILIS.INI, hosting VELKOR2010 whose
// clients connect: TCP/IP on, both services running and starting by
// themselves, the firewall on and letting both in.
void OnTheServer(Harness& h) {
  h.ServeEveryConnection();
  h.files.AddFile("C:\\Setup\\ACILIS.INI", "[BAGLANTI_STRINGI]\nSERVER=localhost\n");
  h.db.server = "localhost\\VELKOR2010";
  h.registry.SetString(RegRoot::LocalMachine, kInstanceNames, "VELKOR2010", "MSSQL.1");
  h.registry.SetDword(RegRoot::LocalMachine, kServerKey, "LoginMode", 2);
  h.registry.SetDword(RegRoot::LocalMachine, kTcpKey, "Enabled", 1);
  h.services.Set("MSSQL$VELKOR2010", ServiceStatus::Running, ServiceStatus::Automatic,
                 "\"C:\\SQL\\Binn\\sqlservr.exe\" -sVELKOR2010");
  h.services.Set("SQLBrowser", ServiceStatus::Running, ServiceStatus::Automatic);
  h.firewall.answer.enabled = Answer::Yes;
  h.firewall.answer.instance_allowed = Answer::Yes;
  h.firewall.answer.browser_allowed = Answer::Yes;
}

// TCP/IP off and the Browser stopped: as SQL Server 2005 Express is often set up by hand.
void LockedOut(Harness& h) {
  h.registry.SetDword(RegRoot::LocalMachine, kTcpKey, "Enabled", 0);
  h.services.Set("SQLBrowser", ServiceStatus::Stopped, ServiceStatus::Manual);
}

std::uint32_t TcpEnabled(Harness& h) {
  const auto* value = h.registry.Find(RegRoot::LocalMachine, kTcpKey, "Enabled");
  return value && value->bytes.size() == 4 ? value->bytes[0] : 99;
}

std::vector<std::string> Changes(const Harness& h) {
  std::vector<std::string> changes;
  for (const auto& call : h.services.log)
    if (call.rfind("query ", 0) != 0) changes.push_back(call);
  return changes;
}

// ---- The rows on a server where VELKOR2010 is not installed -----------------

TEST(InstanceMissing, TheRowsLeadWithItAndWithWhatToDo) {
  Harness h;
  h.ServeEveryConnection();
  h.files.AddFile("C:\\Setup\\ACILIS.INI", "[BAGLANTI_STRINGI]\nSERVER=localhost\n");
  h.db.reachable = false;
  h.Press(Ctl::StartButton);
  for (int row : {10, 11, 12, 13}) {
    EXPECT_EQ(h.view.TextOf(ui::RowField(row)), kNotConnected) << row;
    EXPECT_EQ(h.window().Cause(row), "instance_missing") << row;
    const std::string reason = h.window().Reason(row);
    EXPECT_EQ(reason.rfind("VELKOR2010 bu makinede kurulu değil: ACILIS.INI bu makineyi sunucu "
                           "olarak gösteriyor",
                           0),
              0u)
        << row << ": " << reason;
    EXPECT_TRUE(Has(reason, "\"Kur\"")) << reason;
  }
  EXPECT_EQ(h.window().clients().causes.front(), "instance_missing");
  auto report = ui::CollectReport(h.view, h.window().rows_shown(), h.window().reasons(),
                                  h.window().causes());
  report.clients = h.window().clients();
  const std::string json = ui::FormatJsonReport(report, "1.0.0.0", {});
  EXPECT_TRUE(Has(json, "\"cause\": \"instance_missing\"")) << json;
  // Nothing to open on a machine without the instance: no offer.
  EXPECT_TRUE(h.view.at(Ctl::ClientsVerdict).visible);
  EXPECT_FALSE(h.view.at(Ctl::OpenToClientsButton).visible);
}

// The instance missing explains only what the server did not answer; a
// name that is not this machine, or a server that answered, is not about it.
TEST(InstanceMissing, NeverForAnotherHostOrAServerThatAnswered) {
  const struct {
    const char* server;
    bool answers;
    const char* cause;
  } cases[] = {{"OTHERHOST", false, "connection_failed"}, {"localhost", true, "login_refused"}};
  for (const auto& c : cases) {
    Harness h;
    h.ServeEveryConnection();
    h.files.AddFile("C:\\Setup\\ACILIS.INI",
                    std::string("[BAGLANTI_STRINGI]\nSERVER=") + c.server + "\n");
    h.db.server = std::string(c.server) + "\\VELKOR2010";
    h.db.driver_records = true;
    h.db.reachable = c.answers;
    h.db.accounts.clear();
    h.Press(Ctl::StartButton);
    EXPECT_EQ(h.window().Cause(10), c.cause) << c.server;
  }
}

// ---- The look beside the logins ---------------------------------------------

// The look at the server runs on a thread of its own, started with the
// logins at the first connecting row, so that it costs the run nothing; the
// UI thread asks nothing of the services itself.
TEST(LookBesideTheLogins, StartsWithTheLoginsOnAThreadOfItsOwn) {
  Harness h;
  OnTheServer(h);
  h.threads.hold = true;
  std::size_t held = 0;
  std::size_t queries_before = 0;
  h.view.on_wait = [&](std::uint32_t) {
    if (h.view.waits.size() == 1) {
      held = h.threads.Held();
      queries_before = h.services.log.size();
    }
    h.threads.RunAllHeld();
  };
  h.Press(Ctl::StartButton);
  // The look and the three logins, none of them run yet at row 10's wait.
  EXPECT_EQ(held, 4u);
  EXPECT_EQ(queries_before, 0u);
  for (int row = 10; row <= 13; ++row)
    EXPECT_EQ(h.view.TextOf(ui::RowField(row)), "Bağlantı Sağlandı") << row;
  EXPECT_EQ(h.window().clients().reachable, Answer::Yes);
  // Asked once, with one query for each service.
  EXPECT_EQ(std::count(h.services.log.begin(), h.services.log.end(), "query MSSQL$VELKOR2010"), 1);
  EXPECT_TRUE(h.view.errors.empty());
}

// A row that fails on the server waits for the look to name its local cause.
TEST(LookBesideTheLogins, AFailedRowWaitsForItsLocalCause) {
  Harness h;
  OnTheServer(h);
  h.db.reachable = false;
  h.services.Set("MSSQL$VELKOR2010", ServiceStatus::Stopped, ServiceStatus::Manual);
  h.threads.hold = true;
  h.view.on_wait = [&](std::uint32_t timeout) {
    // The logins answer; the look ends only when the window waits for it.
    if (timeout == platform::Waiter::kNoLimit) h.threads.RunHeld(0);
    h.threads.RunAllHeld();
  };
  h.Press(Ctl::StartButton);
  EXPECT_EQ(h.window().Cause(10), "service_stopped");
  EXPECT_EQ(h.window().Cause(11), "service_stopped");
}

// No look, no thread, nothing shown on a machine that is not the server.
TEST(LookBesideTheLogins, NoneOnAClient) {
  Harness h;
  h.ServeEveryConnection();
  h.threads.hold = true;
  std::size_t held = 0;
  h.view.on_wait = [&](std::uint32_t) {
    if (h.view.waits.size() == 1) held = h.threads.Held();
    h.threads.RunAllHeld();
  };
  h.Press(Ctl::StartButton);
  EXPECT_EQ(held, 3u);  // the logins only
  EXPECT_TRUE(h.services.log.empty());
  EXPECT_FALSE(h.window().clients().present);
  EXPECT_FALSE(h.view.at(Ctl::ClientsVerdict).visible);
  for (const auto& entry : h.view.log) EXPECT_FALSE(Has(entry, "ClientsVerdict")) << entry;
}

// ---- The line -----------------------------------------------------------------

struct LineCase {
  const char* name;
  std::function<void(Harness&)> prepare;
  std::string text;
  ui::Color color;
  bool offer;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class VerdictLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(VerdictLine, SaysAfterARunWhetherClientsCanConnectAndWhyNot) {
  const LineCase& c = GetParam();
  Harness h;
  OnTheServer(h);
  c.prepare(h);
  h.Press(Ctl::StartButton);
  EXPECT_TRUE(h.view.at(Ctl::ClientsVerdict).visible);
  EXPECT_EQ(h.view.TextOf(Ctl::ClientsVerdict), c.text);
  EXPECT_EQ(h.view.at(Ctl::ClientsVerdict).color, c.color);
  // The whole "İstemciler:" line is its tip.
  EXPECT_EQ(h.view.tips[Ctl::ClientsVerdict], h.window().clients().line);
  EXPECT_EQ(h.view.at(Ctl::OpenToClientsButton).visible, c.offer);
  // Shown before the busy text goes, which stays the run's last word.
  const auto& log = h.view.log;
  const auto shown = std::find(log.begin(), log.end(), "show ClientsVerdict");
  const auto busy_gone = std::find(log.begin(), log.end(), "hide BusyText");
  EXPECT_LT(shown, busy_gone);
}

INSTANTIATE_TEST_SUITE_P(
    Servers, VerdictLine,
    ::testing::Values(
        LineCase{"ClientsConnect", [](Harness&) {}, "İstemciler VELKOR2010'a bağlanabilir.",
                 ui::kBlack, false},
        LineCase{"TcpOffAndTheBrowserStopped", LockedOut,
                 "İstemciler VELKOR2010'a bağlanamaz: TCP/IP kapalı (1 sorun daha var).",
                 ui::kMaroon, true},
        LineCase{"TheBrowserStopped",
                 [](Harness& h) {
                   h.services.Set("SQLBrowser", ServiceStatus::Stopped, ServiceStatus::Manual);
                 },
                 "İstemciler VELKOR2010'a bağlanamaz: SQL Server Browser durdurulmuş.", ui::kMaroon,
                 true},
        LineCase{"TheFirewallDropsTheInstance",
                 [](Harness& h) { h.firewall.answer.instance_allowed = Answer::No; },
                 "İstemciler VELKOR2010'a bağlanamaz: güvenlik duvarı VELKOR2010'u engelliyor.",
                 ui::kMaroon, true},
        LineCase{"TheFirewallDoesNotAnswer",
                 [](Harness& h) {
                   h.firewall.answer = {};
                   h.firewall.answer.error = "Class not registered";
                 },
                 "İstemcilerin VELKOR2010'a bağlanıp bağlanamayacağı anlaşılamadı: güvenlik duvarı "
                 "soruya yanıt vermedi.",
                 ui::kMaroon, false},
        LineCase{"NoFirewallServiceNoFirewallAsked",
                 [](Harness& h) {
                   h.services.services.erase("MpsSvc");
                   h.firewall.answer = {};
                 },
                 "İstemciler VELKOR2010'a bağlanabilir.", ui::kBlack, false},
        LineCase{"WindowsLoginsOnly",
                 [](Harness& h) {
                   h.registry.SetDword(RegRoot::LocalMachine, kServerKey, "LoginMode", 1);
                 },
                 "İstemciler VELKOR2010'a ulaşabilir, ama VELKOR2010 yalnızca Windows oturumlarını "
                 "kabul ediyor.",
                 ui::kBlack, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VerdictLine, WithoutAFirewallServiceTheFirewallIsNotAsked) {
  Harness h;
  OnTheServer(h);
  h.services.services.erase("MpsSvc");
  h.Press(Ctl::StartButton);
  EXPECT_TRUE(h.firewall.asked.empty());
  EXPECT_TRUE(Has(h.window().clients().line, "güvenlik duvarı kapalı")) << h.window().clients().line;
  // XP's firewall service is asked about too.
  Harness xp;
  OnTheServer(xp);
  xp.services.services.erase("MpsSvc");
  xp.services.Set("SharedAccess", ServiceStatus::Running, ServiceStatus::Automatic);
  xp.Press(Ctl::StartButton);
  EXPECT_EQ(xp.firewall.asked.size(), 1u);
}

TEST(VerdictLine, HiddenDuringTheNextRunAndGoneWhenThisMachineIsNoLongerNamed) {
  Harness h;
  OnTheServer(h);
  LockedOut(h);
  h.Press(Ctl::StartButton);
  ASSERT_TRUE(h.view.at(Ctl::ClientsVerdict).visible);
  bool hidden_while_running = false;
  h.view.on_events = [&] {
    hidden_while_running = !h.view.at(Ctl::ClientsVerdict).visible &&
                           !h.view.at(Ctl::OpenToClientsButton).visible;
  };
  h.files.AddFile("C:\\Setup\\ACILIS.INI", "[BAGLANTI_STRINGI]\nSERVER=OTHERHOST\n");
  h.Press(Ctl::StartButton);
  EXPECT_TRUE(hidden_while_running);
  EXPECT_FALSE(h.view.at(Ctl::ClientsVerdict).visible);
  EXPECT_FALSE(h.view.at(Ctl::OpenToClientsButton).visible);
}

TEST(VerdictLine, ARecheckOfAConnectingRowSaysItAgain) {
  Harness h;
  OnTheServer(h);
  h.Press(Ctl::StartButton);
  ASSERT_EQ(h.view.TextOf(Ctl::ClientsVerdict), "İstemciler VELKOR2010'a bağlanabilir.");
  h.services.Set("SQLBrowser", ServiceStatus::Stopped, ServiceStatus::Manual);
  h.Press(ui::RowButton(12, 1));
  EXPECT_EQ(h.view.TextOf(Ctl::ClientsVerdict),
            "İstemciler VELKOR2010'a bağlanamaz: SQL Server Browser durdurulmuş.");
  EXPECT_TRUE(h.view.at(Ctl::OpenToClientsButton).visible);
}

// ---- İstemcilere aç -----------------------------------------------------------

TEST(OpenToClients, TheBoxListsExactlyWhatWillChangeAndNoChangesNothing) {
  Harness h;
  OnTheServer(h);
  LockedOut(h);
  h.Press(Ctl::StartButton);
  const std::size_t opens_before = h.registry.opens.size();
  h.services.log.clear();
  h.view.yes_no_answers = {false};
  h.Press(Ctl::OpenToClientsButton);
  ASSERT_EQ(h.view.questions.size(), 1u);
  const std::string& box = h.view.questions[0];
  EXPECT_EQ(box,
            "İstemcilerin VELKOR2010'a bağlanabilmesi için bu makinede şunlar değiştirilecek:\r\n"
            "\u2022 VELKOR2010 için TCP/IP açılacak: HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\"
            "Microsoft SQL Server\\MSSQL.1\\MSSQLServer\\SuperSocketNetLib\\Tcp (32 bit görünüm) "
            "altında Enabled 1 yapılacak; bağlantı noktaları olduğu gibi kalır.\r\n"
            "\u2022 SQL Server (VELKOR2010) hizmeti (MSSQL$VELKOR2010) yeniden başlatılacak: "
            "VELKOR2010'a açık bütün bağlantılar kopar.\r\n"
            "\u2022 SQL Server Browser (SQLBrowser) hizmetinin başlangıç türü Otomatik yapılacak.\r\n"
            "\u2022 SQL Server Browser (SQLBrowser) hizmeti başlatılacak.\r\n\r\n"
            "Değişiklikler yapılsın mı?");
  // Nothing changed: the registry only read, the services only asked.
  EXPECT_EQ(TcpEnabled(h), 0u);
  EXPECT_TRUE(Changes(h).empty());
  for (std::size_t i = opens_before; i < h.registry.opens.size(); ++i)
    EXPECT_EQ(h.registry.opens[i].access, platform::KeyAccess::Read) << h.registry.opens[i].path;
  EXPECT_TRUE(h.firewall.allowed.empty());
  EXPECT_TRUE(h.view.infos.empty());
  EXPECT_TRUE(h.view.errors.empty());
}

TEST(OpenToClients, YesMakesTheChangesLooksAgainAndSaysWhatEachDid) {
  Harness h;
  OnTheServer(h);
  LockedOut(h);
  h.firewall.answer.browser_allowed = Answer::No;
  h.Press(Ctl::StartButton);
  h.services.log.clear();
  h.view.yes_no_answers = {true};
  h.Press(Ctl::OpenToClientsButton);
  EXPECT_EQ(TcpEnabled(h), 1u);
  EXPECT_EQ(Changes(h), (std::vector<std::string>{"stop MSSQL$VELKOR2010", "start MSSQL$VELKOR2010",
                                                  "start-type SQLBrowser automatic",
                                                  "start SQLBrowser"}));
  ASSERT_EQ(h.firewall.allowed.size(), 1u);
  EXPECT_EQ(h.firewall.allowed[0].name, "SQL Server Browser (UDP 1434)");
  // The changes ran on a thread, the window painted meanwhile.
  EXPECT_GE(h.threads.started, 4);
  ASSERT_EQ(h.view.infos.size(), 1u);
  const std::string& said = h.view.infos[0];
  EXPECT_EQ(said.rfind("İstemcilere açma: her adımın yaptığı:\r\n\u2022 VELKOR2010 için TCP/IP "
                       "açıldı",
                       0),
            0u)
      << said;
  EXPECT_TRUE(Has(said, "\u2022 MSSQL$VELKOR2010 hizmeti yeniden başlatıldı ve çalışıyor.\r\n"))
      << said;
  EXPECT_TRUE(Has(said, "\u2022 Güvenlik duvarına \"SQL Server Browser (UDP 1434)\" özel durumu "
                        "eklendi"))
      << said;
  // The look again: the line and the box end saying clients can connect.
  EXPECT_TRUE(Has(said, "\r\n\r\nİstemciler: diğer makineler bu sunucudaki VELKOR2010'a "
                        "ulaşabilir"))
      << said;
  EXPECT_EQ(h.view.TextOf(Ctl::ClientsVerdict), "İstemciler VELKOR2010'a bağlanabilir.");
  EXPECT_FALSE(h.view.at(Ctl::OpenToClientsButton).visible);
  EXPECT_TRUE(h.view.errors.empty());
}

// A disabled service is enabled again only after the box has said so.
TEST(OpenToClients, ADisabledServiceIsSaidToBeEnabledAgainBeforeTheYes) {
  Harness h;
  OnTheServer(h);
  h.services.Set("MSSQL$VELKOR2010", ServiceStatus::Stopped, ServiceStatus::Disabled,
                 "\"C:\\SQL\\Binn\\sqlservr.exe\" -sVELKOR2010");
  h.Press(Ctl::StartButton);
  ASSERT_TRUE(h.view.at(Ctl::OpenToClientsButton).visible);
  h.services.log.clear();
  h.view.yes_no_answers = {false, true};
  h.Press(Ctl::OpenToClientsButton);
  ASSERT_EQ(h.view.questions.size(), 1u);
  EXPECT_TRUE(Has(h.view.questions[0], "SQL Server (VELKOR2010) hizmeti (MSSQL$VELKOR2010) devre "
                                       "dışı: yeniden etkinleştirilecek ve başlangıç türü Otomatik "
                                       "yapılacak."))
      << h.view.questions[0];
  EXPECT_TRUE(Changes(h).empty());
  h.Press(Ctl::OpenToClientsButton);
  EXPECT_EQ(Changes(h), (std::vector<std::string>{"start-type MSSQL$VELKOR2010 automatic",
                                                  "start MSSQL$VELKOR2010"}));
  EXPECT_EQ(h.view.TextOf(Ctl::ClientsVerdict), "İstemciler VELKOR2010'a bağlanabilir.");
}

TEST(OpenToClients, AFailedStepIsAnErrorBoxAndTheLineSaysWhatIsLeft) {
  Harness h;
  OnTheServer(h);
  LockedOut(h);
  h.Press(Ctl::StartButton);
  platform::ServiceStart started;
  started.started = true;
  h.services.start_answers = {started, {false, false, 1069, "The service did not start due to a "
                                                            "logon failure. (error 1069)"}};
  h.view.yes_no_answers = {true};
  h.Press(Ctl::OpenToClientsButton);
  ASSERT_EQ(h.view.errors.size(), 1u);
  const std::string& said = h.view.errors[0];
  EXPECT_TRUE(Has(said, "SQLBrowser hizmeti başlatılamadı: The service did not start")) << said;
  // The changes before it stay; the line names what is left.
  EXPECT_EQ(TcpEnabled(h), 1u);
  EXPECT_EQ(h.view.TextOf(Ctl::ClientsVerdict),
            "İstemciler VELKOR2010'a bağlanamaz: SQL Server Browser durdurulmuş.");
  EXPECT_TRUE(h.view.at(Ctl::OpenToClientsButton).visible);
}

// A step refused for want of rights, the instance's key or the firewall,
// goes through the offer to restart as administrator, the box naming what
// was done, what was refused and what was not tried.
TEST(OpenToClients, ARefusalForWantOfRightsOffersTheAdministratorsRestart) {
  const struct {
    const char* name;
    std::function<void(Harness&)> refuse;
    std::string refused;  // a part of the box
    std::vector<std::string> changes;
  } cases[] = {
      {"the Tcp key",
       [](Harness& h) { h.registry.MakeReadOnly(RegRoot::LocalMachine, kTcpKey); },
       "değiştirilmek üzere açılamadı: Access is denied", {}},
      {"the firewall",
       [](Harness& h) {
         platform::FirewallChange denied;
         denied.kind = platform::FirewallChange::Denied;
         denied.error = "Access is denied. (error 0x80070005)";
         h.firewall.allow_answers = {denied};
       },
       "\"SQL Server (VELKOR2010)\" özel durumu güvenlik duvarına eklenemedi: Access is denied",
       {"stop MSSQL$VELKOR2010", "start MSSQL$VELKOR2010", "start-type SQLBrowser automatic",
        "start SQLBrowser"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    OnTheServer(h);
    LockedOut(h);
    h.firewall.answer.instance_allowed = Answer::No;
    h.Press(Ctl::StartButton);
    c.refuse(h);
    h.services.log.clear();
    h.launcher.elevation = platform::Elevation::NotElevated;
    h.view.yes_no_answers = {true, true};
    h.Press(Ctl::OpenToClientsButton);
    ASSERT_EQ(h.view.questions.size(), 2u);
    EXPECT_TRUE(Has(h.view.questions[1], c.refused)) << h.view.questions[1];
    EXPECT_TRUE(Has(h.view.questions[1], "Sihirbaz yönetici olarak yeniden başlatılsın mı?"))
        << h.view.questions[1];
    EXPECT_EQ(h.launcher.restarts, 1);
    EXPECT_TRUE(h.view.closed);
    EXPECT_EQ(Changes(h), c.changes);
  }
}

}  // namespace
}  // namespace velkor
