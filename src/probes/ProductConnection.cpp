// The product's connection strings, and how a reason names one (never its password).
#include "probes/DatabaseProbes.h"

#include "platform/ConnectionString.h"
#include "probes/DatabaseCalls.h"
#include "profile/Messages.h"
#include "profile/ProductProfile.h"
#include "profile/Text.h"

namespace velkor::probes {

using calls::ValueOf;
using profile::Msg;
using profile::Say;

std::string DescribeConnection(const std::string& connectionString) {
  const std::string source = ValueOf(connectionString, "Data Source");
  const std::string database = ValueOf(connectionString, "Initial Catalog");
  const std::string login = ValueOf(connectionString, "User ID");
  if (profile::LowerCaseText(ValueOf(connectionString, "Integrated Security")) == "sspi")
    return Say(Msg::ConnectionNamedWindowsLogin, source, database);
  if (login.empty()) return Say(Msg::ConnectionNamedNoLogin, source, database);
  return Say(Msg::ConnectionNamed, source, login, database);
}

std::string ConnectionStringFor(Login login, const profile::Settings& settings,
                                const std::string& serverName) {
  const std::string dataSource = serverName + "\\" + profile::kInstanceName;
  switch (login) {
    case Login::AdminToSystemDatabase:
      return platform::ProductConnectionString(settings.SaPassword(), profile::kAdminLogin,
                                               profile::kSystemDatabase, dataSource);
    case Login::AdminToProductDatabase:
      return platform::ProductConnectionString(settings.SaPassword(), profile::kAdminLogin,
                                               profile::kDatabaseName, dataSource);
    case Login::Application:
      break;
  }
  return platform::ProductConnectionString(settings.AppPassword(), settings.AppLogin(),
                                           profile::kDatabaseName, dataSource);
}

}  // namespace velkor::probes
