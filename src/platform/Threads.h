// Threads of the system, for work that must not hold the user-interface
// thread: a database call that may wait on the network, an installer that
// runs for minutes. The user-interface thread waits for such work while it
// keeps its windows painted (see WizardView::WaitUntil).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

namespace velkor::platform {

// A moment of the calendar in UTC, to the second.
struct UtcTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// The moment in the file system's unit: 100-nanosecond intervals since
// 1601-01-01 (see FileTime in FileSystem.h).
std::uint64_t FileTimeOf(const UtcTime& time);

// The threads and the clocks of the system.
class Threads {
 public:
  virtual ~Threads() = default;
  // Runs `work` on a thread of its own, which ends when `work` returns.
  // False when no thread could be started; `work` has not run then.
  virtual bool Start(std::function<void()> work) = 0;
  // A steady count of milliseconds for deadlines; it wraps, so only the
  // difference of two readings means anything.
  virtual std::uint32_t TickMs() = 0;
  // The calendar time now, in UTC: for reports, never for deadlines.
  virtual UtcTime UtcNow() = 0;
  // Blocks the calling thread for about `milliseconds`.
  virtual void SleepMs(std::uint32_t milliseconds) = 0;
  // Blocks the calling thread until work started here ends (any work; an
  // end not waited for yet counts) or `milliseconds` pass, whichever is first.
  virtual void WaitForAnEnd(std::uint32_t milliseconds) = 0;
};

// Milliseconds from `start` (a TickMs reading) to now.
inline std::uint32_t ElapsedMs(Threads& threads, std::uint32_t start) {
  return threads.TickMs() - start;
}

// How the user-interface thread waits for work on another thread: its
// windows stay painted and answer the system, while the user's input (clicks,
// keys, a close request) waits in the queue for the waiting to end.
class Waiter {
 public:
  static constexpr std::uint32_t kNoLimit = 0xFFFFFFFFu;
  virtual ~Waiter() = default;
  // Returns true as soon as `done` answers true, false once `timeout_ms` has
  // passed (never with kNoLimit).
  virtual bool WaitUntil(const std::function<bool()>& done, std::uint32_t timeout_ms) = 0;
};

// Runs `work` on a thread of its own and waits for it through `waiter`,
// without a time limit; what `work` throws is thrown here. `work` may use
// what the caller holds: the caller does nothing else until it returns.
void RunWaiting(Threads& threads, Waiter& waiter, const std::function<void()>& work);

}  // namespace velkor::platform
