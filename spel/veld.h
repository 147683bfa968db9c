// A framed rectangle of the screen with cell coordinates of its own,
// relative to its top-left frame corner. It remembers nothing but its
// corners: what lies where is read back from the screen on every question.
#pragma once

#include <cstdint>
#include <string>

#include "../console/constanten.h"
#include "punt.h"

class Veld {
 public:
  Veld(std::int32_t links, std::int32_t boven, std::int32_t rechts, std::int32_t onder);

  void teken_kader() const;
  void plaats_iets(Punt cel, char teken, KLEUR kleur) const;
  void plaats_blok(Punt cel) const;
  void plaats_blok() const;
  void plaats_bonus(Punt cel) const;
  void plaats_bonus() const;
  void schrijf_tekst(int rij, std::string tekst, KLEUR kleur) const;
  bool is_muur(Punt cel) const;
  bool is_bonus(Punt cel) const;

 private:
  // A random interior cell that reads back as blank; there must be one.
  Punt vrije_cel() const;
  char teken_op(Punt cel) const;

  std::int32_t links;
  std::int32_t boven;
  std::int32_t rechts;
  std::int32_t onder;
  Punt linksboven;
};
