/*
 * Keeps the cells in one row-major array, so reads and fills run on from one row into the next by
 * plain index. Changes to cells go through touch, which gives the rows a fresh version and sets
 * the dirty flag; cursor changes set only the flag. A mirror compares the versions it remembers to
 * find the rows to look at again.
 */
#include "screen_buffer.h"

#include <algorithm>

namespace emu {
namespace {

// The emulated console lives on one thread.
std::uint64_t next_version() {
  static std::uint64_t last = 0;
  return ++last;
}

}  // namespace

ScreenBuffer::ScreenBuffer(int width, int height)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      cells_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)),
      row_versions_(static_cast<std::size_t>(height_)) {
  touch(0, height_ - 1);
}

void ScreenBuffer::touch(int first, int last) {
  const std::uint64_t version = next_version();
  for (int y = first; y <= last; ++y) row_versions_[static_cast<std::size_t>(y)] = version;
  dirty_ = true;
}

bool ScreenBuffer::set_cursor_position(int x, int y) {
  if (!contains(x, y)) return false;
  if (cursor_.x != x || cursor_.y != y) {
    cursor_.x = x;
    cursor_.y = y;
    // Moving a hidden cursor changes nothing on screen.
    if (cursor_.visible) dirty_ = true;
  }
  return true;
}

bool ScreenBuffer::set_cursor_info(std::uint32_t size, bool visible) {
  if (size < 1 || size > 100) return false;
  if (cursor_.size != size || cursor_.visible != visible) dirty_ = true;
  cursor_.size = size;
  cursor_.visible = visible;
  return true;
}

void ScreenBuffer::set_attribute(std::uint16_t attr) { attribute_ = attr; }

std::uint32_t ScreenBuffer::cells_from(int x, int y, std::uint32_t length) const {
  // Needs (x, y) inside the buffer, which the callers check first; otherwise the unsigned
  // subtraction could wrap round.
  const std::size_t left = cells_.size() - index(x, y);
  return static_cast<std::uint32_t>(std::min<std::size_t>(left, length));
}

bool ScreenBuffer::read_chars(int x, int y, std::uint32_t length, unsigned char* out,
                              std::uint32_t& count) const {
  count = 0;
  if (!contains(x, y)) return false;
  count = cells_from(x, y, length);
  const std::size_t start = index(x, y);
  for (std::uint32_t i = 0; i < count; ++i) out[i] = cells_[start + i].ch;
  return true;
}

bool ScreenBuffer::read_attrs(int x, int y, std::uint32_t length, std::uint16_t* out,
                              std::uint32_t& count) const {
  count = 0;
  if (!contains(x, y)) return false;
  count = cells_from(x, y, length);
  const std::size_t start = index(x, y);
  for (std::uint32_t i = 0; i < count; ++i) out[i] = cells_[start + i].attr;
  return true;
}

bool ScreenBuffer::fill_chars(int x, int y, std::uint32_t length, unsigned char ch,
                              std::uint32_t& count) {
  count = 0;
  if (!contains(x, y)) return false;
  count = cells_from(x, y, length);
  const std::size_t start = index(x, y);
  for (std::uint32_t i = 0; i < count; ++i) cells_[start + i].ch = ch;
  // With width 80, 20 cells from (70, 2) cover indexes 230 to 249, so rows 2 and 3 are touched. A
  // count of 0 has no last cell, and start + count - 1 would name the one before.
  if (count > 0) touch(y, static_cast<int>((start + count - 1) / static_cast<std::size_t>(width_)));
  return true;
}

bool ScreenBuffer::fill_attrs(int x, int y, std::uint32_t length, std::uint16_t attr,
                              std::uint32_t& count) {
  count = 0;
  if (!contains(x, y)) return false;
  count = cells_from(x, y, length);
  const std::size_t start = index(x, y);
  for (std::uint32_t i = 0; i < count; ++i) cells_[start + i].attr = attr;
  if (count > 0) touch(y, static_cast<int>((start + count - 1) / static_cast<std::size_t>(width_)));
  return true;
}

void ScreenBuffer::put_at_cursor(unsigned char ch) {
  // No bounds check is needed: the cursor starts at (0, 0), the size is at least 1 by 1, and
  // set_cursor_position refuses positions outside.
  Cell& c = cells_[index(cursor_.x, cursor_.y)];
  c.ch = ch;
  c.attr = attribute_;
  touch(cursor_.y, cursor_.y);
}

void ScreenBuffer::scroll_up() {
  // Copying forwards is right for the overlap, since the destination lies before the source. With
  // a single row nothing is copied and the fill blanks it.
  std::copy(cells_.begin() + width_, cells_.end(), cells_.begin());
  std::fill(cells_.end() - width_, cells_.end(), Cell{' ', attribute_});
  touch(0, height_ - 1);
}

}  // namespace emu
