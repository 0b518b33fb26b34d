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
#include "profile/Messages.h"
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
        RowCase{"Row1KeyAbsent", 1, [](Harness&) {}, kZuv + " kayıt defteri anahtarı yok"},
        RowCase{"Row1KeyRefused", 1,
                [](Harness& h) {
                  h.registry.AddKey(RegRoot::LocalMachine, profile::kZuvKey.path);
                  h.registry.RefuseAccess(RegRoot::LocalMachine, profile::kZuvKey.path);
                },
                kZuv + " kayıt defteri anahtarı okunmak üzere açılamadı: " + kDenied},
        RowCase{"Row2KeyAbsent", 2, [](Harness&) {}, kVelkor + " kayıt defteri anahtarı yok"},
        RowCase{"Row3KeyRefused", 3,
                [](Harness& h) {
                  h.registry.AddKey(RegRoot::CurrentUser, "KAVRISOV2");
                  h.registry.RefuseAccess(RegRoot::CurrentUser, "KAVRISOV2");
                },
                kKavriso + " kayıt defteri anahtarı okunmak üzere açılamadı: " + kDenied},
        RowCase{"Row5KeyAbsent", 5, [](Harness&) {},
                kVelkor + " kayıt defteri anahtarı yok, bu yüzden Path değeri okunamadı"},
        RowCase{"Row5KeyRefused", 5,
                [](Harness& h) {
                  Folder(h, "C:\\App\\");
                  h.registry.RefuseAccess(RegRoot::LocalMachine, profile::kVelkorKey.path);
                },
                kVelkor + " kayıt defteri anahtarı okunmak üzere açılamadı (" + kDenied +
                    "), bu yüzden Path değeri okunamadı"},
        RowCase{"Row5ValueMissing", 5,
                [](Harness& h) {
                  h.registry.AddKey(RegRoot::LocalMachine, profile::kVelkorKey.path);
                },
                kVelkor + " kayıt defteri anahtarında Path değeri yok"},
        RowCase{"Row5ValueEmpty", 5, [](Harness& h) { Folder(h, ""); },
                kVelkor + " kayıt defteri anahtarındaki Path değeri boş"},
        RowCase{"Row5OnlySpaces", 5, [](Harness& h) { Folder(h, "  \t"); },
                kVelkor + " kayıt defteri anahtarındaki Path değeri yalnızca boşluk ya da denetim "
                          "karakterlerinden oluşuyor"},
        RowCase{"Row6NoFolderRecorded", 6, [](Harness&) {},
                "VELKOR.EXE dosyası yok (kayıt defterinde bir kurulum klasörü yazılı değil)"},
        RowCase{"Row6FileAbsent", 6, [](Harness& h) { Folder(h, "C:\\App\\"); },
                "C:\\App\\VELKOR.EXE dosyası yok"},
        RowCase{"Row6AFolder", 6,
                [](Harness& h) {
                  Folder(h, "C:\\App\\");
                  h.files.AddFolder("C:\\App\\VELKOR.EXE");
                },
                "C:\\App\\VELKOR.EXE bir klasör, dosya değil"},
        RowCase{"Row6Unreachable", 6,
                [](Harness& h) {
                  Folder(h, "\\\\server\\share\\");
                  h.files.MakeUnreachable("\\\\server\\share\\VELKOR.EXE",
                                          "The network path was not found. (error 53)");
                },
                "\\\\server\\share\\VELKOR.EXE dosyasına bakılamadı: The network path was not "
                "found. (error 53)"},
        RowCase{"Row7DataFileMissing", 7,
                [](Harness& h) {
                  Folder(h, "C:\\App");
                  h.files.AddFile("C:\\App\\Data\\VELKOR_Log.ldf");
                },
                "mdf: C:\\App\\Data\\VELKOR_Data.mdf dosyası yok"},
        RowCase{"Row7LogFileAFolder", 7,
                [](Harness& h) {
                  Folder(h, "C:\\App");
                  h.files.AddFile("C:\\App\\Data\\VELKOR_Data.mdf");
                  h.files.AddFolder("C:\\App\\Data\\VELKOR_Log.ldf");
                },
                "ldf: C:\\App\\Data\\VELKOR_Log.ldf bir klasör, dosya değil"},
        RowCase{"Row7BothMissing", 7, [](Harness& h) { Folder(h, "C:\\App"); },
                "mdf: C:\\App\\Data\\VELKOR_Data.mdf dosyası yok; ldf: "
                "C:\\App\\Data\\VELKOR_Log.ldf dosyası yok"},
        RowCase{"Row8FileAbsent", 8, [](Harness&) {},
                "C:\\Setup\\ACILIS.INI ayar dosyası yok"},
        RowCase{"Row8AFolder", 8, [](Harness& h) { h.files.AddFolder("C:\\Setup\\ACILIS.INI"); },
                "C:\\Setup\\ACILIS.INI bir klasör, dosya değil"},
        RowCase{"Row8Unreachable", 8,
                [](Harness& h) { h.files.MakeUnreachable("C:\\Setup\\ACILIS.INI", kDenied); },
                std::string("C:\\Setup\\ACILIS.INI ayar dosyasına bakılamadı: ") + kDenied},
        RowCase{"Row9NothingRegistered", 9, [](Harness&) {},
                "SQL Server 2005 Express kayıtlı değil: " + kProductOneText +
                    " kayıt defteri anahtarı yok; " + kProductTwoText +
                    " kayıt defteri anahtarı yok; " + kCacheText + " kayıt defteri anahtarı yok"},
        RowCase{"Row9AnotherProduct", 9,
                [](Harness& h) {
                  h.registry.SetString(RegRoot::ClassesRoot, kProductOne, "ProductName",
                                       "Microsoft SQL Server 2008 (SQLEXPRESS)");
                },
                "SQL Server 2005 Express kayıtlı değil: " + kProductOneText +
                    " kayıt defteri anahtarındaki ürün adı \"Microsoft SQL Server 2008 "
                    "(SQLEXPRESS)\"; " + kProductTwoText + " kayıt defteri anahtarı yok; " +
                    kCacheText + " kayıt defteri anahtarı yok"},
        RowCase{"Row9ProductKeyWithoutName", 9,
                [](Harness& h) { h.registry.AddKey(RegRoot::ClassesRoot, kProductOne); },
                "SQL Server 2005 Express kayıtlı değil: " + kProductOneText +
                    " kayıt defteri anahtarında ProductName değeri yok; " + kProductTwoText +
                    " kayıt defteri anahtarı yok; " + kCacheText + " kayıt defteri anahtarı yok"}),
    [](const auto& info) { return std::string(info.param.name); });

