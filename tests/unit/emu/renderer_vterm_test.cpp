// The renderer's frames fed to a real terminal emulator: after every frame
// the emulator must show what the buffer holds. Random buffers, changed a
// little or a lot between frames, catch wrong cursor arithmetic that exact
// byte tests of chosen cases would miss.
#include <gtest/gtest.h>
#include <vterm.h>

#include <memory>
#include <ostream>
#include <random>
#include <string>

#include "emu/cp850.h"
#include "emu/renderer.h"

namespace {

using emu::ScreenBuffer;

struct Emulator {
  Emulator(int cols, int rows) : vt(vterm_new(rows, cols), vterm_free) {
    vterm_set_utf8(vt.get(), 1);
    screen = vterm_obtain_screen(vt.get());
    static const VTermScreenCallbacks callbacks = [] {
      VTermScreenCallbacks c{};
      c.settermprop = [](VTermProp prop, VTermValue* val, void* user) {
        if (prop == VTERM_PROP_CURSORVISIBLE)
          static_cast<Emulator*>(user)->cursor_visible = val->boolean;
        return 1;
      };
      return c;
    }();
    vterm_screen_set_callbacks(screen, &callbacks, this);
    vterm_screen_reset(screen, 1);
  }
  void feed(const std::string& bytes) { vterm_input_write(vt.get(), bytes.data(), bytes.size()); }
  VTermScreenCell cell(int x, int y) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen, VTermPos{y, x}, &c);
    return c;
  }
  VTermPos cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt.get()), &pos);
    return pos;
  }

  std::unique_ptr<VTerm, void (*)(VTerm*)> vt;
  VTermScreen* screen = nullptr;
  bool cursor_visible = true;
};

// The emulator's palette index for a console colour: ANSI order, intense
// colours from 8 on.
int palette_index(int colour) {
  return ((colour & 1) ? 4 : 0) | (colour & 2) | ((colour & 4) ? 1 : 0) | (colour & 8);
}

int colour_index(const VTermColor& c) { return VTERM_COLOR_IS_INDEXED(&c) ? c.indexed.idx : -1; }

void expect_shows(const Emulator& vt, const ScreenBuffer& b, int cols, int rows, int frame) {
  const int width = std::min(cols, b.width());
  const int height = std::min(rows, b.height());
  int wrong = 0;
  for (int y = 0; y < height && wrong < 5; ++y) {
    for (int x = 0; x < width && wrong < 5; ++x) {
      const emu::Cell& want = b.cell(x, y);
      const VTermScreenCell got = vt.cell(x, y);
      const char32_t shown = got.chars[0] == 0 ? U' ' : static_cast<char32_t>(got.chars[0]);
      const bool blank = emu::cp850_is_blank(want.ch);
      bool same = shown == emu::cp850_code_point(want.ch) && got.width == 1 &&
                  colour_index(got.bg) == palette_index((want.attr >> 4) & 15);
      if (!blank) same = same && colour_index(got.fg) == palette_index(want.attr & 15);
      if (!same) {
        ++wrong;
        ADD_FAILURE() << "frame " << frame << ", cell (" << x << ", " << y << "): byte "
                      << int{want.ch} << " attr " << want.attr << " shown as U+" << std::hex
                      << static_cast<unsigned>(shown) << " fg " << std::dec << colour_index(got.fg)
                      << " bg " << colour_index(got.bg);
      }
    }
  }
  const emu::CursorState& c = b.cursor();
  const bool visible = c.visible && c.x < width && c.y < height;
  EXPECT_EQ(vt.cursor_visible, visible) << "frame " << frame;
  if (visible) {
    EXPECT_EQ(vt.cursor().col, c.x) << "frame " << frame;
    EXPECT_EQ(vt.cursor().row, c.y) << "frame " << frame;
  }
}

