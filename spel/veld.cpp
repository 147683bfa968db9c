/*
 * Draws the frame and the things inside it straight to the console, and answers questions about a
 * cell by reading its character back. Cells are offsets from the top-left frame corner, so (0, 0)
 * is the corner itself and the interior starts at (1, 1). The screen is the only record, so
 * anything else printed over the field changes the answers.
 */
#include "veld.h"

#include <cstdlib>
#include <iostream>

#include "../console/console.h"

Veld::Veld(std::int32_t links_, std::int32_t boven_, std::int32_t rechts_, std::int32_t onder_)
    : links(links_), boven(boven_), rechts(rechts_), onder(onder_), linksboven(links_, boven_) {}

void Veld::teken_kader() const {
  set_kleur(WIT, ZWART);
  ga_naar(linksboven);
  for (std::int32_t x = links; x <= rechts; ++x) std::cout << BLOK3;
  // Stops short of the bottom row, which the last loop draws whole.
  for (std::int32_t y = boven; y < onder; ++y) {
    ga_naar(links, y);
    std::cout << BLOK3;
    ga_naar(rechts, y);
    std::cout << BLOK3;
  }
  ga_naar(links, onder);
  for (std::int32_t x = links; x <= rechts; ++x) std::cout << BLOK3;
}

void Veld::plaats_iets(Punt cel, char teken, KLEUR kleur) const {
  set_kleur(kleur, ZWART);
  ga_naar(linksboven + cel);
  std::cout << teken;
}

void Veld::plaats_blok(Punt cel) const { plaats_iets(cel, BLOK3, WIT); }

void Veld::plaats_blok() const { plaats_blok(vrije_cel()); }

void Veld::plaats_bonus(Punt cel) const { plaats_iets(cel, TILDE, LICHTGROEN); }

void Veld::plaats_bonus() const { plaats_bonus(vrije_cel()); }

void Veld::schrijf_tekst(int rij, std::string tekst, KLEUR kleur) const {
  set_kleur(kleur, ZWART);
  ga_naar(linksboven + Punt(3, rij));
  std::cout << tekst;
}

// Goes by the character alone, so a block placed inside counts as wall just as the frame does.
bool Veld::is_muur(Punt cel) const { return teken_op(cel) == BLOK3; }

bool Veld::is_bonus(Punt cel) const { return teken_op(cel) == TILDE; }

// With links 0 and rechts 10, breedte is 9 and x runs from 1 to 9, clear of both frame columns.
// The interior must be at least one cell each way, or the remainder divides by zero.
Punt Veld::vrije_cel() const {
  const std::int32_t breedte = rechts - links - 1;
  const std::int32_t hoogte = onder - boven - 1;
  // The first candidate draws its row first, every retry its column first.
  Punt p;
  p.y = std::rand() % hoogte + 1;
  p.x = std::rand() % breedte + 1;
  while (teken_op(p) != ' ') {
    p.x = std::rand() % breedte + 1;
    p.y = std::rand() % hoogte + 1;
  }
  return p;
}

char Veld::teken_op(Punt cel) const {
  // Both sides as plain char, so each test holds for exactly one byte.
  return static_cast<char>(get_karakter(linksboven + cel));
}
