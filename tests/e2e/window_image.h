// A window's picture as the X server holds it, read from an X window dump
// (xwd's format): its pixels as red, green and blue.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
};

struct WindowImage {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;  // row by row

  Rgb at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

// The picture in a dump of a true-colour window (24 or 32 bits a pixel,
// either byte order). Throws std::runtime_error on any other or a short dump.
WindowImage parse_xwd(const std::string& dump);

}  // namespace e2e
