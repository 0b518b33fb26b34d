// What the restore window's logic asks of its window.
#pragma once
#include <string>

#include "platform/Threads.h"

namespace velkor::ui {

// WaitUntil (from platform::Waiter): the restore window stays painted while
// the restore runs on another thread.
class RestoreView : public platform::Waiter {
 public:
  // Modal box without icon, titled with the application title, centred.
  virtual void ShowInfo(const std::string& text) = 0;
};

}  // namespace velkor::ui
