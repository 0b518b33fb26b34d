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
#include "platform/Network.h"
#include "platform/Threads.h"
#include "probes/ConnectionPath.h"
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
  // A login that has not answered by then is slow: the way to the server is
  // looked at beside it (a connected login takes tens of milliseconds).
  static constexpr std::uint32_t kExamineAfterMs = 1000;
  // What a failed row waits, at most, for that look to end, from its start.
  static constexpr std::uint32_t kExaminationMs = 10000;

  ProductDatabase(platform::DbConnectionFactory& factory, platform::Threads& threads,
                  platform::Network& network);
  // Gives up the openings not taken.
  ~ProductDatabase();
  ProductDatabase(const ProductDatabase&) = delete;
  ProductDatabase& operator=(const ProductDatabase&) = delete;

  void SetTimeouts(int connect_seconds, int command_seconds);

  // Closes the connection if it is open, then opens `connectionString`. Ok
  // when it opened within the connection time-out and the grace; any failure
  // of the open is a result that says why: first, unless the driver says the
  // server answered, which link of the way to the instance broke and what to
  // do (ExaminePath, started beside a login that is slow to answer); then the
  // data source, login and database used, the stage that failed as far as
  // the driver tells it, and the driver's records (never a password: the
  // string's own is taken out). Its cause is CauseCode's.
  // Closing is not guarded: its error reaches the caller.
  Finding Connect(const std::string& connectionString, platform::Waiter& waiter);

  // Starts opening each of these connections now, side by side, so that a
  // server that does not answer costs one time-out for all of them. They
  // share one look at the way to the server, should they need it.
  void OpenAhead(const std::vector<std::string>& connectionStrings);
  // As Connect, but the connection is the first opening of that string
  // started ahead and not yet taken, waited for until its own deadline; with
  // none, Connect itself.
  Finding ConnectAhead(const std::string& connectionString, platform::Waiter& waiter);
  // Gives up every opening not taken.
  void DropAhead();

  // Lists the databases over the connection as it stands and looks for
  // VELKOR, compared exactly. Not ok without asking when the connection is
  // closed (with the cause and the first sentences of the last failed open,
  // when that is why), and on any failure of the listing, each saying so. At the
  // command time-out the listing is cancelled; a driver that does not end it
  // within the grace keeps the connection, and the window's connection is
  // then closed.
  Finding ListsProductDatabase(platform::Waiter& waiter);

  platform::DbConnection& connection() { return *connection_; }

  // The last failed open's cause, found by a look beyond this class (the
  // server's own services and settings, on the server): it leads what a
  // listing that cannot ask says.
  void NoteCause(const std::string& cause, const std::string& sentences) {
    last_cause_ = cause;
    last_sentences_ = sentences;
  }

  struct Opening;      // a connection being opened on a thread of its own
  struct Examination;  // a look at the way to the server, on a thread of its own

 private:
  std::shared_ptr<Examination> Examine(const std::string& connectionString);
  Finding Failed(const std::shared_ptr<Opening>& opening, const std::string& reason,
                 bool timed_out_here, platform::Waiter& waiter);
  std::shared_ptr<platform::DbConnection> NewConnection(const std::string& connectionString);
  std::shared_ptr<Opening> StartOpening(const std::string& connectionString);
  Finding Adopt(const std::shared_ptr<Opening>& opening, platform::Waiter& waiter);

  platform::DbConnectionFactory& factory_;
  platform::Threads& threads_;
  platform::Network& network_;
  int connect_seconds_ = kConnectSeconds;
  int command_seconds_ = kCommandSeconds;
  std::shared_ptr<platform::DbConnection> connection_;
  std::vector<std::shared_ptr<Opening>> ahead_;  // not taken yet, in start order
  // The look shared by the connections of a run (or of one re-check).
  std::shared_ptr<Examination> examination_;
  // Why the last open failed, for a listing that cannot ask: its cause and
  // its first sentences (empty when it opened, or the way was not looked at).
  std::string last_cause_;
  std::string last_sentences_;
  std::string last_stage_;  // the driver's stage in a few words
};

}  // namespace velkor::probes
