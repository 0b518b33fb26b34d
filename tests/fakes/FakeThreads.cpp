#include "fakes/FakeThreads.h"

namespace velkor::fakes {

bool FakeThreads::Start(std::function<void()> work) {
  ++started;
  if (hold) {
    held_.push_back(std::move(work));
  } else {
    work();
  }
  return true;
}

void FakeThreads::RunHeld(std::size_t index) {
  std::function<void()> work = std::move(held_.at(index));
  held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(index));
  work();
}

void FakeThreads::RunAllHeld() {
  while (!held_.empty()) RunHeld(0);
}

}  // namespace velkor::fakes