// With /lang en the reasons keep the English words that scripts were
// written against.
TEST(EnglishReasons, TheSameFindingsInTheWordsOfEnglishReports) {
  profile::LanguageForTest english(profile::Language::English);
  Harness h;
  h.ServeEveryConnection();
  h.db.driver_records = true;
  h.files.AddFile("C:\\Setup\\SIHIRBAZ.INI",
                  "[AYARLAR]\nSaPassword=not-the-sa-pw\nAppLogin=velkor_app\nAppPassword=fake-app\n");
  h.Press(ui::Ctl::StartButton);
  ASSERT_TRUE(h.view.errors.empty()) << h.view.errors[0];
  const std::string expected[][2] = {
      {"1", "registry key " + kZuv + " is absent"},
      {"5", "registry key " + kVelkor + " is absent, so its value Path was not read"},
      {"6", "file VELKOR.EXE is absent (no installation folder is recorded)"},
      {"9", "SQL Server 2005 Express is not registered: registry key " + kProductOneText +
                " is absent; registry key " + kProductTwoText + " is absent; registry key " +
                kCacheText + " is absent"},
      {"10", "login refused: data source DBHOST\\VELKOR2010, login sa, database master; driver: "
             "SQLSTATE 42000, native error 18456: [FreeTDS][SQL Server]Login failed for user "
             "'sa'. / SQLSTATE 08001, native error 0: [FreeTDS][SQL Server]Unable to connect to "
             "data source"},
      {"11", "the server was not asked: the connection was not open (the last one tried: data "
             "source DBHOST\\VELKOR2010, login sa, database master, which failed: login refused)"},
  };
  for (const auto& [row, reason] : expected) EXPECT_EQ(h.window().Reason(std::stoi(row)), reason);
  const auto report = ui::CollectReport(h.view, h.window().rows_shown(), h.window().reasons());
  EXPECT_NE(ui::FormatReport(report).find("\r\n    Reason: registry key " + kZuv + " is absent\r\n"),
            std::string::npos);
}

