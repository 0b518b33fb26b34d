#include "probes/DatabaseProbes.h"

#include <algorithm>
#include <atomic>
#include <exception>

#include "platform/ConnectionString.h"
#include "profile/ProductProfile.h"

namespace velkor::probes {

namespace {

// Who has a call running on another thread, decided once by a single atomic
// exchange: the thread when the window gave the call up before it ended, the
// window when the call ended first.
enum Owner : int { kRunning, kEnded, kGivenUp };

// The window's last word on a call: true when the call had ended and its
// results are the window's; false when it is given up to its thread, which
// cleans up after it when it ends.
bool WindowKeeps(std::atomic<int>& state) {
  int expected = kRunning;
  return !state.compare_exchange_strong(expected, kGivenUp);
}

// The thread's last word: true when it ended before the window gave it up,
// false when it was given up meanwhile and must clean up itself.
bool ThreadEndsFirst(std::atomic<int>& state) {
  int expected = kRunning;
  return state.compare_exchange_strong(expected, kEnded);
}

void CloseQuietly(platform::DbConnection& connection) {
  // Clean-up of a connection nobody uses any more: nothing can report its error.
  try {
    connection.Close();
  } catch (const std::exception&) {
  }
}

std::uint32_t Millis(int seconds) { return static_cast<std::uint32_t>(std::max(seconds, 0)) * 1000u; }

// What is left of `total` milliseconds since `start`.
std::uint32_t Remaining(platform::Threads& threads, std::uint32_t start, std::uint32_t total) {
  const std::uint32_t elapsed = platform::ElapsedMs(threads, start);
  return elapsed >= total ? 0 : total - elapsed;
}

}  // namespace

struct ProductDatabase::Opening {
  std::string connection_string;
  std::shared_ptr<platform::DbConnection> connection;
  std::uint32_t started = 0;
  std::atomic<bool> opened{false};
  std::atomic<int> state{kRunning};
};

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

ProductDatabase::ProductDatabase(platform::DbConnectionFactory& factory,
                                 platform::Threads& threads)
    : factory_(factory), threads_(threads), connection_(NewConnection("")) {}

ProductDatabase::~ProductDatabase() { DropAhead(); }

void ProductDatabase::SetTimeouts(int connect_seconds, int command_seconds) {
  connect_seconds_ = connect_seconds;
  command_seconds_ = command_seconds;
  connection_->SetTimeouts(connect_seconds_, command_seconds_);
}

std::shared_ptr<platform::DbConnection> ProductDatabase::NewConnection(
    const std::string& connectionString) {
  std::shared_ptr<platform::DbConnection> connection = factory_.Create();
  connection->SetTimeouts(connect_seconds_, command_seconds_);
  if (!connectionString.empty()) connection->SetConnectionString(connectionString);
  return connection;
}

std::shared_ptr<ProductDatabase::Opening> ProductDatabase::StartOpening(
    const std::string& connectionString) {
  auto opening = std::make_shared<Opening>();
  opening->connection_string = connectionString;
  opening->connection = NewConnection(connectionString);
  opening->started = threads_.TickMs();
  auto open = [opening] {
    bool opened = false;
    try {
      opening->connection->Open();
      opened = true;
    } catch (const std::exception&) {
      // Any failure of the open is a result, not an error.
    }
    opening->opened.store(opened, std::memory_order_release);
    if (ThreadEndsFirst(opening->state)) return;
    // Given up meanwhile: this thread is the last to hold the connection.
    if (opened) CloseQuietly(*opening->connection);
    opening->connection.reset();
  };
  if (!threads_.Start(open)) open();
  return opening;
}

bool ProductDatabase::Adopt(const std::shared_ptr<Opening>& opening, platform::Waiter& waiter) {
  const std::uint32_t deadline = Millis(connect_seconds_) + kGraceMs;
  waiter.WaitUntil([&] { return opening->state.load() != kRunning; },
                   Remaining(threads_, opening->started, deadline));
  if (WindowKeeps(opening->state)) {
    connection_ = opening->connection;
    return opening->opened.load(std::memory_order_acquire);
  }
  // Past our deadline: the window goes on with a connection that is closed,
  // as after any failed open, and the opening thread frees its own.
  connection_ = NewConnection(opening->connection_string);
  return false;
}

bool ProductDatabase::Connect(const std::string& connectionString, platform::Waiter& waiter) {
  // Closing is not guarded: its error ends the handler.
  if (connection_->IsOpen()) connection_->Close();
  return Adopt(StartOpening(connectionString), waiter);
}

void ProductDatabase::OpenAhead(const std::vector<std::string>& connectionStrings) {
  for (const auto& text : connectionStrings) ahead_.push_back(StartOpening(text));
}

bool ProductDatabase::HasAhead(const std::string& connectionString) const {
  return std::any_of(ahead_.begin(), ahead_.end(), [&](const std::shared_ptr<Opening>& o) {
    return o->connection_string == connectionString;
  });
}

bool ProductDatabase::ConnectAhead(const std::string& connectionString,
                                   platform::Waiter& waiter) {
  const auto found = std::find_if(ahead_.begin(), ahead_.end(),
                                  [&](const std::shared_ptr<Opening>& o) {
                                    return o->connection_string == connectionString;
                                  });
  if (found == ahead_.end()) return Connect(connectionString, waiter);
  const std::shared_ptr<Opening> opening = *found;
  ahead_.erase(found);
  if (connection_->IsOpen()) connection_->Close();
  return Adopt(opening, waiter);
}

void ProductDatabase::DropAhead() {
  std::vector<std::shared_ptr<Opening>> dropped;
  dropped.swap(ahead_);
  for (const auto& opening : dropped) {
    if (!WindowKeeps(opening->state)) continue;  // its thread frees it when the open returns
    if (opening->opened.load(std::memory_order_acquire)) CloseQuietly(*opening->connection);
  }
}

bool ProductDatabase::ListsProductDatabase(platform::Waiter& waiter) {
  if (!connection_->IsOpen()) return false;
  struct Listing {
    std::shared_ptr<platform::DbConnection> connection;
    std::atomic<bool> found{false};
    std::atomic<int> state{kRunning};
  };
  auto listing = std::make_shared<Listing>();
  listing->connection = connection_;
  auto list = [listing] {
    bool found = false;
    try {
      // The rows are read and dropped here: nothing of the listing outlives the call.
      auto rows = listing->connection->Query(kListingQuery);
      while (rows->Next()) {
        if (rows->Field("DATABASE_NAME") == profile::kDatabaseName) {
          found = true;
          break;
        }
      }
    } catch (const std::exception&) {
      // The query refused or timed out, no such column, the connection lost.
    }
    listing->found.store(found, std::memory_order_release);
    if (ThreadEndsFirst(listing->state)) return;
    // Given up meanwhile: the window has let go of this connection.
    CloseQuietly(*listing->connection);
  };
  const auto ended = [&] { return listing->state.load() != kRunning; };
  const std::uint32_t started = threads_.TickMs();
  if (!threads_.Start(list)) list();
  if (!waiter.WaitUntil(ended, Millis(command_seconds_))) {
    // Past the command time-out: ask the driver to end it, from a thread of
    // its own, as a driver may hold the caller of a cancel too.
    auto connection = listing->connection;
    threads_.Start([connection] { connection->Cancel(); });
    waiter.WaitUntil(ended, Remaining(threads_, started, Millis(command_seconds_) + kGraceMs));
  }
  if (WindowKeeps(listing->state)) return listing->found.load(std::memory_order_acquire);
  // The driver went on regardless: the connection stays with the listing's
  // thread, and the window goes on with a closed one.
  connection_ = NewConnection(connection_->ConnectionString());
  return false;
}

}  // namespace velkor::probes
