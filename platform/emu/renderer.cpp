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
  if (valid_) {
    plan_changes(buffer);
  } else {
    reset(buffer, cols, rows, width, height);
    plan_first_frame(buffer);
  }
  out += frame_.best.bytes;
  apply(frame_.best);
  place_cursor(buffer, known_.pen, out);
}

void Renderer::reset(const ScreenBuffer& buffer, int cols, int rows, int width, int height) {
  cols_ = cols;
  rows_ = rows;
  width_ = width;
  height_ = height;
  const std::size_t cells = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  known_.shown.assign(cells, kBlack);
  known_.seen.assign(cells, Cell{});
  frame_.drawn.assign(cells, 0);
  frame_.drawn_look.assign(cells, kBlack);
  frame_.stamp = 0;
  known_.pen = Pen{};
  valid_ = true;
  known_.row_versions.resize(static_cast<std::size_t>(height_));
  for (int y = 0; y < height_; ++y) {
    std::copy_n(&buffer.cell(0, y), width_, &known_.seen[at(0, y)]);
    known_.row_versions[static_cast<std::size_t>(y)] = buffer.row_version(y);
  }
}

void Renderer::plan_first_frame(const ScreenBuffer& buffer) {
  // Nothing is known of the terminal; the frame starts with a clear.
  find_all(buffer);
  draw(frame_.all, true, frame_.best);
  if (group_by_colour(frame_.all, std::nullopt, frame_.grouped))
    keep_if_shorter(frame_.grouped, true);
}

void Renderer::plan_changes(const ScreenBuffer& buffer) {
  find_changes(buffer);
  if (frame_.changes.empty()) {
    frame_.best.covers = &frame_.changes;
    frame_.best.clear = false;
    frame_.best.bytes.clear();
    frame_.best.pen = known_.pen;
    return;
  }
  draw(frame_.changes, false, frame_.best);
  // Drawn colour by colour, starting with the terminal's current one,
  // alternating colours cost one code less each time.
  const std::optional<std::uint8_t> lead =
      group_by_colour(frame_.changes, known_.pen.fg, frame_.grouped);
  if (lead) {
    keep_if_shorter(frame_.grouped, false);
    if (lead == known_.pen.fg &&
        group_by_colour(frame_.changes, std::nullopt, frame_.grouped, lead))
      keep_if_shorter(frame_.grouped, false);
  }
  if (frame_.best.bytes.size() > kOtherWaysWorthTrying) {
    find_all(buffer);
    keep_if_shorter(frame_.all, true);
    if (group_by_colour(frame_.all, known_.pen.fg, frame_.grouped))
      keep_if_shorter(frame_.grouped, true);
  }
}

void Renderer::find_changes(const ScreenBuffer& buffer) {
  frame_.changes.clear();
  for (int y = 0; y < height_; ++y) {
    std::uint64_t& version = known_.row_versions[static_cast<std::size_t>(y)];
    if (buffer.row_version(y) == version) continue;
    version = buffer.row_version(y);
    const Cell* row = &buffer.cell(0, y);
    Cell* seen = &known_.seen[at(0, y)];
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
        if (look != known_.shown[at(i, y)])
          frame_.changes.push_back(
              Change{i, y, look, static_cast<std::uint8_t>(row[i].attr & 0x0F)});
      }
    }
  }
}

void Renderer::find_all(const ScreenBuffer& buffer) {
  frame_.all.clear();
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      const Cell& cell = buffer.cell(x, y);
      const Look look = look_of(cell);
      if (look != kBlack || !erases_in_colour_)
        frame_.all.push_back(Change{x, y, look, static_cast<std::uint8_t>(cell.attr & 0x0F)});
    }
  }
}

std::optional<std::uint8_t> Renderer::group_by_colour(const Changes& in,
                                                      std::optional<std::uint8_t> first,
                                                      Changes& out,
                                                      std::optional<std::uint8_t> unless_first) {
  std::array<int, 16> count{};
  std::array<int, 16> appeared{};  // each colour's place in order of appearance
  std::array<std::uint8_t, 16> colours{};
  std::size_t n = 0;
  for (const Change& c : in) {
    if (count[c.group]++ == 0) {
      appeared[c.group] = static_cast<int>(n);
      colours[n++] = c.group;
    }
  }
  if (n < 2) return std::nullopt;
  const auto end = colours.begin() + static_cast<std::ptrdiff_t>(n);
  // The most frequent first, ties in order of appearance.
  std::sort(colours.begin(), end, [&](std::uint8_t a, std::uint8_t b) {
    return count[a] != count[b] ? count[a] > count[b] : appeared[a] < appeared[b];
  });
  if (first) {
    const auto it = std::find(colours.begin(), end, *first);
    if (it != end) std::rotate(colours.begin(), it, it + 1);
  }
  if (colours[0] == unless_first) return std::nullopt;
  // Nothing new when the changes come in these groups already.
  std::size_t group = 0;
  bool grouped = true;
  for (const Change& c : in) {
    while (group < n && c.group != colours[group]) ++group;
    if (group == n) {
      grouped = false;
      break;
    }
  }
  if (grouped) return std::nullopt;
  out.clear();
  for (auto it = colours.begin(); it != end; ++it) {
    for (const Change& c : in)
      if (c.group == *it) out.push_back(c);
  }
  return colours[0];
}

void Renderer::next_stamp() {
  if (++frame_.stamp != 0) return;
  // Wrapped round: no cell may keep a stamp that could come again.
  std::fill(frame_.drawn.begin(), frame_.drawn.end(), 0);
  frame_.stamp = 1;
}

