// Why a row failed: each cause of a failure, row by row, and the reason the
// row keeps for it (in the window, as the field's tip and in the reports),
// found by the same run that painted the row; the row's text and colour are
// those of any failure. No reason for a row that passes, and none left over
// once a row is written again. No password in any reason.
#include <gtest/gtest.h>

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
using platform::DbDiagnostic;
using profile::RegRoot;

const std::string kArp =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Management\\ARPCache\\";
const std::string kZuv = kArp + "ZUV";
const std::string kVelkor = kArp + "VELKOR";
const std::string kKavriso = "HKEY_CURRENT_USER\\KAVRISOV2";
const char kProductOne[] = "Installer\\Products\\C7949F0B4B256864E837478D66BBFD95";
const std::string kProductOneText = "HKEY_CLASSES_ROOT\\" + std::string(kProductOne);
const std::string kProductTwoText =
    "HKEY_CLASSES_ROOT\\Installer\\Products\\7DDFFFA258DE09A4C825D59ABECDB9F8";
const std::string kCacheText = kArp + "Microsoft SQL Server 2005";
const char kDenied[] = "Access is denied. (error 5)";

void Folder(Harness& h, const std::string& folder) {
  h.registry.SetString(RegRoot::LocalMachine, profile::kVelkorKey.path, "Path", folder);
}

struct RowCase {
  const char* name;
  int row;
  std::function<void(Harness&)> prepare;
  std::string reason;
};

void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

class RowReasons : public ::testing::TestWithParam<RowCase> {};

TEST_P(RowReasons, TheFailedRowKeepsWhyAndShowsItAsItsTip) {
  const RowCase& c = GetParam();
  Harness h;
  c.prepare(h);
  h.Run([&](ui::WizardWindow& w) { w.PresentRow(c.row); });
  const ui::Ctl field = ui::RowField(c.row);
  ASSERT_TRUE(h.view.errors.empty()) << h.view.errors[0];
  EXPECT_EQ(h.view.at(field).color, ui::kRed);
  EXPECT_EQ(h.window().Reason(c.row), c.reason);
  EXPECT_EQ(h.view.tips[field], c.reason);
  // The field says what it always said; the reason is never in it.
  EXPECT_EQ(h.view.TextOf(field).find(c.reason), std::string::npos);
  if (c.row == 8)
    EXPECT_EQ(h.view.TextOf(field), "Dosya Bulunamadı");
  else if (c.row == 7)
    EXPECT_NE(h.view.TextOf(field).find("Bulunamadı"), std::string::npos);
  else
    EXPECT_EQ(h.view.TextOf(field), "Bulunamadı");
}

