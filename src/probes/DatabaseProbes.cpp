#include "probes/DatabaseProbes.h"

#include <algorithm>
#include <atomic>
#include <exception>

#include "platform/ConnectionString.h"
#include "platform/DbError.h"
#include "profile/Messages.h"
#include "profile/ProductProfile.h"
#include "profile/Text.h"

namespace velkor::probes {

namespace {

using profile::Msg;
using profile::Say;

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

std::string ValueOf(const std::string& connectionString, const char* keyword) {
  std::string value;
  for (const auto& [k, v] : platform::ParseConnectionString(connectionString))
    if (profile::LowerCaseText(k) == profile::LowerCaseText(keyword)) value = v;
  return value;
}

// A reason about a connection never holds its password.
std::string Secure(const std::string& reason, const std::string& connectionString) {
  return profile::WithoutSecrets(reason, {ValueOf(connectionString, "Password")});
}

// What the driver said of a failed call: its records, or the error's text.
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

// The stage of a failed open as its reason's label: "connection failed"
// when the driver does not say; "timed out" when the wizard gave it up.
std::string StageLabel(platform::DbStage stage, bool timed_out_here) {
  if (timed_out_here) return Say(Msg::StageTimedOut);
  if (stage == platform::DbStage::Unknown) return Say(Msg::StageConnectionFailed);
  return platform::StageWords(stage);
}

std::string WhyNotOpened(const std::string& connectionString, const std::exception& error) {
  const platform::DbStage stage = StageOfError(error);
  return Secure(profile::AtSentenceStart(StageLabel(stage, false)) + ": " +
                    DescribeConnection(connectionString) + "; " + DriverSaid(error),
                connectionString);
}

// The server part of a product connection string's data source: what the
// settings named, before "\VELKOR2010".
std::string ServerOf(const std::string& connectionString) {
  std::string source = ValueOf(connectionString, "Data Source");
  const std::string instance = std::string("\\") + profile::kInstanceName;
  if (source.size() >= instance.size() &&
      profile::LowerCaseText(source.substr(source.size() - instance.size())) ==
          profile::LowerCaseText(instance))
    source.resize(source.size() - instance.size());
  return source;
}

}  // namespace

struct ProductDatabase::Opening {
  std::string connection_string;
  std::shared_ptr<platform::DbConnection> connection;
  std::uint32_t started = 0;
  std::atomic<bool> opened{false};
  std::atomic<int> state{kRunning};
  // Why it did not open; written before `state` leaves kRunning.
  std::string failure;
  platform::DbStage stage = platform::DbStage::Unknown;
};

struct ProductDatabase::Examination {
  std::string server;
  std::uint32_t started = 0;
  std::atomic<bool> done{false};
  PathFinding finding;  // written before `done` is set
};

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

ProductDatabase::ProductDatabase(platform::DbConnectionFactory& factory,
                                 platform::Threads& threads, platform::Network& network)
    : factory_(factory), threads_(threads), network_(network), connection_(NewConnection("")) {}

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
    } catch (const std::exception& error) {
      // Any failure of the open is a result, not an error.
      opening->failure = WhyNotOpened(opening->connection_string, error);
      opening->stage = StageOfError(error);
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

std::shared_ptr<ProductDatabase::Examination> ProductDatabase::Examine(
    const std::string& connectionString) {
  const std::string server = ServerOf(connectionString);
  if (examination_ && examination_->server == server) return examination_;
  auto look = std::make_shared<Examination>();
  look->server = server;
  look->started = threads_.TickMs();
  examination_ = look;
  platform::Network& network = network_;
  auto work = [look, &network] {
    look->finding = ExaminePath(network, look->server, profile::kInstanceName);
    look->done.store(true, std::memory_order_release);
  };
  if (!threads_.Start(work)) work();
  return look;
}

Finding ProductDatabase::Failed(const std::shared_ptr<Opening>& opening, const std::string& reason,
                                bool timed_out_here, platform::Waiter& waiter) {
  PathFinding path;
  if (timed_out_here || !StageNeedsNoPath(opening->stage)) {
    const std::shared_ptr<Examination> look = Examine(opening->connection_string);
    const auto looked = [&] { return look->done.load(std::memory_order_acquire); };
    waiter.WaitUntil(looked, Remaining(threads_, look->started, kExaminationMs));
    // A look that has not ended (a name lookup that hangs) says nothing.
    if (looked()) path = look->finding;
  }
  // Without the driver nothing left this machine: what to install leads.
  if (path.sentences.empty() && !timed_out_here && opening->stage == platform::DbStage::NoDriver)
    path.sentences = Say(Msg::NoDriverAdvice);
  last_cause_ = CauseCode(path, opening->stage, timed_out_here);
  last_sentences_ = path.sentences;
  last_stage_ = StageLabel(opening->stage, timed_out_here);
  const std::string text = path.sentences.empty() ? reason : path.sentences + " " + reason;
  return NotFound(Secure(text, opening->connection_string), last_cause_);
}

Finding ProductDatabase::Adopt(const std::shared_ptr<Opening>& opening,
                               platform::Waiter& waiter) {
  const std::uint32_t deadline = Millis(connect_seconds_) + kGraceMs;
  const auto ended = [&] { return opening->state.load() != kRunning; };
  if (!waiter.WaitUntil(ended, Remaining(threads_, opening->started,
                                         std::min(kExamineAfterMs, deadline)))) {
    // Slow to answer: the way to the server is looked at meanwhile.
    Examine(opening->connection_string);
    waiter.WaitUntil(ended, Remaining(threads_, opening->started, deadline));
  }
  if (WindowKeeps(opening->state)) {
    connection_ = opening->connection;
    if (opening->opened.load(std::memory_order_acquire)) {
      last_cause_.clear();
      last_sentences_.clear();
      last_stage_.clear();
      return Found();
    }
    return Failed(opening, opening->failure, false, waiter);
  }
  // Past our deadline: the window goes on with a connection that is closed,
  // as after any failed open, and the opening thread frees its own.
  connection_ = NewConnection(opening->connection_string);
  return Failed(opening,
                Say(Msg::OpenGivenUp, deadline / 1000, kGraceMs / 1000,
                    DescribeConnection(opening->connection_string)),
                true, waiter);
}

Finding ProductDatabase::Connect(const std::string& connectionString, platform::Waiter& waiter) {
  // A connection of its own looks at the way afresh.
  examination_.reset();
  // Closing is not guarded: its error ends the handler.
  if (connection_->IsOpen()) connection_->Close();
  return Adopt(StartOpening(connectionString), waiter);
}

void ProductDatabase::OpenAhead(const std::vector<std::string>& connectionStrings) {
  examination_.reset();
  for (const auto& text : connectionStrings) ahead_.push_back(StartOpening(text));
}

Finding ProductDatabase::ConnectAhead(const std::string& connectionString,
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

Finding ProductDatabase::ListsProductDatabase(platform::Waiter& waiter) {
  const std::string over = connection_->ConnectionString();
  if (!connection_->IsOpen()) {
    if (over.empty()) return NotFound(Say(Msg::NotAskedNoConnection), "not_connected");
    // The open that failed says why, first.
    const std::string lead = last_sentences_.empty() ? std::string() : last_sentences_ + " ";
    const std::string not_asked =
        last_stage_.empty()
            ? Say(Msg::NotAskedConnectionClosed, DescribeConnection(over))
            : Say(Msg::NotAskedAfterFailure, DescribeConnection(over), last_stage_);
    return NotFound(Secure(lead + not_asked, over),
                    last_cause_.empty() ? "not_connected" : last_cause_);
  }
  struct Listing {
    std::shared_ptr<platform::DbConnection> connection;
    std::atomic<bool> found{false};
    std::atomic<int> state{kRunning};
    // Written by the listing's thread before `state` leaves kRunning.
    std::size_t listed = 0;
    std::string near;  // a name equal to VELKOR but for letter case
    bool failed = false;
    platform::DbStage stage = platform::DbStage::Unknown;
    std::string driver_said;
  };
  auto listing = std::make_shared<Listing>();
  listing->connection = connection_;
  auto list = [listing] {
    bool found = false;
    try {
      // The rows are read and dropped here: nothing of the listing outlives the call.
      auto rows = listing->connection->Query(kListingQuery);
      while (rows->Next()) {
        const std::string name = rows->Field("DATABASE_NAME");
        ++listing->listed;
        if (name == profile::kDatabaseName) {
          found = true;
          break;
        }
        if (profile::LowerCaseText(name) == profile::LowerCaseText(profile::kDatabaseName))
          listing->near = name;
      }
    } catch (const std::exception& error) {
      // The query refused or timed out, no such column, the connection lost.
      listing->failed = true;
      listing->stage = StageOfError(error);
      listing->driver_said = DriverSaid(error);
    }
    listing->found.store(found, std::memory_order_release);
    if (ThreadEndsFirst(listing->state)) return;
    // Given up meanwhile: the window has let go of this connection.
    CloseQuietly(*listing->connection);
  };
  const auto ended = [&] { return listing->state.load() != kRunning; };
  const std::uint32_t started = threads_.TickMs();
  if (!threads_.Start(list)) list();
  bool cancelled = false;
  if (!waiter.WaitUntil(ended, Millis(command_seconds_))) {
    // Past the command time-out: ask the driver to end it, from a thread of
    // its own, as a driver may hold the caller of a cancel too.
    auto connection = listing->connection;
    threads_.Start([connection] { connection->Cancel(); });
    cancelled = true;
    waiter.WaitUntil(ended, Remaining(threads_, started, Millis(command_seconds_) + kGraceMs));
  }
  const std::string query = Say(Msg::ListingOver, kListingQuery, DescribeConnection(over));
  if (WindowKeeps(listing->state)) {
    if (listing->found.load(std::memory_order_acquire)) return Found();
    if (!listing->failed) {
      const std::string reason =
          listing->near.empty()
              ? Say(Msg::DatabaseNotListed, profile::kDatabaseName, listing->listed, query)
              : Say(Msg::DatabaseNotListedNear, profile::kDatabaseName, listing->listed, query,
                    listing->near);
      return NotFound(Secure(reason, over), "database_not_listed");
    }
    const std::string& said = listing->driver_said;
    const bool timed_out = cancelled || listing->stage == platform::DbStage::TimedOut;
    std::string reason;
    if (timed_out)
      reason = Say(Msg::ListingCancelled, command_seconds_, query, said);
    else if (listing->stage == platform::DbStage::StatementFailed)
      reason = Say(Msg::ListingRefused, query, said);
    else if (listing->stage == platform::DbStage::Unknown)
      reason = Say(Msg::ListingFailed, query, said);
    else
      reason = Say(Msg::ListingFailedAt, platform::StageWords(listing->stage), query, said);
    return NotFound(Secure(reason, over), timed_out ? "timed_out" : "listing_failed");
  }
  // The driver went on regardless: the connection stays with the listing's
  // thread, and the window goes on with a closed one.
  connection_ = NewConnection(connection_->ConnectionString());
  return NotFound(Secure(Say(Msg::ListingGivenUp, command_seconds_, kGraceMs / 1000, query), over),
                  "timed_out");
}

}  // namespace velkor::probes
