// What the fidelity programs share: the seeded numbers, the report on
// standard error, the starting console of every job, the end state (the
// whole buffer, the cursor and whatever is left in the input queue) and the
// jobs of the command line. The comparer reads every program's report the
// same way.
//
//   PROGRAM [--calls N] JOB...
//
// A job is a seed, optionally followed by the calls to keep of its
// sequence: "17" makes all of seed 17's calls, "17:0,4,9-12" only those
// (numbered as in the full sequence). Each job starts from the same console:
// blank, light grey on black, cursor visible at the top left, input empty.
// Standard output is the console under test; nothing else is written to it.
#pragma once

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console_api.h"

namespace fidelity {

// splitmix64: the same numbers from the same seed on every compiler and
// library, which the standard distributions do not promise.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 .. n-1
  std::uint32_t below(std::uint32_t n) {
    return n == 0 ? 0 : static_cast<std::uint32_t>(next() % n);
  }
  bool percent(std::uint32_t p) { return below(100) < p; }
  int between(int low, int high) {  // inclusive
    return low + static_cast<int>(below(static_cast<std::uint32_t>(high - low + 1)));
  }

 private:
  std::uint64_t state_;
};

struct Size {
  int width;
  int height;
  std::uint32_t cells() const { return static_cast<std::uint32_t>(width * height); }
};

// Cells inside, on the edges, one past them, negative and far away.
inline SHORT pick_coordinate(Rng& rng, int extent) {
  const std::uint32_t r = rng.below(100);
  if (r < 40) return static_cast<SHORT>(rng.between(0, extent - 1));
  if (r < 52) return static_cast<SHORT>(extent - 1);
  if (r < 62) return 0;
  if (r < 72) return static_cast<SHORT>(extent);
  if (r < 80) return -1;
  if (r < 87) return static_cast<SHORT>(rng.between(-32768, -2));
  if (r < 94) return static_cast<SHORT>(rng.between(extent + 1, 32767));
  return static_cast<SHORT>(rng.between(extent - 3, extent + 2));
}

class Report {
 public:
  void add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    text_ += line;
  }
  void hex_bytes(const unsigned char* data, std::uint32_t n) {
    for (std::uint32_t i = 0; i < n; ++i) add("%02x", data[i]);
  }
  void flush() {
    std::fwrite(text_.data(), 1, text_.size(), stderr);
    std::fflush(stderr);
    text_.clear();
  }

 private:
  std::string text_;
};

inline void describe(Report& out, const INPUT_RECORD& r) {
  out.add(" type=%u", r.EventType);
  switch (r.EventType) {
    case KEY_EVENT: {
      const KEY_EVENT_RECORD& k = r.Event.KeyEvent;
      out.add(" down=%d repeat=%u vk=%u scan=%u char=%02x state=%" PRIx32, k.bKeyDown,
              k.wRepeatCount, k.wVirtualKeyCode, k.wVirtualScanCode,
              static_cast<unsigned char>(k.uChar.AsciiChar),
              static_cast<std::uint32_t>(k.dwControlKeyState));
      break;
    }
    case MOUSE_EVENT: {
      const MOUSE_EVENT_RECORD& m = r.Event.MouseEvent;
      out.add(" at=%d,%d buttons=%" PRIx32 " state=%" PRIx32 " flags=%" PRIx32, m.dwMousePosition.X,
              m.dwMousePosition.Y, static_cast<std::uint32_t>(m.dwButtonState),
              static_cast<std::uint32_t>(m.dwControlKeyState),
              static_cast<std::uint32_t>(m.dwEventFlags));
      break;
    }
    case WINDOW_BUFFER_SIZE_EVENT:
      out.add(" size=%d,%d", r.Event.WindowBufferSizeEvent.dwSize.X,
              r.Event.WindowBufferSizeEvent.dwSize.Y);
      break;
    case MENU_EVENT:
      out.add(" command=%u", static_cast<unsigned>(r.Event.MenuEvent.dwCommandId));
      break;
    case FOCUS_EVENT:
      out.add(" focus=%d", r.Event.FocusEvent.bSetFocus);
      break;
    default:
      break;
  }
}

// The console under test through the raw calls: the start of every job,
// the reports of the buffer and the queue, the end state.
class Console {
 public:
  Console(HANDLE out, HANDLE in, Size size)
      : out_(out),
        in_(in),
        size_(size),
        chars_(size.cells() * 2 + 64),
        attrs_(size.cells() * 2 + 64) {}

  void reset() {
    DWORD n = 0;
    SetConsoleTextAttribute(out_, 0x07);
    FillConsoleOutputCharacterA(out_, ' ', size_.cells(), COORD{0, 0}, &n);
    FillConsoleOutputAttribute(out_, 0x07, size_.cells(), COORD{0, 0}, &n);
    SetConsoleCursorPosition(out_, COORD{0, 0});
    const CONSOLE_CURSOR_INFO cursor{25, TRUE};
    SetConsoleCursorInfo(out_, &cursor);
    drain(nullptr);
  }

