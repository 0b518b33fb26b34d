// What the restore window's logic asks of its window.
#pragma once
#include <string>

namespace velkor::ui {

class RestoreView {
 public:
  virtual ~RestoreView() = default;
  // Modal box without icon, titled with the application title, centred.
  virtual void ShowInfo(const std::string& text) = 0;
};

}  // namespace velkor::ui
