#include "ui/win32/LayoutImages.h"

#include <cstddef>
#include <cstdint>

#include "platform/win32/Wide.h"
#include "ui/Layout.h"
#include "ui/PictureScale.h"

namespace velkor::ui::win32 {

HFONT CreateLayoutFont(int dpi, bool bold) {
  const FormSpec form = WizardFormAt(dpi);
  return CreateFontW(form.font_height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                     DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_SWISS, platform::win32::Wide(form.font_name).c_str());
}

HBITMAP ResizedBitmap(HBITMAP source, int width, int height) {
  BITMAP size{};
  if (!source || width <= 0 || height <= 0 || !GetObjectW(source, sizeof(size), &size) ||
      size.bmWidth <= 0 || size.bmHeight <= 0)
    return nullptr;
  Picture picture;
  picture.width = size.bmWidth;
  picture.height = size.bmHeight;
  picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
  BITMAPINFO info = TopDownInfo(picture.width, picture.height);
  HDC screen = GetDC(nullptr);
  const int rows = GetDIBits(screen, source, 0, static_cast<UINT>(picture.height),
                             picture.pixels.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  if (rows != picture.height) return nullptr;

  const Picture resized = ResizePicture(picture, width, height);
  info = TopDownInfo(width, height);
  void* bits = nullptr;
  HBITMAP result = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!result || !bits) return result;
  // The fourth byte is left clear: a picture control keeps a bitmap with no
  // alpha as it is, where it would copy one with alpha.
  auto* out = static_cast<std::uint32_t*>(bits);
  for (std::size_t i = 0; i < resized.pixels.size(); ++i) out[i] = resized.pixels[i] & 0x00FFFFFFu;
  GdiFlush();
  return result;
}

BITMAPINFO TopDownInfo(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

}  // namespace velkor::ui::win32
