// The product database listed over the window's connection, on a thread of
// its own with a deadline of the window's.
#include <atomic>
#include <exception>

#include "platform/DbError.h"
#include "probes/DatabaseCalls.h"
#include "probes/DatabaseProbes.h"
#include "profile/Messages.h"
#include "profile/ProductProfile.h"
#include "profile/Text.h"

namespace velkor::probes {

using namespace calls;
using profile::Msg;
using profile::Say;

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
