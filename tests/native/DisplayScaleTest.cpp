// The rounding rule of display scaling, boxes scaled by their edges and a
// window placed on the work area.
#include <gtest/gtest.h>

#include "ui/DisplayScale.h"

namespace velkor::ui {
namespace {

TEST(ScaleForDpi, RoundsHalfAwayFromZero) {
  const struct {
    int value, dpi, expected;
  } cases[] = {
      {0, 144, 0},     {7, 96, 7},      {1, 120, 1},  // 1.25
      {1, 144, 2},                                    // 1.5
      {2, 120, 3},                                    // 2.5
      {3, 120, 4},                                    // 3.75
      {-1, 144, -2},                                  // -1.5
      {-11, 120, -14},                                // -13.75
      {-11, 144, -17},                                // -16.5
      {-11, 192, -22}, {299, 144, 449},               // 448.5
      {510, 120, 638},                                // 637.5
      {613, 120, 766},                                // 766.25
      {613, 144, 920},                                // 919.5
      {5, 108, 6},                                    // 5.625
      {100, 72, 75},   {-100, 72, -75}, {2000000, 480, 10000000},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ScaleForDpi(c.value, c.dpi), c.expected) << c.value << " at " << c.dpi;
}

TEST(ScaleBox, ScalesTheEdgesSoThatNeighboursStayNeighbours) {
  const struct {
    Box box;
    int dpi;
    Box expected;
  } cases[] = {
      {{16, 192, 489, 362}, 96, {16, 192, 489, 362}},
      {{16, 192, 489, 362}, 120, {20, 240, 611, 453}},  // right 631.25, bottom 692.5
      {{149, 20, 1, 335}, 144, {224, 30, 1, 503}},      // left 223.5, right 225
      {{134, 106, 1, 63}, 144, {201, 159, 2, 95}},      // right 202.5
      {{56, 16, 0, 0}, 144, {84, 24, 0, 0}},            // a label sized by its text
      {{10, 10, 33, 33}, 120, {13, 13, 41, 41}},
  };
  for (const auto& c : cases) {
    const Box got = ScaleBox(c.box, c.dpi);
    EXPECT_EQ(got, c.expected) << c.box.left << "," << c.box.top << " at " << c.dpi << ": got "
                               << got.left << "," << got.top << " " << got.width << "x"
                               << got.height;
  }
  // Two boxes side by side at 96 DPI (the second starts where the first
  // ends) stay side by side at every DPI, whatever their edges round to.
  for (int dpi = 96; dpi <= 240; dpi += 4) {
    const Box first = ScaleBox({7, 0, 13, 5}, dpi);
    const Box second = ScaleBox({20, 0, 13, 5}, dpi);
    EXPECT_EQ(first.right(), second.left) << dpi;
  }
}

TEST(PlaceOnWorkArea, MovesAWindowOnlyAsFarAsItMust) {
  const Box work{0, 0, 1920, 1040};
  const struct {
    const char* name;
    Box window, work_area, expected;
  } cases[] = {
      {"fits: stays", {449, 72, 771, 954}, work, {449, 72, 771, 954}},
      {"too low: moved up", {449, 100, 771, 954}, work, {449, 86, 771, 954}},
      {"too far right: moved left", {1500, 72, 771, 954}, work, {1149, 72, 771, 954}},
      {"taller than the screen: top edge", {598, 96, 1026, 1263}, work, {598, 0, 1026, 1263}},
      {"wider than the screen: left edge", {10, 10, 2000, 100}, work, {0, 10, 2000, 100}},
      {"second monitor on the left",
       {-1000, 50, 400, 300},
       {-1280, 0, 1280, 1024},
       {-1000, 50, 400, 300}},
      {"left of that monitor",
       {-1400, 50, 400, 300},
       {-1280, 0, 1280, 1024},
       {-1280, 50, 400, 300}},
  };
  for (const auto& c : cases) {
    const Box got = PlaceOnWorkArea(c.window, c.work_area);
    EXPECT_EQ(got, c.expected) << c.name << ": got " << got.left << "," << got.top;
  }
}

}  // namespace
}  // namespace velkor::ui
