#include "renderer.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "cp850.h"
#include "terminal_codes.h"

namespace emu {
namespace {

// A frame longer than this may be cheaper drawn as a clear and a repaint
// (after the screen was wiped); shorter ones hardly ever are.
constexpr std::size_t kOtherWaysWorthTrying = 64;

constexpr std::size_t kImpossible = std::numeric_limits<std::size_t>::max();

// Eight cells byte for byte, in wide loads.
bool same_cells(const Cell* a, const Cell* b) {
  static_assert(sizeof(Cell) * 8 == 32, "eight cells in four 64-bit words");
  const auto* p = reinterpret_cast<const unsigned char*>(a);
  const auto* q = reinterpret_cast<const unsigned char*>(b);
  std::uint64_t differ = 0;
  for (int i = 0; i < 32; i += 8) {
    std::uint64_t x;
    std::uint64_t y;
    std::memcpy(&x, p + i, 8);
    std::memcpy(&y, q + i, 8);
    differ |= x ^ y;
  }
  return differ == 0;
}

}  // namespace

Renderer::Look Renderer::look_of(const Cell& cell) {
  const auto fg = static_cast<std::uint8_t>(cell.attr & 0x0F);
  const auto bg = static_cast<std::uint8_t>((cell.attr >> 4) & 0x0F);
  if (cp850_is_blank(cell.ch)) return Look{' ', 0, bg};
  return Look{cell.ch, fg, bg};
}

void Renderer::render(const ScreenBuffer& buffer, int cols, int rows, std::string& out) {
  if (cols < 1 || rows < 1) return;
  const int width = std::min(cols, buffer.width());
  const int height = std::min(rows, buffer.height());
  if (cols != cols_ || rows != rows_ || width != width_ || height != height_) valid_ = false;

  Plan& best = best_;
  if (!valid_) {
    // Nothing is known of the terminal; the frame starts with a clear.
    cols_ = cols;
    rows_ = rows;
    width_ = width;
    height_ = height;
    const std::size_t cells = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    shown_.assign(cells, kBlack);
    seen_.assign(cells, Cell{});
    drawn_.assign(cells, 0);
    drawn_look_.assign(cells, kBlack);
    stamp_ = 0;
    pen_ = Pen{};
    valid_ = true;
    row_versions_.resize(static_cast<std::size_t>(height_));
    for (int y = 0; y < height_; ++y) {
      std::copy_n(&buffer.cell(0, y), width_, &seen_[at(0, y)]);
      row_versions_[static_cast<std::size_t>(y)] = buffer.row_version(y);
    }
    find_all(buffer);
    draw(all_, true, best);
    if (group_by_colour(all_, -1, grouped_) >= 0) keep_if_shorter(grouped_, true);
  } else {
    find_changes(buffer);
    if (changes_.empty()) {
      best.clear = false;
      best.bytes.clear();
      best.pen = pen_;
    } else {
      draw(changes_, false, best);
      // Drawn colour by colour, starting with the terminal's current one,
      // alternating colours cost one code less each time.
      const int lead = group_by_colour(changes_, pen_.fg, grouped_);
      if (lead >= 0) {
        keep_if_shorter(grouped_, false);
        if (lead == pen_.fg && group_by_colour(changes_, -1, grouped_, lead) >= 0)
          keep_if_shorter(grouped_, false);
      }
      if (best.bytes.size() > kOtherWaysWorthTrying) {
        find_all(buffer);
        keep_if_shorter(all_, true);
        if (group_by_colour(all_, pen_.fg, grouped_) >= 0) keep_if_shorter(grouped_, true);
      }
    }
  }
  out += best.bytes;
  apply(best);
  place_cursor(buffer, pen_, out);
}

void Renderer::find_changes(const ScreenBuffer& buffer) {
  changes_.clear();
  for (int y = 0; y < height_; ++y) {
    std::uint64_t& version = row_versions_[static_cast<std::size_t>(y)];
    if (buffer.row_version(y) == version) continue;
    version = buffer.row_version(y);
    const Cell* row = &buffer.cell(0, y);
    Cell* seen = &seen_[at(0, y)];
    // Most of a changed row is as it was: passed over eight cells at a time
    // (a difference between the bytes that pad a cell only costs a closer
    // look).
    constexpr int kStride = 8;
    for (int x = 0; x < width_; x += kStride) {
      const int end = std::min(x + kStride, width_);
      if (end - x == kStride && same_cells(row + x, seen + x)) continue;
      for (int i = x; i < end; ++i) {
        if (row[i] == seen[i]) continue;
        seen[i] = row[i];
        const Look look = look_of(row[i]);
        if (look != shown_[at(i, y)])
          changes_.push_back(Change{i, y, look, static_cast<std::uint8_t>(row[i].attr & 0x0F)});
      }
    }
  }
}

void Renderer::find_all(const ScreenBuffer& buffer) {
  all_.clear();
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      const Cell& cell = buffer.cell(x, y);
      const Look look = look_of(cell);
      if (look != kBlack)
        all_.push_back(Change{x, y, look, static_cast<std::uint8_t>(cell.attr & 0x0F)});
    }
  }
}

