#include "handles.h"

namespace {

// Standard output must reach the console unchanged and at once before
// anything is written to it.
int stdout_klaarzetten() {
  platform::prepare_stdout();
  return 0;
}

const int stdout_klaar = stdout_klaarzetten();

}  // namespace

// Initialised in this order, output first, before main runs.
const HANDLE hStdout = GetStdHandle(STD_OUTPUT_HANDLE);
const HANDLE hStdin = GetStdHandle(STD_INPUT_HANDLE);
