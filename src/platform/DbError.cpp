#include "platform/DbError.h"

#include <algorithm>
#include <initializer_list>

#include "profile/Messages.h"

namespace velkor::platform {

namespace {

std::string MessagesOf(const std::vector<DbDiagnostic>& records, const std::string& fallback) {
  std::string out;
  for (const auto& record : records) {
    if (!out.empty()) out += '\n';
    out += record.message;
  }
  return out.empty() ? fallback : out;
}

bool AnyState(const std::vector<DbDiagnostic>& records, std::initializer_list<const char*> states) {
  return std::any_of(records.begin(), records.end(), [&](const DbDiagnostic& r) {
    for (const char* state : states)
      if (r.sqlstate == state) return true;
    return false;
  });
}

bool AnyNative(const std::vector<DbDiagnostic>& records, std::initializer_list<long> numbers) {
  return std::any_of(records.begin(), records.end(), [&](const DbDiagnostic& r) {
    for (long number : numbers)
      if (r.native == number) return true;
    return false;
  });
}

bool AnyMessage(const std::vector<DbDiagnostic>& records, const char* part) {
  return std::any_of(records.begin(), records.end(), [&](const DbDiagnostic& r) {
    return r.message.find(part) != std::string::npos;
  });
}

}  // namespace

DbStage StageOf(DbCall call, const std::vector<DbDiagnostic>& records) {
  // The driver manager: IM002 no such driver (Windows), IM003 it cannot be
  // loaded; unixODBC says the latter as "Can't open lib" under 01000.
  if (AnyState(records, {"IM002", "IM003"}) || AnyMessage(records, "Can't open lib"))
    return DbStage::NoDriver;
  // HYT00 (statement and login alike, seen from FreeTDS), HYT01 (connection).
  if (AnyState(records, {"HYT00", "HYT01"})) return DbStage::TimedOut;
  if (AnyState(records, {"HY008"})) return DbStage::Cancelled;
  // 18456 login failed (FreeTDS passes it on under 42000; the native client
  // under 28000); 18452 untrusted domain; 18486-18488 locked out, expired or
  // to be changed.
  if (AnyNative(records, {18456, 18452, 18486, 18487, 18488}) || AnyState(records, {"28000"}))
    return DbStage::LoginRefused;
  // 4060 cannot open the database of the login (missing, or not allowed);
  // 4064 the login's default database; 916 no access to it.
  if (AnyNative(records, {4060, 4064, 916})) return DbStage::DatabaseRefused;
  // The native client's SQL Network Interfaces when the Browser gives no
  // port for the instance.
  if (AnyMessage(records, "Error Locating Server/Instance")) return DbStage::InstanceLookup;
  // FreeTDS 20009: neither the instance lookup nor the connection to the
  // port it gave got an answer; the driver does not say which.
  if (AnyNative(records, {20009})) return DbStage::ServerNotFound;
  // FreeTDS 20002 connection failed, 20013 unknown host, 20004/20006 read or
  // write failed, 20017 unexpected end of the server's answer; the native
  // client's Winsock numbers (refused, no such host, timed out, reset, no
  // network path); the communication link failure state.
  if (AnyNative(records, {20002, 20004, 20006, 20013, 20017, 10061, 11001, 10060, 10054, 53}) ||
      AnyState(records, {"08S01"}))
    return DbStage::Network;
  return call == DbCall::Statement ? DbStage::StatementFailed : DbStage::Unknown;
}

std::string StageWords(DbStage stage) {
  using profile::Msg;
  switch (stage) {
    case DbStage::NoDriver:
      return profile::Say(Msg::StageNoDriver);
    case DbStage::InstanceLookup:
      return profile::Say(Msg::StageInstanceLookup);
    case DbStage::ServerNotFound:
      return profile::Say(Msg::StageServerNotFound);
    case DbStage::Network:
      return profile::Say(Msg::StageNetwork);
    case DbStage::LoginRefused:
      return profile::Say(Msg::StageLoginRefused);
    case DbStage::DatabaseRefused:
      return profile::Say(Msg::StageDatabaseRefused);
    case DbStage::TimedOut:
      return profile::Say(Msg::StageTimedOut);
    case DbStage::Cancelled:
      return profile::Say(Msg::StageCancelled);
    case DbStage::StatementFailed:
      return profile::Say(Msg::StageStatementRefused);
    case DbStage::Unknown:
      break;
  }
  return profile::Say(Msg::StageFailed);
}

std::string DescribeRecords(const std::vector<DbDiagnostic>& records) {
  std::string out;
  for (const auto& record : records) {
    if (!out.empty()) out += " / ";
    out += profile::Say(profile::Msg::DriverRecord,
                        record.sqlstate.empty() ? std::string("?") : record.sqlstate, record.native,
                        record.message);
  }
  return out;
}

DbError::DbError(DbCall call, std::vector<DbDiagnostic> records, const std::string& fallback)
    : AppError(MessagesOf(records, fallback)),
      records_(std::move(records)),
      stage_(StageOf(call, records_)) {}

}  // namespace velkor::platform
