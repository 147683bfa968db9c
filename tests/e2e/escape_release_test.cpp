// Only Escape's press ends the game; its release alone does not. A terminal
// with the kitty keyboard protocol reports a release on its own. And the
// press ends it however much was typed before it.
#include <gtest/gtest.h>

#include <string>

#include "harness/game_screen.h"
#include "harness/pty_session.h"

namespace e2e {
namespace {

using namespace game;

TEST(EscapeRelease, ALoneReleaseOfEscapeDoesNotEndTheGame) {
  PtySession s(GAME_BINARY, kCols, kRows);
  // Answers the game's keyboard query, then confirms the flags it pushes.
  s.run_for(100ms);
  s.type("\033[?0u");
  s.run_for(100ms);
  s.type("\033[?11u");
  ASSERT_TRUE(wait_for_play(s)) << s.screen().dump();
  ASSERT_NE(s.transcript().find("\033[>11u"), std::string::npos) << "no keyboard protocol";

  s.type("\033[27;1:3u");  // Escape let go
  s.run_for(600ms);
  EXPECT_TRUE(s.running());
  EXPECT_FALSE(closing_shown(s.screen())) << s.screen().dump();

  s.type("\033[27u");  // Escape pressed
  EXPECT_TRUE(s.wait_until([&] { return closing_shown(s.screen()); })) << s.screen().dump();
  EXPECT_TRUE(s.wait_exit().exited_with(0));
}

// A megabyte of keys typed as fast as the terminal takes them, far more
// than the input queue holds and hours of passes' worth, then Escape: the
// game ends at once, not once it has worked through them.
TEST(EscapeRelease, EscapeBehindAFloodOfKeysStillEndsTheGame) {
  PtySession s(GAME_BINARY, kCols, kRows);
  ASSERT_TRUE(wait_for_play(s)) << s.screen().dump();
  s.type(" 3");  // both stand still: the letters typed are no keys of theirs
  const std::string flood(1 << 20, 'q');
  s.type(flood);
  s.type(keys::kEscape);
  EXPECT_TRUE(s.wait_until([&] { return closing_shown(s.screen()); }, 20s)) << s.screen().dump();
  EXPECT_TRUE(s.wait_exit().exited_with(0));
}

}  // namespace
}  // namespace e2e
