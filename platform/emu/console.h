// The one emulated console of the process: its screen buffer, its input
// queue, its clock, and the terminal (if any) that mirrors it. The Windows
// API functions in api.cpp are thin operations on this object.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>

#include "api.h"
#include "hooks.h"
#include "output_stream.h"
#include "screen_buffer.h"

namespace emu {

// The smallest buffer the game can be played on; the buffer is never made
// smaller than this, whatever the size of the window.
constexpr int kMinWidth = 66;
constexpr int kMinHeight = 31;

// The largest buffer, whatever the size of the window: a Windows console's
// buffer has a limit too. A larger window shows the buffer in its top left
// corner and nothing in the rest. The limit keeps the buffer, and what a
// frontend keeps per cell, a few megabytes at most, whatever size a
// terminal reports (a pseudo-terminal may say 65535 x 65535).
constexpr int kMaxWidth = 1024;
constexpr int kMaxHeight = 512;

// The most key events the input queue takes in. The game works off one
// event per pass of a tenth of a second, so this is hours of play; while the
// queue holds this many, a frontend leaves further input where it is (in the
// kernel's buffer, holding back whoever writes it) or, where it must go on
// reading to see the keys that end the game, drops it. Below the limit
// nothing is dropped.
constexpr std::size_t kInputQueueLimit = std::size_t{1} << 17;

// A console with no window behind it has the size of a default window.
constexpr int kDefaultWidth = 80;
constexpr int kDefaultHeight = 25;

// A rest of the program's: from `now`, a reading of the console's clock
// taken `into_ns` nanoseconds after the clock began to read it, until the
// clock reads `until`.
struct Rest {
  std::int32_t now = 0;
  std::int64_t into_ns = 0;
  std::int32_t until = 0;
  // Nanoseconds from now until the clock reads `ms`; at most 0 for a
  // reading it has reached.
  std::int64_t ns_to(std::int32_t ms) const {
    return (static_cast<std::int64_t>(ms) - now) * 1000000 - into_ns;
  }
};

// What a frontend (a terminal, a web page) attaches to the console: a way to
// bring in the keys the user typed, and a way to show the buffer. Plain
// function pointers keep the console free of any knowledge of either; each
// is handed `self` and what it works on, so that a frontend never reaches
// back into the console. The terminal frontend keeps its state in static
// storage instead, where its signal handlers can reach it, and leaves
// `self` null.
struct Frontend {
  void* self = nullptr;
  // Reads what is ready into `input`, never waits; `now` is the console's
  // clock as the program last read it. `screen` is handed along to be
  // marked for showing again (after a resize, say). False once no more
  // input can come (end of file on a pipe, a closed terminal).
  bool (*pump_input)(void* self, std::deque<INPUT_RECORD>& input, ScreenBuffer& screen,
                     std::int32_t now) = nullptr;
  // Mirrors `screen`, which changed since it was last shown.
  void (*present)(void* self, ScreenBuffer& screen, std::int32_t now) = nullptr;
  // Hands control to what runs beside the program (a web page's browser)
  // until it has done what is due; its key events join `input` meanwhile.
  // Comes after the buffer is shown, so that what the program drew shows
  // during it. A frontend that yields can always send another key.
  void (*yield)(void* self, std::deque<INPUT_RECORD>& input) = nullptr;
  // The program asked for a key, none is queued and none can ever come.
  void (*input_over)(void* self) = nullptr;
  // Lets the thread rest for at most the time `rest` gives, and wakes it
  // sooner when something comes that the console must take in at once
  // (input, a signal) or when something of the frontend's own is due by
  // then; may also return at once. What runs beside the program (the
  // page's browser) has its turn meanwhile, and its key events join
  // `input`. Without it the program's waits spin, reading the clock.
  void (*rest)(void* self, std::deque<INPUT_RECORD>& input, const Rest& rest) = nullptr;
};

class Console {
 public:
  // Created on first use and never destroyed, so that std::cout can write
  // to it until the very end of the process.
  static Console& instance();

