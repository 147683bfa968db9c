// Console work of the game on the emulated console, headless: what one pass
// of the play loop, a full clear and the board set-up cost apart from the
// terminal.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "console/console.h"
#include "emu/test_hooks.h"
#include "spel/veld.h"
#include "spel/ventje.h"

namespace {

void teken_bord() {
  set_kleur(WIT, ZWART);
  wis();
  verstop_cursor();
  Veld legende(5, 3, 65, 8);
  legende.teken_kader();
  legende.schrijf_tekst(1, "Legende:", WIT);
  legende.schrijf_tekst(2, "   beweeg het ventje dmv de pijltjestoetsen", WIT);
  legende.schrijf_tekst(3, "   laat het stilstaan dmv de spatiebalk", WIT);
  legende.schrijf_tekst(4, "   stop het spel met escape", WIT);
  Veld speelveld(10, 12, 60, 30);
  speelveld.teken_kader();
  for (int i = 0; i < 30; ++i) speelveld.plaats_blok();
  for (int i = 0; i < 15; ++i) speelveld.plaats_bonus();
}

void BM_Pass(benchmark::State& state) {
  emu::test::reset_console(80, 32);
  std::srand(1);
  set_kleur(WIT, ZWART);
  wis();
  Veld speelveld(10, 12, 60, 30);
  speelveld.teken_kader();
  Ventje ventje1(speelveld, GEEL, Punt(1, 1));
  Ventje ventje2(speelveld, LICHTROOD, Punt(10, 10), 'E', 'F', 'C', 'S', '3');
  ventje1.verander_richting(TOETS_RECHTS);
  ventje2.verander_richting('S');
  for (auto _ : state) {
    const int code = get_toetscode();
    ventje1.verander_richting(code);
    ventje2.verander_richting(code);
    ventje1.stap();
    ventje2.stap();
  }
}
BENCHMARK(BM_Pass);

void BM_Wis(benchmark::State& state) {
  emu::test::reset_console(80, 32);
  for (auto _ : state) wis();
}
BENCHMARK(BM_Wis);

void BM_BoardSetup(benchmark::State& state) {
  emu::test::reset_console(80, 32);
  std::srand(1);
  for (auto _ : state) teken_bord();
}
BENCHMARK(BM_BoardSetup);

}  // namespace