void Renderer::draw(const Changes& changes, bool clear, Plan& p) {
  next_stamp();
  frame_.clearing = clear;
  p.clear = clear;
  // A clearing plan draws every cell that is not blank on black, any other
  // the cells that changed: in some order, but those and no others.
  p.covers = clear ? &frame_.all : &frame_.changes;
  p.bytes.clear();
  p.pen = known_.pen;
  if (clear) {
    if (!p.pen.bg) {
      // Nothing known of the terminal's attributes or cursor: all reset.
      p.bytes = codes::kClearToBlack;
      p.pen.x = 0;
      p.pen.y = 0;
      p.pen.placed = true;
    } else {
      // The erase fills with the current background, and leaves the
      // cursor where it is.
      codes::append_sgr(p.bytes, 0, *p.pen.bg != 0 ? codes::sgr_background(0) : 0);
      p.bytes += codes::kEraseDisplay;
    }
    p.pen.bg = 0;
  }
  for (const Change& c : changes) {
    move_to(c.x, c.y, p.pen, p.bytes);
    put(c.look, c.x, p.pen, p.bytes);
    const std::size_t i = at(c.x, c.y);
    frame_.drawn[i] = frame_.stamp;
    frame_.drawn_look[i] = c.look;
  }
}

void Renderer::keep_if_shorter(const Changes& changes, bool clear) {
  draw(changes, clear, frame_.other);
  if (frame_.other.bytes.size() < frame_.best.bytes.size()) std::swap(frame_.best, frame_.other);
}

void Renderer::apply(const Plan& plan) {
  if (plan.clear) std::fill(known_.shown.begin(), known_.shown.end(), kBlack);
  if (plan.covers)
    for (const Change& c : *plan.covers) known_.shown[at(c.x, c.y)] = c.look;
  known_.pen = plan.pen;
  // From here on the cells show what known_.shown says.
  frame_.clearing = false;
  next_stamp();
}

void Renderer::move_to(int x, int y, Pen& pen, std::string& out) const {
  if (pen.placed && pen.x == x && pen.y == y) return;
  write_move(choose_move(x, y, pen), x, y, pen, out);
  pen.x = x;
  pen.y = y;
  pen.placed = true;
}

Renderer::Move Renderer::choose_move(int x, int y, const Pen& pen) const {
  Move best{Vertical::Absolute, Horizontal::None, 0, codes::position_size(x, y)};
  if (!pen.placed) return best;

  // The steps to the row, each with its size and the column it leaves.
  struct Step {
    Vertical kind;
    std::size_t size;
    int column;
  };
  Step steps[2];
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
    const Step& step = steps[i];
    if (step.size >= best.size) continue;
    const std::optional<Move> along =
        choose_horizontal(step.column, x, y, pen, best.size - step.size);
    if (along) best = Move{step.kind, along->horizontal, step.column, step.size + along->size};
  }
  return best;
}

std::optional<Renderer::Move> Renderer::choose_horizontal(int from, int x, int y, const Pen& pen,
                                                          std::size_t limit) const {
  Move best{Vertical::None, Horizontal::None, from, kImpossible};
  auto consider = [&](Horizontal form, std::size_t size) {
    if (size < best.size) {
      best.horizontal = form;
      best.size = size;
    }
  };
  const int dx = x - from;
  if (dx == 0) {
    consider(Horizontal::None, 0);
  } else if (dx > 0) {
    consider(Horizontal::Right, codes::move_size(dx));
    consider(Horizontal::Rewrite, rewrite_size(from, x, y, pen, limit));
  } else {
    consider(Horizontal::Left, codes::move_size(-dx));
    consider(Horizontal::Backspace, static_cast<std::size_t>(-dx));
    consider(x == 0 ? Horizontal::Return : Horizontal::ReturnRight,
             1 + (x > 0 ? codes::move_size(x) : 0));
  }
  if (best.size >= limit) return std::nullopt;
  return best;
}

void Renderer::write_move(const Move& move, int x, int y, const Pen& pen, std::string& out) const {
  switch (move.vertical) {
    case Vertical::Absolute:
      codes::append_position(out, x, y);
      return;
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
  switch (move.horizontal) {
    case Horizontal::None:
      break;
    case Horizontal::Right:
      codes::append_move(out, x - move.from, 'C');
      break;
    case Horizontal::Left:
      codes::append_move(out, move.from - x, 'D');
      break;
    case Horizontal::Backspace:
      out.append(static_cast<std::size_t>(move.from - x), codes::kBackspace);
      break;
    case Horizontal::Return:
      out += codes::kCarriageReturn;
      break;
    case Horizontal::ReturnRight:
      out += codes::kCarriageReturn;
      codes::append_move(out, x, 'C');
      break;
    case Horizontal::Rewrite:
      rewrite(move.from, x, y, out);
      break;
  }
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
    size += glyph_(look.glyph).size();
    if (size >= limit) return kImpossible;
  }
  return size;
}

void Renderer::rewrite(int from, int to, int y, std::string& out) const {
  for (int x = from; x < to; ++x) out += glyph_(showing(x, y).glyph);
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
  out += glyph_(look.glyph);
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
    if (pen.cursor_shown != true) {
      out += codes::kShowCursor;
      pen.cursor_shown = true;
    }
  } else if (pen.cursor_shown != false) {
    out += codes::kHideCursor;
    pen.cursor_shown = false;
  }
}

}  // namespace emu
