#include "ui/DisplayScale.h"

#include <algorithm>
#include <cstdint>

namespace velkor::ui {

int ScaleForDpi(int value, int dpi) {
  // Twice the exact product over twice the divisor, so that a half rounds
  // away from zero in integers.
  const std::int64_t twice = 2 * static_cast<std::int64_t>(value) * dpi;
  const std::int64_t divisor = 2 * kLayoutDpi;
  const std::int64_t rounded =
      twice >= 0 ? (twice + kLayoutDpi) / divisor : -((-twice + kLayoutDpi) / divisor);
  return static_cast<int>(rounded);
}

Box ScaleBox(const Box& box, int dpi) {
  Box scaled;
  scaled.left = ScaleForDpi(box.left, dpi);
  scaled.top = ScaleForDpi(box.top, dpi);
  scaled.width = ScaleForDpi(box.right(), dpi) - scaled.left;
  scaled.height = ScaleForDpi(box.bottom(), dpi) - scaled.top;
  return scaled;
}

Box PlaceOnWorkArea(const Box& window, const Box& work_area) {
  Box placed = window;
  placed.left = std::max(std::min(window.left, work_area.right() - window.width), work_area.left);
  placed.top = std::max(std::min(window.top, work_area.bottom() - window.height), work_area.top);
  return placed;
}

}  // namespace velkor::ui
