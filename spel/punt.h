// A cell position or a step on the screen: column x, row y.
#pragma once

#include <cstdint>

struct Punt {
  std::int32_t x;
  std::int32_t y;

  Punt() : x(0), y(0) {}
  Punt(std::int32_t x_, std::int32_t y_) : x(x_), y(y_) {}

  Punt operator+(Punt ander) const { return Punt(x + ander.x, y + ander.y); }
};
