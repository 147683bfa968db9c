// The mock behind the console's hooks: failures injected per call, a clock
// a test drives, and a watcher told of each call. Header-only and included
// by test binaries alone (through test_hooks.h), so none of it is linked
// into the game.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <utility>

#include "emu/console.h"
#include "emu/hooks.h"

namespace emu::test {

class ConsoleMock {
 public:
  // The process's one mock, installed into the console on first use and,
  // like the console, never destroyed.
  static ConsoleMock& instance() {
    static ConsoleMock* mock = new ConsoleMock;
    return *mock;
  }

  // No injected failures, no watcher and the real clock.
  void clear() {
    std::fill(std::begin(fail_after_), std::end(fail_after_), -1);
    clock_ = nullptr;
    watcher_ = nullptr;
  }
  // The next call of `call` after `after` successful ones fails.
  void fail_call(Call call, int after) { fail_after_[static_cast<int>(call)] = after; }
  // A null source brings back the real clock.
  void set_clock(std::function<std::int32_t()> source) { clock_ = std::move(source); }
  // Is told of every console call before it is made.
  void watch(std::function<void(Call)> watcher) { watcher_ = std::move(watcher); }

 private:
  ConsoleMock() {
    clear();
    Console::instance().install(&hooks_);
  }

  static bool before_call(void* self, Call call) {
    auto* mock = static_cast<ConsoleMock*>(self);
    if (mock->watcher_) mock->watcher_(call);
    int& after = mock->fail_after_[static_cast<int>(call)];
    if (after < 0) return false;
    return after-- == 0;
  }
  static bool clock(void* self, std::int32_t& now) {
    const auto& source = static_cast<ConsoleMock*>(self)->clock_;
    if (!source) return false;
    now = source();
    return true;
  }

  int fail_after_[static_cast<int>(Call::Count)];
  std::function<std::int32_t()> clock_;
  std::function<void(Call)> watcher_;
  Hooks hooks_{this, &ConsoleMock::before_call, &ConsoleMock::clock};
};

}  // namespace emu::test
