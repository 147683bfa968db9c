/*
 * Moves a figure one cell per step over the field, steered by key codes and turned back by walls.
 * A key press only sets the direction; the move itself, the collision test and the score happen in
 * the step. Walls and bonuses are read from the screen, so the step must look at a cell before
 * drawing on it.
 */
#include "ventje.h"

#include <iostream>

#include "../console/console.h"

Ventje::Ventje(Veld veld_, KLEUR kleur_, Punt start)
    : Ventje(veld_, kleur_, start, TOETS_OP, TOETS_RECHTS, TOETS_NEER, TOETS_LINKS, TOETS_SPATIE) {}

Ventje::Ventje(Veld veld_, KLEUR kleur_, Punt start, std::int32_t op, std::int32_t rechts,
               std::int32_t neer, std::int32_t links, std::int32_t stil)
    : veld(veld_),
      kleur(kleur_),
      positie(start),
      richting(0, 0),
      toets_op(op),
      toets_rechts(rechts),
      toets_neer(neer),
      toets_links(links),
      toets_stil(stil),
      score(0) {}

// Rows count downward, so up is -1. A code that matches none of the five keys leaves the direction
// as it was.
void Ventje::verander_richting(int toetscode) {
  if (toetscode == toets_op) {
    richting = Punt(0, -1);
  } else if (toetscode == toets_rechts) {
    richting = Punt(1, 0);
  } else if (toetscode == toets_neer) {
    richting = Punt(0, 1);
  } else if (toetscode == toets_links) {
    richting = Punt(-1, 0);
  } else if (toetscode == toets_stil) {
    richting = Punt(0, 0);
  }
}

void Ventje::stap() {
  veld.plaats_iets(positie, ' ', kleur);
  if (veld.is_muur(positie + richting)) bots();
  // Tested again because bots() has reversed the direction: moving right between two walls, (1, 0)
  // becomes (-1, 0) and then (0, 0).
  if (veld.is_muur(positie + richting)) sta_stil();
  positie = positie + richting;
  // Must precede the drawing below, which overwrites the bonus. A figure standing still reads the
  // blank put down above, so it scores nothing twice.
  if (veld.is_bonus(positie)) ++score;
  veld.plaats_iets(positie, SCHILDPAD, kleur);
}

void Ventje::bots() { richting = Punt(-richting.x, -richting.y); }

void Ventje::sta_stil() { richting = Punt(0, 0); }

void Ventje::knipper() {
  for (int i = 0; i < 5; ++i) {
    veld.plaats_iets(positie, SCHILD, kleur);
    wacht_ms(100);
    veld.plaats_iets(positie, SCHILDPAD, kleur);
    wacht_ms(100);
  }
}

void Ventje::schrijf_score() {
  set_kleur(kleur, ZWART);
  std::cout << "aantal gesprokkelde bonussen bedraagt " << score;
}
