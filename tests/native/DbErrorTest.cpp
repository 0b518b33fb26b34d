// The stage a failed database call reached, read from the driver's records:
// those FreeTDS gave against our test server (seen through unixODBC, natively
// and under Wine) and those the native client documents for the same cases.
// And the removal of passwords from texts that may echo them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/DbError.h"
#include "profile/Text.h"

namespace velkor {
namespace {

using platform::DbCall;
using platform::DbDiagnostic;
using platform::DbStage;

const DbDiagnostic kUnable{"08001", 0, "[FreeTDS][SQL Server]Unable to connect to data source"};

TEST(DbStageOf, Table) {
  const struct {
    const char* name;
    DbCall call;
    std::vector<DbDiagnostic> records;
    DbStage stage;
  } cases[] = {
      {"wrong password", DbCall::Open,
       {{"42000", 18456, "[FreeTDS][SQL Server]Login failed for user 'sa'."}, kUnable},
       DbStage::LoginRefused},
      {"login failed, native client", DbCall::Open, {{"28000", 18456, "Login failed"}},
       DbStage::LoginRefused},
      {"missing database", DbCall::Open,
       {{"42000", 4060, "[FreeTDS][SQL Server]Cannot open database \"VELKOR\" requested by the "
                        "login. The login failed."},
        kUnable},
       DbStage::DatabaseRefused},
      {"Browser silent or port closed", DbCall::Open,
       {{"08S01", 20009, "[FreeTDS][SQL Server]Unable to connect: Adaptive Server is unavailable "
                         "or does not exist"},
        kUnable},
       DbStage::ServerNotFound},
      {"instance not found, native client", DbCall::Open,
       {{"08001", -1, "[SQL Native Client]SQL Network Interfaces: Error Locating Server/Instance "
                      "Specified [xFFFFFFFF]. "}},
       DbStage::InstanceLookup},
      {"connection refused", DbCall::Open,
       {kUnable, {"01000", 20002, "[FreeTDS][SQL Server]Adaptive Server connection failed"}},
       DbStage::Network},
      {"no host name", DbCall::Open,
       {kUnable, {"01000", 20013, "[FreeTDS][SQL Server]Unknown host machine name."}},
       DbStage::Network},
      {"login never answered", DbCall::Open,
       {{"HYT00", 0, "[FreeTDS][SQL Server]Timeout expired"}, kUnable}, DbStage::TimedOut},
      {"no driver, unixODBC", DbCall::Open,
       {{"01000", 0, "[unixODBC][Driver Manager]Can't open lib 'SQL Native Client' : file not "
                     "found"}},
       DbStage::NoDriver},
      {"no driver, Windows", DbCall::Open,
       {{"IM002", 0, "[Microsoft][ODBC Driver Manager] Data source name not found and no default "
                     "driver specified"}},
       DbStage::NoDriver},
      {"listing timed out", DbCall::Statement,
       {{"HYT00", 0, "[FreeTDS][SQL Server]Timeout expired"},
        {"HY008", 0, "[FreeTDS][SQL Server]Operation was cancelled"}},
       DbStage::TimedOut},
      {"listing cancelled", DbCall::Statement,
       {{"HY008", 0, "[FreeTDS][SQL Server]Operation was cancelled"}}, DbStage::Cancelled},
      {"listing refused", DbCall::Statement,
       {{"42000", 229, "[FreeTDS][SQL Server]The EXECUTE permission was denied on the object "
                       "'sp_databases'."}},
       DbStage::StatementFailed},
      {"answer cut short", DbCall::Statement,
       {{"01000", 20017, "[FreeTDS][SQL Server]Unexpected EOF from the server"}},
       DbStage::Network},
      {"nothing said, open", DbCall::Open, {}, DbStage::Unknown},
      {"only the generic record", DbCall::Open, {kUnable}, DbStage::Unknown},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::StageOf(c.call, c.records), c.stage) << c.name;
}

TEST(DbErrorText, MessagesOneALineAndRecordsOnOne) {
  const platform::DbError error(
      DbCall::Open, {{"42000", 18456, "Login failed for user 'sa'."}, kUnable}, "fallback");
  EXPECT_STREQ(error.what(),
               "Login failed for user 'sa'.\n[FreeTDS][SQL Server]Unable to connect to data source");
  EXPECT_EQ(error.stage(), DbStage::LoginRefused);
  EXPECT_EQ(platform::DescribeRecords(error.records()),
            "SQLSTATE 42000, yerel hata 18456: Login failed for user 'sa'. / SQLSTATE 08001, "
            "yerel hata 0: [FreeTDS][SQL Server]Unable to connect to data source");
  EXPECT_STREQ(platform::DbError(DbCall::Statement, {}, "fallback").what(), "fallback");
}

TEST(WithoutSecrets, Table) {
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> secrets;
    std::string out;
  } cases[] = {
      {"none", "Login failed for user 'sa'.", {"pw"}, "Login failed for user 'sa'."},
      {"echoed login", "Login failed for user 'Zq9'.", {"Zq9"}, "Login failed for user '***'."},
      {"every occurrence", "Zq9 and Zq9", {"Zq9"}, "*** and ***"},
      {"empty secret ignored", "abc", {""}, "abc"},
      {"longer secret first", "ab-abc", {"ab", "abc"}, "***-***"},
      {"braced form", "PWD={a}}b};", {"a}b"}, "PWD={***};"},
      {"quoted form", "Password=\"a\"\"b\"", {"a\"b"}, "Password=\"***\""},
      {"two secrets", "sa:S1 app:S2", {"S1", "S2"}, "sa:*** app:***"},
  };
  for (const auto& c : cases) EXPECT_EQ(profile::WithoutSecrets(c.text, c.secrets), c.out) << c.name;
}

}  // namespace
}  // namespace velkor
