// The signals that concern a program drawing on a terminal: the ones that
// end it, the ones that stop and continue it, and the window's resize.
//
// Handlers run in the middle of whatever the program was doing, so each one
// calls only async-signal-safe functions, keeps its state in plain static
// storage and leaves errno as it found it:
//  - every signal whose default action ends the process (all but SIGKILL,
//    which cannot be caught), among them the faults SIGSEGV, SIGBUS, SIGFPE,
//    SIGILL and SIGABRT, and the real-time signals: `leave`, then the
//    disposition found at install time again (the default one, unless a
//    runtime such as a sanitizer had put its own there), and the signal once
//    more, so that the process ends with the signal's own status;
//  - SIGTSTP: `before_stop` (or `leave`), then the process stops as by
//    default;
//  - SIGCONT (after any stop, also one that could not be caught), and the
//    return from a stop by SIGTSTP: a flag for the program to pick up
//    (take_continued). Nothing touches the terminal there: the process may
//    have been continued in the background, where it must leave it alone;
//  - SIGWINCH: a flag (take_window_changed).
// A signal found ignored at install time stays ignored, as a shell asked;
// apart from SIGCONT and SIGWINCH, which the program lives by (remove puts
// them back as ignored).
// While a handler runs, SIGTTOU and SIGTTIN are held back too, so that
// giving the terminal back from the background never stops the process.
#pragma once

#include <signal.h>

namespace emu::terminal::signals {

struct Actions {
  void (*leave)() = nullptr;  // give the terminal back
  // Give it back before a stop; `leave` where unset.
  void (*before_stop)() = nullptr;
};

// Installs the handlers; `window` adds the one for SIGWINCH. The action
// must be async-signal-safe.
void install(const Actions& actions, bool window);
// Puts back what was there before install. Does nothing when not installed.
void remove();
bool installed();

// True once after each SIGCONT, and after each SIGWINCH.
bool take_continued();
bool take_window_changed();
// Whether a continue or a resize waits to be taken.
bool pending();

// Blocks every signal that install handles, apart from the faults, for as
// long as it lives, so that no handler runs while the state it reads is
// being changed.
class Blocked {
 public:
  Blocked();
  ~Blocked();
  Blocked(const Blocked&) = delete;
  Blocked& operator=(const Blocked&) = delete;
  // The mask from before, under which they come again.
  const sigset_t& saved() const { return saved_; }

 private:
  sigset_t saved_;
};

}  // namespace emu::terminal::signals