int Renderer::group_by_colour(const Changes& in, int first, Changes& out, int unless_first) {
  std::array<int, 16> count{};
  std::array<int, 16> colours{};  // in order of appearance
  int n = 0;
  for (const Change& c : in) {
    if (count[c.group]++ == 0) colours[static_cast<std::size_t>(n++)] = c.group;
  }
  if (n < 2) return -1;
  // The most frequent first, ties in order of appearance.
  for (int i = 1; i < n; ++i) {
    const int colour = colours[static_cast<std::size_t>(i)];
    int j = i;
    for (; j > 0 && count[static_cast<std::size_t>(colours[static_cast<std::size_t>(j - 1)])] <
                        count[static_cast<std::size_t>(colour)];
         --j)
      colours[static_cast<std::size_t>(j)] = colours[static_cast<std::size_t>(j - 1)];
    colours[static_cast<std::size_t>(j)] = colour;
  }
  const auto end = colours.begin() + n;
  if (first >= 0) {
    const auto it = std::find(colours.begin(), end, first);
    if (it != end) std::rotate(colours.begin(), it, it + 1);
  }
  if (unless_first >= 0 && colours[0] == unless_first) return -1;
  // Nothing new when the changes come in these groups already.
  std::size_t group = 0;
  bool grouped = true;
  for (const Change& c : in) {
    while (group < static_cast<std::size_t>(n) && c.group != colours[group]) ++group;
    if (group == static_cast<std::size_t>(n)) {
      grouped = false;
      break;
    }
  }
  if (grouped) return -1;
  out.clear();
  for (auto it = colours.begin(); it != end; ++it) {
    for (const Change& c : in)
      if (c.group == *it) out.push_back(c);
  }
  return colours[0];
}

void Renderer::draw(const Changes& changes, bool clear, Plan& p) {
  if (++stamp_ == 0) {
    std::fill(drawn_.begin(), drawn_.end(), 0);
    stamp_ = 1;
  }
  clearing_ = clear;
  p.clear = clear;
  p.bytes.clear();
  p.pen = pen_;
  if (clear) {
    if (p.pen.bg < 0) {
      // Nothing known of the terminal's attributes or cursor: all reset.
      p.bytes = codes::kClearToBlack;
      p.pen.x = 0;
      p.pen.y = 0;
      p.pen.placed = true;
    } else {
      // The erase fills with the current background, and leaves the
      // cursor where it is.
      codes::append_sgr(p.bytes, 0, p.pen.bg != 0 ? codes::sgr_background(0) : 0);
      p.bytes += codes::kEraseDisplay;
    }
    p.pen.bg = 0;
  }
  for (const Change& c : changes) {
    move_to(c.x, c.y, p.pen, p.bytes);
    put(c.look, c.x, p.pen, p.bytes);
    const std::size_t i = at(c.x, c.y);
    drawn_[i] = stamp_;
    drawn_look_[i] = c.look;
  }
}

void Renderer::keep_if_shorter(const Changes& changes, bool clear) {
  draw(changes, clear, other_);
  if (other_.bytes.size() < best_.bytes.size()) std::swap(best_, other_);
}

void Renderer::apply(const Plan& plan) {
  if (plan.clear) {
    std::fill(shown_.begin(), shown_.end(), kBlack);
    for (const Change& c : all_) shown_[at(c.x, c.y)] = c.look;
  } else {
    for (const Change& c : changes_) shown_[at(c.x, c.y)] = c.look;
  }
  pen_ = plan.pen;
  // From here on the cells show what shown_ says.
  clearing_ = false;
  if (++stamp_ == 0) {
    std::fill(drawn_.begin(), drawn_.end(), 0);
    stamp_ = 1;
  }
}