// ---- Rows 10 to 13: what the driver said, as FreeTDS says it ----------------

std::string Conn(const std::string& login, const std::string& database,
                 const std::string& source = "DBHOST\\VELKOR2010") {
  return "veri kaynağı " + source + ", kullanıcı " + login + ", veritabanı " + database;
}

const std::string kUnable =
    " / SQLSTATE 08001, yerel hata 0: [FreeTDS][SQL Server]Unable to connect to data source";

std::string LoginRefused(const std::string& login, const std::string& database) {
  return "Oturum açma reddedildi: " + Conn(login, database) +
         "; sürücü: SQLSTATE 42000, yerel hata 18456: [FreeTDS][SQL Server]Login failed for "
         "user '" + login + "'." + kUnable;
}

std::string DatabaseRefused(const std::string& login, const std::string& database) {
  return "Veritabanı yok ya da erişim reddedildi: " + Conn(login, database) +
         "; sürücü: SQLSTATE 42000, yerel hata 4060: [FreeTDS][SQL Server]Cannot open database "
         "\"" + database + "\" requested by the login. The login failed." + kUnable;
}

std::string NotFoundAt(const std::string& login, const std::string& database,
                       const std::string& source = "DBHOST\\VELKOR2010") {
  return "Sunucu bulunamadı (örnek arama ya da ağ): " + Conn(login, database, source) +
         "; sürücü: SQLSTATE 08S01, yerel hata 20009: [FreeTDS][SQL Server]Unable to connect: "
         "Adaptive Server is unavailable or does not exist" + kUnable;
}

// Row 11 after row 10's open failed at `stage`.
std::string NotAsked(const std::string& stage) {
  return "Sunucuya sorulmadı: bağlantı açık değildi (son denenen: " + Conn("sa", "master") +
         "; sonucu: " + stage + ")";
}
const std::string kOverMaster = Conn("sa", "master") + " bağlantısı üzerinden EXEC sp_databases";

// What leads every connecting row when the driver is not installed.
const std::string kInstallTheDriver =
    "Bu makinede \"SQL Native Client\" ODBC sürücüsü kurulu değil; 10-13. satırlar bu sürücüyle "
    "bağlanır. SQL Native Client'ı sqlncli.msi ile kurun (SQL Server 2005 Express kurulumunda ve "
    "Microsoft'un SQL Server 2005 Feature Pack paketinde bulunur; 64 bit Windows'ta 32 bit "
    "sürücüyü de kuran sqlncli_x64.msi'yi kullanın), sonra yeniden denetleyin. ";
