// The ODBC adapter against the TDS test server: what the driver and a server
// really do with the product's connection strings, listings and statements.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "TdsServer.h"
#include "platform/AppError.h"
#include "platform/ConnectionString.h"
#include "platform/odbc/OdbcConnection.h"
#include "platform/DbError.h"

namespace velkor {
namespace {

using platform::AppError;
using platform::ProductConnectionString;
using platform::odbc::OdbcConnection;
using itest::TdsServer;

// Made-up credentials, handed to the server through its environment only.
const std::string kSaPassword = "Sa pw;1'\"";
const std::string kAppPassword = "app-pw-2";

const ::testing::Environment* const kOdbcSetup = ::testing::AddGlobalTestEnvironment([] {
  struct Setup : ::testing::Environment {
    void SetUp() override { itest::UsePrivateOdbcSetup(); }
  };
  return new Setup;
}());

// A database name of the longest kind (128 UTF-16 units) takes the adapter
// three reads of 63; a character outside the BMP straddles the first
// boundary, so its two halves arrive in different pieces.
std::string LongName() {
  std::string name = std::string(62, 'a') + "\xF0\x9F\x98\x80";  // U+1F600: units 63 and 64
  for (int i = 0; i < 32; ++i) name += "Ğü";  // 64 more units
  return name;
}

std::string Config(const std::vector<std::string>& databases, const std::string& extra = "") {
  std::string text =
      "account sa\npassword_env VELKOR_IT_SA\nallow *\n"
      "account velkor_app\npassword_env VELKOR_IT_APP\nallow VELKOR\n";
  for (const auto& d : databases) text += "database " + d + "\n";
  return text + extra;
}

const std::vector<std::string> kSecrets = {"VELKOR_IT_SA=" + kSaPassword,
                                           "VELKOR_IT_APP=" + kAppPassword};

struct Elapsed {
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  double seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
};

// The message of the AppError that `action` raises, or "<none>".
template <typename F>
std::string ErrorOf(F action) {
  try {
    action();
  } catch (const AppError& e) {
    return e.what();
  }
  return "<none>";
}

TEST(OdbcAdapter, OpensListsByColumnNameAndCloses) {
  const std::vector<std::string> names = {"master", "VELKOR", "velkor", LongName(), "Zeta Reports"};
  TdsServer server(Config(names), kSecrets);
  OdbcConnection c;
  c.SetTimeouts(5, 10);
  c.SetConnectionString(ProductConnectionString(kSaPassword, "sa", "master", server.DataSource()));
  c.Open();
  ASSERT_TRUE(c.IsOpen());
  c.Open();  // already open: nothing happens
  EXPECT_EQ(server.Events("login").size(), 1u);
  // The string is only set while closed.
  EXPECT_NE(ErrorOf([&] { c.SetConnectionString("x"); }), "<none>");

  auto rows = c.Query("EXEC sp_databases");
  std::vector<std::string> listed;
  while (rows->Next()) {
    listed.push_back(rows->Field("DATABASE_NAME"));
    EXPECT_EQ(rows->Field("database_name"), listed.back());  // names match as the data layer's do
    EXPECT_NE(ErrorOf([&] { rows->Field("NO_SUCH_COLUMN"); }), "<none>");
  }
  EXPECT_EQ(listed, names);
  EXPECT_FALSE(rows->Next());
  const auto batches = server.Events("batch");
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(batches[0].at("text"), "EXEC sp_databases");

  c.Close();
  EXPECT_FALSE(c.IsOpen());
  c.Close();  // closed: nothing happens
  EXPECT_NE(ErrorOf([&] { c.Query("EXEC sp_databases"); }), "<none>");
  EXPECT_NE(ErrorOf([&] { c.Execute("EXEC sp_databases"); }), "<none>");
}

TEST(OdbcAdapter, AListingHeldOverCloseEndsCleanly) {
  TdsServer server(Config({"master", "VELKOR"}), kSecrets);
  OdbcConnection c;
  c.SetConnectionString(ProductConnectionString(kSaPassword, "sa", "master", server.DataSource()));
  c.Open();
  auto rows = c.Query("EXEC sp_databases");
  ASSERT_TRUE(rows->Next());  // stopped in the middle, as the probe does on a match
  c.Close();
  EXPECT_NE(ErrorOf([&] { rows->Next(); }), "<none>");
  // The same object connects again and lists afresh.
  c.Open();
  auto again = c.Query("EXEC sp_databases");
  int count = 0;
  while (again->Next()) ++count;
  EXPECT_EQ(count, 2);
}

struct OpenFailure {
  const char* name;
  std::string login;
  std::string password;
  std::string catalog;
  const char* message_part;  // from the driver or the server
};

void PrintTo(const OpenFailure& c, std::ostream* os) { *os << c.name; }

class OdbcOpenFails : public ::testing::TestWithParam<OpenFailure> {};

TEST_P(OdbcOpenFails, WithTheDriversTextAndNoPassword) {
  const auto& c = GetParam();
  TdsServer server(Config({"master", "VELKOR"}), kSecrets);
  OdbcConnection conn;
  conn.SetTimeouts(5, 10);
  conn.SetConnectionString(ProductConnectionString(c.password, c.login, c.catalog, server.DataSource()));
  const std::string message = ErrorOf([&] { conn.Open(); });
  EXPECT_NE(message.find(c.message_part), std::string::npos) << message;
  EXPECT_EQ(message.find(c.password), std::string::npos) << "the message holds the password";
  EXPECT_EQ(message.find(kSaPassword), std::string::npos) << "the message holds the password";
  EXPECT_FALSE(conn.IsOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OdbcOpenFails,
    ::testing::Values(OpenFailure{"WrongPassword", "sa", "Wrong pw;x", "master", "Login failed"},
                      OpenFailure{"UnknownLogin", "nobody", kSaPassword, "master", "Login failed"},
                      OpenFailure{"MissingCatalog", "sa", kSaPassword, "NOSUCH", "NOSUCH"},
                      OpenFailure{"CatalogRefused", "velkor_app", kAppPassword, "master", "master"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OdbcAdapter, ExecuteReportsAnErrorOfTheServer) {
  const std::string restore = "RESTORE DATABASE [VELKOR] FROM DISK = N'C:\\it''s\\VELKOR.bak'";
  TdsServer server(Config({"master"}, "restore error 3201 Cannot open backup device.\n"), kSecrets);
  OdbcConnection c;
  c.SetConnectionString(ProductConnectionString(kSaPassword, "sa", "master", server.DataSource()));
  c.Open();
  const std::string message = ErrorOf([&] { c.Execute(restore); });
  EXPECT_NE(message.find("Cannot open backup device."), std::string::npos) << message;
  EXPECT_TRUE(c.IsOpen());

  server.Configure(Config({"master"}, "restore ok\n"));
  EXPECT_EQ(ErrorOf([&] { c.Execute(restore); }), "<none>");
  // A statement that returns rows is read to its end.
  EXPECT_EQ(ErrorOf([&] { c.Execute("EXEC sp_databases"); }), "<none>");
  EXPECT_EQ(ErrorOf([&] { c.Execute("EXEC sp_databases"); }), "<none>");
  const auto batches = server.Events("batch");
  ASSERT_GE(batches.size(), 2u);
  EXPECT_EQ(batches[0].at("text"), restore);
}

TEST(OdbcAdapter, TimeOutsAreThoseSet) {
  TdsServer server(Config({"master"}, "delay_batch_ms 6000\n"), kSecrets);
  OdbcConnection c;
  c.SetTimeouts(5, 1);
  c.SetConnectionString(ProductConnectionString(kSaPassword, "sa", "master", server.DataSource()));
  c.Open();
  Elapsed listing;
  EXPECT_NE(ErrorOf([&] { c.Query("EXEC sp_databases"); }), "<none>");
  EXPECT_LT(listing.seconds(), 4.0);

  server.Configure(Config({"master"}, "never_answer_login yes\n"));
  OdbcConnection late;
  late.SetTimeouts(2, 30);
  late.SetConnectionString(ProductConnectionString(kSaPassword, "sa", "master", server.DataSource()));
  Elapsed open;
  EXPECT_NE(ErrorOf([&] { late.Open(); }), "<none>");
  EXPECT_FALSE(late.IsOpen());
  EXPECT_LT(open.seconds(), 5.0);
}

struct OddCredential {
  const char* name;
  std::string login;
  std::string password;
};

void PrintTo(const OddCredential& c, std::ostream* os) { *os << c.name; }

class OdbcOddCredentials : public ::testing::TestWithParam<OddCredential> {};

// Through the product's string, its parsing, the ODBC braces and the driver,
// the server gets exactly the login and the password of the settings.
TEST_P(OdbcOddCredentials, ReachTheServerUnchanged) {
  const auto& c = GetParam();
  if (c.password.find('}') != std::string::npos)
    GTEST_SKIP() << "FreeTDS keeps both braces of a doubled '}' inside a braced value, so such a "
                    "password cannot reach a server through it (the real driver undoes the "
                    "doubling); the quoting itself is checked in the unit tests";
  TdsServer server("account " + c.login + "\npassword_env VELKOR_IT_ODD\nallow *\ndatabase VELKOR\n",
                   {"VELKOR_IT_ODD=" + c.password});
  OdbcConnection conn;
  conn.SetTimeouts(5, 10);
  conn.SetConnectionString(ProductConnectionString(c.password, c.login, "VELKOR", server.DataSource()));
  EXPECT_EQ(ErrorOf([&] { conn.Open(); }), "<none>");
  const auto logins = server.Events("login");
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(logins[0].at("user"), c.login);
  EXPECT_EQ(logins[0].at("database"), "VELKOR");
  EXPECT_EQ(logins[0].at("password_matched"), "yes");
  EXPECT_EQ(server.RecordText().find(c.password), std::string::npos) << "the record holds the password";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OdbcOddCredentials,
    ::testing::Values(OddCredential{"Semicolon", "app;x", "p;w"},
                      OddCredential{"Injection", "app", "x;Data Source=evil;UID=sa"},
                      OddCredential{"SingleQuote", "o'neil", "it's"},
                      OddCredential{"DoubleQuote", "say\"x", "a\"b"},
                      OddCredential{"BothQuotes", "l'o\"g", "a'b\"c"},
                      OddCredential{"Spaces", "app user", " lead and trail "},
                      OddCredential{"EqualsAndBrace", "a=b", "=x{y"},
                      OddCredential{"Turkish", "kullanıcı", "Şifre ğ"},
                      OddCredential{"ClosingBrace", "app", "p}w"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velkor

namespace velkor {
namespace {

// What the adapter's DbError carries for each failure FreeTDS reports against
// our test server: the stage, and the first record's SQLSTATE and number.
struct Diagnosed {
  const char* name;
  std::string login, password, catalog;
  const char* fault;  // server config added to the accounts and databases
  bool listing;       // the failure is the listing's, after a good login
  platform::DbStage stage;
  const char* sqlstate;
  long native;
};

void PrintTo(const Diagnosed& c, std::ostream* os) { *os << c.name; }

class OdbcDiagnostics : public ::testing::TestWithParam<Diagnosed> {};

TEST_P(OdbcDiagnostics, CarryTheStageAndTheDriversRecords) {
  const auto& c = GetParam();
  TdsServer server(Config({"master", "VELKOR"}, c.fault), kSecrets);
  OdbcConnection conn;
  conn.SetTimeouts(3, 1);
  conn.SetConnectionString(ProductConnectionString(c.password, c.login, c.catalog, server.DataSource()));
  try {
    conn.Open();
    ASSERT_TRUE(c.listing) << "the open did not fail";
    conn.Query("EXEC sp_databases");
    FAIL() << "the listing did not fail";
  } catch (const platform::DbError& e) {
    EXPECT_EQ(e.stage(), c.stage) << platform::DescribeRecords(e.records());
    ASSERT_FALSE(e.records().empty());
    EXPECT_EQ(e.records()[0].sqlstate, c.sqlstate) << platform::DescribeRecords(e.records());
    EXPECT_EQ(e.records()[0].native, c.native) << platform::DescribeRecords(e.records());
    for (const auto& r : e.records()) EXPECT_EQ(r.message.find(kSaPassword), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OdbcDiagnostics,
    ::testing::Values(
        Diagnosed{"WrongPassword", "sa", "Wrong pw;x", "master", "", false,
                  platform::DbStage::LoginRefused, "42000", 18456},
        Diagnosed{"MissingDatabase", "sa", kSaPassword, "NOSUCH", "", false,
                  platform::DbStage::DatabaseRefused, "42000", 4060},
        Diagnosed{"DatabaseRefusedToTheLogin", "velkor_app", kAppPassword, "master", "", false,
                  platform::DbStage::DatabaseRefused, "42000", 4060},
        Diagnosed{"RefusedConnection", "sa", kSaPassword, "master", "refuse_connections yes\n",
                  false, platform::DbStage::Network, "08001", 0},
        Diagnosed{"LoginNeverAnswered", "sa", kSaPassword, "master", "never_answer_login yes\n",
                  false, platform::DbStage::TimedOut, "HYT00", 0},
        Diagnosed{"ListingRefused", "sa", kSaPassword, "master",
                  "listing error 229 The EXECUTE permission was denied.\n", true,
                  platform::DbStage::StatementFailed, "42000", 229},
        Diagnosed{"ListingTimedOut", "sa", kSaPassword, "master", "delay_batch_ms 4000\n", true,
                  platform::DbStage::TimedOut, "HYT00", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The login name that is also the password: what the server echoes of it is
// taken out of the driver's message.
TEST(OdbcDiagnostics, ALoginEqualToItsPasswordIsTakenOutOfTheMessage) {
  const std::string secret = "Zq9-login-is-pw";
  TdsServer server(Config({"master"}), kSecrets);
  OdbcConnection conn;
  conn.SetConnectionString(ProductConnectionString(secret, secret, "master", server.DataSource()));
  const std::string message = ErrorOf([&] { conn.Open(); });
  // Nothing of the message is printed: it would print the password were it there.
  EXPECT_EQ(message.find(secret), std::string::npos) << "the message holds the password";
  EXPECT_NE(message.find("Login failed for user '***'."), std::string::npos);
}

}  // namespace
}  // namespace velkor
