/*
 * Waits for each moment in turn and takes its picture before going on, the board before Escape is
 * typed; a failed wait puts a dump of the screen into the problem text.
 */
#include "pictures/shots.h"

namespace pictures {

using namespace e2e::game;

std::optional<Shots> shoot(e2e::PtySession& session, std::string& problem) {
  Shots shots;
  if (!wait_for_play(session)) {
    problem = "the movers never stood at their start cells:\n" + session.screen().dump();
    return std::nullopt;
  }
  shots.board = picture_of(session.screen());
  session.type(e2e::keys::kEscape);
  if (!session.wait_until([&] { return closing_shown(session.screen()); })) {
    problem = "no closing screen after Escape:\n" + session.screen().dump();
    return std::nullopt;
  }
  shots.closing = picture_of(session.screen());
  return shots;
}

}  // namespace pictures