const std::string kNoDriverSaid =
    "; sürücü: SQLSTATE 01000, yerel hata 0: [unixODBC][Driver Manager]Can't open lib 'SQL "
    "Native Client' : file not found";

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
                   LoginRefused("sa", "master"), NotAsked("oturum açma reddedildi"), LoginRefused("sa", "VELKOR"), ""},
        ServerCase{"WrongSaPasswordAndNoVelkor",
                   [](Harness& h) {
                     Settings(h, "not-the-sa-pw", "velkor_app", "fake-app");
                     WithoutVelkor(h);
                   },
                   LoginRefused("sa", "master"), NotAsked("oturum açma reddedildi"), LoginRefused("sa", "VELKOR"),
                   DatabaseRefused("velkor_app", "VELKOR")},
        ServerCase{"NoVelkorDatabase", WithoutVelkor, "",
                   "VELKOR, " + kOverMaster + " komutunun listelediği 4 veritabanı arasında yok",
                   DatabaseRefused("sa", "VELKOR"), DatabaseRefused("velkor_app", "VELKOR")},
        ServerCase{"VelkorInOtherLetters",
                   [](Harness& h) { h.db.databases.back() = "Velkor"; }, "",
                   "VELKOR, " + kOverMaster +
                       " komutunun listelediği 5 veritabanı arasında yok (\"Velkor\" var: ad "
                       "birebir aynı olmalı)",
                   DatabaseRefused("sa", "VELKOR"), DatabaseRefused("velkor_app", "VELKOR")},
        ServerCase{"ApplicationLoginMayNotOpenVelkor",
                   [](Harness& h) { h.db.accounts["velkor_app"].catalogs = {"master"}; }, "", "",
                   "", DatabaseRefused("velkor_app", "VELKOR")},
        // FreeTDS cannot tell a stopped Browser from an address where nothing
        // listens: 20009 for both, after the lookup's own 16 s.
        ServerCase{"BrowserStoppedOrNothingListening",
                   [](Harness& h) { h.db.reachable = false; }, NotFoundAt("sa", "master"),
                   NotAsked("sunucu bulunamadı (örnek arama ya da ağ)"), NotFoundAt("sa", "VELKOR"), NotFoundAt("velkor_app", "VELKOR")},
        ServerCase{"NoDriverInstalled",
                   [](Harness& h) {
                     h.db.open_fault = {{"01000", 0,
                                         "[unixODBC][Driver Manager]Can't open lib 'SQL Native "
                                         "Client' : file not found"}};
                   },
                   kInstallTheDriver + "Sürücü kurulu değil: " + Conn("sa", "master") +
                       kNoDriverSaid,
                   kInstallTheDriver + NotAsked("sürücü kurulu değil"),
                   kInstallTheDriver + "Sürücü kurulu değil: " + Conn("sa", "VELKOR") +
                       kNoDriverSaid,
                   kInstallTheDriver + "Sürücü kurulu değil: " + Conn("velkor_app", "VELKOR") +
                       kNoDriverSaid},
        ServerCase{"LoginTimedOut",
                   [](Harness& h) {
                     h.db.open_fault = {{"HYT00", 0, "[FreeTDS][SQL Server]Timeout expired"}};
                   },
                   "Zaman aşımı: " + Conn("sa", "master") +
                       "; sürücü: SQLSTATE HYT00, yerel hata 0: [FreeTDS][SQL Server]Timeout "
                       "expired",
                   NotAsked("zaman aşımı"),
                   "Zaman aşımı: " + Conn("sa", "VELKOR") +
                       "; sürücü: SQLSTATE HYT00, yerel hata 0: [FreeTDS][SQL Server]Timeout "
                       "expired",
                   "Zaman aşımı: " + Conn("velkor_app", "VELKOR") +
                       "; sürücü: SQLSTATE HYT00, yerel hata 0: [FreeTDS][SQL Server]Timeout "
                       "expired"},
        ServerCase{"ListingRefused",
                   [](Harness& h) {
                     h.db.listing_fault = {{"42000", 229,
                                            "[FreeTDS][SQL Server]The EXECUTE permission was "
                                            "denied on the object 'sp_databases'."}};
                   },
                   "",
                   "Sunucu listelemeyi reddetti: " + kOverMaster +
                       "; sürücü: SQLSTATE 42000, yerel hata 229: [FreeTDS][SQL Server]The "
                       "EXECUTE permission was denied on the object 'sp_databases'.",
                   "", ""},
        ServerCase{"ListingTimedOut",
                   [](Harness& h) {
                     h.db.listing_fault = {
                         {"HYT00", 0, "[FreeTDS][SQL Server]Timeout expired"},
                         {"HY008", 0, "[FreeTDS][SQL Server]Operation was cancelled"}};
                   },
                   "",
                   "Listeleme zaman aşımına uğradı: 30 sn içinde yanıt gelmedi (komut zaman "
                   "aşımı), bu yüzden iptal edildi: " + kOverMaster +
                       "; sürücü: SQLSTATE HYT00, yerel hata 0: [FreeTDS][SQL Server]Timeout "
                       "expired / SQLSTATE HY008, yerel hata 0: [FreeTDS][SQL Server]Operation "
                       "was cancelled",
                   "", ""},
        ServerCase{"ListingWithoutItsColumn",
                   [](Harness& h) { h.db.listing_without_name_column = true; }, "",
                   "Listeleme başarısız: " + kOverMaster + "; hata: column not found: DATABASE_NAME",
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
      "SQL Server sunucusunun adı yazılı değil. Sunucunun adını, sihirbazın yanındaki ACILIS.INI "
      "dosyasının [BAGLANTI_STRINGI] bölümüne SERVER= olarak yazın. ";
  EXPECT_EQ(h.window().Reason(10), lead + NotFoundAt("sa", "master", "\\VELKOR2010") +
                                       " (sunucu adı yok: " + c.why + ")");
  EXPECT_EQ(h.window().Reason(13), lead + NotFoundAt("velkor_app", "VELKOR", "\\VELKOR2010") +
                                       " (sunucu adı yok: " + c.why + ")");
  for (int row : {10, 12, 13}) EXPECT_EQ(h.window().Cause(row), "no_server_name") << row;
  // Nothing goes on the network for a name that is not there.
  EXPECT_TRUE(h.network.log.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Causes, NoServerName,
    ::testing::Values(
        NoHostCase{"NoSection", "[BASKA]\nSERVER=DBHOST\n",
                   "C:\\Setup\\ACILIS.INI ayar dosyasında [BAGLANTI_STRINGI] bölümü yok"},
        NoHostCase{"NoKey", "[BAGLANTI_STRINGI]\nSUNUCU=DBHOST\n",
                   "C:\\Setup\\ACILIS.INI ayar dosyasının [BAGLANTI_STRINGI] bölümünde SERVER "
                   "anahtarı yok"},
        NoHostCase{"EmptyValue", "[BAGLANTI_STRINGI]\nSERVER=  \n",
                   "C:\\Setup\\ACILIS.INI ayar dosyasının [BAGLANTI_STRINGI] bölümündeki "
                   "SERVER anahtarı boş"}),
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
            "Zaman aşımı: sürücü, bağlantı başladıktan 17 sn sonra hâlâ yanıt vermemişti "
            "(bağlantı zaman aşımı ve 2 sn daha), bu yüzden sihirbaz beklemeyi bıraktı; " +
                Conn("sa", "master"));
  h.threads.RunAllHeld();

  // The listing: cancelled at the command time-out, given up after the grace.
  h.threads.hold = false;
  ASSERT_TRUE(h.window().Connect(probes::Login::AdminToSystemDatabase).ok);
  h.threads.hold = true;
  const probes::Finding listed = h.window().ProductDatabaseListed();
  EXPECT_FALSE(listed.ok);
  EXPECT_EQ(listed.reason,
            "Listeleme zaman aşımına uğradı: 30 sn içinde yanıt gelmedi (komut zaman aşımı) ve "
            "sürücü iptalden 2 sn sonra da bitirmedi, bu yüzden sihirbaz beklemeyi bırakıp "
            "bağlantıyı kapattı: " + kOverMaster);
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
  EXPECT_NE(h.window().Reason(11).find("(\"***\" var: ad birebir aynı olmalı)"),
            std::string::npos)
      << h.window().Reason(11);
  EXPECT_EQ(h.window().Reason(13).rfind("Oturum açma reddedildi: " + Conn("***", "VELKOR"), 0), 0u)
      << h.window().Reason(13);
  EXPECT_NE(h.window().Reason(13).find("Login failed for user '***'."), std::string::npos);

  const auto report = ui::CollectReport(h.view, h.window().rows_shown(), h.window().reasons());
  const std::string text = ui::FormatReport(report);
  EXPECT_NE(text.find("    Neden: Oturum açma reddedildi: "), std::string::npos) << text;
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
  EXPECT_EQ(h.window().Reason(6), "C:\\***\\VELKOR.EXE dosyası yok");
  EXPECT_EQ(h.view.tips[ui::RowField(6)], "C:\\***\\VELKOR.EXE dosyası yok");
}

