// Steps 10 to 13 of the wizard window with the real ODBC adapter, through
// Wine's odbc32, the host's unixODBC and FreeTDS, against the TDS test server.
// odbc-run.sh starts the server and passes, in the environment:
//   VELKOR_TEST_ADDR    the server's loopback address (its Browser answers
//                       for VELKOR2010 there)
//   VELKOR_TEST_SILENT  a loopback address where nothing answers
//   VELKOR_TEST_CONFIG, VELKOR_TEST_RECORD  the server's config file (read
//                       afresh at each connection and batch) and its record
//   VELKOR_TEST_SA_PASSWORD, VELKOR_TEST_APP_PASSWORD, VELKOR_TEST_ODD_1..N
//                       passwords; the server's config names them by variable,
//                       so none is written to a file, and none is printed here.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fakes/FakeNetwork.h"
#include "fakes/FakeSystem.h"
#include "platform/ConnectionString.h"
#include "platform/odbc/OdbcConnection.h"
#include "platform/win32/Win32Threads.h"
#include "profile/Text.h"
#include "setup/RestoreStatement.h"
#include "ui/ErrorReport.h"
#include "ui/RestoreWindow.h"
#include "ui/WizardWindow.h"

namespace velkor {
namespace {

using probes::Login;

bool AdminToMaster(ui::WizardWindow& w) { return w.Connect(Login::AdminToSystemDatabase).ok; }
bool ApplicationToVelkor(ui::WizardWindow& w) { return w.Connect(Login::Application).ok; }
bool VelkorListed(ui::WizardWindow& w) { return w.ProductDatabaseListed().ok; }

const char kConnected[] = "Bağlantı Sağlandı";
const char kNotConnected[] = "Bağlantı Sağlanamadı";
const char kAppLogin[] = "velkor_app";

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The server's config: accounts name their password's variable.
struct Account {
  std::string login;
  std::string password_env;
  std::string allow = "*";
};

void Configure(const std::vector<Account>& accounts, const std::vector<std::string>& databases,
               const std::string& extra = "") {
  std::string text;
  for (const auto& a : accounts)
    text += "account " + a.login + "\npassword_env " + a.password_env + "\nallow " + a.allow + "\n";
  for (const auto& d : databases) text += "database " + d + "\n";
  std::ofstream(Env("VELKOR_TEST_CONFIG"), std::ios::binary | std::ios::trunc) << text << extra;
}

const std::vector<Account> kAccounts = {{"sa", "VELKOR_TEST_SA_PASSWORD"},
                                        {kAppLogin, "VELKOR_TEST_APP_PASSWORD", "VELKOR"}};

// Events the server recorded since the test began, of one kind.
class Record {
 public:
  Record() : skip_(ReadAll(Env("VELKOR_TEST_RECORD")).size()) {}
  std::vector<std::map<std::string, std::string>> Events(const std::string& event) const {
    std::vector<std::map<std::string, std::string>> found;
    std::istringstream in(ReadAll(Env("VELKOR_TEST_RECORD")).substr(skip_));
    std::string line;
    while (std::getline(in, line)) {
      std::vector<std::string> parts;
      std::istringstream fields(line);
      std::string part;
      while (std::getline(fields, part, '\t')) parts.push_back(part);
      if (parts.size() < 2 || parts[1] != event) continue;
      std::map<std::string, std::string> f;
      for (std::size_t i = 2; i < parts.size(); ++i) {
        const auto eq = parts[i].find('=');
        if (eq != std::string::npos) f[parts[i].substr(0, eq)] = parts[i].substr(eq + 1);
      }
      found.push_back(f);
    }
    return found;
  }
  // "login user/database/yes" for each login, in order.
  std::vector<std::string> Logins() const {
    std::vector<std::string> out;
    for (auto& e : Events("login"))
      out.push_back(e["user"] + "/" + e["database"] + "/" + e["password_matched"]);
    return out;
  }

