// A mover: a figure in a field with a cell, a direction, five keys of its
// own and a count of the bonuses it collected. It knows the board only by
// asking its copy of the field, which reads the screen.
#pragma once

#include <cstdint>

#include "../console/constanten.h"
#include "punt.h"
#include "veld.h"

class Ventje {
 public:
  // Steered with the arrow keys, and the space bar to stand still.
  Ventje(Veld veld, KLEUR kleur, Punt start);
  Ventje(Veld veld, KLEUR kleur, Punt start, std::int32_t op, std::int32_t rechts,
         std::int32_t neer, std::int32_t links, std::int32_t stil);

  void verander_richting(int toetscode);
  void stap();
  void bots();
  void sta_stil();
  void knipper();
  void schrijf_score();

 private:
  Veld veld;
  KLEUR kleur;
  Punt positie;
  Punt richting;
  std::int32_t toets_op;
  std::int32_t toets_rechts;
  std::int32_t toets_neer;
  std::int32_t toets_links;
  std::int32_t toets_stil;
  std::int32_t score;
};
