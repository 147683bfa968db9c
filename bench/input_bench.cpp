// Keyboard input on the emulated console: what a clock reading costs with a
// terminal attached (the game's waits read the clock without pause, and the
// console brings in input from there once per millisecond), and how fast
// typed bytes decode.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <deque>
#include <string>

#include "console/console.h"
#include "emu/input_reader.h"
#include "emu/key_decoder.h"
#include "emu/test_hooks.h"

namespace {

struct IdleTerminal {
  int fds[2] = {-1, -1};
  emu::InputReader* reader = nullptr;

  static bool pump(void* self) {
    auto* t = static_cast<IdleTerminal*>(self);
    emu::Console& c = emu::Console::instance();
    std::string reply;
    return t->reader->pump(c.input(), c.now_ms(), reply);
  }
};

void BM_ClockReadWithTerminal(benchmark::State& state) {
  emu::test::reset_console(80, 32);
  IdleTerminal t;
  if (pipe(t.fds) != 0) {
    state.SkipWithError("pipe");
    return;
  }
  emu::InputReader reader(t.fds[0], false);
  t.reader = &reader;
  emu::Frontend f;
  f.self = &t;
  f.pump_input = &IdleTerminal::pump;
  if (state.range(0)) emu::Console::instance().attach(f);
  for (auto _ : state) benchmark::DoNotOptimize(ms_sinds_start());
  emu::test::reset_console(80, 32);
  close(t.fds[0]);
  close(t.fds[1]);
}
BENCHMARK(BM_ClockReadWithTerminal)->ArgName("attached")->Arg(0)->Arg(1);

void BM_DecodeTypedKeys(benchmark::State& state) {
  const std::string typed = "ab\x1b[A\x1b[1;5C\x1bOP\x1b[15~E3 \r\x1b[97;1:3u";
  emu::KeyDecoder decoder(true);
  std::deque<INPUT_RECORD> out;
  for (auto _ : state) {
    decoder.feed(typed, 0, out);
    out.clear();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * typed.size()));
}
BENCHMARK(BM_DecodeTypedKeys);

}  // namespace
