// The unattended check as its caller sees it while it runs: each row
// announced before it is checked, and a stop asked for from outside (Ctrl+C,
// the console closed) ending the run at once, without a report, with every
// connection closed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/FakeSystem.h"
#include "ui/CheckMode.h"

namespace velkor {
namespace {

using fakes::Harness;

std::vector<int> AllRows() {
  std::vector<int> rows;
  for (int row = 1; row <= 13; ++row) rows.push_back(row);
  return rows;
}

TEST(InterruptedCheck, EachRowIsAnnouncedInOrderAndTheReportIsTheSame) {
  Harness h;
  h.ServeEveryConnection();
  const auto plain = ui::RunUnattendedCheck(h.platform);
  std::vector<int> heard;
  ui::RunObserver observer;
  observer.checking = [&](int row) { heard.push_back(row); };
  observer.stop_requested = [] { return false; };
  const auto watched = ui::RunUnattendedCheck(h.platform, ui::ReportFormat::Text, observer);
  EXPECT_EQ(heard, AllRows());
  EXPECT_FALSE(watched.interrupted);
  EXPECT_EQ(watched.report, plain.report);
  EXPECT_EQ(watched.exit_code, plain.exit_code);
}

TEST(InterruptedCheck, TheProgressLineNamesTheRowWithoutItsNumberPrefix) {
  const struct {
    int row;
    const char* text;
  } cases[] = {
      {1, "Satır 1/13 denetleniyor: ZUV-R Control"},
      {5, "Satır 5/13 denetleniyor: Path"},
      {10, "Satır 10/13 denetleniyor: \"master\" Control"},
      {13, "Satır 13/13 denetleniyor: Database User Control"},
  };
  for (const auto& c : cases) EXPECT_EQ(ui::CheckingText(c.row), c.text);
}

// A stop asked for while row N is checked: no report and the code of its
// own, whatever row it came at; nothing after row N starts.
TEST(InterruptedCheck, AStopAtAnyRowEndsTheRunWithoutAReport) {
  for (int stop_at : {1, 4, 9, 10, 11, 12, 13}) {
    for (bool held : {false, true}) {
      SCOPED_TRACE("stop at row " + std::to_string(stop_at) + (held ? ", driver busy" : ""));
      Harness h;
      h.ServeEveryConnection();
      // Held: every connection is still being opened when its row waits.
      h.threads.hold = held;
      bool stop = false;
      std::uint32_t stopped_ms = 0;
      std::vector<int> heard;
      ui::RunObserver observer;
      observer.checking = [&](int row) {
        heard.push_back(row);
        if (row == stop_at) {
          stop = true;
          stopped_ms = h.threads.now_ms;
        }
      };
      observer.stop_requested = [&] { return stop; };
      const auto result = ui::RunUnattendedCheck(h.platform, ui::ReportFormat::Json, observer);
      EXPECT_TRUE(result.interrupted);
      EXPECT_EQ(result.exit_code, ui::kInterruptedExitCode);
      EXPECT_EQ(result.report, "");
      EXPECT_EQ(heard.back(), stop_at);
      EXPECT_EQ(heard.size(), static_cast<std::size_t>(stop_at));
      // A wait for the driver after the stop ended at once, not at its deadline.
      EXPECT_LT(h.threads.now_ms - stopped_ms, 1000u);
      // No connection is started before row 10; row 10 starts all three.
      if (stop_at < 10) {
        EXPECT_EQ(h.threads.started, 0);
      } else {
        EXPECT_GE(h.threads.started, 3);
      }
      // The driver answers the openings left behind: each is closed and
      // freed by its own thread; nothing stays open.
      h.threads.RunAllHeld();
      EXPECT_EQ(h.db_factory.Open(), 0);
      EXPECT_EQ(h.db_factory.Alive(), 0);
    }
  }
}

// A stop asked for after the last row: the run is whole, but a stop was
// asked for, so the caller gets none; no stop: the report as always.
TEST(InterruptedCheck, AStopAfterTheLastRowStillCountsAsInterrupted) {
  Harness h;
  h.ServeEveryConnection();
  int asked = 0;
  ui::RunObserver observer;
  observer.stop_requested = [&] { return ++asked > 13; };
  const auto result = ui::RunUnattendedCheck(h.platform, ui::ReportFormat::Text, observer);
  EXPECT_TRUE(result.interrupted);
  EXPECT_EQ(result.exit_code, ui::kInterruptedExitCode);
}

}  // namespace
}  // namespace velkor
