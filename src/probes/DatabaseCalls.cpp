#include "probes/DatabaseCalls.h"

#include <algorithm>

#include "platform/ConnectionString.h"
#include "profile/Messages.h"
#include "profile/Text.h"

namespace velkor::probes::calls {

using profile::Msg;
using profile::Say;

bool WindowKeeps(std::atomic<int>& state) {
  int expected = kRunning;
  return !state.compare_exchange_strong(expected, kGivenUp);
}

bool ThreadEndsFirst(std::atomic<int>& state) {
  int expected = kRunning;
  return state.compare_exchange_strong(expected, kEnded);
}

void CloseQuietly(platform::DbConnection& connection) {
  try {
    connection.Close();
  } catch (const std::exception&) {
  }
}

std::uint32_t Millis(int seconds) { return static_cast<std::uint32_t>(std::max(seconds, 0)) * 1000u; }

std::uint32_t Remaining(platform::Threads& threads, std::uint32_t start, std::uint32_t total) {
  const std::uint32_t elapsed = platform::ElapsedMs(threads, start);
  return elapsed >= total ? 0 : total - elapsed;
}

std::string ValueOf(const std::string& connectionString, const char* keyword) {
  std::string value;
  for (const auto& [k, v] : platform::ParseConnectionString(connectionString))
    if (profile::LowerCaseText(k) == profile::LowerCaseText(keyword)) value = v;
  return value;
}

std::string Secure(const std::string& reason, const std::string& connectionString) {
  return profile::WithoutSecrets(reason, {ValueOf(connectionString, "Password")});
}

std::string DriverSaid(const std::exception& error) {
  const auto* db = dynamic_cast<const platform::DbError*>(&error);
  if (db && !db->records().empty())
    return Say(Msg::DriverSaid, platform::DescribeRecords(db->records()));
  return Say(Msg::ErrorSaid, error.what());
}

platform::DbStage StageOfError(const std::exception& error) {
  const auto* db = dynamic_cast<const platform::DbError*>(&error);
  return db ? db->stage() : platform::DbStage::Unknown;
}

}  // namespace velkor::probes::calls
