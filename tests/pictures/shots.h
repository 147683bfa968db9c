// The two moments of a game the pictures show: the board once both movers
// stand at their start cells, and the closing screen during its pause
// (Escape typed during the blinks, so that both scores are 0).
#pragma once

#include <optional>
#include <string>

#include "harness/game_screen.h"
#include "harness/pty_session.h"

namespace pictures {

struct Shots {
  e2e::game::Picture board;
  e2e::game::Picture closing;
};

// Plays `session` (a game just started in a kCols × kRows terminal) up to
// its closing screen; nothing when a moment never comes, `problem` then
// says which.
std::optional<Shots> shoot(e2e::PtySession& session, std::string& problem);

}  // namespace pictures