 private:
  std::size_t skip_;
};

// The wizard window with in-memory registry, files and view, and the real
// ODBC connection.
class OdbcProbes : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(Env("VELKOR_TEST_ADDR").empty()) << "run through odbc-run.sh";
    Configure(kAccounts, {"master", "tempdb", "VELKOR"});
    Settings(Env("VELKOR_TEST_SA_PASSWORD"), kAppLogin, Env("VELKOR_TEST_APP_PASSWORD"));
    files.AddFile("C:\\Setup\\ACILIS.INI",
                  "[BAGLANTI_STRINGI]\nSERVER=" + Env("VELKOR_TEST_ADDR") + "\n");
  }
  void Settings(const std::string& sa, const std::string& login, const std::string& app) {
    files.AddFile("C:\\Setup\\SIHIRBAZ.INI", "[AYARLAR]\nSaPassword=\"" + sa + "\"\nAppLogin=\"" +
                                                 login + "\"\nAppPassword=\"" + app + "\"\n");
  }
  // The window, with the test server's address read from the connection settings.
  ui::WizardWindow& Window() {
    if (!window_) {
      view.real_waiting = &threads;
      window_ = std::make_unique<ui::WizardWindow>(view, platform);
      window_->ReadConnectionServer();
    }
    return *window_;
  }
  // The connection settings name `host` from now on.
  void UseServer(const std::string& host) {
    files.AddFile("C:\\Setup\\ACILIS.INI", "[BAGLANTI_STRINGI]\nSERVER=" + host + "\n");
    Window().ReadConnectionServer();
  }
  platform::DbConnection& Connection() { return Window().database().connection(); }
  bool Run(bool (*probe)(ui::WizardWindow&)) { return probe(Window()); }
  std::string Row(int row) { return view.TextOf(ui::RowField(row)); }
  void StartRun() {
    auto& w = Window();
    ui::RunHandler(view, [&] { w.OnPress(ui::Ctl::StartButton); });
  }

  fakes::MemoryRegistry registry;
  fakes::MemoryFiles files;
  fakes::FakeVersion version;
  fakes::FakeLauncher launcher;
  fakes::FakeView view;
  platform::odbc::OdbcConnectionFactory databases;
  platform::win32::Win32Threads threads;
  fakes::FakeNetwork network;
  platform::Platform platform{registry, files, version, databases, launcher, threads, network};
  std::unique_ptr<ui::WizardWindow> window_;
};

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST_F(OdbcProbes, RunReachesTheServerInFourSteps) {
  Record record;
  StartRun();
  for (int row = 10; row <= 13; ++row) EXPECT_EQ(Row(row), kConnected) << "row " << row;
  EXPECT_TRUE(view.errors.empty());
  // The three logins go side by side, so they reach the server in any order.
  auto logins = record.Logins();
  std::sort(logins.begin(), logins.end());
  EXPECT_EQ(logins, (std::vector<std::string>{"sa/VELKOR/yes", "sa/master/yes",
                                              std::string(kAppLogin) + "/VELKOR/yes"}));
  const auto batches = record.Events("batch");
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(batches[0].at("text"), "EXEC sp_databases");
  // Step 13's connection stays open and serves a re-check of row 11.
  EXPECT_TRUE(Connection().IsOpen());
  EXPECT_TRUE(Run(VelkorListed));
  EXPECT_EQ(record.Logins().size(), 3u);
  EXPECT_EQ(record.Events("batch").size(), 2u);
}

TEST_F(OdbcProbes, WrongSaPasswordFailsStepsTenToTwelveAndListsNothing) {
  Settings("not the sa password", kAppLogin, Env("VELKOR_TEST_APP_PASSWORD"));
  Record record;
  StartRun();
  EXPECT_EQ(Row(10), kNotConnected);
  EXPECT_EQ(Row(11), kNotConnected);
  EXPECT_EQ(Row(12), kNotConnected);
  EXPECT_EQ(Row(13), kConnected);
  EXPECT_TRUE(record.Events("batch").empty());
  auto logins = record.Logins();
  std::sort(logins.begin(), logins.end());
  EXPECT_EQ(logins, (std::vector<std::string>{"sa/VELKOR/no", "sa/master/no",
                                              std::string(kAppLogin) + "/VELKOR/yes"}));
}

