// A program of random console calls, the same on every console it is built
// for. From a seed it draws a sequence of calls of the console API the
// toolkit and the game use, with arguments aimed at the edges (the last row
// and column, one cell past them, negative and far-away cells, lengths that
// run past the end of the buffer, every byte and every attribute), makes
// them, and reports on standard error, per call, what it returned and what
// it handed back; after the last call the whole buffer (every cell's byte
// and attribute), the cursor, the current attribute and whatever is left in
// the input queue. Jobs and the report as in program.h.
#include <iostream>

#include "program.h"

namespace {

using fidelity::describe;
using fidelity::pick_coordinate;
using fidelity::Report;
using fidelity::Rng;
using fidelity::Size;

enum class Op {
  SetCursorPosition,
  SetTextAttribute,
  Write,
  FillCharacter,
  FillAttribute,
  ReadCharacter,
  ReadAttribute,
  GetCursorInfo,
  SetCursorInfo,
  GetBufferInfo,
  WriteInput,
  PeekInput,
  ReadInput,
};

const char* name(Op op) {
  switch (op) {
    case Op::SetCursorPosition:
      return "SetConsoleCursorPosition";
    case Op::SetTextAttribute:
      return "SetConsoleTextAttribute";
    case Op::Write:
      return "WriteStdout";
    case Op::FillCharacter:
      return "FillConsoleOutputCharacterA";
    case Op::FillAttribute:
      return "FillConsoleOutputAttribute";
    case Op::ReadCharacter:
      return "ReadConsoleOutputCharacterA";
    case Op::ReadAttribute:
      return "ReadConsoleOutputAttribute";
    case Op::GetCursorInfo:
      return "GetConsoleCursorInfo";
    case Op::SetCursorInfo:
      return "SetConsoleCursorInfo";
    case Op::GetBufferInfo:
      return "GetConsoleScreenBufferInfo";
    case Op::WriteInput:
      return "WriteConsoleInputA";
    case Op::PeekInput:
      return "PeekConsoleInputA";
    case Op::ReadInput:
      return "ReadConsoleInputA";
  }
  return "?";
}

struct Step {
  Op op = Op::GetBufferInfo;
  COORD at{0, 0};
  DWORD length = 0;
  WORD value = 0;                     // attribute, or the fill character
  DWORD cursor_size = 0;              // SetCursorInfo
  BOOL visible = FALSE;               // SetCursorInfo
  bool one_by_one = false;            // Write: a byte per write, or the whole run at once
  std::string bytes;                  // Write
  std::vector<INPUT_RECORD> records;  // WriteInput
};

COORD pick_cell(Rng& rng, Size size) {
  return COORD{pick_coordinate(rng, size.width), pick_coordinate(rng, size.height)};
}

// Fills start inside more often: one that starts outside ends the
// comparison of its seed wherever the two consoles part ways over it.
COORD pick_fill_cell(Rng& rng, Size size) {
  if (rng.percent(92))
    return COORD{static_cast<SHORT>(rng.below(static_cast<std::uint32_t>(size.width))),
                 static_cast<SHORT>(rng.below(static_cast<std::uint32_t>(size.height)))};
  return pick_cell(rng, size);
}

// Lengths from nothing to past the buffer's end, counted from `at` where it
// lies inside. Reads stay within `cap`, the room the program has for them.
DWORD pick_length(Rng& rng, Size size, COORD at, bool read) {
  const bool inside = at.X >= 0 && at.Y >= 0 && at.X < size.width && at.Y < size.height;
  const std::uint32_t left =
      inside ? size.cells() - static_cast<std::uint32_t>(at.Y * size.width + at.X) : size.cells();
  const std::uint32_t r = rng.below(100);
  if (r < 10) return 0;
  if (r < 22) return 1;
  if (r < 45) return rng.below(static_cast<std::uint32_t>(size.width) * 2) + 1;
  if (r < 57) return left;
  if (r < 67) return left + 1 + rng.below(3);
  if (r < 90) return rng.below(size.cells() + static_cast<std::uint32_t>(size.width) * 2);
  if (read) return size.cells() + static_cast<std::uint32_t>(size.width);
  return rng.percent(50) ? 0xFFFFFFFFu : 0x80000000u + rng.below(1000);
}

WORD pick_attribute(Rng& rng) {
  return static_cast<WORD>(rng.percent(50) ? rng.below(0x10000) : rng.below(0x100));
}

unsigned char pick_byte(Rng& rng) {
  static const unsigned char controls[] = {'\r', '\n', '\b', '\t', '\a'};
  if (rng.percent(30)) return controls[rng.below(5)];
  return static_cast<unsigned char>(rng.below(256));
}

INPUT_RECORD pick_record(Rng& rng) {
  INPUT_RECORD r;
  std::memset(&r, 0, sizeof r);
  const std::uint32_t kind = rng.below(100);
  if (kind < 60) {
    r.EventType = KEY_EVENT;
    KEY_EVENT_RECORD& k = r.Event.KeyEvent;
    k.bKeyDown = rng.percent(50) ? TRUE : FALSE;
    k.wRepeatCount = static_cast<WORD>(rng.below(4));
    k.wVirtualKeyCode = static_cast<WORD>(rng.percent(80) ? rng.below(256) : rng.below(0x10000));
    k.wVirtualScanCode = static_cast<WORD>(rng.below(128));
    k.uChar.AsciiChar = static_cast<CHAR>(rng.below(256));
    // Ctrl+C pressed is the console's signal to end the program where
    // input is processed, as it is by default on Windows: never pressed
    // here, only let go of.
    if (k.bKeyDown && k.uChar.AsciiChar == 3) k.uChar.AsciiChar = 'c';
    k.dwControlKeyState = static_cast<DWORD>(rng.below(0x200));
  } else if (kind < 70) {
    r.EventType = MOUSE_EVENT;
    MOUSE_EVENT_RECORD& m = r.Event.MouseEvent;
    m.dwMousePosition =
        COORD{static_cast<SHORT>(rng.below(100)), static_cast<SHORT>(rng.below(50))};
    m.dwButtonState = static_cast<DWORD>(rng.below(8));
    m.dwControlKeyState = static_cast<DWORD>(rng.below(0x200));
    m.dwEventFlags = static_cast<DWORD>(rng.below(16));
  } else if (kind < 80) {
    r.EventType = WINDOW_BUFFER_SIZE_EVENT;
    r.Event.WindowBufferSizeEvent.dwSize =
        COORD{static_cast<SHORT>(rng.below(200)), static_cast<SHORT>(rng.below(100))};
  } else if (kind < 90) {
    r.EventType = MENU_EVENT;
    r.Event.MenuEvent.dwCommandId = static_cast<unsigned int>(rng.below(0x10000));
  } else {
    r.EventType = FOCUS_EVENT;
    r.Event.FocusEvent.bSetFocus = rng.percent(50) ? TRUE : FALSE;
  }
  return r;
}

std::vector<Step> generate(std::uint64_t seed, Size size, int count) {
  Rng rng(seed * 0x100000001B3ull + 0x5EED);
  std::vector<Step> steps;
  for (int i = 0; i < count; ++i) {
    Step s;
    const std::uint32_t r = rng.below(100);
    if (r < 14) {
      s.op = Op::SetCursorPosition;
      s.at = pick_cell(rng, size);
    } else if (r < 22) {
      s.op = Op::SetTextAttribute;
      s.value = pick_attribute(rng);
    } else if (r < 40) {
      s.op = Op::Write;
      s.one_by_one = rng.percent(50);
      const int n = rng.between(1, 24);
      for (int j = 0; j < n; ++j) s.bytes.push_back(static_cast<char>(pick_byte(rng)));
    } else if (r < 46) {
      s.op = Op::FillCharacter;
      s.at = pick_fill_cell(rng, size);
      s.length = pick_length(rng, size, s.at, false);
      s.value = static_cast<WORD>(rng.below(256));
    } else if (r < 52) {
      s.op = Op::FillAttribute;
      s.at = pick_fill_cell(rng, size);
      s.length = pick_length(rng, size, s.at, false);
      s.value = pick_attribute(rng);
    } else if (r < 59) {
      s.op = Op::ReadCharacter;
      s.at = pick_cell(rng, size);
      s.length = pick_length(rng, size, s.at, true);
    } else if (r < 65) {
      s.op = Op::ReadAttribute;
      s.at = pick_cell(rng, size);
      s.length = pick_length(rng, size, s.at, true);
    } else if (r < 69) {
      s.op = Op::GetCursorInfo;
    } else if (r < 75) {
      s.op = Op::SetCursorInfo;
      const std::uint32_t k = rng.below(10);
      s.cursor_size = k < 2 ? 0 : k < 4 ? 100 + (k - 2) : k == 4 ? 1 : rng.below(102);
      s.visible =
          rng.percent(90) ? static_cast<BOOL>(rng.below(2)) : static_cast<BOOL>(rng.between(2, 9));
    } else if (r < 79) {
      s.op = Op::GetBufferInfo;
    } else if (r < 87) {
      s.op = Op::WriteInput;
      const int n = rng.between(1, 3);
      for (int j = 0; j < n; ++j) s.records.push_back(pick_record(rng));
    } else if (r < 92) {
      s.op = Op::PeekInput;
    } else {
      s.op = Op::ReadInput;
    }
    steps.push_back(std::move(s));
  }
  return steps;
}

// What the read calls write beyond the count they report, if anything.
constexpr unsigned char kUntouched = 0xA5;

class Program : public fidelity::Console {
 public:
  using Console::Console;

