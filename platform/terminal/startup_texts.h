// The words the terminal frontend shows on behalf of the program it is
// linked into, and the status it ends that program with, defined by that
// program (the game's in its own files): the frontend holds no text of the
// game's.
#pragma once

namespace emu::terminal {

struct StartupTexts {
  // On the window's last row while the window is too small for the board.
  const char* too_small;
  // Begins the line on standard error when the last screen was not
  // written; the reason follows.
  const char* write_failed;
  // The reason when output that is not a terminal took none of it within
  // the while the end waits (kLastScreenPatienceMs, terminal.h); for any
  // other error the C library's words for it.
  const char* unread;
  // The status the program then ends with.
  int write_failed_status;
};

extern const StartupTexts kStartupTexts;

}  // namespace emu::terminal