TEST_F(OdbcProbes, ListingDecidesRowEleven) {
  struct Case {
    const char* name;
    std::vector<std::string> databases;
    bool row10, row11, row12, row13;
  } cases[] = {
      {"VELKOR absent", {"master", "tempdb"}, true, false, false, false},
      {"listed only as velkor", {"master", "velkor"}, true, false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Configure(kAccounts, c.databases);
    StartRun();
    EXPECT_EQ(Row(10), c.row10 ? kConnected : kNotConnected);
    EXPECT_EQ(Row(11), c.row11 ? kConnected : kNotConnected);
    EXPECT_EQ(Row(12), c.row12 ? kConnected : kNotConnected);
    EXPECT_EQ(Row(13), c.row13 ? kConnected : kNotConnected);
  }
}

TEST_F(OdbcProbes, DatabaseCreatedBetweenTwoRechecksOfRowEleven) {
  Configure(kAccounts, {"master", "tempdb"});
  ASSERT_TRUE(Run(AdminToMaster));
  EXPECT_FALSE(Run(VelkorListed));
  Configure(kAccounts, {"master", "tempdb", "VELKOR"});
  EXPECT_TRUE(Run(VelkorListed));
  EXPECT_TRUE(Connection().IsOpen());
}

TEST_F(OdbcProbes, FailuresThatNeverReachALogin) {
  struct Case {
    const char* name;
    std::string server_name;
    int connect_seconds;
    double within_seconds;
  } cases[] = {
      // "\VELKOR2010": the driver gives up at once.
      {"empty server name", "", 15, 5.0},
      // FreeTDS's instance lookup gives up after about 16 s whatever the time-out.
      {"nothing answers", Env("VELKOR_TEST_SILENT"), 3, 25.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Record record;
    UseServer(c.server_name);
    Window().database().SetTimeouts(c.connect_seconds, 30);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Run(AdminToMaster));
    const double took = SecondsSince(start);
    EXPECT_LT(took, c.within_seconds);
    std::printf("[ MEASURED ] %s: failed after %.1f s\n", c.name, took);
    EXPECT_FALSE(Connection().IsOpen());
    EXPECT_FALSE(Run(VelkorListed));
    EXPECT_TRUE(record.Logins().empty());
  }
}

TEST_F(OdbcProbes, ServerThatNeverAnswersTheLoginFailsWithinTheTimeOut) {
  Configure(kAccounts, {"master", "VELKOR"}, "never_answer_login yes\n");
  Window().database().SetTimeouts(3, 30);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(Run(AdminToMaster));
  const double took = SecondsSince(start);
  EXPECT_LT(took, 8.0);
  std::printf("[ MEASURED ] login never answered: failed after %.1f s\n", took);
  EXPECT_FALSE(Connection().IsOpen());
}

// Faults of the server in the middle of the work: each row fails, nothing
// hangs, and the connection is left as the probe found it.
TEST_F(OdbcProbes, ServerFaultsFailTheirRowWithinBounds) {
  const struct {
    const char* name;
    const char* fault;
    bool opens;  // the connecting probe still succeeds
    double within_seconds;
  } cases[] = {
      {"refused connections", "refuse_connections yes\n", false, 20.0},
      {"listing dropped mid-result", "drop_mid_result yes\n", true, 10.0},
      {"listing slower than the command time-out", "delay_batch_ms 6000\n", true, 5.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Configure(kAccounts, {"master", "VELKOR"}, c.fault);
    // A short command time-out keeps the slow listing's case quick.
    Window().database().SetTimeouts(5, 2);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Run(AdminToMaster), c.opens);
    EXPECT_FALSE(Run(VelkorListed));
    const double took = SecondsSince(start);
    EXPECT_LT(took, c.within_seconds);
    std::printf("[ MEASURED ] %s: row 11 failed after %.1f s\n", c.name, took);
    EXPECT_EQ(Connection().IsOpen(), c.opens);
    Configure(kAccounts, {"master", "VELKOR"});
    if (Connection().IsOpen()) Connection().Close();
  }
}

// A server that answers one byte or one row at a time holds the driver as
// long as it likes (it restarts its timers on every byte): each call ends at
// our own deadline, its time-out plus the grace, whatever the server does.
TEST_F(OdbcProbes, SlowServersAreGivenUpAtOurDeadline) {
  const struct {
    const char* name;
    const char* fault;
    bool opens;            // the connection opens (the listing is what drips)
    bool connection_kept;  // open after the listing
  } cases[] = {
      {"PRELOGIN answer one byte at a time", "drip_prelogin_ms 400\n", false, false},
      {"login answer one byte at a time", "drip_login_ms 100\n", false, false},
      {"listing one row a second", "drip_rows_ms 1000\nfiller_databases 30\n", true, true},
      {"listing one row a second, cancel ignored",
       "drip_rows_ms 1000\nfiller_databases 30\nignore_cancel yes\n", true, false},
  };
  constexpr int kConnectSeconds = 2, kCommandSeconds = 2;
  constexpr double kGrace = 2.0, kSlack = 3.0;  // the slack: a loaded test machine
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The listing's faults must not hold the login: they are set after it.
    Configure(kAccounts, {"master", "VELKOR"}, c.opens ? "" : c.fault);
    Window().database().SetTimeouts(kConnectSeconds, kCommandSeconds);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Run(AdminToMaster), c.opens);
    double took = SecondsSince(start);
    EXPECT_LT(took, kConnectSeconds + kGrace + kSlack);
    std::printf("[ MEASURED ] %s: connecting ended after %.1f s\n", c.name, took);
    if (!c.opens) continue;
    Configure(kAccounts, {"master", "VELKOR"}, c.fault);
    start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Run(VelkorListed));
    took = SecondsSince(start);
    EXPECT_LT(took, kCommandSeconds + kGrace + kSlack);
    EXPECT_GE(took, kCommandSeconds - 0.5);
    std::printf("[ MEASURED ] %s: listing ended after %.1f s\n", c.name, took);
    EXPECT_EQ(Connection().IsOpen(), c.connection_kept);
    if (Connection().IsOpen()) Connection().Close();
  }
  Configure(kAccounts, {"master", "VELKOR"});
}

