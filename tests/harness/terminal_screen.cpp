#include "harness/terminal_screen.h"

#include <vterm.h>

#include <stdexcept>

namespace e2e {

struct TerminalScreenCallbacks {
  // Answers to queries go back to the program, as a real terminal sends them.
  static void output(const char* bytes, size_t len, void* user) {
    static_cast<TerminalScreen*>(user)->replies_.append(bytes, len);
  }

  static int settermprop(VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE) {
      static_cast<TerminalScreen*>(user)->cursor_visible_ = value->boolean != 0;
    }
    return 1;
  }
};

namespace {

const VTermScreenCallbacks kScreenCallbacks = {
    nullptr,                               // damage
    nullptr,                               // moverect
    nullptr,                               // movecursor
    TerminalScreenCallbacks::settermprop,  // settermprop
    nullptr,                               // bell
    nullptr,                               // resize
    nullptr,                               // sb_pushline
    nullptr,                               // sb_popline
};

// What libvterm keeps in the cell right of a double-width character.
constexpr std::uint32_t kWideCharContinuation = 0xFFFFFFFF;

void append_utf8(std::uint32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// libvterm keeps the 16 SGR colours as palette indexes; a colour given as
// RGB counts only when it is exactly one of the terminal's 16.
int palette_index(const VTermScreen* screen, VTermColor colour, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
    return kDefaultColour;
  }
  if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16) return colour.indexed.idx;
  vterm_screen_convert_color_to_rgb(screen, &colour);
  for (int i = 0; i < 16; ++i) {
    VTermColor entry;
    vterm_color_indexed(&entry, static_cast<uint8_t>(i));
    vterm_screen_convert_color_to_rgb(screen, &entry);
    if (entry.rgb.red == colour.rgb.red && entry.rgb.green == colour.rgb.green &&
        entry.rgb.blue == colour.rgb.blue) {
      return i;
    }
  }
  return kOtherColour;
}

// The length of `bytes` without an incomplete UTF-8 character at its end.
std::size_t complete_utf8_prefix(std::string_view bytes) {
  const std::size_t n = bytes.size();
  for (std::size_t back = 1; back <= 3 && back <= n; ++back) {
    const auto c = static_cast<unsigned char>(bytes[n - back]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t length = c >= 0xF8 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return length > back ? n - back : n;
  }
  return n;
}

// libvterm draws the characters of the second plane two columns wide: a
// character to be drawn wide is fed as one of them, and read back again.
constexpr std::uint32_t kWidePlane = 0x20000;

// Complete UTF-8 text (and the control sequences among it, which are ASCII)
// with the characters of `wide` moved to the wide plane.
std::string with_wide(std::string_view bytes, const std::u32string& wide) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (length == 1 || i + length > bytes.size()) {
      out += bytes[i++];
      continue;
    }
    std::uint32_t cp = c & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k)
      cp = cp << 6 | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
    if (wide.find(static_cast<char32_t>(cp)) != std::u32string::npos) {
      append_utf8(kWidePlane + cp, out);
    } else {
      out.append(bytes.substr(i, length));
    }
    i += length;
  }
  return out;
}

}  // namespace

TerminalScreen::TerminalScreen(int cols, int rows) : cols_(cols), rows_(rows) {
  vt_ = vterm_new(rows, cols);
  if (vt_ == nullptr) throw std::runtime_error("vterm_new failed");
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, TerminalScreenCallbacks::output, this);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
  vterm_screen_reset(screen_, 1);
}

TerminalScreen::~TerminalScreen() { vterm_free(vt_); }

void TerminalScreen::feed(std::string_view bytes) {
  // libvterm decodes every write on its own, so a character split between
  // two writes would show as two replacement characters: an incomplete
  // character at the end waits for the rest.
  held_back_.append(bytes);
  const std::size_t complete = complete_utf8_prefix(held_back_);
  if (complete > 0 && !wide_.empty()) {
    const std::string shown = with_wide(std::string_view(held_back_).substr(0, complete), wide_);
    vterm_input_write(vt_, shown.data(), shown.size());
  } else if (complete > 0) {
    vterm_input_write(vt_, held_back_.data(), complete);
  }
  held_back_.erase(0, complete);
}

std::string TerminalScreen::take_replies() {
  std::string out;
  out.swap(replies_);
  return out;
}

void TerminalScreen::resize(int cols, int rows) {
  cols_ = cols;
  rows_ = rows;
  vterm_set_size(vt_, rows, cols);
}

Cell TerminalScreen::cell(int col, int row) const {
  if (col < 0 || col >= cols_ || row < 0 || row >= rows_) {
    throw std::out_of_range("cell (" + std::to_string(col) + ", " + std::to_string(row) +
                            ") is off the screen");
  }
  VTermScreenCell raw{};
  vterm_screen_get_cell(screen_, VTermPos{row, col}, &raw);
  Cell out;
  if (raw.chars[0] == kWideCharContinuation) {
    out.text = "";  // the right half of a double-width character: its text is in the left one
  } else {
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && raw.chars[i] != 0; ++i) {
      const std::uint32_t c = raw.chars[i];
      const bool drawn_wide = !wide_.empty() && c >= kWidePlane && c < 2 * kWidePlane;
      append_utf8(drawn_wide ? c - kWidePlane : c, out.text);
    }
    if (out.text.empty()) out.text = " ";
  }
  out.fg = palette_index(screen_, raw.fg, true);
  out.bg = palette_index(screen_, raw.bg, false);
  // Reverse video shows the colours swapped; report what is seen.
  out.reverse = raw.attrs.reverse != 0;
  if (out.reverse) std::swap(out.fg, out.bg);
  return out;
}

std::string TerminalScreen::text(int col, int row, int count) const {
  std::string out;
  for (int c = col; c < col + count; ++c) out += cell(c, row).text;
  return out;
}

std::string TerminalScreen::row(int row) const { return text(0, row, cols_); }

std::string TerminalScreen::dump() const {
  std::string out;
  for (int r = 0; r < rows_; ++r) {
    std::string line = row(r);
    line.erase(line.find_last_not_of(' ') + 1);
    out += line;
    out += '\n';
  }
  return out;
}

Cursor TerminalScreen::cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return Cursor{pos.col, pos.row, cursor_visible_};
}

Pen TerminalScreen::pen() const {
  const VTermState* state = vterm_obtain_state(vt_);
  VTermValue value{};
  Pen pen;
  vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &value);
  pen.fg = palette_index(screen_, value.color, true);
  vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &value);
  pen.bg = palette_index(screen_, value.color, false);
  vterm_state_get_penattr(state, VTERM_ATTR_BOLD, &value);
  pen.bold = value.boolean != 0;
  vterm_state_get_penattr(state, VTERM_ATTR_REVERSE, &value);
  pen.reverse = value.boolean != 0;
  return pen;
}

}  // namespace e2e
