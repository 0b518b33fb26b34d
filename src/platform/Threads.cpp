#include "platform/Threads.h"

#include <atomic>
#include <exception>

namespace velkor::platform {

std::uint64_t FileTimeOf(const UtcTime& time) {
  // Days from 1601-01-01 to the date, by the Gregorian calendar (a civil-
  // date count: March-based years, so that the leap day ends a year).
  const long long y = time.year - (time.month <= 2 ? 1 : 0);
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long year_of_era = y - era * 400;
  const long long m = time.month + (time.month > 2 ? -3 : 9);
  const long long day_of_year = (153 * m + 2) / 5 + time.day - 1;
  const long long day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  const long long days_since_1970 = era * 146097 + day_of_era - 719468;
  const long long days_since_1601 = days_since_1970 + 134774;
  if (days_since_1601 < 0) return 0;
  const long long seconds =
      days_since_1601 * 86400LL + time.hour * 3600LL + time.minute * 60LL + time.second;
  return static_cast<std::uint64_t>(seconds) * 10000000ULL;
}

void RunWaiting(Threads& threads, Waiter& waiter, const std::function<void()>& work) {
  struct State {
    std::atomic<bool> done{false};
    std::exception_ptr error;  // written before `done`, read after
  };
  auto state = std::make_shared<State>();
  auto run = [state, &work] {
    try {
      work();
    } catch (...) {
      state->error = std::current_exception();
    }
    state->done.store(true, std::memory_order_release);
  };
  if (!threads.Start(run)) run();
  // `work` may hold what lives on this stack: never return before it ends.
  const auto done = [&] { return state->done.load(std::memory_order_acquire); };
  while (!waiter.WaitUntil(done, Waiter::kNoLimit)) {
  }
  if (state->error) std::rethrow_exception(state->error);
}

}  // namespace velkor::platform
