// A measuring aid, not part of the game: a curses program that draws the
// same board and moves the same two movers on the same keys, one step every
// 100 ms, so that bench/measure can count what a curses program sends for
// the same changes. Escape ends it.
#include <curses.h>

#include <clocale>
#include <cstdlib>
#include <ctime>

#include "console/constanten.h"
#include "harness/console_colour.h"

namespace {

// Colour pairs, each the game's colour on black in the terminal's palette.
enum Pair { kWit = 1, kLichtgroen, kGeel, kLichtrood };

const cchar_t* glyph(const wchar_t* text, short pair) {
  static cchar_t c;
  setcchar(&c, text, 0, pair, nullptr);
  return &c;
}

void put(int col, int row, const wchar_t* text, short pair) {
  mvadd_wch(row, col, glyph(text, pair));
}

void box(int left, int top, int right, int bottom) {
  for (int col = left; col <= right; ++col) {
    put(col, top, L"\u2593", kWit);
    put(col, bottom, L"\u2593", kWit);
  }
  for (int row = top + 1; row < bottom; ++row) {
    put(left, row, L"\u2593", kWit);
    put(right, row, L"\u2593", kWit);
  }
}

bool free_cell(int col, int row) { return (mvinch(row, col) & A_CHARTEXT) == ' '; }

void scatter(const wchar_t* text, short pair, int count) {
  for (int i = 0; i < count;) {
    const int col = 11 + std::rand() % 49;
    const int row = 13 + std::rand() % 17;
    if (!free_cell(col, row)) continue;
    put(col, row, text, pair);
    ++i;
  }
}

struct Mover {
  int col, row, dx, dy;
  short pair;

  bool wall(int c, int r) const {
    cchar_t here;
    mvin_wch(r, c, &here);
    wchar_t text[CCHARW_MAX + 1];
    attr_t attrs;
    short p;
    getcchar(&here, text, &attrs, &p, nullptr);
    return text[0] == L'\u2593';
  }
  void step() {
    put(col, row, L" ", pair);
    if (wall(col + dx, row + dy)) {
      dx = -dx;
      dy = -dy;
    }
    if (wall(col + dx, row + dy)) dx = dy = 0;
    col += dx;
    row += dy;
    put(col, row, L"\u00a4", pair);
  }
};

}  // namespace

int main() {
  std::setlocale(LC_ALL, "C.UTF-8");
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  set_escdelay(25);
  initscr();
  cbreak();
  noecho();
  // No keypad mode: the terminal keeps sending the arrows as the game's
  // terminal does (CSI A to D), read here by hand.
  nodelay(stdscr, TRUE);
  curs_set(0);
  start_color();
  init_pair(kWit, e2e::terminal_colour(WIT), e2e::terminal_colour(ZWART));
  init_pair(kLichtgroen, e2e::terminal_colour(LICHTGROEN), e2e::terminal_colour(ZWART));
  init_pair(kGeel, e2e::terminal_colour(GEEL), e2e::terminal_colour(ZWART));
  init_pair(kLichtrood, e2e::terminal_colour(LICHTROOD), e2e::terminal_colour(ZWART));
  bkgdset(' ' | COLOR_PAIR(kWit));
  erase();

  box(5, 3, 65, 8);
  attron(COLOR_PAIR(kWit));
  mvaddstr(4, 8, "Legende:");
  mvaddstr(5, 8, "   beweeg het ventje dmv de pijltjestoetsen");
  mvaddstr(6, 8, "   laat het stilstaan dmv de spatiebalk");
  mvaddstr(7, 8, "   stop het spel met escape");
  box(10, 12, 60, 30);
  scatter(L"\u2593", kWit, 30);
  scatter(L"~", kLichtgroen, 15);
  Mover geel{11, 13, 0, 0, kGeel};
  Mover rood{20, 22, 0, 0, kLichtrood};
  put(geel.col, geel.row, L"\u00a4", kGeel);
  put(rood.col, rood.row, L"\u00a4", kLichtrood);
  refresh();

  for (;;) {
    int key = getch();
    if (key == 27) {
      if (getch() != '[') break;  // a lone Escape
      key = 0x100 + getch();
    }
    switch (key) {
      case 0x100 + 'A':
        geel.dx = 0, geel.dy = -1;
        break;
      case 0x100 + 'C':
        geel.dx = 1, geel.dy = 0;
        break;
      case 0x100 + 'B':
        geel.dx = 0, geel.dy = 1;
        break;
      case 0x100 + 'D':
        geel.dx = -1, geel.dy = 0;
        break;
      case ' ':
        geel.dx = geel.dy = 0;
        break;
      case 'e':
        rood.dx = 0, rood.dy = -1;
        break;
      case 'f':
        rood.dx = 1, rood.dy = 0;
        break;
      case 'c':
        rood.dx = 0, rood.dy = 1;
        break;
      case 's':
        rood.dx = -1, rood.dy = 0;
        break;
      case '3':
        rood.dx = rood.dy = 0;
        break;
      default:
        break;
    }
    geel.step();
    rood.step();
    refresh();
    napms(100);
  }
  endwin();
  return 0;
}
