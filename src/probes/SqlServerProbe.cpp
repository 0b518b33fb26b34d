#include "probes/SqlServerProbe.h"

#include "platform/RegistryAccess.h"
#include "probes/RegistrationProbes.h"
#include "profile/Messages.h"

namespace velkor::probes {

namespace {

constexpr const char* kFirstProductKey = "Installer\\Products\\C7949F0B4B256864E837478D66BBFD95";
constexpr const char* kSecondProductKey = "Installer\\Products\\7DDFFFA258DE09A4C825D59ABECDB9F8";
constexpr const char* kProductNameValue = "ProductName";
constexpr const char* kNameA = "Microsoft SQL Server 2005 (SQLEXPRESS)";
constexpr const char* kNameB = "Microsoft SQL Server 2005 Express Edition (SQLEXPRESS)";
constexpr const char* kCacheKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Management\\ARPCache\\Microsoft SQL "
    "Server 2005";

// What a product key held, when it did not name the instance.
std::string ProductKeyProblem(const char* path, const platform::KeyOpening& opening,
                              const std::string& name) {
  const std::string key = KeyText(profile::RegRoot::ClassesRoot, path);
  if (opening.key == platform::kNoKey) return KeyProblem(key, opening);
  if (name.empty()) return profile::Say(profile::Msg::ProductKeyWithoutName, key, kProductNameValue);
  return profile::Say(profile::Msg::ProductKeyNamesOther, key, name);
}

}  // namespace

bool SqlServerExpressInstalled(platform::RegistryBackend& registry) {
  return LookForSqlServerExpress(registry).ok;
}

Finding LookForSqlServerExpress(platform::RegistryBackend& registry) {
  platform::RegistryAccess reg(registry);
  reg.SelectRoot(profile::RegRoot::ClassesRoot);
  const platform::KeyOpening first = reg.OpenForReading(kFirstProductKey);
  const std::string first_name = reg.ReadText(kProductNameValue);
  if (first_name == kNameA) return Found();
  // The root is already selected, so a first key that opened stays open and
  // is read again when the second key does not open.
  reg.SelectRoot(profile::RegRoot::ClassesRoot);
  const platform::KeyOpening second = reg.OpenForReading(kSecondProductKey);
  const std::string second_name = reg.ReadText(kProductNameValue);
  if (second_name == kNameA) return Found();
  if (reg.ReadText(kProductNameValue) == kNameB) return Found();
  reg.SelectRoot(profile::RegRoot::LocalMachine);
  const platform::KeyOpening cache = reg.OpenForReading(kCacheKey);
  if (cache.key != platform::kNoKey) return Found();
  return NotFound(profile::Say(
      profile::Msg::SqlServerNotRegistered,
      profile::ListOf({ProductKeyProblem(kFirstProductKey, first, first_name),
                       ProductKeyProblem(kSecondProductKey, second,
                                         second.key == platform::kNoKey ? "" : second_name),
                       KeyProblem(KeyText(profile::RegRoot::LocalMachine, kCacheKey), cache)})));
}

}  // namespace velkor::probes
