#include "probes/DatabaseProbes.h"

#include <algorithm>
#include <atomic>
#include <exception>

#include "platform/DbError.h"
#include "probes/DatabaseCalls.h"
#include "profile/Messages.h"
#include "profile/ProductProfile.h"
#include "profile/Text.h"

namespace velkor::probes {

using namespace calls;

namespace {

using profile::Msg;
using profile::Say;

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

}  // namespace velkor::probes