  ScreenBuffer& screen() { return screen_; }
  std::deque<INPUT_RECORD>& input() { return input_; }

  HANDLE output_handle() { return &screen_; }
  HANDLE input_handle() { return &input_; }

  // Replaces the screen buffer by a blank one of the given size (never
  // below the minimum, never above the maximum), keeping the current attribute and cursor shape.
  void resize(int width, int height);

  void attach(const Frontend& frontend) {
    frontend_ = frontend;
    input_open_ = true;
    input_pumped_at_ = std::numeric_limits<std::int32_t>::min();
  }
  void detach() { frontend_ = Frontend{}; }

  // Has `connect` run at the program's first use of the console: its first
  // call on a console handle, clock reading or write to std::cout. Fetching
  // the handles is no use. A program that ends before using the console (one
  // that only answers its command line) never connects, and the terminal
  // behind it stays untouched.
  void connect_on_first_use(void (*connect)()) { connect_ = connect; }
  // Runs the connection still waiting for the first use, once.
  void in_use() {
    if (!connect_) return;
    void (*connect)() = connect_;
    connect_ = nullptr;
    connect();
  }

  // Called when the program polls input: brings in typed bytes and shows
  // the buffer; tells the frontend when the queue is empty for good.
  void on_input_poll();
  // False when nothing can ever add to the input queue again.
  bool input_may_come() const {
    return frontend_.yield != nullptr || (frontend_.pump_input != nullptr && input_open_);
  }
  // Called when the program reads the clock, with the reading: shows the
  // buffer if it changed, and brings in typed bytes once per millisecond, so
  // that the decoder learns when each byte came even while the program does
  // nothing but wait.
  void on_clock_read(std::int32_t now) {
    const bool pump_due = now != input_pumped_at_;
    input_pumped_at_ = now;
    if (pump_due) pump_input(now);
    present(now);
    if (pump_due) yield();
  }

  // Milliseconds since the console was built, or a test's clock.
  std::int32_t now_ms() { return now().ms; }

  // The program is to wait until the clock reads `end`: the frontend rests
  // the thread until then, and at each wake the console does what a
  // reading of the clock does (takes in input, shows the buffer if it
  // changed). Returns once the clock reads `end`, at once where it already
  // does, or where the frontend cannot rest (the program's own readings
  // of the clock then wait).
  void rest_until(std::int32_t end);

  // Test binaries install their mock here; the game leaves it null.
  void install(const Hooks* hooks) { hooks_ = hooks; }
  // Tells a test's hooks of the call about to be made; true when the test
  // has made this one fail.
  bool before_call(Call call) const {
    return hooks_ != nullptr && hooks_->before_call(hooks_->self, call);
  }

 private:
  Console();
  void pump_input(std::int32_t now) {
    if (frontend_.pump_input && input_open_)
      input_open_ = frontend_.pump_input(frontend_.self, input_, screen_, now);
  }
  void present(std::int32_t now) {
    if (screen_.dirty() && frontend_.present) frontend_.present(frontend_.self, screen_, now);
  }
  void yield() {
    if (frontend_.yield) frontend_.yield(frontend_.self, input_);
  }
  // A reading of the clock, and how far into its millisecond it was taken
  // (0 for a test's clock).
  struct Reading {
    std::int32_t ms;
    std::int64_t into_ns;
  };
  Reading now();

  // The console is built before main, the closest we get to process start.
  std::chrono::steady_clock::time_point start_;
  ScreenBuffer screen_;
  OutputStreambuf out_;
  std::deque<INPUT_RECORD> input_;
  Frontend frontend_;
  bool input_open_ = true;
  std::int32_t input_pumped_at_ = std::numeric_limits<std::int32_t>::min();
  const Hooks* hooks_ = nullptr;
  void (*connect_)() = nullptr;
};

}  // namespace emu
