/*
 * Draws on the console screen and reads cells back from it through hStdout, with cells given as
 * column and row from 0. No copy of the screen is kept here: each getter asks the console for one
 * cell. The Punt overloads pass their x and y on to the int versions, and the colour getters undo
 * the packing that set_kleur does.
 */
#include "console.h"
#include "handles.h"

namespace {

COORD cel(int kolom, int rij) {
  COORD c;
  c.X = static_cast<SHORT>(kolom);
  c.Y = static_cast<SHORT>(rij);
  return c;
}

// A failed read leaves 0, so both colour getters then report colour 0.
WORD attribuut(int kolom, int rij) {
  WORD a = 0;
  DWORD gelezen = 0;
  ReadConsoleOutputAttribute(hStdout, &a, 1, cel(kolom, rij), &gelezen);
  return a;
}

void zet_zichtbaarheid(HANDLE h, bool zichtbaar) {
  // Should the read fail, a valid size still goes back with the new state.
  CONSOLE_CURSOR_INFO info;
  info.dwSize = 25;
  info.bVisible = TRUE;
  GetConsoleCursorInfo(h, &info);
  info.bVisible = zichtbaar ? TRUE : FALSE;
  SetConsoleCursorInfo(h, &info);
}

}  // namespace

void ga_naar(int kolom, int rij) { SetConsoleCursorPosition(hStdout, cel(kolom, rij)); }

void ga_naar(Punt p) { ga_naar(p.x, p.y); }

void set_kleur(int voorgrond, int achtergrond) {
  // Foreground in the low four bits, background in the next four: 14 on 1 gives 14 + 16 * 1 = 30,
  // from which the getters take 30 & 15 = 14 and 30 >> 4 = 1.
  SetConsoleTextAttribute(hStdout, static_cast<WORD>(voorgrond + 16 * achtergrond));
}

char get_karakter(int kolom, int rij) {
  // A cell that cannot be read gives 0: neither blank, wall nor bonus.
  CHAR c = 0;
  DWORD gelezen = 0;
  ReadConsoleOutputCharacterA(hStdout, &c, 1, cel(kolom, rij), &gelezen);
  return c;
}

int get_karakter(Punt p) { return get_karakter(p.x, p.y); }

int get_voorgrondkleur(int kolom, int rij) { return attribuut(kolom, rij) & 15; }

int get_voorgrondkleur(Punt p) { return get_voorgrondkleur(p.x, p.y); }

int get_achtergrondkleur(int kolom, int rij) { return (attribuut(kolom, rij) >> 4) & 15; }

int get_achtergrondkleur(Punt p) { return get_achtergrondkleur(p.x, p.y); }

void wis() {
  const COORD thuis = cel(0, 0);
  CONSOLE_SCREEN_BUFFER_INFO info;
  DWORD geschreven = 0;
  if (!GetConsoleScreenBufferInfo(hStdout, &info)) return;
  const std::int32_t aantal = static_cast<std::int32_t>(info.dwSize.X) * info.dwSize.Y;
  if (!FillConsoleOutputCharacterA(hStdout, ' ', static_cast<DWORD>(aantal), thuis, &geschreven))
    return;
  // Cleared cells take the attribute in force now, so the background last chosen with set_kleur
  // fills the screen.
  if (!GetConsoleScreenBufferInfo(hStdout, &info)) return;
  if (!FillConsoleOutputAttribute(hStdout, info.wAttributes, static_cast<DWORD>(aantal), thuis,
                                  &geschreven))
    return;
  SetConsoleCursorPosition(hStdout, thuis);
}

void toon_cursor() { zet_zichtbaarheid(hStdout, true); }

void verstop_cursor() { zet_zichtbaarheid(GetStdHandle(STD_OUTPUT_HANDLE), false); }

void verstop_cursor_oud() { zet_zichtbaarheid(hStdout, false); }
