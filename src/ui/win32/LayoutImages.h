// The fonts and the logo of the layout, made for a DPI.
#pragma once
#include <windows.h>

namespace velkor::ui::win32 {

// The layout's font (bold or not) at `dpi`; the caller deletes it.
HFONT CreateLayoutFont(int dpi, bool bold);

// The header of a 32-bit-a-pixel picture whose rows run from the top, for
// GetDIBits and CreateDIBSection.
BITMAPINFO TopDownInfo(int width, int height);

// A copy of `source` at `width` x `height`, resized smoothly (each pixel the
// average of what it covers); nullptr when it cannot be made. The caller
// deletes it.
HBITMAP ResizedBitmap(HBITMAP source, int width, int height);

}  // namespace velkor::ui::win32
