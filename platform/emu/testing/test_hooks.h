// Test-only controls of the emulated console. Used by test binaries alone;
// nothing in the game reaches them. The first use installs the mock
// (console_mock.h) into the console's hooks.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "console_mock.h"
#include "emu/console.h"

namespace emu::test {

// A fresh headless console: a blank buffer of the given size (never below
// the minimum), default attribute and cursor, empty input queue, the real
// clock and no injected failures.
inline void reset_console(int width, int height) {
  Console& c = Console::instance();
  c.detach();
  c.resize(width, height);
  c.screen().set_attribute(0x07);
  c.screen().set_cursor_info(25, true);
  c.input().clear();
  ConsoleMock::instance().clear();
}

// The next call of `call` after `after` successful ones fails.
inline void fail_call(Call call, int after = 0) { ConsoleMock::instance().fail_call(call, after); }

// Replaces the clock the toolkit reads; null brings back the real one.
inline void set_clock(std::function<std::int32_t()> source) {
  ConsoleMock::instance().set_clock(std::move(source));
}

// Calls `watcher` before every console call; null stops it.
inline void watch_calls(std::function<void(Call)> watcher) {
  ConsoleMock::instance().watch(std::move(watcher));
}

inline ScreenBuffer& screen() { return Console::instance().screen(); }

}  // namespace emu::test
