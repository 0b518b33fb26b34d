// A window that cannot be made at start-up: where the reason goes, and the
// exit code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/CheckMode.h"
#include "ui/Report.h"
#include "ui/StartErrors.h"

namespace velkor {
namespace {

using ui::ProgramWindow;

// Records what reached each place, in order; each place takes it or refuses
// it as the case says.
class RecordingOutput : public ui::StartErrorOutput {
 public:
  RecordingOutput(bool has_stderr, bool has_event_log, bool has_box)
      : has_stderr_(has_stderr), has_event_log_(has_event_log), has_box_(has_box) {}
  bool WriteStandardError(const std::string& text) override {
    calls.push_back("stderr|" + text);
    return has_stderr_;
  }
  bool WriteEventLog(const std::string& text) override {
    calls.push_back("eventlog|" + text);
    return has_event_log_;
  }
  bool ShowErrorBox(const std::string& title, const std::string& text) override {
    calls.push_back("box|" + title + "|" + text);
    return has_box_;
  }
  std::vector<std::string> calls;

 private:
  bool has_stderr_, has_event_log_, has_box_;
};

constexpr const char* kReason = "Invalid window handle. (error 1400)";
constexpr const char* kLine = "Sihirbaz penceresi açılamadı: Invalid window handle. (error 1400)";

struct PlacesCase {
  const char* name;
  bool has_stderr, has_event_log, has_box;
  std::vector<std::string> expected_calls;
};

// The reason reaches standard error before any box (which waits for the user,
// or never comes when the window system is what failed); the event log takes
// it only when there is no standard error; a box is always tried.
TEST(StartErrors, TheReasonGoesToStandardErrorOrTheEventLogAndThenToABox) {
  const std::string line = kLine;
  const std::vector<PlacesCase> cases = {
      {"all there", true, true, true, {"stderr|" + line + "\r\n", "box|Sihirbaz|" + line}},
      {"no box either", true, true, false, {"stderr|" + line + "\r\n", "box|Sihirbaz|" + line}},
      {"started without a console",
       false,
       true,
       true,
       {"stderr|" + line + "\r\n", "eventlog|" + line, "box|Sihirbaz|" + line}},
      {"nothing takes it",
       false,
       false,
       false,
       {"stderr|" + line + "\r\n", "eventlog|" + line, "box|Sihirbaz|" + line}},
  };
  for (const PlacesCase& c : cases) {
    RecordingOutput output(c.has_stderr, c.has_event_log, c.has_box);
    EXPECT_EQ(ui::ReportWindowNotOpened(output, "Sihirbaz", ProgramWindow::Wizard, kReason),
              ui::kWindowNotOpenedExitCode)
        << c.name;
    EXPECT_EQ(output.calls, c.expected_calls) << c.name;
  }
}

TEST(StartErrors, TheTextNamesTheWindowAndShowsTheReasonOnOneLine) {
  EXPECT_EQ(ui::WindowNotOpenedText(ProgramWindow::Wizard, kReason), kLine);
  EXPECT_EQ(ui::WindowNotOpenedText(ProgramWindow::Restore, "Out of memory. (error 8)"),
            "Geri yükleme penceresi açılamadı: Out of memory. (error 8)");
  // A reason from the system with a line break in it stays one line.
  EXPECT_EQ(ui::WindowNotOpenedText(ProgramWindow::Wizard, "first\r\nsecond\tthird"),
            "Sihirbaz penceresi açılamadı: first\\r\\nsecond\\tthird");
}

// No outcome of the unattended check, no usage error and no interrupted run
// has the bit: a
// caller tells a program that never opened from every other end by it.
TEST(StartErrors, TheExitCodeIsABitNoOtherOutcomeUses) {
  constexpr std::uint32_t every_row = (1u << 13) - 1;
  constexpr std::uint32_t every_other =
      every_row | ui::kRunStoppedBit | ui::kReportNotWritten | ui::kUsageExitCode |
      ui::kInterruptedExitCode;
  EXPECT_EQ(ui::kWindowNotOpenedExitCode & every_other, 0u);
  EXPECT_GT(ui::kWindowNotOpenedExitCode, every_other);
}

}  // namespace
}  // namespace velkor
