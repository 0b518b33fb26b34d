// The database rows of a run with their calls on threads of their own: the
// three connections opened side by side when the first connecting row begins,
// each row taking its own in step order, our own deadlines, and nothing left
// open when a call is given up, the run ends or the window goes. The fake
// threads hold the work until the test runs it, and the fake view's waits
// stand for the time that passes meanwhile.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fakes/FakeSystem.h"
#include "ui/RestoreWindow.h"

namespace velkor {
namespace {

using fakes::Harness;
using probes::Login;

const char kConnected[] = "Bağlantı Sağlandı";
const char kNotConnected[] = "Bağlantı Sağlanamadı";
constexpr std::uint32_t kConnectDeadline = 15000 + 2000;
constexpr std::uint32_t kListingDeadline = 30000;


std::string Row(Harness& h, int row) { return h.view.TextOf(ui::RowField(row)); }

std::vector<std::string> Opens(const Harness& h) {
  std::vector<std::string> opens;
  for (const auto& line : h.db.log)
    if (line.rfind("open", 0) == 0) opens.push_back(line);
  return opens;
}

bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

TEST(WaitingRun, TheThreeConnectionsOpenSideBySideAndEachRowTakesItsOwn) {
  Harness h;
  h.ServeEveryConnection();
  h.threads.hold = true;
  std::size_t held_at_first_wait = 0;
  std::vector<std::string> opens_at_first_wait;
  h.view.on_wait = [&](std::uint32_t) {
    if (h.view.waits.size() == 1) {
      held_at_first_wait = h.threads.Held();
      opens_at_first_wait = Opens(h);
      // The last one started answers first: each row still takes its own.
      while (h.threads.Held()) h.threads.RunHeld(h.threads.Held() - 1);
    }
    h.threads.RunAllHeld();
  };
  h.Press(ui::Ctl::StartButton);
  EXPECT_EQ(held_at_first_wait, 3u);
  EXPECT_TRUE(opens_at_first_wait.empty());
  for (int row = 10; row <= 13; ++row) EXPECT_EQ(Row(h, row), kConnected) << row;
  // The listing went over step 10's connection; step 13's stays open.
  ASSERT_EQ(h.db.queried_over.size(), 1u);
  EXPECT_TRUE(Has(h.db.queried_over[0], "Initial Catalog=master"));
  EXPECT_TRUE(h.window().database().connection().IsOpen());
  EXPECT_TRUE(Has(h.window().database().connection().ConnectionString(), "User ID=velkor_app"));
  EXPECT_EQ(h.db_factory.Open(), 1);
  // Logins that answer within the first second send nothing more.
  EXPECT_EQ(h.view.waits.front(), probes::ProductDatabase::kExamineAfterMs);
  EXPECT_TRUE(h.network.log.empty());
  EXPECT_TRUE(h.view.errors.empty());
}

// A server where nothing answers: every call is given up at our deadline, and
// the three connecting rows share one.
TEST(WaitingRun, AServerThatNeverAnswersCostsOneDeadlineForTheWholeRun) {
  Harness h;
  h.ServeEveryConnection();
  h.threads.hold = true;
  h.view.on_wait = [&](std::uint32_t timeout) { h.threads.now_ms += timeout; };
  h.Press(ui::Ctl::StartButton);
  for (int row = 10; row <= 13; ++row) EXPECT_EQ(Row(h, row), kNotConnected) << row;
  // Step 10 waits one second, starts the look at the way to the server and
  // waits out the rest of its deadline; step 11 asks nothing of a closed
  // connection; steps 12 and 13, and the look none of them may wait beyond
  // its own bound, find their deadlines passed with step 10's.
  const std::uint32_t first_second = probes::ProductDatabase::kExamineAfterMs;
  ASSERT_GE(h.view.waits.size(), 2u);
  EXPECT_EQ(h.view.waits[0], first_second);
  EXPECT_EQ(h.view.waits[1], kConnectDeadline - first_second);
  for (std::size_t i = 2; i < h.view.waits.size(); ++i) EXPECT_EQ(h.view.waits[i], 0u) << i;
  EXPECT_EQ(h.threads.now_ms, kConnectDeadline);
  EXPECT_EQ(h.db.queries, 0);
  EXPECT_FALSE(h.view.at(ui::Ctl::BusyText).visible);

  // The driver answers at last, with success: each given-up connection is
  // closed by its own thread, and nothing stays open. The three shared one
  // look at the way, started once.
  ASSERT_EQ(h.threads.Held(), 3u + 1u);
  h.threads.RunAllHeld();
  EXPECT_EQ(h.db_factory.Open(), 0);
  EXPECT_EQ(std::count(h.db.log.begin(), h.db.log.end(), "close"), 3);
  EXPECT_EQ(h.db_factory.Alive(), 1);  // the window's own, closed
  EXPECT_FALSE(h.window().database().connection().IsOpen());
}

// A row button pressed between two steps works on the connection as it
// stands, and connects as it always does, not with a connection opened ahead.
TEST(WaitingRun, ARowButtonBetweenTwoStepsUsesTheConnectionAsItStands) {
  Harness h;
  h.ServeEveryConnection();
  h.view.on_events = [&] {
    if (h.view.events == 10) h.Press(ui::RowButton(12, 1));  // after step 10
  };
  h.Press(ui::Ctl::StartButton);
  const auto opens = Opens(h);
  ASSERT_EQ(opens.size(), 4u);
  // Three ahead at step 10, then the button's own to VELKOR as sa.
  EXPECT_TRUE(Has(opens[0], "Initial Catalog=master"));
  EXPECT_TRUE(Has(opens[3], "User ID=sa;Initial Catalog=VELKOR"));
  // Step 11 listed over the button's connection.
  ASSERT_EQ(h.db.queried_over.size(), 1u);
  EXPECT_TRUE(Has(h.db.queried_over[0], "User ID=sa;Initial Catalog=VELKOR"));
  for (int row = 10; row <= 13; ++row) EXPECT_EQ(Row(h, row), kConnected) << row;
  EXPECT_EQ(h.db_factory.Open(), 1);
}

TEST(WaitingRun, TwoRowsWithTheSameConnectionStringEachTakeOne) {
  Harness h;
  h.ServeEveryConnection();
  // The application logs in as sa with the same password: rows 12 and 13
  // ask for the same connection.
  h.files.AddFile("C:\\Setup\\SIHIRBAZ.INI",
                  "[AYARLAR]\nSaPassword=fake-sa\nAppLogin=sa\nAppPassword=fake-sa\n");
  h.Press(ui::Ctl::StartButton);
  for (int row = 10; row <= 13; ++row) EXPECT_EQ(Row(h, row), kConnected) << row;
  EXPECT_EQ(Opens(h).size(), 3u);
  EXPECT_EQ(h.db_factory.Open(), 1);
}

TEST(WaitingRun, AnErrorInTheMiddleGivesUpTheConnectionsNotTaken) {
  Harness h;
  h.ServeEveryConnection();
  h.Press(ui::Ctl::StartButton);  // an earlier run leaves step 13's connection open
  h.db.close_error = "Connection failure";
  h.threads.hold = true;
  h.view.on_wait = [&](std::uint32_t) { h.threads.RunAllHeld(); };
  h.Press(ui::Ctl::StartButton);
  // Step 10 could not close the open connection: the run ends there.
  EXPECT_EQ(h.view.errors, std::vector<std::string>{"Connection failure."});
  EXPECT_TRUE(h.view.at(ui::Ctl::BusyText).visible);
  h.db.close_error.reset();
  h.threads.RunAllHeld();
  // The three opened ahead were given up; each closed itself.
  EXPECT_EQ(h.db_factory.Open(), 1);  // only the earlier run's, still the window's
  EXPECT_TRUE(h.window().database().connection().IsOpen());
}

TEST(WaitingRun, TheWindowGoingMidRunLeavesNothingOpen) {
  Harness h;
  h.ServeEveryConnection();
  h.threads.hold = true;
  h.view.on_wait = [&](std::uint32_t) {
    // Step 10's connection answers; the other two are still on their way
    // when the run ends and the window goes.
    if (h.view.waits.size() == 1) h.threads.RunHeld(0);
  };
  h.Press(ui::Ctl::StartButton);
  EXPECT_EQ(Row(h, 10), kConnected);
  h.made.reset();
  h.threads.RunAllHeld();
  EXPECT_EQ(h.db_factory.Open(), 0);
  EXPECT_EQ(h.db_factory.Alive(), 0);
}

struct ListingCase {
  const char* name;
  bool ends_after_cancel;  // the driver ends the listing within the grace
  bool connection_kept;
  bool found;
};

void PrintTo(const ListingCase& c, std::ostream* os) { *os << c.name; }

class SlowListing : public ::testing::TestWithParam<ListingCase> {};

// A listing still running at the command time-out is cancelled; a driver
// that ignores the cancel keeps the connection, and the window goes on with a
// closed one.
TEST_P(SlowListing, IsCancelledAtTheTimeOutAndGivenUpAfterTheGrace) {
  const auto& c = GetParam();
  Harness h;
  h.ServeEveryConnection();
  h.window().ReadConnectionServer();
  ASSERT_TRUE(h.window().Connect(Login::AdminToSystemDatabase).ok);
  h.threads.hold = true;
  h.view.on_wait = [&](std::uint32_t timeout) {
    h.threads.now_ms += timeout;
    const bool cancelled = h.view.waits.size() == 2;
    if (cancelled && c.ends_after_cancel) h.threads.RunAllHeld();
  };
  const bool found = h.window().ProductDatabaseListed().ok;
  EXPECT_EQ(found, c.found);
  EXPECT_EQ(h.view.waits, (std::vector<std::uint32_t>{kListingDeadline, 2000}));
  EXPECT_EQ(h.window().database().connection().IsOpen(), c.connection_kept);
  h.threads.RunAllHeld();  // whatever was still running ends now
  EXPECT_EQ(std::count(h.db.log.begin(), h.db.log.end(), "cancel"), 1);
  EXPECT_EQ(h.db_factory.Open(), c.connection_kept ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Drivers, SlowListing,
    ::testing::Values(ListingCase{"EndsWithinTheGrace", true, true, true},
                      ListingCase{"IgnoresTheCancel", false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The installer and the restore run for minutes: on a thread of their own,
// waited for without a time limit.
TEST(WaitingRun, TheInstallerAndTheRestoreRunOnAThreadOfTheirOwn) {
  Harness h;
  h.ReadyForSetup();
  h.SetupRegistersInstance();
  h.threads.hold = true;
  std::size_t held = 0;
  h.view.on_wait = [&](std::uint32_t) {
    held = h.threads.Held();
    h.threads.RunAllHeld();
  };
  h.Press(ui::RowButton(9, 1));
  EXPECT_EQ(held, 1u);
  EXPECT_EQ(h.view.waits, std::vector<std::uint32_t>{platform::Waiter::kNoLimit});
  EXPECT_EQ(h.launcher.runs.size(), 1u);
  EXPECT_EQ(h.view.infos, std::vector<std::string>{"Kurulum Başarıyla Yapıldı"});

  struct RestoreView : ui::RestoreView {
    fakes::FakeThreads& threads;
    std::size_t held = 0;
    std::vector<std::uint32_t> waits;
    std::vector<std::string> infos;
    explicit RestoreView(fakes::FakeThreads& t) : threads(t) {}
    void ShowInfo(const std::string& text) override { infos.push_back(text); }
    bool WaitUntil(const std::function<bool()>& done, std::uint32_t timeout_ms) override {
      waits.push_back(timeout_ms);
      held = threads.Held();
      threads.RunAllHeld();
      return done();
    }
  } restore_view(h.threads);
  ui::RestoreWindow restore(restore_view, h.platform);
  h.db.server = ".\\VELKOR";
  h.db.accounts[""] = {"", {}};  // the Windows user, over the trusted connection
  restore.OnRestorePressed();
  EXPECT_EQ(restore_view.held, 1u);
  EXPECT_EQ(restore_view.waits, std::vector<std::uint32_t>{platform::Waiter::kNoLimit});
  EXPECT_EQ(restore_view.infos, std::vector<std::string>{"Attach Yapıldı"});
}

}  // namespace
}  // namespace velkor
