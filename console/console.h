// The console toolkit: free functions over the console screen, keyboard and
// clock. Each is one console operation or a short fixed sequence of them;
// none reports an error.
#pragma once

#include <cstdint>

#include "../spel/punt.h"
#include "constanten.h"

// Screen. Cells are (column, row) from (0, 0) at the top left of the buffer.
void ga_naar(int kolom, int rij);
void ga_naar(Punt cel);
void set_kleur(int voorgrond, int achtergrond);
char get_karakter(int kolom, int rij);
int get_karakter(Punt cel);  // widened with the sign of plain char
int get_voorgrondkleur(int kolom, int rij);
int get_voorgrondkleur(Punt cel);
int get_achtergrondkleur(int kolom, int rij);
int get_achtergrondkleur(Punt cel);
void wis();
void toon_cursor();
// Two ways to hide the cursor. verstop_cursor asks for the output handle
// anew on every call instead of trusting the cached hStdout; the game uses
// it. verstop_cursor_oud is the earlier form through hStdout, kept in the
// toolkit for callers written against it.
void verstop_cursor();
void verstop_cursor_oud();

// Keyboard: +code for a key that went down, -code for one that went up,
// 0 when no key event is waiting.
int get_toetscode();
int get_toetscode_met_wacht();

// Clock.
std::int64_t sec_sinds_1970();
std::int32_t ms_sinds_start();
void wacht_ms(int ms);
