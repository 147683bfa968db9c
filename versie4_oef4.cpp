// Two movers on a framed field full of obstacles and bonuses, steered from
// one keyboard. The console screen is the board: everything placed on it is
// found again by reading the cell back.
#include <cstdint>
#include <cstdlib>
#include <ctime>

#include "console/console.h"
#include "spel/veld.h"

int main() {
  std::srand(static_cast<std::uint32_t>(std::time(nullptr)));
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
  const int aantal_blokken = 30;
  const int aantal_bonussen = 15;
  for (int i = 0; i < aantal_blokken; ++i) speelveld.plaats_blok();
  for (int i = 0; i < aantal_bonussen; ++i) speelveld.plaats_bonus();

  return 0;
}
