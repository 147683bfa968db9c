#include "console.h"
#include "handles.h"

namespace {

// One record from the head of the input queue; the count is 0 when nothing
// is waiting or the input cannot be read.
DWORD kijk(INPUT_RECORD& r) {
  DWORD aantal = 0;
  PeekConsoleInputA(hStdin, &r, 1, &aantal);
  return aantal;
}

void neem(INPUT_RECORD& r) {
  DWORD aantal = 0;
  ReadConsoleInputA(hStdin, &r, 1, &aantal);
}

}  // namespace

int get_toetscode() {
  INPUT_RECORD r;
  DWORD aantal = kijk(r);
  while (aantal == 1 && r.EventType != KEY_EVENT) {
    neem(r);
    aantal = kijk(r);
  }
  if (aantal != 1) return 0;
  neem(r);
  const int code = r.Event.KeyEvent.wVirtualKeyCode;
  return r.Event.KeyEvent.bKeyDown ? code : -code;
}

int get_toetscode_met_wacht() {
  int code = get_toetscode();
  while (code <= 0) code = get_toetscode();
  return code;
}