// ---- Why a connecting row failed, as FreeTDS tells it under Wine ------------

// Every password of the run's environment, so that nothing printed holds one.
std::vector<std::string> Secrets() {
  std::vector<std::string> out;
  for (const char* name : {"VELKOR_TEST_SA_PASSWORD", "VELKOR_TEST_APP_PASSWORD",
                           "VELKOR_TEST_ODD_1", "VELKOR_TEST_ODD_2", "VELKOR_TEST_ODD_3",
                           "VELKOR_TEST_ODD_4", "VELKOR_TEST_LOGIN_AS_PASSWORD"})
    if (!Env(name).empty()) out.push_back(Env(name));
  return out;
}

std::string Safe(const std::string& text) { return profile::WithoutSecrets(text, Secrets()); }

struct ReasonCase {
  const char* name;
  std::string host;   // what ACILIS.INI names; the server's address when empty
  const char* fault;  // the server's config besides the accounts and databases
  std::vector<std::string> databases;
  const char* sa_password_env;
  int connect_seconds;  // FreeTDS's own instance lookup gives up after 16 s
  // Each row's reason starts with this (empty: the row passes) and holds these;
  // a part of the form "A||B" is held when either A or B is.
  std::string starts[4];
  std::vector<std::string> holds[4];
};

class OdbcReasons : public OdbcProbes {};

