#include "renderer.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>

#include "cp850.h"
#include "terminal_codes.h"

namespace emu {
namespace {

// A frame longer than this may be cheaper drawn another way (grouped by
// colour, or as a clear and repaint after the screen was wiped); shorter
// ones hardly ever are.
constexpr std::size_t kOtherWaysWorthTrying = 64;

constexpr std::size_t kImpossible = std::numeric_limits<std::size_t>::max();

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

  Attempt best;
  if (!valid_) {
    // Nothing is known of the terminal; the frame starts with a clear.
    cols_ = cols;
    rows_ = rows;
    width_ = width;
    height_ = height;
    pen_ = Pen{};
    valid_ = true;
    best = attempt(buffer, true, false);
    Attempt grouped = attempt(buffer, true, true);
    if (grouped.bytes.size() < best.bytes.size()) best = std::move(grouped);
  } else {
    best = attempt(buffer, false, false);
    if (best.bytes.size() > kOtherWaysWorthTrying) {
      for (const bool clear : {false, true}) {
        for (const bool by_colour : {false, true}) {
          if (!clear && !by_colour) continue;
          Attempt other = attempt(buffer, clear, by_colour);
          if (other.bytes.size() < best.bytes.size()) best = std::move(other);
        }
      }
    }
  }
  out += best.bytes;
  pen_ = best.pen;
  shown_ = std::move(best.screen);
  place_cursor(buffer, pen_, out);
}

Renderer::Attempt Renderer::attempt(const ScreenBuffer& buffer, bool clear, bool by_colour) const {
  Attempt a;
  a.pen = pen_;
  if (clear) {
    a.bytes = codes::kClearToBlack;
    a.pen.x = 0;
    a.pen.y = 0;
    a.pen.placed = true;
    a.pen.fg = -1;
    a.pen.bg = 0;
    a.screen.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), kBlack);
  } else {
    a.screen = shown_;
  }
  if (!by_colour) {
    paint(buffer, true, -1, a);
    return a;
  }
  std::array<int, 16> count{};
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      const Look want = look_of(buffer.cell(x, y));
      if (want.glyph != ' ' && !(want == a.screen[at(x, y)])) ++count[want.fg];
    }
  }
  std::array<int, 16> colours{};
  for (int c = 0; c < 16; ++c) colours[static_cast<std::size_t>(c)] = c;
  std::stable_sort(colours.begin(), colours.end(), [&count](int p, int q) {
    return count[static_cast<std::size_t>(p)] > count[static_cast<std::size_t>(q)];
  });
  // The blanks go with the most frequent colour, the other colours after.
  paint(buffer, true, colours[0], a);
  for (std::size_t i = 1; i < colours.size() && count[static_cast<std::size_t>(colours[i])] > 0;
       ++i)
    paint(buffer, false, colours[i], a);
  return a;
}

void Renderer::paint(const ScreenBuffer& buffer, bool blanks, int colour, Attempt& a) const {
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      const Look want = look_of(buffer.cell(x, y));
      Look& have = a.screen[at(x, y)];
      if (want == have) continue;
      if (want.glyph == ' ' ? !blanks : colour >= 0 && want.fg != colour) continue;
      move_to(a.screen, x, y, a.pen, a.bytes);
      put(want, x, a.pen, a.bytes);
      have = want;
    }
  }
}

void Renderer::move_to(const Grid& screen, int x, int y, Pen& pen, std::string& out) const {
  if (pen.placed && pen.x == x && pen.y == y) return;

  enum class Horizontal { None, Right, Left, Return, ReturnRight, Rewrite, NextLine };
  std::size_t best = codes::position_size(x, y);
  bool relative = false;
  Horizontal horizontal = Horizontal::None;
  if (pen.placed) {
    const int dy = y - pen.y;
    const int dx = x - pen.x;
    const std::size_t vertical = dy == 0 ? 0 : codes::move_size(std::abs(dy));
    std::size_t h = 0;
    Horizontal form = Horizontal::None;
    if (dx > 0) {
      h = codes::move_size(dx);
      form = Horizontal::Right;
      if (dy == 0) {
        const std::size_t rewrite = rewrite_size(screen, pen.x, x, y, pen, h);
        if (rewrite < h) {
          h = rewrite;
          form = Horizontal::Rewrite;
        }
      }
    } else if (dx < 0) {
      h = codes::move_size(-dx);
      form = Horizontal::Left;
      const std::size_t back = 1 + (x > 0 ? codes::move_size(x) : 0);
      if (back < h) {
        h = back;
        form = x > 0 ? Horizontal::ReturnRight : Horizontal::Return;
      }
    }
    if (vertical + h < best) {
      best = vertical + h;
      relative = true;
      horizontal = form;
    }
    // CR LF starts the next row whether or not the terminal's output turns
    // LF into CR LF.
    const std::size_t next_line = 2 + (x > 0 ? codes::move_size(x) : 0);
    if (dy == 1 && next_line < best) {
      relative = true;
      horizontal = Horizontal::NextLine;
    }
  }

  if (!relative) {
    codes::append_position(out, x, y);
  } else if (horizontal == Horizontal::NextLine) {
    out += codes::kNextLine;
    if (x > 0) codes::append_move(out, x, 'C');
  } else {
    if (y < pen.y) codes::append_move(out, pen.y - y, 'A');
    if (y > pen.y) codes::append_move(out, y - pen.y, 'B');
    switch (horizontal) {
      case Horizontal::None:
      case Horizontal::NextLine:
        break;
      case Horizontal::Right:
        codes::append_move(out, x - pen.x, 'C');
        break;
      case Horizontal::Left:
        codes::append_move(out, pen.x - x, 'D');
        break;
      case Horizontal::Return:
        out += codes::kCarriageReturn;
        break;
      case Horizontal::ReturnRight:
        out += codes::kCarriageReturn;
        codes::append_move(out, x, 'C');
        break;
      case Horizontal::Rewrite:
        for (int gx = pen.x; gx < x; ++gx) out += cp850_utf8(screen[at(gx, y)].glyph);
        break;
    }
  }
  pen.x = x;
  pen.y = y;
  pen.placed = true;
}

// Bytes it takes to step over cells [from, to) of row y by writing them
// again as they are, which needs the pen's colours to be theirs; kImpossible
// when it cannot, or when it costs more than `limit`.
std::size_t Renderer::rewrite_size(const Grid& screen, int from, int to, int y, const Pen& pen,
                                   std::size_t limit) const {
  std::size_t size = 0;
  for (int x = from; x < to; ++x) {
    const Look look = screen[at(x, y)];
    if (look.bg != pen.bg) return kImpossible;
    if (look.glyph != ' ' && look.fg != pen.fg) return kImpossible;
    size += cp850_utf8(look.glyph).size();
    if (size > limit) return kImpossible;
  }
  return size;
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

void Renderer::place_cursor(const ScreenBuffer& buffer, Pen& pen, std::string& out) const {
  const CursorState& cursor = buffer.cursor();
  if (cursor.visible && cursor.x < width_ && cursor.y < height_) {
    move_to(shown_, cursor.x, cursor.y, pen, out);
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
