// The terminal's own settings decide which keys interrupt, quit and suspend
// the game, with the kitty protocol on as without it; and on a terminal
// that is not its controlling one the game reads those keys itself.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <chrono>
#include <string>

#include "harness/game_screen.h"
#include "harness/pty_session.h"

namespace e2e {
namespace {

using namespace game;
using namespace std::chrono_literals;

struct Setting {
  const char* name;
  const char* stty;         // applied before the game starts; "" for none
  void (*apply)(termios&);  // the same change, for what the terminal is given back as
  bool kitty;
  bool own_session;  // started under setsid: not the game's controlling terminal
  const char* typed;
  int signal;  // what the key must end the game with; 0: the game plays on
};

std::ostream& operator<<(std::ostream& o, const Setting& s) { return o << s.name; }

void no_isig(termios& t) { t.c_lflag &= static_cast<tcflag_t>(~ISIG); }
void intr_a(termios& t) { t.c_cc[VINTR] = 0x01; }
void no_susp(termios& t) { t.c_cc[VSUSP] = _POSIX_VDISABLE; }
void nothing(termios&) {}

// Ctrl+C, Ctrl+A and Ctrl+Z as the kitty protocol reports them.
constexpr const char* kKittyCtrlC = "\033[99;5u\033[99;5:3u";
constexpr const char* kKittyCtrlA = "\033[97;5u\033[97;5:3u";
constexpr const char* kKittyCtrlZ = "\033[122;5u\033[122;5:3u";

class TerminalSetting : public ::testing::TestWithParam<Setting> {};

TEST_P(TerminalSetting, DecidesWhatTheKeyDoes) {
  const Setting& c = GetParam();
  std::string script = *c.stty ? std::string("stty ") + c.stty + " && exec " : "exec ";
  if (c.own_session) script += "setsid -w ";
  script += std::string("'") + GAME_BINARY + "'";
  PtySession s("/bin/sh", kCols, kRows, {"-c", script});
  ASSERT_TRUE(s.wait_until([&] { return legend_shown(s.screen()); })) << s.screen().dump();
  if (c.kitty) take_up_the_protocol(s);
  ASSERT_TRUE(wait_for_play(s)) << s.screen().dump();
  s.type(c.typed);
  if (c.signal != 0) {
    const ExitStatus status = s.wait_exit(3s);
    // Under setsid -w the wrapper ends after the game, passing on how it
    // ended as its exit code (the game's wait status, or 128 and the
    // signal, by version); the signal itself would have gone to the
    // wrapper and left the game running.
    const bool ended =
        c.own_session ? status.kind == ExitStatus::Kind::kExited && (status.code & 0x7f) == c.signal
                      : status.killed_by(c.signal);
    EXPECT_TRUE(ended) << status;
  } else {
    s.run_for(500ms);
    EXPECT_TRUE(s.running()) << "the key is a key";
    s.type(keys::kEscape);
    EXPECT_TRUE(s.wait_exit().exited_with(0)) << s.screen().dump();
  }
  TerminalModes expected = s.modes_before();
  c.apply(expected.value);
  EXPECT_EQ(describe_difference(expected, s.modes_now()), "");
  EXPECT_TRUE(s.screen().cursor().visible);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, TerminalSetting,
    ::testing::Values(
        Setting{"KittyNoIsigCtrlCIsAKey", "-isig", no_isig, true, false, kKittyCtrlC, 0},
        Setting{"KittyIntrCtrlAInterrupts", "intr ^A", intr_a, true, false, kKittyCtrlA, SIGINT},
        Setting{"KittyIntrCtrlACtrlCIsAKey", "intr ^A", intr_a, true, false, kKittyCtrlC, 0},
        Setting{"KittySuspUndefCtrlZIsAKey", "susp undef", no_susp, true, false, kKittyCtrlZ, 0},
        Setting{"KittyCtrlCInterrupts", "", nothing, true, false, kKittyCtrlC, SIGINT},
        Setting{"LegacyIntrCtrlAInterrupts", "intr ^A", intr_a, false, false, keys::kCtrlA, SIGINT},
        Setting{"SetsidCtrlCInterrupts", "", nothing, false, true, keys::kCtrlC, SIGINT},
        Setting{"SetsidCtrlBackslashQuits", "", nothing, false, true, keys::kCtrlBackslash,
                SIGQUIT},
        Setting{"SetsidCtrlZIsAKey", "", nothing, false, true, keys::kCtrlZ, 0},
        Setting{"SetsidIntrCtrlAInterrupts", "intr ^A", intr_a, false, true, keys::kCtrlA, SIGINT},
        Setting{"SetsidNoIsigCtrlCIsAKey", "-isig", no_isig, false, true, keys::kCtrlC, 0},
        Setting{"SetsidKittyCtrlCInterrupts", "", nothing, true, true, kKittyCtrlC, SIGINT}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
