// Keyboard input on the emulated console: what a clock reading costs with a
// terminal attached (the game's waits read the clock without pause, and the
// console brings in input from there once per millisecond), and how fast
// typed bytes decode.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <deque>
#include <string>

#include "console/console.h"
#include "emu/testing/test_hooks.h"
#include "terminal/input_reader.h"
#include "terminal/key_decoder.h"

namespace {

struct IdleTerminal {
  int fds[2] = {-1, -1};
  emu::terminal::InputReader* reader = nullptr;

  static bool pump(void* self, std::deque<INPUT_RECORD>& input, emu::ScreenBuffer&,
                   std::int32_t now) {
    auto* t = static_cast<IdleTerminal*>(self);
    std::string reply;
    return t->reader->pump(input, now, reply);
  }
};

void BM_ClockReadWithTerminal(benchmark::State& state) {
  emu::test::reset_console(80, 32);
  IdleTerminal t;
  if (pipe(t.fds) != 0) {
    state.SkipWithError("pipe");
    return;
  }
  emu::terminal::KeyboardNegotiation keyboard(false);
  emu::terminal::InputReader reader(t.fds[0], keyboard);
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

// A stretch of play as each kind of terminal sends it: arrows, the letter
// and digit keys, the space bar, a function key and Escape; the kitty
// terminal reports every press and release itself.
const std::string kLegacyKeys =
    "\033[A\033[B\033[C\033[D"
    "efcs3 "
    "\033OP\033[15~\033[1;5C"
    "E\r";
const std::string kKittyKeys =
    "\033[A\033[1;1:3A\033[C\033[1;1:3C"
    "\033[101u\033[101;1:3u\033[115u\033[115;1:2u\033[115;1:3u\033[51u\033[51;1:3u"
    "\033[32u\033[32;1:3u\033[P\033[1;1:3P\033[57441;2u\033[101;2u\033[101;2:3u\033[57441;1:3u"
    "\033[27u\033[27;1:3u";

void BM_DecodeKeys(benchmark::State& state) {
  const bool kitty = state.range(0) != 0;
  emu::terminal::KeyDecoder decoder;
  std::deque<INPUT_RECORD> out;
  decoder.set_reports_releases(kitty);  // as once the terminal has confirmed the protocol
  const std::string& typed = kitty ? kKittyKeys : kLegacyKeys;
  std::size_t events = 0;
  for (auto _ : state) {
    decoder.feed(typed, 0, out);
    events += out.size();
    out.clear();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * typed.size()));
  state.counters["events"] =
      benchmark::Counter(static_cast<double>(events), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeKeys)->ArgName("kitty")->Arg(0)->Arg(1);

}  // namespace