// Bytes a frame may hold below 32: ESC, BS, CR and LF, as parts of moves.
void expect_no_raw_control_bytes(const std::string& bytes, int frame) {
  for (unsigned char ch : bytes) {
    if (ch < 32 && ch != 0x1b && ch != '\b' && ch != '\r' && ch != '\n') {
      ADD_FAILURE() << "frame " << frame << " holds control byte " << int{ch};
      return;
    }
  }
}

struct View {
  int buffer_width;
  int buffer_height;
  int cols;
  int rows;
  friend std::ostream& operator<<(std::ostream& o, const View& v) {
    return o << v.buffer_width << "x" << v.buffer_height << " in " << v.cols << "x" << v.rows;
  }
};

// libvterm erases in the current background colour. A terminal that erases
// in its own default colours instead (GNU screen without defbce) is the
// same emulator with the colours put back to the default around each erase.
std::string erased_in_default_colours(const std::string& frame) {
  std::string out;
  for (std::size_t at = 0;;) {
    const std::size_t erase = frame.find("\033[2J", at);
    out.append(frame, at, erase == std::string::npos ? std::string::npos : erase - at);
    if (erase == std::string::npos) return out;
    out += "\0337\033[0m\033[2J\0338";
    at = erase + 4;
  }
}

class RendererOnATerminal : public ::testing::TestWithParam<View> {
 protected:
  void shows_the_buffer_after_every_frame(bool erases_in_colour);
};

TEST_P(RendererOnATerminal, ShowsTheBufferAfterEveryFrame) {
  shows_the_buffer_after_every_frame(true);
}

TEST_P(RendererOnATerminal, ShowsTheBufferWhereErasesAreInTheDefaultColours) {
  shows_the_buffer_after_every_frame(false);
}

void RendererOnATerminal::shows_the_buffer_after_every_frame(bool erases_in_colour) {
  const View v = GetParam();
  std::mt19937 random(1234 + v.cols * 7 + v.rows);
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  // Mostly blanks and the game's colours, with every byte and colour now and then.
  auto random_cell = [&](unsigned char& ch, std::uint16_t& attr) {
    const int kind = pick(10);
    if (kind < 4) {
      ch = ' ';
    } else if (kind < 6) {
      ch = "\xb2~\xcf\x9b"[pick(4)];
    } else {
      ch = static_cast<unsigned char>(pick(256));
    }
    attr =
        pick(3) == 0 ? static_cast<std::uint16_t>(pick(256)) : static_cast<std::uint16_t>(pick(16));
  };

  ScreenBuffer b(v.buffer_width, v.buffer_height);
  emu::Renderer r;
  r.set_erases_in_colour(erases_in_colour);
  Emulator vt(v.cols, v.rows);
  for (int frame = 0; frame < 60; ++frame) {
    const int cells = pick(4) == 0 ? b.width() * b.height() : pick(12);
    for (int i = 0; i < cells; ++i) {
      unsigned char ch;
      std::uint16_t attr;
      random_cell(ch, attr);
      std::uint32_t n = 0;
      const int x = pick(b.width());
      const int y = pick(b.height());
      b.fill_chars(x, y, 1, ch, n);
      b.fill_attrs(x, y, 1, attr, n);
    }
    if (pick(3) == 0) b.set_cursor_position(pick(b.width()), pick(b.height()));
    if (pick(4) == 0) b.set_cursor_info(25, pick(2) == 0);
    if (frame == 30) r.invalidate();

    std::string bytes;
    r.render(b, v.cols, v.rows, bytes);
    expect_no_raw_control_bytes(bytes, frame);
    vt.feed(erases_in_colour ? bytes : erased_in_default_colours(bytes));
    expect_shows(vt, b, v.cols, v.rows, frame);
    if (HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Views, RendererOnATerminal,
                         ::testing::Values(View{20, 8, 20, 8},   // the buffer fills the terminal
                                           View{24, 10, 20, 8},  // clipped to a smaller window
                                           View{16, 6, 20, 8},   // inside a larger window
                                           View{80, 31, 80, 31}));

}  // namespace