  // The end state: buffer size, cursor, attribute, every cell, the queue.
  void dump(Report& r) {
    r.add("end ");
    buffer_info(r);
    CONSOLE_CURSOR_INFO cursor{0, 0};
    GetConsoleCursorInfo(out_, &cursor);
    r.add(" cursor-size=%" PRIu32 " visible=%d\n", static_cast<std::uint32_t>(cursor.dwSize),
          cursor.bVisible);
    // The whole buffer in one read of each kind, shown row by row.
    DWORD n = 0, m = 0;
    ReadConsoleOutputCharacterA(out_, reinterpret_cast<CHAR*>(chars_.data()), size_.cells(),
                                COORD{0, 0}, &n);
    ReadConsoleOutputAttribute(out_, attrs_.data(), size_.cells(), COORD{0, 0}, &m);
    if (n != size_.cells() || m != size_.cells())
      r.add("short read %" PRIu32 ",%" PRIu32 "\n", static_cast<std::uint32_t>(n),
            static_cast<std::uint32_t>(m));
    for (int y = 0; y < size_.height; ++y) {
      r.add("row %d:", y);
      // Runs of equal cells: byte/attribute*count.
      const int row = y * size_.width;
      for (int x = 0; x < size_.width;) {
        int end = x + 1;
        while (end < size_.width && chars_[row + end] == chars_[row + x] &&
               attrs_[row + end] == attrs_[row + x])
          ++end;
        r.add(" %02x/%04x*%d", chars_[row + x], attrs_[row + x], end - x);
        x = end;
      }
      r.add("\n");
    }
    r.add("queue:");
    drain(&r);
    r.add("\n");
  }

  void buffer_info(Report& r) {
    CONSOLE_SCREEN_BUFFER_INFO i;
    std::memset(&i, 0x5A, sizeof i);
    const BOOL ok = GetConsoleScreenBufferInfo(out_, &i);
    r.add(" = %d size=%d,%d cursor=%d,%d attr=%04x window=%d,%d,%d,%d max=%d,%d", ok, i.dwSize.X,
          i.dwSize.Y, i.dwCursorPosition.X, i.dwCursorPosition.Y, i.wAttributes, i.srWindow.Left,
          i.srWindow.Top, i.srWindow.Right, i.srWindow.Bottom, i.dwMaximumWindowSize.X,
          i.dwMaximumWindowSize.Y);
  }

  void cursor_info(Report& r) {
    CONSOLE_CURSOR_INFO info{0xDEADBEEF, 77};
    const BOOL ok = GetConsoleCursorInfo(out_, &info);
    r.add(" = %d size=%" PRIu32 " visible=%d", ok, static_cast<std::uint32_t>(info.dwSize),
          info.bVisible);
  }

  DWORD peek(Report& r) {
    INPUT_RECORD rec;
    std::memset(&rec, 0, sizeof rec);
    DWORD n = 0xDEADBEEF;
    const BOOL ok = PeekConsoleInputA(in_, &rec, 1, &n);
    r.add(" peek = %d n=%" PRIu32, ok, static_cast<std::uint32_t>(n));
    if (ok && n == 1) describe(r, rec);
    return ok ? n : 0;
  }

  void read(Report& r) {
    INPUT_RECORD rec;
    std::memset(&rec, 0, sizeof rec);
    DWORD n = 0xDEADBEEF;
    const BOOL ok = ReadConsoleInputA(in_, &rec, 1, &n);
    r.add(" read = %d n=%" PRIu32, ok, static_cast<std::uint32_t>(n));
    if (ok && n == 1) describe(r, rec);
  }

  void drain(Report* r) {
    Report ignored;
    Report& out = r ? *r : ignored;
    for (int i = 0; i < 4096 && peek(out) == 1; ++i) read(out);
  }

 protected:
  HANDLE out_;
  HANDLE in_;
  Size size_;
  std::vector<unsigned char> chars_;
  std::vector<WORD> attrs_;
};

// "0,4,9-12" into the kept indices; false on anything else.
inline bool parse_keep(const char* text, int count, std::vector<bool>& keep) {
  keep.assign(static_cast<std::size_t>(count), false);
  while (*text) {
    char* end = nullptr;
    const long first = std::strtol(text, &end, 10);
    if (end == text) return false;
    long last = first;
    text = end;
    if (*text == '-') {
      last = std::strtol(text + 1, &end, 10);
      if (end == text + 1) return false;
      text = end;
    }
    if (first < 0 || last < first || last >= count) return false;
    for (long i = first; i <= last; ++i) keep[static_cast<std::size_t>(i)] = true;
    if (*text == ',')
      ++text;
    else if (*text)
      return false;
  }
  return true;
}

// The command line's jobs, each from the starting console: the report's
// header, then per job the kept steps of generate(seed, size, count), each
// run as program.run(report, index, step), and the end state. Exit status 2
// on a command line that names no jobs.
template <typename Program, typename Generate>
int run_jobs(int argc, char** argv, Generate generate) {
  int count = 80;
  int first_job = 1;
  if (argc > 2 && std::strcmp(argv[1], "--calls") == 0) {
    count = std::atoi(argv[2]);
    first_job = 3;
  }
  if (count < 1 || first_job >= argc) {
    std::fprintf(stderr, "usage: %s [--calls N] SEED[:KEEP]...\n", argv[0]);
    return 2;
  }
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(out, &info)) {
    std::fprintf(stderr, "standard output is not a console\n");
    return 2;
  }
  const Size size{info.dwSize.X, info.dwSize.Y};
  Program program(out, in, size);
  Report report;
  report.add("console %dx%d calls %d\n", size.width, size.height, count);
  report.flush();
  for (int a = first_job; a < argc; ++a) {
    char* rest = nullptr;
    const std::uint64_t seed = std::strtoull(argv[a], &rest, 10);
    std::vector<bool> keep(static_cast<std::size_t>(count), true);
    if (rest == argv[a] || (*rest && (*rest != ':' || !parse_keep(rest + 1, count, keep)))) {
      std::fprintf(stderr, "not a job: %s\n", argv[a]);
      return 2;
    }
    program.reset();
    report.add("job %s\n", argv[a]);
    const auto steps = generate(seed, size, count);
    for (std::size_t i = 0; i < keep.size(); ++i)
      if (keep[i]) program.run(report, static_cast<int>(i), steps[i]);
    program.dump(report);
    report.add("done\n");
    report.flush();
  }
  return 0;
}

}  // namespace fidelity