void Renderer::move_to(int x, int y, Pen& pen, std::string& out) const {
  if (pen.placed && pen.x == x && pen.y == y) return;

  // First a step to the row (leaving the column as it is, or at 0), then
  // one along it; or the absolute position.
  enum class Vertical { Absolute, None, Up, Down, ReverseIndex, Index, NextLine };
  enum class Horizontal { None, Right, Left, Backspace, Return, ReturnRight, Rewrite };
  std::size_t best = codes::position_size(x, y);
  Vertical vertical = Vertical::Absolute;
  Horizontal horizontal = Horizontal::None;
  int from = 0;  // where the horizontal step starts

  if (pen.placed) {
    struct Step {
      Vertical kind;
      std::size_t size;
      int column;
    };
    Step steps[3];
    int n = 0;
    const int dy = y - pen.y;
    if (dy == 0) {
      steps[n++] = {Vertical::None, 0, pen.x};
    } else if (dy == -1) {
      steps[n++] = {Vertical::ReverseIndex, 2, pen.x};
    } else if (dy == 1) {
      steps[n++] = {Vertical::Index, 2, pen.x};
      steps[n++] = {Vertical::NextLine, 2, 0};
    } else {
      steps[n++] = {dy < 0 ? Vertical::Up : Vertical::Down, codes::move_size(std::abs(dy)), pen.x};
    }
    for (int i = 0; i < n; ++i) {
      const Step& s = steps[i];
      if (s.size >= best) continue;
      const std::size_t limit = best - s.size;
      std::size_t h = kImpossible;
      Horizontal form = Horizontal::None;
      auto consider = [&](Horizontal f, std::size_t size) {
        if (size < h) {
          h = size;
          form = f;
        }
      };
      const int dx = x - s.column;
      if (dx == 0) {
        consider(Horizontal::None, 0);
      } else if (dx > 0) {
        consider(Horizontal::Right, codes::move_size(dx));
        consider(Horizontal::Rewrite, rewrite_size(s.column, x, y, pen, limit));
      } else {
        consider(Horizontal::Left, codes::move_size(-dx));
        consider(Horizontal::Backspace, static_cast<std::size_t>(-dx));
        consider(x == 0 ? Horizontal::Return : Horizontal::ReturnRight,
                 1 + (x > 0 ? codes::move_size(x) : 0));
      }
      if (h < limit) {
        best = s.size + h;
        vertical = s.kind;
        horizontal = form;
        from = s.column;
      }
    }
  }

  switch (vertical) {
    case Vertical::Absolute:
      codes::append_position(out, x, y);
      break;
    case Vertical::None:
      break;
    case Vertical::Up:
      codes::append_move(out, pen.y - y, 'A');
      break;
    case Vertical::Down:
      codes::append_move(out, y - pen.y, 'B');
      break;
    case Vertical::ReverseIndex:
      out += codes::kReverseIndex;
      break;
    case Vertical::Index:
      out += codes::kIndex;
      break;
    case Vertical::NextLine:
      out += codes::kNextLine;
      break;
  }
  if (vertical != Vertical::Absolute) {
    switch (horizontal) {
      case Horizontal::None:
        break;
      case Horizontal::Right:
        codes::append_move(out, x - from, 'C');
        break;
      case Horizontal::Left:
        codes::append_move(out, from - x, 'D');
        break;
      case Horizontal::Backspace:
        out.append(static_cast<std::size_t>(from - x), codes::kBackspace);
        break;
      case Horizontal::Return:
        out += codes::kCarriageReturn;
        break;
      case Horizontal::ReturnRight:
        out += codes::kCarriageReturn;
        codes::append_move(out, x, 'C');
        break;
      case Horizontal::Rewrite:
        rewrite(from, x, y, out);
        break;
    }
  }
  pen.x = x;
  pen.y = y;
  pen.placed = true;
}

// Bytes it takes to step over cells [from, to) of row y by writing them
// again as they are, which needs the pen's colours to be theirs; kImpossible
// when it cannot, or when it costs `limit` or more.
std::size_t Renderer::rewrite_size(int from, int to, int y, const Pen& pen,
                                   std::size_t limit) const {
  std::size_t size = 0;
  for (int x = from; x < to; ++x) {
    const Look look = showing(x, y);
    if (look.bg != pen.bg) return kImpossible;
    if (look.glyph != ' ' && look.fg != pen.fg) return kImpossible;
    size += cp850_utf8(look.glyph).size();
    if (size >= limit) return kImpossible;
  }
  return size;
}

void Renderer::rewrite(int from, int to, int y, std::string& out) const {
  for (int x = from; x < to; ++x) out += cp850_utf8(showing(x, y).glyph);
}

void Renderer::set_colours(Look look, Pen& pen, std::string& out) {
  int fg = 0;
  int bg = 0;
  if (pen.bg != look.bg) {
    bg = codes::sgr_background(look.bg);
    pen.bg = look.bg;
  }
  if (look.glyph != ' ' && pen.fg != look.fg) {
    fg = codes::sgr_foreground(look.fg);
    pen.fg = look.fg;
  }
  codes::append_sgr(out, fg, bg);
}

void Renderer::put(Look look, int x, Pen& pen, std::string& out) const {
  set_colours(look, pen, out);
  out += cp850_utf8(look.glyph);
  // Past the last column the terminal's cursor is wherever its wrap rules
  // leave it; the next move has to be absolute.
  if (x + 1 < cols_) {
    pen.x = x + 1;
  } else {
    pen.placed = false;
  }
}

void Renderer::place_cursor(const ScreenBuffer& buffer, Pen& pen, std::string& out) {
  const CursorState& cursor = buffer.cursor();
  if (cursor.visible && cursor.x < width_ && cursor.y < height_) {
    move_to(cursor.x, cursor.y, pen, out);
    if (pen.cursor_shown != 1) {
      out += codes::kShowCursor;
      pen.cursor_shown = 1;
    }
  } else if (pen.cursor_shown != 0) {
    out += codes::kHideCursor;
    pen.cursor_shown = 0;
  }
}

}  // namespace emu
