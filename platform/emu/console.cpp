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
      out_(
          screen_, [](void* self) { static_cast<Console*>(self)->in_use(); }, this) {
  // The console may be built during static initialisation, before any other
  // translation unit has set up the standard streams.
  const std::ios_base::Init streams;
  std::cout.rdbuf(&out_);
}

void Console::resize(int width, int height) {
  const CursorState cursor = screen_.cursor();
  const std::uint16_t attr = screen_.attribute();
  screen_ = ScreenBuffer(std::clamp(width, kMinWidth, kMaxWidth),
                         std::clamp(height, kMinHeight, kMaxHeight));
  screen_.set_attribute(attr);
  screen_.set_cursor_info(cursor.size, cursor.visible);
}

void Console::on_input_poll() {
  // The clock is read only for a frontend that is handed it.
  const bool pumps = frontend_.pump_input && input_open_;
  if (pumps || (screen_.dirty() && frontend_.present)) {
    const std::int32_t now = now_ms();
    pump_input(now);
    present(now);
  }
  yield();
  if (input_.empty() && !input_open_ && frontend_.input_over) frontend_.input_over(frontend_.self);
}

Console::Reading Console::now() {
  std::int32_t ms = 0;
  if (hooks_ != nullptr && hooks_->clock(hooks_->self, ms)) return {ms, 0};
  const std::int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                              std::chrono::steady_clock::now() - start_)
                              .count();
  return {static_cast<std::int32_t>(ns / 1000000), ns % 1000000};
}

void Console::rest_until(std::int32_t end) {
  if (!frontend_.rest) return;
  for (bool woken = false;; woken = true) {
    const Reading reading = now();
    // The comparison the program's own wait makes.
    if (reading.ms >= end) return;
    // What a reading of the clock does; after a wake at every reading,
    // since something may have come.
    if (woken || reading.ms != input_pumped_at_) {
      input_pumped_at_ = reading.ms;
      pump_input(reading.ms);
    }
    present(reading.ms);
    frontend_.rest(frontend_.self, input_, Rest{reading.ms, reading.into_ns, end});
  }
}

}  // namespace emu
