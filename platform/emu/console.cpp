#include "console.h"

#include <algorithm>
#include <chrono>
#include <iostream>

namespace emu {

Console& Console::instance() {
  static Console* console = new Console;
  return *console;
}

Console::Console()
    : start_(std::chrono::steady_clock::now()),
      screen_(std::max(kDefaultWidth, kMinWidth), std::max(kDefaultHeight, kMinHeight)),
      out_(screen_) {
  clear_failures();
  // The console may be built during static initialisation, before any other
  // translation unit has set up the standard streams.
  const std::ios_base::Init streams;
  std::cout.rdbuf(&out_);
}

void Console::resize(int width, int height) {
  const CursorState cursor = screen_.cursor();
  const std::uint16_t attr = screen_.attribute();
  screen_ = ScreenBuffer(std::max(width, kMinWidth), std::max(height, kMinHeight));
  screen_.set_attribute(attr);
  screen_.set_cursor_info(cursor.size, cursor.visible);
}

void Console::on_input_poll() {
  pump_input();
  if (screen_.dirty() && frontend_.present) frontend_.present(frontend_.self);
  if (input_.empty() && !input_open_ && frontend_.input_over) frontend_.input_over(frontend_.self);
}

std::int32_t Console::now_ms() {
  if (clock_) return clock_();
  const auto elapsed = std::chrono::steady_clock::now() - start_;
  return static_cast<std::int32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

bool Console::should_fail(Call call) {
  int& after = fail_after_[static_cast<int>(call)];
  if (after < 0) return false;
  if (after-- == 0) return true;
  return false;
}

void Console::fail_call(Call call, int after) { fail_after_[static_cast<int>(call)] = after; }

void Console::clear_failures() { std::fill(std::begin(fail_after_), std::end(fail_after_), -1); }

}  // namespace emu
