#include "probes/DatabaseProbes.h"

#include <algorithm>
#include <atomic>
#include <exception>

#include "platform/ConnectionString.h"
#include "platform/DbError.h"
#include "profile/ProductProfile.h"
#include "profile/Text.h"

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
  if (db && !db->records().empty()) return "driver: " + platform::DescribeRecords(db->records());
  return std::string("error: ") + error.what();
}

platform::DbStage StageOfError(const std::exception& error) {
  const auto* db = dynamic_cast<const platform::DbError*>(&error);
  return db ? db->stage() : platform::DbStage::Unknown;
}

std::string WhyNotOpened(const std::string& connectionString, const std::exception& error) {
  const platform::DbStage stage = StageOfError(error);
  const std::string what = stage == platform::DbStage::Unknown ? std::string("connection failed")
                                                               : platform::StageWords(stage);
  return Secure(what + ": " + DescribeConnection(connectionString) + "; " + DriverSaid(error),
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
  std::string text = "data source " + ValueOf(connectionString, "Data Source");
  if (profile::LowerCaseText(ValueOf(connectionString, "Integrated Security")) == "sspi")
    text += ", Windows login";
  else if (ValueOf(connectionString, "User ID").empty())
    text += ", login (none)";
  else
    text += ", login " + ValueOf(connectionString, "User ID");
  return text + ", database " + ValueOf(connectionString, "Initial Catalog");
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
  last_cause_ = CauseCode(path, opening->stage, timed_out_here);
  last_sentences_ = path.sentences;
  last_stage_ = timed_out_here ? "timed out"
                : opening->stage == platform::DbStage::Unknown
                    ? "connection failed"
                    : platform::StageWords(opening->stage);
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
                "timed out: the driver had not answered " + std::to_string(deadline / 1000) +
                    " s after the connection began (the connection time-out and " +
                    std::to_string(kGraceMs / 1000) + " s more), so the wizard gave it up; " +
                    DescribeConnection(opening->connection_string),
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
    if (over.empty())
      return NotFound("the server was not asked: no connection had been opened", "not_connected");
    // The open that failed says why, first.
    const std::string lead = last_sentences_.empty() ? std::string() : last_sentences_ + " ";
    const std::string failed = last_stage_.empty() ? std::string() : ", which failed: " + last_stage_;
    return NotFound(Secure(lead + "the server was not asked: the connection was not open (the "
                                  "last one tried: " + DescribeConnection(over) + failed + ")",
                           over),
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
  const std::string query = std::string(kListingQuery) + " over the connection of " +
                            DescribeConnection(over);
  const std::string timed_out = "listing timed out: no answer within " +
                                std::to_string(command_seconds_) + " s (the command time-out)";
  if (WindowKeeps(listing->state)) {
    if (listing->found.load(std::memory_order_acquire)) return Found();
    if (!listing->failed) {
      std::string reason = std::string(profile::kDatabaseName) + " is not among the " +
                           std::to_string(listing->listed) + " databases that " + query +
                           " listed";
      if (!listing->near.empty())
        reason += " (it lists \"" + listing->near + "\": the name must match exactly)";
      return NotFound(Secure(reason, over), "database_not_listed");
    }
    std::string what;
    if (cancelled || listing->stage == platform::DbStage::TimedOut)
      what = timed_out + ", so it was cancelled";
    else if (listing->stage == platform::DbStage::StatementFailed)
      what = "listing refused by the server";
    else if (listing->stage == platform::DbStage::Unknown)
      what = "listing failed";
    else
      what = std::string("listing failed (") + platform::StageWords(listing->stage) + ")";
    const bool timed_out = cancelled || listing->stage == platform::DbStage::TimedOut;
    return NotFound(Secure(what + ": " + query + "; " + listing->driver_said, over),
                    timed_out ? "timed_out" : "listing_failed");
  }
  // The driver went on regardless: the connection stays with the listing's
  // thread, and the window goes on with a closed one.
  connection_ = NewConnection(connection_->ConnectionString());
  return NotFound(Secure(timed_out + ", and the driver had not ended it " +
                             std::to_string(kGraceMs / 1000) +
                             " s after the cancel, so the wizard gave it up and closed the "
                             "connection: " + query,
                         over),
                  "timed_out");
}

}  // namespace velkor::probes
