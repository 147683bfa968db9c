/*
 * Decodes an xwd dump held in memory in one pass. parse_xwd reads the header through field, turns
 * away formats it cannot decode, locates the pixels and splits each one into colours with channel.
 * field does not check bounds, so the test of the dump's size has to come before the first call to
 * it.
 */
#include "e2e/window_image.h"

#include <stdexcept>

namespace e2e {
namespace {

// The dump's header: big-endian 32-bit fields, in this order.
enum Field {
  kHeaderSize,
  kFileVersion,
  kPixmapFormat,
  kPixmapDepth,
  kPixmapWidth,
  kPixmapHeight,
  kXOffset,
  kByteOrder,
  kBitmapUnit,
  kBitmapBitOrder,
  kBitmapPad,
  kBitsPerPixel,
  kBytesPerLine,
  kVisualClass,
  kRedMask,
  kGreenMask,
  kBlueMask,
  kBitsPerRgb,
  kColormapEntries,
  kColours,
  // Larger than the 20 names above, as the header goes on after kColours; it makes the shortest
  // accepted dump 100 bytes.
  kFields = 25,
};

constexpr std::uint32_t kZPixmap = 2;
constexpr std::uint32_t kTrueColour = 4;
constexpr std::size_t kColourSize = 12;  // one colour map entry

std::uint32_t field(const std::string& dump, int i) {
  std::uint32_t v = 0;
  for (int k = 0; k < 4; ++k)
    v = v << 8 | static_cast<unsigned char>(dump[static_cast<std::size_t>(4 * i + k)]);
  return v;
}

// The part of `pixel` under `mask`, scaled to 0..255.
std::uint8_t channel(std::uint32_t pixel, std::uint32_t mask) {
  // With no bit set, the loop below would find nothing to stop at.
  if (mask == 0) return 0;
  int shift = 0;
  while (!(mask >> shift & 1)) ++shift;
  const std::uint32_t top = mask >> shift;
  // For mask 0xF800, shift is 11 and top 31: a part of 16 gives 16 * 255 / 31 = 131, and 31 gives
  // 255.
  return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255u / top);
}

}  // namespace

WindowImage parse_xwd(const std::string& dump) {
  if (dump.size() < 4 * kFields) throw std::runtime_error("window dump: no header");
  const std::uint32_t bits = field(dump, kBitsPerPixel);
  if (field(dump, kFileVersion) != 7 || field(dump, kPixmapFormat) != kZPixmap ||
      field(dump, kVisualClass) != kTrueColour || (bits != 24 && bits != 32))
    throw std::runtime_error("window dump: not a true-colour picture");
  WindowImage image;
  image.width = static_cast<int>(field(dump, kPixmapWidth));
  image.height = static_cast<int>(field(dump, kPixmapHeight));
  const std::size_t line = field(dump, kBytesPerLine);
  // The header states its own size, which includes the window's name after the fixed fields; the
  // colour map lies between it and the pixels.
  const std::size_t start =
      field(dump, kHeaderSize) + field(dump, kColours) * static_cast<std::size_t>(kColourSize);
  const std::size_t per_pixel = bits / 8;
  if (line < per_pixel * static_cast<std::size_t>(image.width) ||
      dump.size() < start + line * static_cast<std::size_t>(image.height))
    throw std::runtime_error("window dump: short");
  const bool msb_first = field(dump, kByteOrder) == 1;
  const std::uint32_t red = field(dump, kRedMask), green = field(dump, kGreenMask),
                      blue = field(dump, kBlueMask);
  image.pixels.reserve(static_cast<std::size_t>(image.width) *
                       static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const std::size_t at =
          start + static_cast<std::size_t>(y) * line + static_cast<std::size_t>(x) * per_pixel;
      std::uint32_t pixel = 0;
      for (std::size_t k = 0; k < per_pixel; ++k) {
        const std::uint32_t byte = static_cast<unsigned char>(dump[at + k]);
        // Bytes 11 22 33 (hex) become 0x112233 when the most significant comes first, else
        // 0x332211.
        pixel |= msb_first ? byte << (8 * (per_pixel - 1 - k)) : byte << (8 * k);
      }
      image.pixels.push_back({channel(pixel, red), channel(pixel, green), channel(pixel, blue)});
    }
  }
  return image;
}

}  // namespace e2e
