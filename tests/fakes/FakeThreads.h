// Threads for tests, without threads: work runs at once on the caller's
// thread, or, while `hold` is set, waits until the test runs it. Held work
// shows what happens while a call is still going on (or never ends); running
// it later shows what happens when it ends after its caller gave it up.
#pragma once
#include <functional>
#include <vector>

#include "platform/Threads.h"

namespace velkor::fakes {

class FakeThreads : public platform::Threads {
 public:
  bool hold = false;
  std::uint32_t now_ms = 0;  // the clock; only SleepMs and the test move it
  int started = 0;

  bool Start(std::function<void()> work) override;
  std::uint32_t TickMs() override { return now_ms; }
  platform::UtcTime utc_now{2024, 5, 6, 7, 8, 9};  // the calendar, which never moves
  platform::UtcTime UtcNow() override { return utc_now; }
  void SleepMs(std::uint32_t milliseconds) override { now_ms += milliseconds; }
  // Nothing ends by itself here: the time passes.
  void WaitForAnEnd(std::uint32_t milliseconds) override { now_ms += milliseconds; }

  // Work started while `hold` was set and not run yet.
  std::size_t Held() const { return held_.size(); }
  // Runs the held work numbered `index` (in start order among those held).
  void RunHeld(std::size_t index);
  void RunAllHeld();

 private:
  std::vector<std::function<void()>> held_;
};

}  // namespace velkor::fakes
