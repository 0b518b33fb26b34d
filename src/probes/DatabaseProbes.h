// The connections to the product's SQL Server instance: as sa to master, the
// product database being listed, as sa to the product database, and as the
// application login. All go over one connection whose open or closed state
// carries from one check to the next.
//
// Every call that may wait on the network runs on a thread of its own while
// the user-interface thread waits through a Waiter, and every such wait has a
// deadline of our own: the driver restarts its timers on each byte it gets,
// so a slow or hostile server would otherwise hold the wizard as long as it
// likes.
//
// Threads: the window's connection belongs to the user-interface thread,
// except while a call of this class runs with it on another thread; then the
// user-interface thread touches it only to cancel. A connection being opened
// belongs to the thread opening it until the opening is taken; one that is
// given up (its deadline passed, or its run ended without it) is closed and
// freed by that thread when the driver returns.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Database.h"
#include "platform/Threads.h"
#include "probes/Finding.h"
#include "profile/Settings.h"

namespace velkor::probes {

enum class Login {
  AdminToSystemDatabase,   // sa, SaPassword, master
  AdminToProductDatabase,  // sa, SaPassword, VELKOR
  Application,             // AppLogin, AppPassword, VELKOR
};

// The product's connection string for `login`, to serverName\VELKOR2010.
std::string ConnectionStringFor(Login login, const profile::Settings& settings,
                                const std::string& serverName);

// "data source H\VELKOR2010, login sa, database master": what a connection
// string of the product's form names, without its password.
std::string DescribeConnection(const std::string& connectionString);

// The listing of the server's databases; its rows have a DATABASE_NAME column.
inline constexpr const char* kListingQuery = "EXEC sp_databases";

class ProductDatabase {
 public:
  // The data access layer's defaults, which the wizard keeps.
  static constexpr int kConnectSeconds = 15;
  static constexpr int kCommandSeconds = 30;
  // What a call gets beyond its time-out before it is given up.
  static constexpr std::uint32_t kGraceMs = 2000;

  ProductDatabase(platform::DbConnectionFactory& factory, platform::Threads& threads);
  // Gives up the openings not taken.
  ~ProductDatabase();
  ProductDatabase(const ProductDatabase&) = delete;
  ProductDatabase& operator=(const ProductDatabase&) = delete;

  void SetTimeouts(int connect_seconds, int command_seconds);

  // Closes the connection if it is open, then opens `connectionString`. Ok
  // when it opened within the connection time-out and the grace; any failure
  // of the open is a result that says why: the data source, login and
  // database used, the stage that failed as far as the driver tells it, and
  // the driver's records (never a password: the string's own is taken out).
  // Closing is not guarded: its error reaches the caller.
  Finding Connect(const std::string& connectionString, platform::Waiter& waiter);

  // Starts opening each of these connections now, side by side, so that a
  // server that does not answer costs one time-out for all of them.
  void OpenAhead(const std::vector<std::string>& connectionStrings);
  // As Connect, but the connection is the first opening of that string
  // started ahead and not yet taken, waited for until its own deadline; with
  // none, Connect itself.
  Finding ConnectAhead(const std::string& connectionString, platform::Waiter& waiter);
  // Gives up every opening not taken.
  void DropAhead();

  // Lists the databases over the connection as it stands and looks for
  // VELKOR, compared exactly. Not ok without asking when the connection is
  // closed, and on any failure of the listing, each saying so. At the
  // command time-out the listing is cancelled; a driver that does not end it
  // within the grace keeps the connection, and the window's connection is
  // then closed.
  Finding ListsProductDatabase(platform::Waiter& waiter);

  platform::DbConnection& connection() { return *connection_; }

  struct Opening;  // a connection being opened on a thread of its own

 private:
  std::shared_ptr<platform::DbConnection> NewConnection(const std::string& connectionString);
  std::shared_ptr<Opening> StartOpening(const std::string& connectionString);
  Finding Adopt(const std::shared_ptr<Opening>& opening, platform::Waiter& waiter);

  platform::DbConnectionFactory& factory_;
  platform::Threads& threads_;
  int connect_seconds_ = kConnectSeconds;
  int command_seconds_ = kCommandSeconds;
  std::shared_ptr<platform::DbConnection> connection_;
  std::vector<std::shared_ptr<Opening>> ahead_;  // not taken yet, in start order
};

}  // namespace velkor::probes
