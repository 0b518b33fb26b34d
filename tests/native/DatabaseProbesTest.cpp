// Steps 10 to 13 over the window's one connection, against a server in memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fakes/FakeSystem.h"
#include "platform/ConnectionString.h"
#include "ui/ErrorReport.h"

namespace velkor {
namespace {

using fakes::Harness;
using probes::Login;
using ui::WizardWindow;

// Made-up credentials of the in-memory server; no real secret.
const char kSaPw[] = "Sa-Pw-1";
const char kAppLogin[] = "velkor_app";
const char kAppPw[] = "App-Pw-2";

const char kConnected[] = "Bağlantı Sağlandı";
const char kNotConnected[] = "Bağlantı Sağlanamadı";

std::string ValueOfDataSource(const std::string& text) {
  std::string found = "<missing>";
  for (const auto& [k, v] : platform::ParseConnectionString(text))
    if (k == "Data Source") found = v;
  return found;
}

using Probe = bool (*)(WizardWindow&);

bool AdminToMaster(WizardWindow& w) { return w.Connect(Login::AdminToSystemDatabase).ok; }
bool AdminToVelkor(WizardWindow& w) { return w.Connect(Login::AdminToProductDatabase).ok; }
bool ApplicationToVelkor(WizardWindow& w) { return w.Connect(Login::Application).ok; }
bool VelkorListed(WizardWindow& w) { return w.ProductDatabaseListed().ok; }

class DatabaseProbes : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteSettings(kSaPw, kAppLogin, kAppPw);
    h.db.server = "DBHOST\\VELKOR2010";
    h.db.accounts["sa"] = {kSaPw, {}};
    h.db.accounts[kAppLogin] = {kAppPw, {"VELKOR"}};
    h.db.databases.push_back("VELKOR");
  }
  // Settings go through the INI reader, which trims unquoted values: a value
  // with edge spaces is given in quotes.
  void WriteSettings(const std::string& sa, const std::string& login, const std::string& app) {
    h.files.AddFile("C:\\Setup\\SIHIRBAZ.INI", "[AYARLAR]\nSaPassword=\"" + sa + "\"\nAppLogin=\"" +
                                                   login + "\"\nAppPassword=\"" + app + "\"\n");
  }
  // The window, with the host DBHOST read from the connection settings.
  WizardWindow& Window() {
    auto& w = h.window();
    if (!named_) NameServer("DBHOST");
    return w;
  }
  void NameServer(const std::string& host) {
    h.files.AddFile("C:\\Setup\\ACILIS.INI", "[BAGLANTI_STRINGI]\nSERVER=" + host + "\n");
    h.window().ReadConnectionServer();
    named_ = true;
  }
  platform::DbConnection& Connection() { return Window().database().connection(); }
  bool Run(Probe probe) { return probe(Window()); }
  // Runs a row's check and presentation as a handler does: an error goes to the report.
  void RunShow(int row) {
    auto& w = Window();
    ui::RunHandler(h.view, [&] { w.PresentRow(row); });
  }
  std::string Row(int row) { return h.view.TextOf(ui::RowField(row)); }
  // The connection string of the last open attempt, whether it worked or not.
  std::string LastOpen() {
    for (auto it = h.db.log.rbegin(); it != h.db.log.rend(); ++it) {
      if (it->rfind("open failed ", 0) == 0) return it->substr(12);
      if (it->rfind("open ", 0) == 0) return it->substr(5);
    }
    return "<none>";
  }
  void StartRun() { h.Press(ui::Ctl::StartButton); }

  Harness h;
  bool named_ = false;
};

struct ProbeCase {
  const char* name;
  Probe probe;
  int row;
  std::string expected_string;
};

void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.name; }

class ConnectingProbe : public DatabaseProbes, public ::testing::WithParamInterface<ProbeCase> {};

