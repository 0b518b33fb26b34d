// Pictures resized smoothly: every pixel the average of what it covers.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ui/PictureScale.h"

namespace velkor::ui {
namespace {

// A picture of one channel value per pixel (the same in all four bytes).
Picture Grey(int width, int height, std::vector<int> values) {
  Picture p{width, height, {}};
  for (int v : values) p.pixels.push_back(0x01010101u * static_cast<std::uint32_t>(v));
  return p;
}

std::vector<int> Values(const Picture& p) {
  std::vector<int> values;
  for (std::uint32_t pixel : p.pixels) {
    // Every channel is averaged the same way.
    EXPECT_EQ(pixel, 0x01010101u * (pixel & 0xFF)) << std::hex << pixel;
    values.push_back(static_cast<int>(pixel & 0xFF));
  }
  return values;
}

TEST(ResizePicture, EachPixelIsTheAverageOfWhatItCovers) {
  const struct {
    const char* name;
    Picture source;
    int width, height;
    std::vector<int> expected;
  } cases[] = {
      {"same size", Grey(2, 2, {1, 2, 3, 4}), 2, 2, {1, 2, 3, 4}},
      {"2 x 2 to one pixel", Grey(2, 2, {0, 100, 200, 255}), 1, 1, {139}},  // 555 / 4
      {"halved across", Grey(4, 1, {0, 0, 255, 255}), 2, 1, {0, 255}},
      // Three pixels into two: each result pixel covers one and a half.
      {"three into two", Grey(3, 1, {30, 90, 150}), 2, 1, {50, 130}},
      {"a column into fewer rows", Grey(1, 3, {0, 60, 120}), 1, 2, {20, 100}},
      {"doubled", Grey(2, 1, {10, 20}), 4, 1, {10, 10, 20, 20}},
      {"one pixel into many", Grey(1, 1, {77}), 3, 2, {77, 77, 77, 77, 77, 77}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Picture got = ResizePicture(c.source, c.width, c.height);
    EXPECT_EQ(got.width, c.width);
    EXPECT_EQ(got.height, c.height);
    EXPECT_EQ(Values(got), c.expected);
  }
}

TEST(ResizePicture, ChannelsAreKeptApartAndAUniformPictureStaysUniform) {
  // The logo's source is 459 x 448; at 144 DPI its box is 50 x 50.
  Picture blue{459, 448, std::vector<std::uint32_t>(459 * 448, 0x00183C8Cu)};
  const Picture small = ResizePicture(blue, 50, 50);
  ASSERT_EQ(small.pixels.size(), 50u * 50u);
  for (std::uint32_t pixel : small.pixels) ASSERT_EQ(pixel, 0x00183C8Cu);
  // Red left, blue right: the middle column of three mixes them, channel by
  // channel, with no carry from one channel into the next.
  Picture halves{2, 1, {0x00FF0000u, 0x000000FFu}};
  const Picture mixed = ResizePicture(halves, 3, 1);
  EXPECT_EQ(mixed.pixels, (std::vector<std::uint32_t>{0x00FF0000u, 0x00800080u, 0x000000FFu}));
}

TEST(ResizePicture, NothingFromNothing) {
  EXPECT_TRUE(ResizePicture(Grey(2, 2, {1, 2, 3, 4}), 0, 5).pixels.empty());
  EXPECT_TRUE(ResizePicture(Picture{}, 5, 5).pixels.empty());
  // A source whose pixels do not match its size is refused, not read past.
  EXPECT_TRUE(ResizePicture(Picture{4, 4, {1, 2}}, 2, 2).pixels.empty());
}

}  // namespace
}  // namespace velkor::ui
