#include "ui/PictureScale.h"

#include <cstddef>

namespace velkor::ui {

namespace {

// What each result pixel along one axis takes from the source: source pixel
// `from + k` weighs `weights[k]`, and the weights of one result pixel add up
// to the source's length. On that axis the result pixel i covers
// [i * source, (i + 1) * source) and source pixel j covers
// [j * result, (j + 1) * result), both in units of 1 / (source * result).
struct Span {
  int from = 0;
  std::vector<std::int64_t> weights;
};

std::vector<Span> Spans(int source, int result) {
  std::vector<Span> spans(static_cast<std::size_t>(result));
  for (int i = 0; i < result; ++i) {
    const std::int64_t begin = static_cast<std::int64_t>(i) * source;
    const std::int64_t end = begin + source;
    Span& span = spans[static_cast<std::size_t>(i)];
    span.from = static_cast<int>(begin / result);
    for (std::int64_t j = span.from; j * result < end && j < source; ++j) {
      const std::int64_t lo = j * result > begin ? j * result : begin;
      const std::int64_t hi = (j + 1) * result < end ? (j + 1) * result : end;
      span.weights.push_back(hi - lo);
    }
  }
  return spans;
}

std::uint32_t Channel(std::uint32_t pixel, int channel) { return (pixel >> (8 * channel)) & 0xFF; }

}  // namespace

Picture ResizePicture(const Picture& source, int width, int height) {
  Picture result;
  if (width <= 0 || height <= 0 || source.width <= 0 || source.height <= 0 ||
      source.pixels.size() != static_cast<std::size_t>(source.width) * source.height)
    return result;
  result.width = width;
  result.height = height;
  result.pixels.resize(static_cast<std::size_t>(width) * height);
  const std::vector<Span> columns = Spans(source.width, width);
  const std::vector<Span> rows = Spans(source.height, height);
  const std::int64_t total = static_cast<std::int64_t>(source.width) * source.height;

  for (int y = 0; y < height; ++y) {
    const Span& row = rows[static_cast<std::size_t>(y)];
    for (int x = 0; x < width; ++x) {
      const Span& column = columns[static_cast<std::size_t>(x)];
      std::int64_t sums[4] = {0, 0, 0, 0};
      for (std::size_t r = 0; r < row.weights.size(); ++r) {
        const std::size_t line = static_cast<std::size_t>(row.from + static_cast<int>(r)) *
                                 static_cast<std::size_t>(source.width);
        for (std::size_t c = 0; c < column.weights.size(); ++c) {
          const std::uint32_t pixel =
              source.pixels[line + static_cast<std::size_t>(column.from) + c];
          const std::int64_t weight = row.weights[r] * column.weights[c];
          for (int channel = 0; channel < 4; ++channel)
            sums[channel] += weight * Channel(pixel, channel);
        }
      }
      std::uint32_t pixel = 0;
      for (int channel = 0; channel < 4; ++channel)
        pixel |= static_cast<std::uint32_t>((sums[channel] + total / 2) / total) << (8 * channel);
      result.pixels[static_cast<std::size_t>(y) * width + x] = pixel;
    }
  }
  return result;
}

}  // namespace velkor::ui