// Whether `reason` holds `part`, or one of the alternatives "A||B" of it.
bool HoldsPart(const std::string& reason, const std::string& part) {
  std::size_t from = 0;
  while (true) {
    const std::size_t bar = part.find("||", from);
    if (reason.find(part.substr(from, bar - from)) != std::string::npos) return true;
    if (bar == std::string::npos) return false;
    from = bar + 2;
  }
}

TEST_F(OdbcReasons, EachFailureCauseGivesItsReason) {
  const std::string addr = Env("VELKOR_TEST_ADDR");
  ASSERT_FALSE(Env("VELKOR_TEST_NO_BROWSER").empty()) << "run with ODBC_RUN_NO_BROWSER";
  const std::string master = "veri kaynağı " + addr + "\\VELKOR2010, kullanıcı sa, veritabanı master";
  const std::string sa_velkor = "veri kaynağı " + addr + "\\VELKOR2010, kullanıcı sa, veritabanı VELKOR";
  const std::string app_velkor = "veri kaynağı " + addr + "\\VELKOR2010, kullanıcı " +
                                 std::string(kAppLogin) + ", veritabanı VELKOR";
  const std::string not_asked = "Sunucuya sorulmadı: bağlantı açık değildi";
  const std::string login_failed = "SQLSTATE 42000, yerel hata 18456: [FreeTDS][SQL Server]Login failed for user 'sa'.";
  const std::string no_db = "yerel hata 4060: [FreeTDS][SQL Server]Cannot open database \"VELKOR\"";
  const std::string not_found = "SQLSTATE 08S01, yerel hata 20009: [FreeTDS][SQL Server]Unable to connect: "
                                "Adaptive Server is unavailable or does not exist";
  const std::string lookup = "Sunucu bulunamadı (örnek arama ya da ağ): ";
  const std::vector<std::string> all = {"master", "tempdb", "VELKOR"};
  const ReasonCase cases[] = {
      {"wrong sa password", "", "", all, "VELKOR_TEST_ODD_1", 3,
       {"Oturum açma reddedildi: " + master, not_asked, "Oturum açma reddedildi: " + sa_velkor, ""},
       {{login_failed}, {master}, {login_failed}, {}}},
      {"no VELKOR database", "", "", {"master", "tempdb"}, "VELKOR_TEST_SA_PASSWORD", 3,
       {"", "VELKOR, " + master + " bağlantısı üzerinden EXEC sp_databases komutunun listelediği 2 "
            "veritabanı arasında yok",
        "Veritabanı yok ya da erişim reddedildi: " + sa_velkor,
        "Veritabanı yok ya da erişim reddedildi: " + app_velkor},
       {{}, {}, {no_db}, {no_db}}},
      {"refused listing", "",
       "listing error 229 The EXECUTE permission was denied on the object 'sp_databases'.\n", all,
       "VELKOR_TEST_SA_PASSWORD", 3,
       {"", "Sunucu listelemeyi reddetti: " + master + " bağlantısı üzerinden EXEC sp_databases", "", ""},
       {{}, {"SQLSTATE 42000, yerel hata 229: [FreeTDS][SQL Server]The EXECUTE permission was denied"},
        {}, {}}},
      {"listing slower than the command time-out", "", "delay_batch_ms 8000\n", all,
       "VELKOR_TEST_SA_PASSWORD", 3,
       {"", "Listeleme zaman aşımına uğradı: 2 sn içinde yanıt gelmedi (komut zaman aşımı), bu "
            "yüzden iptal edildi: " + master + " bağlantısı üzerinden EXEC sp_databases", "", ""},
       // The driver's own timer and our cancel at the command time-out race:
       // either may be the one the driver reports.
       {{}, {"SQLSTATE HYT00, yerel hata 0: [FreeTDS][SQL Server]Timeout expired||"
             "SQLSTATE HY008, yerel hata 0: [FreeTDS][SQL Server]Operation was cancelled"}, {}, {}}},
      {"login never answered", "", "never_answer_login yes\n", all, "VELKOR_TEST_SA_PASSWORD", 3,
       {"Zaman aşımı: " + master, not_asked, "Zaman aşımı: " + sa_velkor, "Zaman aşımı: " + app_velkor},
       {{"SQLSTATE HYT00, yerel hata 0: [FreeTDS][SQL Server]Timeout expired"}, {}, {}, {}}},
      {"SQL Server Browser stopped", Env("VELKOR_TEST_NO_BROWSER"), "", all,
       "VELKOR_TEST_SA_PASSWORD", 20,
       {lookup + "veri kaynağı " + Env("VELKOR_TEST_NO_BROWSER") + "\\VELKOR2010, kullanıcı sa, veritabanı master",
        not_asked, lookup, lookup},
       {{not_found}, {}, {not_found}, {not_found}}},
      {"nothing listening", Env("VELKOR_TEST_SILENT"), "", all, "VELKOR_TEST_SA_PASSWORD", 20,
       {lookup + "veri kaynağı " + Env("VELKOR_TEST_SILENT") + "\\VELKOR2010, kullanıcı sa, veritabanı master",
        not_asked, lookup, lookup},
       {{not_found}, {}, {not_found}, {not_found}}},
      // A connection time-out shorter than the lookup: our own deadline ends it.
      {"nothing listening within a short time-out", Env("VELKOR_TEST_SILENT"), "", all,
       "VELKOR_TEST_SA_PASSWORD", 3,
       {"Zaman aşımı: sürücü, bağlantı başladıktan 5 sn sonra hâlâ yanıt vermemişti", not_asked,
        "Zaman aşımı: ", "Zaman aşımı: "},
       {{"bu yüzden sihirbaz beklemeyi bıraktı; veri kaynağı " + Env("VELKOR_TEST_SILENT") + "\\VELKOR2010"},
        {}, {}, {}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Configure(kAccounts, c.databases, c.fault);
    Settings(Env(c.sa_password_env), kAppLogin, Env("VELKOR_TEST_APP_PASSWORD"));
    // The window reads the settings when it is made: a new one for each case.
    window_.reset();
    UseServer(c.host.empty() ? addr : c.host);
    Window().database().SetTimeouts(c.connect_seconds, 2);
    const auto start = std::chrono::steady_clock::now();
    // A whole run: its three connections open side by side.
    StartRun();
    std::printf("[ MEASURED ] %s: rows 10 to 13 took %.1f s\n", c.name, SecondsSince(start));
    for (int row = 10; row <= 13; ++row) {
      SCOPED_TRACE(row);
      const std::string reason = Window().Reason(row);
      const std::size_t i = static_cast<std::size_t>(row - 10);
      EXPECT_EQ(Row(row), c.starts[i].empty() ? kConnected : kNotConnected);
      if (c.starts[i].empty()) {
        EXPECT_EQ(Safe(reason), "");
        continue;
      }
      EXPECT_EQ(reason.rfind(c.starts[i], 0), 0u) << Safe(reason);
      for (const auto& part : c.holds[i]) EXPECT_TRUE(HoldsPart(reason, part)) << part << "\n" << Safe(reason);
      for (const auto& secret : Secrets())
        EXPECT_EQ(reason.find(secret), std::string::npos) << "a password is in the reason";
    }
    if (Connection().IsOpen()) Connection().Close();
  }
  Configure(kAccounts, {"master", "tempdb", "VELKOR"});
}

// The server echoes the login name in its refusal: a login that is also the
// password is taken out of what the row keeps.
TEST_F(OdbcReasons, ALoginThatIsItsPasswordIsNotInTheReason) {
  // Also a login name, so the server's record holds it by right (odbc-run.sh).
  const std::string login = Env("VELKOR_TEST_LOGIN_AS_PASSWORD");
  ASSERT_FALSE(login.empty());
  Configure({{"sa", "VELKOR_TEST_SA_PASSWORD"}, {login, "VELKOR_TEST_ODD_2", "VELKOR"}},
            {"master", "VELKOR"});
  Settings(Env("VELKOR_TEST_SA_PASSWORD"), login, login);
  Window().PresentRow(13);
  const std::string reason = Window().Reason(13);
  EXPECT_EQ(Row(13), kNotConnected);
  EXPECT_EQ(reason.find(login), std::string::npos) << "the password is in the reason";
  EXPECT_NE(reason.find("kullanıcı ***, veritabanı VELKOR"), std::string::npos) << Safe(reason);
  EXPECT_NE(reason.find("Login failed for user '***'."), std::string::npos) << Safe(reason);
  // The driver's own text no longer holds it either, wherever it is read.
  std::string message;
  try {
    platform::odbc::OdbcConnection c;
    c.SetTimeouts(5, 5);
    c.SetConnectionString(platform::ProductConnectionString(login, login, "VELKOR",
                                                            Env("VELKOR_TEST_ADDR") + "\\VELKOR2010"));
    c.Open();
  } catch (const std::exception& e) {
    message = e.what();
  }
  EXPECT_NE(message.find("Login failed for user '***'."), std::string::npos) << Safe(message);
  EXPECT_EQ(message.find(login), std::string::npos) << "the password is in the driver's message";
}

struct OddCase {
  const char* name;
  const char* login;
  const char* password_env;
};

void PrintTo(const OddCase& c, std::ostream* os) { *os << c.name; }

class OdbcOddSettings : public OdbcProbes, public ::testing::WithParamInterface<OddCase> {};

// Logins and passwords holding ; ' " = and spaces log in as exactly themselves.
TEST_P(OdbcOddSettings, ReachTheServerUnchanged) {
  const auto& c = GetParam();
  ASSERT_FALSE(Env(c.password_env).empty());
  Configure({{"sa", c.password_env}, {c.login, c.password_env, "VELKOR"}}, {"master", "VELKOR"});
  Settings(Env(c.password_env), c.login, Env(c.password_env));
  Record record;
  EXPECT_TRUE(Run(AdminToMaster));
  EXPECT_TRUE(Run(ApplicationToVelkor));
  EXPECT_EQ(record.Logins(), (std::vector<std::string>{"sa/master/yes",
                                                       std::string(c.login) + "/VELKOR/yes"}));
}

// A '}' is left out: FreeTDS does not undo the doubled '}' of a braced value,
// so such a password cannot reach a server through it (the real driver does);
// its quoting is checked in the native unit tests.
INSTANTIATE_TEST_SUITE_P(Cases, OdbcOddSettings,
                         ::testing::Values(OddCase{"Semicolons", "app;x", "VELKOR_TEST_ODD_1"},
                                           OddCase{"Quotes", "o'ne\"il", "VELKOR_TEST_ODD_2"},
                                           OddCase{"Spaces", "app user", "VELKOR_TEST_ODD_3"},
                                           OddCase{"Injection", "app", "VELKOR_TEST_ODD_4"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velkor

namespace velkor {
namespace {

// The restore window's press through the real ODBC adapter. Its trusted
// connection cannot reach the test server (FreeTDS needs Kerberos for it and
// stops before sending a login, and ".\VELKOR" is looked up as a host "."),
// so this connection keeps everything of the restore window's but swaps its
// string for an sa login to the test server when the window sets it; the
// statement, its execution and the messages take the window's own path.
class SqlLoginInsteadOfTrusted : public platform::DbConnection {
 public:
  explicit SqlLoginInsteadOfTrusted(std::unique_ptr<platform::DbConnection> real)
      : real_(std::move(real)) {}
  void SetConnectionString(const std::string& text) override {
    set_.push_back(text);
    real_->SetConnectionString(platform::ProductConnectionString(
        Env("VELKOR_TEST_SA_PASSWORD"), "sa", "master",
        Env("VELKOR_TEST_ADDR") + "\\VELKOR2010"));
  }
  std::string ConnectionString() const override { return set_.empty() ? "" : set_.back(); }
  void SetTimeouts(int connect, int command) override {
    timeouts_ = {connect, command};
    real_->SetTimeouts(connect, command);
  }
  void Open() override { real_->Open(); }
  void Close() override { real_->Close(); }
  bool IsOpen() const override { return real_->IsOpen(); }
  std::unique_ptr<platform::RowSet> Query(const std::string& sql) override {
    return real_->Query(sql);
  }
  void Execute(const std::string& sql) override { real_->Execute(sql); }
  void Cancel() override { real_->Cancel(); }

  std::vector<std::string> set_;
  std::pair<int, int> timeouts_;

 private:
  std::unique_ptr<platform::DbConnection> real_;
};

class SwappingFactory : public platform::DbConnectionFactory {
 public:
  std::unique_ptr<platform::DbConnection> Create() override {
    auto made = std::make_unique<SqlLoginInsteadOfTrusted>(real_.Create());
    last = made.get();
    return made;
  }
  SqlLoginInsteadOfTrusted* last = nullptr;

 private:
  platform::odbc::OdbcConnectionFactory real_;
};

class InfoOnly : public ui::RestoreView {
 public:
  void ShowInfo(const std::string& text) override { infos.push_back(text); }
  bool WaitUntil(const std::function<bool()>& done, std::uint32_t) override {
    while (!done()) Sleep(2);
    return true;
  }
  std::vector<std::string> infos;
};

TEST(OdbcRestore, StatementReachesTheServerAndRepeatsOverTheOpenConnection) {
  ASSERT_FALSE(Env("VELKOR_TEST_ADDR").empty()) << "run through odbc-run.sh";
  Configure(kAccounts, {"master"}, "restore ok\n");
  fakes::MemoryRegistry registry;
  fakes::MemoryFiles files;
  files.module_path = "C:\\Kurulum O'Brien\\Sihirbaz.exe";
  fakes::FakeVersion version;
  fakes::FakeLauncher launcher;
  SwappingFactory databases;
  platform::win32::Win32Threads threads;
  fakes::FakeNetwork network;
  platform::Platform platform{registry, files, version, databases, launcher, threads, network};
  InfoOnly view;
  ui::RestoreWindow window(view, platform);
  ASSERT_NE(databases.last, nullptr);
  EXPECT_EQ(databases.last->timeouts_, std::make_pair(180, 180));

  Record record;
  window.OnRestorePressed();
  ASSERT_EQ(view.infos.size(), 1u);
  EXPECT_EQ(view.infos[0], "Attach Yapıldı");
  EXPECT_EQ(databases.last->set_,
            std::vector<std::string>{setup::DatabaseRestore::kConnectionString});
  auto batches = record.Events("batch");
  ASSERT_EQ(batches.size(), 1u);
  // The record writes a backslash as two.
  std::string received;
  for (std::size_t i = 0; i < batches[0].at("text").size(); ++i) {
    received += batches[0].at("text")[i];
    if (batches[0].at("text")[i] == '\\') ++i;
  }
  EXPECT_EQ(received, setup::RestoreStatement("C:\\Kurulum O'Brien\\"));
  EXPECT_NE(received.find("N'C:\\Kurulum O''Brien\\Data\\VELKOR_Backup.bak'"),
            std::string::npos);

  // A second press, the server now refusing: the same connection, no new
  // login, and the server's error text after "Hata Oluştu" and a CR.
  Configure(kAccounts, {"master"}, "restore error 3201 Cannot open backup device.\n");
  window.OnRestorePressed();
  ASSERT_EQ(view.infos.size(), 2u);
  const std::string head = "Hata Oluştu\r";
  EXPECT_EQ(view.infos[1].rfind(head, 0), 0u) << view.infos[1];
  ASSERT_GT(view.infos[1].size(), head.size());
  EXPECT_NE(view.infos[1][head.size()], '\n');  // a carriage return alone
  EXPECT_NE(view.infos[1].find("Cannot open backup device."), std::string::npos);
  EXPECT_EQ(record.Logins().size(), 1u);
  EXPECT_EQ(record.Events("batch").size(), 2u);
  EXPECT_TRUE(window.restore().connection().IsOpen());
}

}  // namespace
}  // namespace velkor
