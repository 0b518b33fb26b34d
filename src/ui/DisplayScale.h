// How the window follows the display's scale. Every position and size of the
// layout is given in pixels at 96 DPI (100 %); at another DPI each is
// multiplied by DPI / 96 and rounded one way, half away from zero, as the
// system's MulDiv rounds.
//
// A box is scaled by its edges, not by its size: its left and top edges and
// its right and bottom edges are each scaled and rounded. Rounding that way is
// monotonic, so boxes that touch at 96 DPI still touch, boxes that are apart
// stay apart (rows never overlap) and a child stays inside its parent; the
// price is that two boxes of one size may differ by a pixel where their edges
// round differently.
#pragma once

namespace velkor::ui {

// The DPI the layout is given in.
inline constexpr int kLayoutDpi = 96;

// `value` (pixels at 96 DPI, or a font height) at `dpi`, rounded half away
// from zero.
int ScaleForDpi(int value, int dpi);

struct Box {
  int left = 0, top = 0, width = 0, height = 0;
  int right() const { return left + width; }
  int bottom() const { return top + height; }
  friend bool operator==(const Box& a, const Box& b) {
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
  }
};

// The box at `dpi`, its four edges scaled. A box of no size (a label that
// sizes itself to its text) keeps no size.
Box ScaleBox(const Box& box, int dpi);

// Where a window of `window`'s size goes so that it lies on the work area:
// where it is when it fits; otherwise moved left and up as far as needed, but
// never past the work area's left or top edge (its caption stays reachable).
Box PlaceOnWorkArea(const Box& window, const Box& work_area);

}  // namespace velkor::ui
