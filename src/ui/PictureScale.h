// A picture resized smoothly: each pixel of the result is the average of the
// part of the source it covers, every source pixel weighed by how much of it
// lies under the result's pixel (a box filter). Used for the logo, which is
// drawn at whatever size its box has at the display's DPI; the same on every
// Windows, whatever its stretching modes offer.
#pragma once
#include <cstdint>
#include <vector>

namespace velkor::ui {

// Pixels row by row from the top, four 8-bit channels each (the order does
// not matter: each byte is averaged on its own).
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
};

// `source` at `width` x `height`; an empty picture when either size, or the
// source, is empty.
Picture ResizePicture(const Picture& source, int width, int height);

}  // namespace velkor::ui
