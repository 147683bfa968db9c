// Prints each key code the toolkit reads, one a line, until Escape has been
// let go; then exits 0. A pseudo-terminal test types keys into it and reads
// the codes back from the file named by the first argument (standard error
// without one); the codes also show on the console screen.
#include <cstdio>
#include <iostream>

#include "console/console.h"

int main(int argc, char** argv) {
  std::FILE* log = argc > 1 ? std::fopen(argv[1], "w") : stderr;
  if (!log) return 2;
  for (;;) {
    const int code = get_toetscode();
    if (code == 0) continue;
    std::fprintf(log, "%d\n", code);
    std::fflush(log);
    std::cout << code << '\n';
    if (code == -TOETS_ESCAPE) return 0;
  }
}