INSTANTIATE_TEST_SUITE_P(
    Causes, RowReasons,
    ::testing::Values(
        RowCase{"Row1KeyAbsent", 1, [](Harness&) {}, "registry key " + kZuv + " is absent"},
        RowCase{"Row1KeyRefused", 1,
                [](Harness& h) {
                  h.registry.AddKey(RegRoot::LocalMachine, profile::kZuvKey.path);
                  h.registry.RefuseAccess(RegRoot::LocalMachine, profile::kZuvKey.path);
                },
                "registry key " + kZuv + " could not be opened for reading: " + kDenied},
        RowCase{"Row2KeyAbsent", 2, [](Harness&) {}, "registry key " + kVelkor + " is absent"},
        RowCase{"Row3KeyRefused", 3,
                [](Harness& h) {
                  h.registry.AddKey(RegRoot::CurrentUser, "KAVRISOV2");
                  h.registry.RefuseAccess(RegRoot::CurrentUser, "KAVRISOV2");
                },
                "registry key " + kKavriso + " could not be opened for reading: " + kDenied},
        RowCase{"Row5KeyAbsent", 5, [](Harness&) {},
                "registry key " + kVelkor + " is absent, so its value Path was not read"},
        RowCase{"Row5KeyRefused", 5,
                [](Harness& h) {
                  Folder(h, "C:\\App\\");
                  h.registry.RefuseAccess(RegRoot::LocalMachine, profile::kVelkorKey.path);
                },
                "registry key " + kVelkor + " could not be opened for reading: " + kDenied +
                    ", so its value Path was not read"},
        RowCase{"Row5ValueMissing", 5,
                [](Harness& h) {
                  h.registry.AddKey(RegRoot::LocalMachine, profile::kVelkorKey.path);
                },
                "registry key " + kVelkor + " has no value Path"},
        RowCase{"Row5ValueEmpty", 5, [](Harness& h) { Folder(h, ""); },
                "value Path of registry key " + kVelkor + " is empty"},
        RowCase{"Row5OnlySpaces", 5, [](Harness& h) { Folder(h, "  \t"); },
                "value Path of registry key " + kVelkor +
                    " holds only spaces or control characters"},
        RowCase{"Row6NoFolderRecorded", 6, [](Harness&) {},
                "file VELKOR.EXE is absent (no installation folder is recorded)"},
        RowCase{"Row6FileAbsent", 6, [](Harness& h) { Folder(h, "C:\\App\\"); },
                "file C:\\App\\VELKOR.EXE is absent"},
        RowCase{"Row6AFolder", 6,
                [](Harness& h) {
                  Folder(h, "C:\\App\\");
                  h.files.AddFolder("C:\\App\\VELKOR.EXE");
                },
                "C:\\App\\VELKOR.EXE is a folder, not a file"},
        RowCase{"Row6Unreachable", 6,
                [](Harness& h) {
                  Folder(h, "\\\\server\\share\\");
                  h.files.MakeUnreachable("\\\\server\\share\\VELKOR.EXE",
                                          "The network path was not found. (error 53)");
                },
                "file \\\\server\\share\\VELKOR.EXE could not be looked at: The network path was "
                "not found. (error 53)"},
        RowCase{"Row7DataFileMissing", 7,
                [](Harness& h) {
                  Folder(h, "C:\\App");
                  h.files.AddFile("C:\\App\\Data\\VELKOR_Log.ldf");
                },
                "mdf: file C:\\App\\Data\\VELKOR_Data.mdf is absent"},
        RowCase{"Row7LogFileAFolder", 7,
                [](Harness& h) {
                  Folder(h, "C:\\App");
                  h.files.AddFile("C:\\App\\Data\\VELKOR_Data.mdf");
                  h.files.AddFolder("C:\\App\\Data\\VELKOR_Log.ldf");
                },
                "ldf: C:\\App\\Data\\VELKOR_Log.ldf is a folder, not a file"},
        RowCase{"Row7BothMissing", 7, [](Harness& h) { Folder(h, "C:\\App"); },
                "mdf: file C:\\App\\Data\\VELKOR_Data.mdf is absent; ldf: file "
                "C:\\App\\Data\\VELKOR_Log.ldf is absent"},
        RowCase{"Row8FileAbsent", 8, [](Harness&) {},
                "settings file C:\\Setup\\ACILIS.INI is absent"},
        RowCase{"Row8AFolder", 8, [](Harness& h) { h.files.AddFolder("C:\\Setup\\ACILIS.INI"); },
                "C:\\Setup\\ACILIS.INI is a folder, not a file"},
        RowCase{"Row8Unreachable", 8,
                [](Harness& h) { h.files.MakeUnreachable("C:\\Setup\\ACILIS.INI", kDenied); },
                std::string("settings file C:\\Setup\\ACILIS.INI could not be looked at: ") +
                    kDenied},
        RowCase{"Row9NothingRegistered", 9, [](Harness&) {},
                "SQL Server 2005 Express is not registered: registry key " + kProductOneText +
                    " is absent; registry key " + kProductTwoText + " is absent; registry key " +
                    kCacheText + " is absent"},
        RowCase{"Row9AnotherProduct", 9,
                [](Harness& h) {
                  h.registry.SetString(RegRoot::ClassesRoot, kProductOne, "ProductName",
                                       "Microsoft SQL Server 2008 (SQLEXPRESS)");
                },
                "SQL Server 2005 Express is not registered: registry key " + kProductOneText +
                    " names \"Microsoft SQL Server 2008 (SQLEXPRESS)\"; registry key " +
                    kProductTwoText + " is absent; registry key " + kCacheText + " is absent"},
        RowCase{"Row9ProductKeyWithoutName", 9,
                [](Harness& h) { h.registry.AddKey(RegRoot::ClassesRoot, kProductOne); },
                "SQL Server 2005 Express is not registered: registry key " + kProductOneText +
                    " has no ProductName; registry key " + kProductTwoText +
                    " is absent; registry key " + kCacheText + " is absent"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Rows 10 to 13: what the driver said, as FreeTDS says it ----------------

std::string Conn(const std::string& login, const std::string& database,
                 const std::string& source = "DBHOST\\VELKOR2010") {
  return "data source " + source + ", login " + login + ", database " + database;
}

const std::string kUnable =
    " / SQLSTATE 08001, native error 0: [FreeTDS][SQL Server]Unable to connect to data source";

std::string LoginRefused(const std::string& login, const std::string& database) {
  return "login refused: " + Conn(login, database) +
         "; driver: SQLSTATE 42000, native error 18456: [FreeTDS][SQL Server]Login failed for "
         "user '" + login + "'." + kUnable;
}

std::string DatabaseRefused(const std::string& login, const std::string& database) {
  return "database missing or refused: " + Conn(login, database) +
         "; driver: SQLSTATE 42000, native error 4060: [FreeTDS][SQL Server]Cannot open database "
         "\"" + database + "\" requested by the login. The login failed." + kUnable;
}

std::string NotFoundAt(const std::string& login, const std::string& database,
                       const std::string& source = "DBHOST\\VELKOR2010") {
  return "server not found (instance lookup or network): " + Conn(login, database, source) +
         "; driver: SQLSTATE 08S01, native error 20009: [FreeTDS][SQL Server]Unable to connect: "
         "Adaptive Server is unavailable or does not exist" + kUnable;
}

// Row 11 after row 10's open failed at `stage`.
std::string NotAsked(const std::string& stage) {
  return "the server was not asked: the connection was not open (the last one tried: " +
         Conn("sa", "master") + ", which failed: " + stage + ")";
}
const std::string kOverMaster =
    "EXEC sp_databases over the connection of " + Conn("sa", "master");

struct ServerCase {
  const char* name;
  std::function<void(Harness&)> prepare;
  std::string row10, row11, row12, row13;  // empty: the row passes
};

void PrintTo(const ServerCase& c, std::ostream* os) { *os << c.name; }

class ServerReasons : public ::testing::TestWithParam<ServerCase> {};

TEST_P(ServerReasons, EachConnectingRowSaysWhatTheDriverSaid) {
  const ServerCase& c = GetParam();
  Harness h;
  h.ServeEveryConnection();
  h.db.driver_records = true;
  c.prepare(h);
  h.Press(ui::Ctl::StartButton);
  ASSERT_TRUE(h.view.errors.empty()) << h.view.errors[0];
  const std::string expected[] = {c.row10, c.row11, c.row12, c.row13};
  for (int row = 10; row <= 13; ++row) {
    SCOPED_TRACE(row);
    const std::string& reason = expected[row - 10];
    const ui::Ctl field = ui::RowField(row);
    EXPECT_EQ(h.view.at(field).color, reason.empty() ? ui::kWhite : ui::kRed);
    EXPECT_EQ(h.view.TextOf(field), reason.empty() ? "Bağlantı Sağlandı" : "Bağlantı Sağlanamadı");
    EXPECT_EQ(h.window().Reason(row), reason);
    EXPECT_EQ(h.view.tips.count(field) ? h.view.tips[field] : "", reason);
  }
  // The settings' passwords are nowhere in what the rows keep.
  for (const auto& [row, reason] : h.window().reasons()) {
    EXPECT_EQ(reason.find("fake-sa"), std::string::npos) << row;
    EXPECT_EQ(reason.find("fake-app"), std::string::npos) << row;
  }
}

void Settings(Harness& h, const std::string& sa, const std::string& login,
              const std::string& app) {
  h.files.AddFile("C:\\Setup\\SIHIRBAZ.INI",
                  "[AYARLAR]\nSaPassword=" + sa + "\nAppLogin=" + login + "\nAppPassword=" + app +
                      "\n");
}

void WithoutVelkor(Harness& h) { h.db.databases.pop_back(); }

INSTANTIATE_TEST_SUITE_P(
    Causes, ServerReasons,
    ::testing::Values(
        ServerCase{"Connected", [](Harness&) {}, "", "", "", ""},
        ServerCase{"WrongSaPassword",
                   [](Harness& h) { Settings(h, "not-the-sa-pw", "velkor_app", "fake-app"); },
                   LoginRefused("sa", "master"), NotAsked("login refused"), LoginRefused("sa", "VELKOR"), ""},
        ServerCase{"WrongSaPasswordAndNoVelkor",
                   [](Harness& h) {
                     Settings(h, "not-the-sa-pw", "velkor_app", "fake-app");
                     WithoutVelkor(h);
                   },
                   LoginRefused("sa", "master"), NotAsked("login refused"), LoginRefused("sa", "VELKOR"),
                   DatabaseRefused("velkor_app", "VELKOR")},
        ServerCase{"NoVelkorDatabase", WithoutVelkor, "",
                   "VELKOR is not among the 4 databases that " + kOverMaster + " listed",
                   DatabaseRefused("sa", "VELKOR"), DatabaseRefused("velkor_app", "VELKOR")},
        ServerCase{"VelkorInOtherLetters",
                   [](Harness& h) { h.db.databases.back() = "Velkor"; }, "",
                   "VELKOR is not among the 5 databases that " + kOverMaster +
                       " listed (it lists \"Velkor\": the name must match exactly)",
                   DatabaseRefused("sa", "VELKOR"), DatabaseRefused("velkor_app", "VELKOR")},
        ServerCase{"ApplicationLoginMayNotOpenVelkor",
                   [](Harness& h) { h.db.accounts["velkor_app"].catalogs = {"master"}; }, "", "",
                   "", DatabaseRefused("velkor_app", "VELKOR")},
        // FreeTDS cannot tell a stopped Browser from an address where nothing
        // listens: 20009 for both, after the lookup's own 16 s.
        ServerCase{"BrowserStoppedOrNothingListening",
                   [](Harness& h) { h.db.reachable = false; }, NotFoundAt("sa", "master"),
                   NotAsked("server not found (instance lookup or network)"), NotFoundAt("sa", "VELKOR"), NotFoundAt("velkor_app", "VELKOR")},
        ServerCase{"NoDriverInstalled",
                   [](Harness& h) {
                     h.db.open_fault = {{"01000", 0,
                                         "[unixODBC][Driver Manager]Can't open lib 'SQL Native "
                                         "Client' : file not found"}};
                   },
                   "no driver installed: " + Conn("sa", "master") +
                       "; driver: SQLSTATE 01000, native error 0: [unixODBC][Driver Manager]Can't "
                       "open lib 'SQL Native Client' : file not found",
                   NotAsked("no driver installed"),
                   "no driver installed: " + Conn("sa", "VELKOR") +
                       "; driver: SQLSTATE 01000, native error 0: [unixODBC][Driver Manager]Can't "
                       "open lib 'SQL Native Client' : file not found",
                   "no driver installed: " + Conn("velkor_app", "VELKOR") +
                       "; driver: SQLSTATE 01000, native error 0: [unixODBC][Driver Manager]Can't "
                       "open lib 'SQL Native Client' : file not found"},
        ServerCase{"LoginTimedOut",
                   [](Harness& h) {
                     h.db.open_fault = {{"HYT00", 0, "[FreeTDS][SQL Server]Timeout expired"}};
                   },
                   "timed out: " + Conn("sa", "master") +
                       "; driver: SQLSTATE HYT00, native error 0: [FreeTDS][SQL Server]Timeout "
                       "expired",
                   NotAsked("timed out"),
                   "timed out: " + Conn("sa", "VELKOR") +
                       "; driver: SQLSTATE HYT00, native error 0: [FreeTDS][SQL Server]Timeout "
                       "expired",
                   "timed out: " + Conn("velkor_app", "VELKOR") +
                       "; driver: SQLSTATE HYT00, native error 0: [FreeTDS][SQL Server]Timeout "
                       "expired"},
        ServerCase{"ListingRefused",
                   [](Harness& h) {
                     h.db.listing_fault = {{"42000", 229,
                                            "[FreeTDS][SQL Server]The EXECUTE permission was "
                                            "denied on the object 'sp_databases'."}};
                   },
                   "",
                   "listing refused by the server: " + kOverMaster +
                       "; driver: SQLSTATE 42000, native error 229: [FreeTDS][SQL Server]The "
                       "EXECUTE permission was denied on the object 'sp_databases'.",
                   "", ""},
        ServerCase{"ListingTimedOut",
                   [](Harness& h) {
                     h.db.listing_fault = {
                         {"HYT00", 0, "[FreeTDS][SQL Server]Timeout expired"},
                         {"HY008", 0, "[FreeTDS][SQL Server]Operation was cancelled"}};
                   },
                   "",
                   "listing timed out: no answer within 30 s (the command time-out), so it was "
                   "cancelled: " + kOverMaster +
                       "; driver: SQLSTATE HYT00, native error 0: [FreeTDS][SQL Server]Timeout "
                       "expired / SQLSTATE HY008, native error 0: [FreeTDS][SQL Server]Operation "
                       "was cancelled",
                   "", ""},
        ServerCase{"ListingWithoutItsColumn",
                   [](Harness& h) { h.db.listing_without_name_column = true; }, "",
                   "listing failed: " + kOverMaster + "; error: column not found: DATABASE_NAME",
                   "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// When the settings file names no host, the connecting rows say why it named
// none, after what the driver said of "\VELKOR2010".
struct NoHostCase {
  const char* name;
  const char* content;
  std::string why;
};

void PrintTo(const NoHostCase& c, std::ostream* os) { *os << c.name; }

class NoServerName : public ::testing::TestWithParam<NoHostCase> {};

TEST_P(NoServerName, ConnectingRowsSayWhyTheSettingsNamedNoHost) {
  const NoHostCase& c = GetParam();
  Harness h;
  h.ServeEveryConnection();
  h.db.driver_records = true;
  h.files.AddFile("C:\\Setup\\ACILIS.INI", c.content);
  h.Press(ui::Ctl::StartButton);
  // Row 8 shows the empty name on white, as always, and keeps no reason.
  EXPECT_EQ(h.view.at(ui::RowField(8)).color, ui::kWhite);
  EXPECT_EQ(h.window().Reason(8), "");
  // First what to do, then what the driver said of "\VELKOR2010".
  const std::string lead =
      "No SQL Server host is named. Write the server's name as SERVER= in section "
      "[BAGLANTI_STRINGI] of ACILIS.INI beside the wizard. ";
  EXPECT_EQ(h.window().Reason(10), lead + NotFoundAt("sa", "master", "\\VELKOR2010") +
                                       " (no server name: " + c.why + ")");
  EXPECT_EQ(h.window().Reason(13), lead + NotFoundAt("velkor_app", "VELKOR", "\\VELKOR2010") +
                                       " (no server name: " + c.why + ")");
  for (int row : {10, 12, 13}) EXPECT_EQ(h.window().Cause(row), "no_server_name") << row;
  // Nothing goes on the network for a name that is not there.
  EXPECT_TRUE(h.network.log.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Causes, NoServerName,
    ::testing::Values(
        NoHostCase{"NoSection", "[BASKA]\nSERVER=DBHOST\n",
                   "settings file C:\\Setup\\ACILIS.INI has no section [BAGLANTI_STRINGI]"},
        NoHostCase{"NoKey", "[BAGLANTI_STRINGI]\nSUNUCU=DBHOST\n",
                   "settings file C:\\Setup\\ACILIS.INI has no key SERVER in section "
                   "[BAGLANTI_STRINGI]"},
        NoHostCase{"EmptyValue", "[BAGLANTI_STRINGI]\nSERVER=  \n",
                   "key SERVER in section [BAGLANTI_STRINGI] of settings file "
                   "C:\\Setup\\ACILIS.INI is empty"}),
    [](const auto& info) { return std::string(info.param.name); });

// A driver that never returns: our own deadline gives the call up, and the
// reason says so.
TEST(DeadlineReasons, ACallGivenUpAtOurDeadlineSaysSo) {
  Harness h;
  h.ServeEveryConnection();
  h.window().ReadConnectionServer();
  h.threads.hold = true;
  h.view.on_wait = [&](std::uint32_t timeout) { h.threads.now_ms += timeout; };
  h.Run([](ui::WizardWindow& w) { w.PresentRow(10); });
  EXPECT_EQ(h.window().Reason(10),
            "timed out: the driver had not answered 17 s after the connection began (the "
            "connection time-out and 2 s more), so the wizard gave it up; " +
                Conn("sa", "master"));
  h.threads.RunAllHeld();

  // The listing: cancelled at the command time-out, given up after the grace.
  h.threads.hold = false;
  ASSERT_TRUE(h.window().Connect(probes::Login::AdminToSystemDatabase).ok);
  h.threads.hold = true;
  const probes::Finding listed = h.window().ProductDatabaseListed();
  EXPECT_FALSE(listed.ok);
  EXPECT_EQ(listed.reason,
            "listing timed out: no answer within 30 s (the command time-out), and the driver had "
            "not ended it 2 s after the cancel, so the wizard gave it up and closed the "
            "connection: " + kOverMaster);
  h.threads.RunAllHeld();
}

// A row that passes, or is written again, keeps no reason and shows no tip.
TEST(ReasonLifetime, ClearedWhenTheRowPassesOrIsWrittenAgain) {
  Harness h;
  h.Press(ui::Ctl::StartButton);
  const ui::Ctl zuv = ui::RowField(1);
  ASSERT_FALSE(h.window().Reason(1).empty());
  ASSERT_EQ(h.view.tips.count(zuv), 1u);
  // Row 4 only informs: never a reason.
  EXPECT_EQ(h.window().Reason(4), "");

  h.registry.AddKey(RegRoot::LocalMachine, profile::kZuvKey.path);
  h.Run([](ui::WizardWindow& w) { w.PresentRow(1); });
  EXPECT_EQ(h.window().Reason(1), "");
  EXPECT_EQ(h.view.tips.count(zuv), 0u);

  // The slow re-check empties the field first: the old reason goes with it.
  ASSERT_FALSE(h.window().Reason(10).empty());
  bool emptied_without_reason = false;
  h.view.on_events = [&] {
    emptied_without_reason = h.view.TextOf(ui::RowField(10)).empty() &&
                             h.window().Reason(10).empty() &&
                             h.view.tips.count(ui::RowField(10)) == 0;
  };
  h.Press(ui::RowButton(10, 1));
  EXPECT_TRUE(emptied_without_reason);
  EXPECT_FALSE(h.window().Reason(10).empty());
  // The installation folder chosen from the dialog is written into row 5.
  h.view.dialog_answers.push_back("C:\\Yeni\\VELKOR.EXE");
  h.Press(ui::RowButton(5, 1));
  EXPECT_EQ(h.view.TextOf(ui::RowField(5)), "C:\\Yeni\\");
  EXPECT_EQ(h.window().Reason(5), "");
}

// Passwords where a driver or a server could echo them: the application's
// login name is its password, and the server lists a database named like it.
// No reason, tip, text report or JSON report holds a password.
TEST(ReasonSecrets, NoPasswordInAnyReasonTipOrReport) {
  const std::string sa = "Zq9-sa-Secret", app = "Velkor";
  Harness h;
  h.ServeEveryConnection();
  h.db.driver_records = true;
  Settings(h, sa, app, app);
  h.db.accounts["sa"] = {sa, {}};
  h.db.accounts[app] = {"not-what-the-settings-say", {}};
  h.db.databases.back() = app;
  h.Press(ui::Ctl::StartButton);

  // What the server echoed stands removed, and the reasons still say what failed.
  EXPECT_NE(h.window().Reason(11).find("(it lists \"***\": the name must match exactly)"),
            std::string::npos)
      << h.window().Reason(11);
  EXPECT_EQ(h.window().Reason(13).rfind("login refused: " + Conn("***", "VELKOR"), 0), 0u)
      << h.window().Reason(13);
  EXPECT_NE(h.window().Reason(13).find("Login failed for user '***'."), std::string::npos);

  const auto report = ui::CollectReport(h.view, h.window().rows_shown(), h.window().reasons());
  const std::string text = ui::FormatReport(report);
  EXPECT_NE(text.find("    Reason: login refused: "), std::string::npos) << text;
  for (const std::string& secret : {sa, app}) {
    for (const auto& [row, reason] : h.window().reasons())
      EXPECT_EQ(reason.find(secret), std::string::npos) << row << ": " << reason;
    for (const auto& [control, tip] : h.view.tips)
      EXPECT_EQ(tip.find(secret), std::string::npos) << tip;
    EXPECT_EQ(text.find(secret), std::string::npos) << text;
  }
}

// A path that holds a password (a folder named like it) is shown in the
// row's field as recorded, but never in a reason.
TEST(ReasonSecrets, APathHoldingAPasswordIsNotInTheReason) {
  Harness h;
  Settings(h, "Zq9-sa-Secret", "velkor_app", "Zq9-app-Secret");
  Folder(h, "C:\\Zq9-sa-Secret\\");
  h.Run([](ui::WizardWindow& w) { w.PresentRow(6); });
  EXPECT_EQ(h.window().Reason(6), "file C:\\***\\VELKOR.EXE is absent");
  EXPECT_EQ(h.view.tips[ui::RowField(6)], "file C:\\***\\VELKOR.EXE is absent");
}

// A path holding a line break and a right-to-left override: the reason keeps
// it exactly, and the tip, the text report and the JSON report show it on one
// line as escapes, in the order it has.
TEST(ReasonText, ControlAndBidiCharactersAreShownAsEscapesInTheTipAndReports) {
  Harness h;
  Folder(h, "C:\\A\nB\xE2\x80\xAE\\");
  h.Run([](ui::WizardWindow& w) { w.PresentRow(6); });
  EXPECT_EQ(h.window().Reason(6), "file C:\\A\nB\xE2\x80\xAE\\VELKOR.EXE is absent");
  const std::string shown = "file C:\\A\\nB\\u202e\\VELKOR.EXE is absent";
  EXPECT_EQ(h.view.tips[ui::RowField(6)], shown);
  const auto report = ui::CollectReport(h.view, h.window().rows_shown(), h.window().reasons());
  EXPECT_NE(ui::FormatReport(report).find("\r\n    Reason: " + shown + "\r\n"),
            std::string::npos);
  EXPECT_NE(ui::FormatJsonReport(report, "1.0.0.0", {})
                .find("\"reason\": \"file C:\\\\A\\\\nB\\\\u202e\\\\VELKOR.EXE is absent\""),
            std::string::npos);
}

}  // namespace
}  // namespace velkor
