// Prints each key code the toolkit reads, one a line, until Escape has been
// let go; then exits 0. A pseudo-terminal test types keys into it and reads
// the lines back: on standard error, which stays out of the console screen,
// and on the screen itself.
#include <cstdio>
#include <iostream>

#include "console/console.h"

int main() {
  for (;;) {
    const int code = get_toetscode();
    if (code == 0) continue;
    std::fprintf(stderr, "%d\n", code);
    std::cout << code << '\n';
    if (code == -TOETS_ESCAPE) return 0;
  }
}
