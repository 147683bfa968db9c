// Console work of the game on the emulated console: what one pass of the
// play loop, a full clear and the board set-up cost, headless and with the
// renderer making the frames a terminal would get (counted, not written).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "console/console.h"
#include "emu/renderer.h"
#include "emu/testing/test_hooks.h"
#include "spel/veld.h"
#include "spel/ventje.h"
#include "tests/support/game_main.h"

namespace {

constexpr int kCols = 80;
constexpr int kRows = 32;

// Stands in for the terminal: every frame the console presents is rendered
// into a string, as the terminal does before its one write, and counted.
struct CountingTerminal {
  emu::Renderer renderer;
  std::string frame;
  std::int64_t bytes = 0;
  std::int64_t writes = 0;
  std::size_t most = 0;

  static void present(void* self, emu::ScreenBuffer& screen, std::int32_t) {
    auto* t = static_cast<CountingTerminal*>(self);
    if (!screen.dirty()) return;
    screen.clear_dirty();
    t->frame.clear();
    t->renderer.render(screen, kCols, kRows, t->frame);
    if (t->frame.empty()) return;
    t->bytes += static_cast<std::int64_t>(t->frame.size());
    t->most = std::max(t->most, t->frame.size());
    ++t->writes;
  }
  // rendered: 1 for a terminal that erases in the current background, 2 for
  // one that erases in its own default colours (GNU screen without defbce).
  void attach(std::int64_t rendered) {
    renderer.set_erases_in_colour(rendered != 2);
    emu::Frontend f;
    f.self = this;
    f.present = &CountingTerminal::present;
    emu::Console::instance().attach(f);
  }
  void reset_counts() {
    bytes = 0;
    writes = 0;
    most = 0;
  }
};

// The board exactly as the game sets it up: main itself, up to the first
// wait of its first blink. Its seed is the calendar time, as in the game.
Veld teken_bord() {
  support::run_until_first_wait();
  return Veld(10, 12, 60, 30);  // main's play field, for the movers
}

// Steps 6 to 10 of a pass with both movers walking sideways; the poll at
// the end is where a frame goes out.
void BM_Pass(benchmark::State& state) {
  emu::test::reset_console(kCols, kRows);
  const Veld speelveld = teken_bord();
  Ventje ventje1(speelveld, GEEL, Punt(1, 1));
  Ventje ventje2(speelveld, LICHTROOD, Punt(10, 10), 'E', 'F', 'C', 'S', '3');
  ventje1.verander_richting(TOETS_RECHTS);
  ventje2.verander_richting('S');
  CountingTerminal terminal;
  if (state.range(0)) terminal.attach(state.range(0));
  get_toetscode();  // the board's frame
  terminal.reset_counts();
  for (auto _ : state) {
    const int code = get_toetscode();
    ventje1.verander_richting(code);
    ventje2.verander_richting(code);
    ventje1.stap();
    ventje2.stap();
  }
  if (state.range(0)) {
    const auto per_pass = benchmark::Counter::kAvgIterations;
    state.counters["bytes"] = benchmark::Counter(static_cast<double>(terminal.bytes), per_pass);
    state.counters["writes"] = benchmark::Counter(static_cast<double>(terminal.writes), per_pass);
    state.counters["most_bytes"] = static_cast<double>(terminal.most);
  }
  emu::test::reset_console(kCols, kRows);
}
BENCHMARK(BM_Pass)->ArgName("rendered")->Arg(0)->Arg(1)->Arg(2);

void BM_Wis(benchmark::State& state) {
  emu::test::reset_console(kCols, kRows);
  for (auto _ : state) wis();
}
BENCHMARK(BM_Wis);

// main's first half, to the first wait of the first blink; rendered, each
// board is a first frame: a clear and everything on it.
void BM_BoardSetup(benchmark::State& state) {
  emu::test::reset_console(kCols, kRows);
  CountingTerminal terminal;
  if (state.range(0)) terminal.attach(state.range(0));
  for (auto _ : state) {
    teken_bord();
    if (state.range(0)) {
      terminal.renderer.invalidate();
      ms_sinds_start();  // the first clock reading presents the board
    }
  }
  if (state.range(0)) {
    state.counters["bytes"] =
        benchmark::Counter(static_cast<double>(terminal.bytes), benchmark::Counter::kAvgIterations);
    state.counters["most_bytes"] = static_cast<double>(terminal.most);
  }
  emu::test::reset_console(kCols, kRows);
}
BENCHMARK(BM_BoardSetup)->ArgName("rendered")->Arg(0)->Arg(1)->Arg(2);

}  // namespace