  void run(Report& r, int index, const Step& s) {
    r.add("%d %s", index, name(s.op));
    DWORD n = 0xDEADBEEF;
    BOOL ok = FALSE;
    switch (s.op) {
      case Op::SetCursorPosition:
        ok = SetConsoleCursorPosition(out_, s.at);
        r.add("(%d,%d) = %d", s.at.X, s.at.Y, ok);
        break;
      case Op::SetTextAttribute:
        ok = SetConsoleTextAttribute(out_, s.value);
        r.add("(%04x) = %d", s.value, ok);
        break;
      case Op::Write:
        r.add("(%s ", s.one_by_one ? "bytes" : "string");
        r.hex_bytes(reinterpret_cast<const unsigned char*>(s.bytes.data()),
                    static_cast<std::uint32_t>(s.bytes.size()));
        if (s.one_by_one) {
          for (char c : s.bytes) std::cout << c;
        } else {
          std::cout << s.bytes;
        }
        std::cout.flush();
        r.add(") good=%d", std::cout.good() ? 1 : 0);
        break;
      case Op::FillCharacter:
        ok = FillConsoleOutputCharacterA(out_, static_cast<CHAR>(s.value), s.length, s.at, &n);
        r.add("(%02x,%" PRIu32 ",%d,%d) = %d n=%" PRIu32, s.value,
              static_cast<std::uint32_t>(s.length), s.at.X, s.at.Y, ok,
              static_cast<std::uint32_t>(n));
        break;
      case Op::FillAttribute:
        ok = FillConsoleOutputAttribute(out_, s.value, s.length, s.at, &n);
        r.add("(%04x,%" PRIu32 ",%d,%d) = %d n=%" PRIu32, s.value,
              static_cast<std::uint32_t>(s.length), s.at.X, s.at.Y, ok,
              static_cast<std::uint32_t>(n));
        break;
      case Op::ReadCharacter: {
        std::memset(chars_.data(), kUntouched, chars_.size());
        ok = ReadConsoleOutputCharacterA(out_, reinterpret_cast<CHAR*>(chars_.data()), s.length,
                                         s.at, &n);
        r.add("(%" PRIu32 ",%d,%d) = %d n=%" PRIu32 " ", static_cast<std::uint32_t>(s.length),
              s.at.X, s.at.Y, ok, static_cast<std::uint32_t>(n));
        const std::uint32_t shown = n <= s.length ? n : s.length;
        r.hex_bytes(chars_.data(), shown);
        r.add(" beyond=%d", touched_beyond(shown) ? 1 : 0);
        break;
      }
      case Op::ReadAttribute: {
        std::memset(attrs_.data(), kUntouched, attrs_.size() * sizeof(WORD));
        ok = ReadConsoleOutputAttribute(out_, attrs_.data(), s.length, s.at, &n);
        r.add("(%" PRIu32 ",%d,%d) = %d n=%" PRIu32 " ", static_cast<std::uint32_t>(s.length),
              s.at.X, s.at.Y, ok, static_cast<std::uint32_t>(n));
        const std::uint32_t shown = n <= s.length ? n : s.length;
        for (std::uint32_t i = 0; i < shown; ++i) r.add("%04x", attrs_[i]);
        bool beyond = false;
        for (std::size_t i = shown; i < attrs_.size(); ++i)
          beyond = beyond || attrs_[i] != (kUntouched << 8 | kUntouched);
        r.add(" beyond=%d", beyond ? 1 : 0);
        break;
      }
      case Op::GetCursorInfo:
        cursor_info(r);
        break;
      case Op::SetCursorInfo: {
        const CONSOLE_CURSOR_INFO info{s.cursor_size, s.visible};
        ok = SetConsoleCursorInfo(out_, &info);
        r.add("(%" PRIu32 ",%d) = %d", static_cast<std::uint32_t>(s.cursor_size), s.visible, ok);
        break;
      }
      case Op::GetBufferInfo:
        buffer_info(r);
        break;
      case Op::WriteInput:
        ok = WriteConsoleInputA(in_, s.records.data(), static_cast<DWORD>(s.records.size()), &n);
        r.add("(");
        for (const INPUT_RECORD& rec : s.records) describe(r, rec);
        r.add(" ) = %d n=%" PRIu32, ok, static_cast<std::uint32_t>(n));
        break;
      case Op::PeekInput:
        peek(r);
        break;
      case Op::ReadInput:
        // As the toolkit does: a read only right after a peek that saw an
        // event, so that it never waits.
        if (peek(r) == 1) read(r);
        break;
    }
    r.add("\n");
  }

 private:
  bool touched_beyond(std::uint32_t shown) const {
    for (std::size_t i = shown; i < chars_.size(); ++i)
      if (chars_[i] != kUntouched) return true;
    return false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  platform::prepare_stdout();
  return fidelity::run_jobs<Program>(argc, argv, generate);
}
