#include "session.h"

namespace emu::terminal {

Session::Steps Session::start(bool in_foreground) {
  retake_due_ = 0;
  mode_kept_ = 0;
  Steps steps;
  if (!in_foreground) {
    // The terminal is in the foreground job's modes: taken only once the
    // game is in the foreground itself.
    state_ = NotYetOurs;
    return steps;
  }
  state_ = Ours;
  steps.take_first = true;
  steps.ours = true;
  return steps;
}

Session::Steps Session::look(bool in_foreground, bool window_changed) {
  Steps steps;
  if (state_ == Ended) return steps;
  if (state_ == NotYetOurs || retake_due_) {
    // Someone else's until the game is in the foreground: that job's
    // modes and picture are left alone, a resize meanwhile included (the
    // repaint on taking it covers that).
    if (!in_foreground) return steps;
    if (state_ == NotYetOurs) {
      steps.take_first = true;
    } else {
      steps.take_again = true;
      steps.taken_again_from_given_back = state_ == GivenBack;
    }
    state_ = Ours;
    retake_due_ = 0;
    steps.repaint = true;
  }
  if (window_changed) steps.repaint = true;
  steps.ours = true;
  return steps;
}

Session::Steps Session::leave() {
  Steps steps;
  if (state_ != Ours) return steps;
  state_ = GivenBack;
  steps.park = true;
  steps.give_back = true;
  return steps;
}

Session::Steps Session::last_look(bool in_foreground, bool window_changed) {
  Steps steps = look(in_foreground, window_changed);
  steps.park = !steps.ours && state_ == Ours;
  return steps;
}

Session::Steps Session::end() {
  Steps steps;
  steps.give_back = state_ == Ours;
  state_ = Ended;
  retake_due_ = 0;
  return steps;
}

}  // namespace emu::terminal
