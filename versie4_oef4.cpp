// Two movers on a framed field full of obstacles and bonuses, steered from
// one keyboard. The console screen is the board: everything placed on it is
// found again by reading the cell back.
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <iostream>

#include "console/console.h"
#include "opdrachtregel.h"
#include "spel/veld.h"
#include "spel/ventje.h"

int main(int argc, char* argv[]) {
  // Arguments are answered before the console is first used: the terminal
  // stays as it was.
  if (argc > 1) return opdrachtregel(argc, argv);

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

  Ventje ventje1(speelveld, GEEL, Punt(1, 1));
  Ventje ventje2(speelveld, LICHTROOD, Punt(10, 10), 'E', 'F', 'C', 'S', '3');
  ventje1.knipper();
  ventje2.knipper();

  int toetscode = get_toetscode();
  while (toetscode != TOETS_ESCAPE) {
    ventje1.verander_richting(toetscode);
    ventje2.verander_richting(toetscode);
    ventje1.stap();
    ventje2.stap();
    toetscode = get_toetscode();
    wacht_ms(100);
  }

  wis();
  set_kleur(WIT, ZWART);
  ga_naar(14, 20);
  ventje1.schrijf_score();
  ga_naar(14, 21);
  ventje2.schrijf_score();
  set_kleur(WIT, ZWART);
  ga_naar(14, 23);
  std::cout << "bedankt voor het meespelen" << std::endl << std::endl << std::endl;
  wacht_ms(2000);
  toon_cursor();
  return 0;
}
