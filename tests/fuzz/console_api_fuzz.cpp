// Arbitrary calls of the console API on the emulated console: arbitrary
// coordinates, lengths, attributes and output bytes. Nothing may crash, a
// failing call must change nothing, and the buffer's invariants must hold
// after every call.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <vector>

#include "console_api.h"
#include "emu/testing/test_hooks.h"

namespace {

// Turns the fuzz bytes into typed arguments. Reading past the end yields zeros instead of failing,
// so a call begun with the last byte still gets all its arguments, and the loop then ends because
// empty() has become true.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return pos_ >= size_; }
  std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  std::uint16_t word() { return static_cast<std::uint16_t>(byte() | byte() << 8); }
  std::uint32_t dword() { return static_cast<std::uint32_t>(word() | word() << 16); }
  COORD coord() { return COORD{static_cast<SHORT>(word()), static_cast<SHORT>(word())}; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// What a call may not change when it fails: the cells (seen through the
// buffer's dirty flag, which every cell change sets), the cursor and the
// current attribute.
struct State {
  emu::CursorState cursor;
  std::uint16_t attribute;

  // Clears the dirty flag as well as copying, so the flag afterwards speaks only of what came
  // later. Take the snapshot right before the call it is to judge.
  static State of(emu::ScreenBuffer& b) {
    b.clear_dirty();
    return State{b.cursor(), b.attribute()};
  }
  bool unchanged(const emu::ScreenBuffer& b) const {
    return !b.dirty() && cursor.x == b.cursor().x && cursor.y == b.cursor().y &&
           cursor.size == b.cursor().size && cursor.visible == b.cursor().visible &&
           attribute == b.attribute();
  }
};

// Aborts rather than using assert, so the checks also work in builds with NDEBUG, and the fuzzer
// sees a crash.
void check(bool ok) {
  if (!ok) std::abort();
}

void check_invariants(const emu::ScreenBuffer& b, int width, int height) {
  check(b.width() == width && b.height() == height);
  check(b.contains(b.cursor().x, b.cursor().y));
  check(b.cursor().size >= 1 && b.cursor().size <= 100);
}

bool inside(const emu::ScreenBuffer& b, COORD c) { return b.contains(c.X, c.Y); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  // Widths run from 1 to 100 and heights from 1 to 60: a byte of 255 gives a width of 1 + 55 = 56.
  const int width = 1 + in.byte() % 100;
  const int height = 1 + in.byte() % 60;
  emu::test::reset_console(width, height);
  emu::ScreenBuffer& b = emu::test::screen();
  // The checks use the size the buffer really has, which may be larger than the one asked for.
  const int w = b.width(), h = b.height();  // never below the minimum
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  std::vector<char> chars(4096);
  std::vector<WORD> attrs(4096);

  while (!in.empty()) {
    const State before = State::of(b);
    const std::uint8_t op = in.byte() % 9;
    BOOL ok = TRUE;
    DWORD n = 0;
    COORD at{0, 0};
    switch (op) {
      case 0:
        at = in.coord();
        ok = SetConsoleCursorPosition(out, at);
        break;
      case 1:
        ok = SetConsoleTextAttribute(out, in.word());
        break;
      case 2: {
        at = in.coord();
        // At most 4095, so a read never asks for more than the vector holds.
        const DWORD len = in.word() % chars.size();
        ok = ReadConsoleOutputCharacterA(out, chars.data(), len, at, &n);
        check(n <= len);
        // A read must leave the screen alone even when it succeeds, so this does not wait for the
        // failure check below.
        check(before.unchanged(b));
        break;
      }
      case 3: {
        at = in.coord();
        const DWORD len = in.word() % attrs.size();
        ok = ReadConsoleOutputAttribute(out, attrs.data(), len, at, &n);
        check(n <= len);
        check(before.unchanged(b));
        break;
      }
      case 4: {
        at = in.coord();
        // The full 32-bit range is allowed here because a fill takes no caller's array; the count
        // written must still stay within the w * h cells.
        const DWORD len = in.dword();
        ok = FillConsoleOutputCharacterA(out, static_cast<CHAR>(in.byte()), len, at, &n);
        check(n <= len && n <= static_cast<DWORD>(w * h));
        break;
      }
      case 5: {
        at = in.coord();
        const DWORD len = in.dword();
        ok = FillConsoleOutputAttribute(out, in.word(), len, at, &n);
        check(n <= len && n <= static_cast<DWORD>(w * h));
        break;
      }
      case 6: {
        // Sizes 0 to 127 fall on both sides of the valid range: 0 and 101 must be refused, 1 and
        // 100 accepted.
        CONSOLE_CURSOR_INFO info{in.dword() % 128, static_cast<BOOL>(in.byte() & 1)};
        ok = SetConsoleCursorInfo(out, &info);
        check((ok != FALSE) == (info.dwSize >= 1 && info.dwSize <= 100));
        break;
      }
      case 7: {
        const std::uint8_t count = in.byte() % 64;
        // Stream output has no result to test, so ok stays TRUE and only the invariants judge it.
        for (std::uint8_t i = 0; i < count; ++i) std::cout << static_cast<char>(in.byte());
        break;
      }
      case 8: {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        check(GetConsoleScreenBufferInfo(out, &info) != FALSE);
        check(info.dwSize.X == w && info.dwSize.Y == h);
        check(info.dwCursorPosition.X == b.cursor().x && info.dwCursorPosition.Y == b.cursor().y);
        break;
      }
    }
    // Calls that name a cell fail exactly when it lies outside the buffer.
    if (op == 0 || (op >= 2 && op <= 5)) check((ok != FALSE) == inside(b, at));
    // This also covers a refused cursor size, which the cell rule above leaves out.
    if (!ok) check(before.unchanged(b));
    check_invariants(b, w, h);
  }
  return 0;
}