TEST_P(ConnectingProbe, SetsItsStringAndOpens) {
  const auto& c = GetParam();
  EXPECT_TRUE(Run(c.probe));
  EXPECT_EQ(Connection().ConnectionString(), c.expected_string);
  EXPECT_TRUE(Connection().IsOpen());
  EXPECT_EQ(LastOpen(), c.expected_string);
}

TEST_P(ConnectingProbe, EndsOpenOnSuccessAndClosedOnFailureWhateverBefore) {
  const auto& c = GetParam();
  for (const bool open_before : {false, true}) {
    for (const bool accepted : {true, false}) {
      SCOPED_TRACE(std::string(open_before ? "open" : "closed") + " before, " +
                   (accepted ? "accepted" : "refused"));
      h.db.reachable = true;
      if (Connection().IsOpen()) Connection().Close();
      if (open_before) {
        ASSERT_TRUE(Run(AdminToMaster));
      }
      h.db.log.clear();
      h.db.reachable = accepted;
      RunShow(c.row);
      EXPECT_EQ(Connection().IsOpen(), accepted);
      EXPECT_EQ(Row(c.row), accepted ? kConnected : kNotConnected);
      // The previous connection is closed before the string is set; the
      // string is only ever set while closed.
      const std::vector<std::string> expected_log =
          open_before ? std::vector<std::string>{"close", (accepted ? "open " : "open failed ") + c.expected_string}
                      : std::vector<std::string>{(accepted ? "open " : "open failed ") + c.expected_string};
      EXPECT_EQ(h.db.log, expected_log);
      EXPECT_TRUE(h.view.errors.empty());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Probes, ConnectingProbe,
    ::testing::Values(
        ProbeCase{"AdminToMaster", AdminToMaster, 10,
                  "Provider=SQLNCLI.1;Password=Sa-Pw-1;Persist Security Info=True;User ID=sa;"
                  "Initial Catalog=master;Data Source=DBHOST\\VELKOR2010"},
        ProbeCase{"AdminToVelkor", AdminToVelkor, 12,
                  "Provider=SQLNCLI.1;Password=Sa-Pw-1;Persist Security Info=True;User ID=sa;"
                  "Initial Catalog=VELKOR;Data Source=DBHOST\\VELKOR2010"},
        ProbeCase{"ApplicationToVelkor", ApplicationToVelkor, 13,
                  "Provider=SQLNCLI.1;Password=App-Pw-2;Persist Security Info=True;"
                  "User ID=velkor_app;Initial Catalog=VELKOR;Data Source=DBHOST\\VELKOR2010"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DatabaseProbes, TheWindowKeepsTheDefaultTimeOuts) {
  Window();
  ASSERT_EQ(h.db_factory.created.size(), 1u);
  EXPECT_EQ(h.db_factory.created[0]->connect_timeout, 15);
  EXPECT_EQ(h.db_factory.created[0]->command_timeout, 30);
}

TEST_F(DatabaseProbes, RunWithEverythingInPlace) {
  h.files.AddFile("C:\\Setup\\ACILIS.INI", "[BAGLANTI_STRINGI]\nSERVER=DBHOST\n");
  StartRun();
  for (int row = 10; row <= 13; ++row) EXPECT_EQ(Row(row), kConnected) << "row " << row;
  EXPECT_EQ(h.db.queries, 1);
  // Step 11 listed over step 10's connection; step 13's connection stays open.
  ASSERT_EQ(h.db.queried_over.size(), 1u);
  EXPECT_NE(h.db.queried_over[0].find("Initial Catalog=master"), std::string::npos);
  EXPECT_TRUE(Connection().IsOpen());
  EXPECT_NE(LastOpen().find("User ID=velkor_app"), std::string::npos);
}

TEST_F(DatabaseProbes, FailedStepTenMakesStepElevenFailWithoutAQuery) {
  h.files.AddFile("C:\\Setup\\ACILIS.INI", "[BAGLANTI_STRINGI]\nSERVER=DBHOST\n");
  h.db.accounts["sa"].password = "something else";
  StartRun();
  EXPECT_EQ(Row(10), kNotConnected);
  EXPECT_EQ(Row(11), kNotConnected);
  EXPECT_EQ(Row(12), kNotConnected);
  EXPECT_EQ(Row(13), kConnected);
  EXPECT_EQ(h.db.queries, 0);
  // Rows 12 and 13 still tried their own connections.
  int attempts = 0;
  for (const auto& line : h.db.log) attempts += line.rfind("open", 0) == 0;
  EXPECT_EQ(attempts, 3);
}

TEST_F(DatabaseProbes, VelkorAbsentOnAServerThatAcceptsSa) {
  h.files.AddFile("C:\\Setup\\ACILIS.INI", "[BAGLANTI_STRINGI]\nSERVER=DBHOST\n");
  h.db.databases = {"master", "tempdb", "model", "msdb"};
  StartRun();
  EXPECT_EQ(Row(10), kConnected);
  EXPECT_EQ(Row(11), kNotConnected);
  EXPECT_EQ(Row(12), kNotConnected);
  EXPECT_EQ(Row(13), kNotConnected);
  EXPECT_EQ(h.db.queries, 1);
  EXPECT_FALSE(Connection().IsOpen());
}

TEST_F(DatabaseProbes, ListingIsComparedExactly) {
  struct Case {
    const char* name;
    std::vector<std::string> listed;
    bool found;
  } cases[] = {
      {"only", {"VELKOR"}, true},
      {"after others", {"master", "tempdb", "VELKOR"}, true},
      {"lower case", {"master", "velkor"}, false},
      {"mixed case", {"Velkor"}, false},
      {"trailing space", {"VELKOR "}, false},
      {"longer", {"VELKOR2"}, false},
      {"prefix", {"VELKO"}, false},
      {"empty", {}, false},
  };
  ASSERT_TRUE(Run(AdminToMaster));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    h.db.databases = c.listed;
    EXPECT_EQ(Run(VelkorListed), c.found);
    EXPECT_TRUE(Connection().IsOpen());
  }
}

TEST_F(DatabaseProbes, ListingFailuresGiveFalseAndLeaveTheConnectionOpen) {
  ASSERT_TRUE(Run(AdminToMaster));
  h.db.listing_fails = true;
  RunShow(11);
  EXPECT_EQ(Row(11), kNotConnected);
  EXPECT_TRUE(Connection().IsOpen());

  h.db.listing_fails = false;
  h.db.listing_without_name_column = true;
  RunShow(11);
  EXPECT_EQ(Row(11), kNotConnected);
  EXPECT_TRUE(Connection().IsOpen());
  EXPECT_EQ(h.db.queries, 2);
  EXPECT_TRUE(h.view.errors.empty());
}

TEST_F(DatabaseProbes, RecheckOfRowElevenWithoutAnOpenConnectionAsksNothing) {
  // Right after start-up.
  RunShow(11);
  EXPECT_EQ(Row(11), kNotConnected);
  // After a connecting probe failed, even though one had succeeded before.
  ASSERT_TRUE(Run(AdminToMaster));
  h.db.accounts[kAppLogin].password = "changed";
  EXPECT_FALSE(Run(ApplicationToVelkor));
  h.view.SetText(ui::RowField(11), "");
  RunShow(11);
  EXPECT_EQ(Row(11), kNotConnected);
  EXPECT_EQ(h.db.queries, 0);
}

TEST_F(DatabaseProbes, RecheckOfRowElevenAfterStepThirteenListsOverTheApplicationLogin) {
  h.files.AddFile("C:\\Setup\\ACILIS.INI", "[BAGLANTI_STRINGI]\nSERVER=DBHOST\n");
  StartRun();
  ASSERT_EQ(Row(13), kConnected);
  h.db.log.clear();
  h.view.SetText(ui::RowField(11), "");
  RunShow(11);
  EXPECT_EQ(Row(11), kConnected);
  // No new connection: the listing went over the one step 13 left open.
  EXPECT_EQ(h.db.log, std::vector<std::string>{"query EXEC sp_databases"});
  EXPECT_NE(Connection().ConnectionString().find("User ID=velkor_app"), std::string::npos);
}

TEST_F(DatabaseProbes, DatabaseCreatedBetweenTwoRechecksIsSeenAtTheSecond) {
  h.db.databases = {"master"};
  ASSERT_TRUE(Run(AdminToMaster));
  RunShow(11);
  EXPECT_EQ(Row(11), kNotConnected);
  h.db.databases.push_back("VELKOR");
  RunShow(11);
  EXPECT_EQ(Row(11), kConnected);
  EXPECT_EQ(h.db.queries, 2);
}

TEST_F(DatabaseProbes, AnErrorClosingThePreviousConnectionReachesTheErrorReport) {
  ASSERT_TRUE(Run(AdminToMaster));
  h.db.close_error = "Connection failure";
  h.view.SetText(ui::RowField(12), "untouched");
  RunShow(12);
  EXPECT_EQ(h.view.errors, std::vector<std::string>{"Connection failure."});
  EXPECT_EQ(Row(12), "untouched");
  EXPECT_EQ(LastOpen().find("Initial Catalog=VELKOR"), std::string::npos);  // no new open

  // In a run the handler ends at that step: rows after it stay unwritten.
  h.view.errors.clear();
  h.view.SetText(ui::RowField(13), "untouched");
  StartRun();
  EXPECT_EQ(h.view.errors, std::vector<std::string>{"Connection failure."});
  EXPECT_EQ(Row(13), "untouched");
}

TEST_F(DatabaseProbes, EmptyServerNameGivesTheBareInstance) {
  Window();
  NameServer("");
  h.db.server = "\\VELKOR2010";
  EXPECT_TRUE(Run(AdminToMaster));
  EXPECT_EQ(ValueOfDataSource(Connection().ConnectionString()), "\\VELKOR2010");
  // Whatever answers (or not) to that name decides the row.
  h.db.reachable = false;
  RunShow(10);
  EXPECT_EQ(Row(10), kNotConnected);
}

struct OddValues {
  const char* name;
  std::string sa_password;
  std::string app_login;
  std::string app_password;
};

void PrintTo(const OddValues& c, std::ostream* os) { *os << c.name; }

class OddSettings : public DatabaseProbes, public ::testing::WithParamInterface<OddValues> {};

// Settings that hold the string's own syntax still log in with exactly
// themselves and cannot redirect the connection.
TEST_P(OddSettings, ReachTheServerUnchanged) {
  const auto& c = GetParam();
  WriteSettings(c.sa_password, c.app_login, c.app_password);
  h.db.accounts.clear();
  h.db.accounts["sa"] = {c.sa_password, {}};
  h.db.accounts[c.app_login] = {c.app_password, {"VELKOR"}};
  EXPECT_TRUE(Run(AdminToMaster));
  EXPECT_TRUE(Run(AdminToVelkor));
  EXPECT_TRUE(Run(ApplicationToVelkor));
  const auto parsed = platform::ParseConnectionString(Connection().ConnectionString());
  EXPECT_EQ(parsed.size(), 6u);
}

INSTANTIATE_TEST_SUITE_P(
    Values, OddSettings,
    ::testing::Values(OddValues{"Semicolons", "a;b", "user;x", "c;d"},
                      OddValues{"Injection", "x;Data Source=evil", "app;Initial Catalog=master",
                                "y;User ID=sa"},
                      OddValues{"Quotes", "it's", "o'neil", "say \"hi\""},
                      OddValues{"BothQuotes", "a'b\"c", "l'o\"g", "\"'"},
                      OddValues{"Spaces", " lead", "trail ", " both "},
                      OddValues{"Braces", "}{", "a}", "}}"},
                      OddValues{"Equals", "=x=", "a=b", "=="}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velkor
