#include "platform/Threads.h"

#include <atomic>
#include <exception>

namespace velkor::platform {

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
