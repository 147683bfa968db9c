// The emulated console screen buffer: cells of one byte and one attribute,
// the cursor and the current text attribute. Pure data, no I/O; every
// operation that names a cell outside the buffer fails and changes nothing,
// as the Windows console's calls do.
#pragma once

#include <cstdint>
#include <vector>

namespace emu {

struct Cell {
  unsigned char ch = ' ';
  std::uint16_t attr = 0x07;

  friend bool operator==(const Cell& a, const Cell& b) { return a.ch == b.ch && a.attr == b.attr; }
  friend bool operator!=(const Cell& a, const Cell& b) { return !(a == b); }
};

struct CursorState {
  int x = 0;
  int y = 0;
  std::uint32_t size = 25;  // percent of the cell, 1..100
  bool visible = true;
};

class ScreenBuffer {
 public:
  // A new buffer is blank in light grey on black (attribute 7), the
  // console's default, with the cursor visible at (0, 0).
  ScreenBuffer(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  const Cell& cell(int x, int y) const { return cells_[index(x, y)]; }
  const CursorState& cursor() const { return cursor_; }
  std::uint16_t attribute() const { return attribute_; }

  bool set_cursor_position(int x, int y);
  bool set_cursor_info(std::uint32_t size, bool visible);
  void set_attribute(std::uint16_t attr);

  // Reads or fills up to `length` consecutive cells from (x, y), row after
  // row, stopping at the end of the buffer. The count is what was done.
  bool read_chars(int x, int y, std::uint32_t length, unsigned char* out,
                  std::uint32_t& count) const;
  bool read_attrs(int x, int y, std::uint32_t length, std::uint16_t* out,
                  std::uint32_t& count) const;
  bool fill_chars(int x, int y, std::uint32_t length, unsigned char ch, std::uint32_t& count);
  bool fill_attrs(int x, int y, std::uint32_t length, std::uint16_t attr, std::uint32_t& count);

  // Puts a byte in the cell under the cursor with the current attribute.
  // No cursor movement: that is the output stream's business.
  void put_at_cursor(unsigned char ch);

  // Moves every row up by one; the new bottom row is blank in the current
  // attribute.
  void scroll_up();

  // Set by every change that can alter what a terminal shows; cleared by
  // whoever mirrors the buffer.
  bool dirty() const { return dirty_; }
  void clear_dirty() { dirty_ = false; }
  void mark_dirty() { dirty_ = true; }

  // A number that changes whenever a cell of row y may have changed, so
  // that whoever mirrors the buffer can pass over the rows that did not.
  // Numbers are never handed out twice in a process, not even to different
  // buffers: one remembered from a row vouches for that row's content alone.
  std::uint64_t row_version(int y) const { return row_versions_[static_cast<std::size_t>(y)]; }

 private:
  std::size_t index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(x);
  }
  std::uint32_t cells_from(int x, int y, std::uint32_t length) const;
  // A change to rows [first, last].
  void touch(int first, int last);

  int width_;
  int height_;
  std::vector<Cell> cells_;
  std::vector<std::uint64_t> row_versions_;
  CursorState cursor_;
  std::uint16_t attribute_ = 0x07;
  bool dirty_ = true;
};

}  // namespace emu