// A path holding a line break and a right-to-left override: the reason keeps
// it exactly, and the tip, the text report and the JSON report show it on one
// line as escapes, in the order it has.
TEST(ReasonText, ControlAndBidiCharactersAreShownAsEscapesInTheTipAndReports) {
  Harness h;
  Folder(h, "C:\\A\nB\xE2\x80\xAE\\");
  h.Run([](ui::WizardWindow& w) { w.PresentRow(6); });
  EXPECT_EQ(h.window().Reason(6), "C:\\A\nB\xE2\x80\xAE\\VELKOR.EXE dosyası yok");
  const std::string shown = "C:\\A\\nB\\u202e\\VELKOR.EXE dosyası yok";
  EXPECT_EQ(h.view.tips[ui::RowField(6)], shown);
  const auto report = ui::CollectReport(h.view, h.window().rows_shown(), h.window().reasons());
  EXPECT_NE(ui::FormatReport(report).find("\r\n    Neden: " + shown + "\r\n"),
            std::string::npos);
  EXPECT_NE(ui::FormatJsonReport(report, "1.0.0.0", {})
                .find("\"reason\": \"C:\\\\A\\\\nB\\\\u202e\\\\VELKOR.EXE dosyası yok\""),
            std::string::npos);
}

}  // namespace
}  // namespace velkor
