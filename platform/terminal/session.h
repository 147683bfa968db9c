// Whose the terminal is while the game runs: taken at the start (or, for a
// game started in the background, once it is in the foreground), given
// back before a stop and by a signal that ends the game, taken again after
// a continue, given back for good at the end.
//
// Pure: it is told what happened and says what to do, and makes no system
// call itself; the terminal (terminal.cpp) finds out what happened and
// does it. Its state is plain words in static storage, so that a signal
// handler may ask it what to do (leave) in the middle of anything else.
#pragma once

#include <signal.h>

namespace emu::terminal {

class Session {
 public:
  enum State : sig_atomic_t {
    // Started in the background: nothing taken yet, nothing to give back.
    NotYetOurs,
    // Taken: raw input, the keyboard asked about, the picture drawn.
    Ours,
    // Given back, before a stop or for a signal that ends the game; taken
    // again once continued in the foreground.
    GivenBack,
    // Given back at the end; nothing more is done with it.
    Ended,
  };

  // What to do, in the order of the fields.
  struct Steps {
    // The terminal's own mode kept and input made raw, the keyboard asked
    // about: the first time it is taken.
    bool take_first = false;
    // Raw input again and the keyboard taken again, after a continue.
    bool take_again = false;
    // And whether it had been given back before (a stop that was caught),
    // or was taken from under the game (a stop that could not be).
    bool taken_again_from_given_back = false;
    // The window's size read again and the picture repainted in full.
    bool repaint = false;
    // The terminal may be read and drawn on: it is the game's.
    bool ours = false;
    // The cursor put below the picture, and the terminal given back:
    // colours, cursor, keyboard, and its own mode where one was kept.
    bool park = false;
    bool give_back = false;
  };

  // The game attaches, in the terminal's foreground or not.
  Steps start(bool in_foreground);
  // Whether the terminal's own mode could be kept when it was first taken:
  // only then is it set back.
  void mode_kept(bool kept) { mode_kept_ = kept; }
  bool mode_kept() const { return mode_kept_ != 0; }

  // The game was continued after a stop (of any kind); it takes the
  // terminal again at the next look, if it is in the foreground then.
  void continued() { retake_due_ = 1; }
  // A look at the terminal before its input is read or the picture drawn.
  Steps look(bool in_foreground, bool window_changed);
  // A stop, or a signal that ends the game (from its handler).
  Steps leave();
  // The last look at the terminal, for the last picture: as look, and
  // where the picture cannot be drawn, the cursor still put below the one
  // drawn last, unless the terminal was given back already. A stop or an
  // ending signal may still come while the picture goes out.
  Steps last_look(bool in_foreground, bool window_changed);
  // The end: the terminal given back, unless that was done already.
  Steps end();

  State state() const { return static_cast<State>(state_); }
  // Not the game's for now: started, or continued, in the background.
  bool elsewhere() const { return state_ == NotYetOurs || retake_due_ != 0; }

 private:
  volatile sig_atomic_t state_ = Ended;
  volatile sig_atomic_t retake_due_ = 0;
  volatile sig_atomic_t mode_kept_ = 0;
};

}  // namespace emu::terminal
