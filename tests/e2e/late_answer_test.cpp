// A terminal that answers the game's start-up queries only after the game
// was told to end: the game waits a little for the answer and reads it, so
// that none of it reaches the shell, while keys typed ahead do.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "harness/keys.h"
#include "harness/pty_session.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The game, and then what a shell reading the terminal would get, shown
// with control characters made visible. The shell outlives the Ctrl+C that
// ends the game, as an interactive one does.
const std::string kGameThenShell = std::string("trap : INT; '") + GAME_BINARY +
                                   "'; echo \"status=$?\"; stty raw -echo min 0 time 5;"
                                   " printf 'left=['; cat -v; printf ']'; stty sane";

struct Late {
  const char* name;
  const char* before;  // typed after Ctrl+C, before the answer
  const char* answer;  // the terminal's late answer; "" for none
  const char* after;   // typed after it
  const char* left;    // what the shell gets
};

void PrintTo(const Late& c, std::ostream* os) { *os << c.name; }

class LateAnswer : public ::testing::TestWithParam<Late> {};

TEST_P(LateAnswer, IsSwallowedAndKeysTypedAheadAreLeftForTheShell) {
  const Late& c = GetParam();
  PtySession s("/bin/sh", 100, 40, {"-c", kGameThenShell});
  // The terminal's one answer is the late one typed below: the emulator
  // under the session would otherwise answer the device attributes at once,
  // and the late answer would be a second one, which no terminal sends.
  s.answer_queries(false);
  const auto wrote = [&](const char* text) {
    return s.transcript().find(text) != std::string::npos;
  };
  ASSERT_TRUE(s.wait_until([&] { return wrote("\033[c"); }, 5s)) << "the queries";
  s.type(keys::kCtrlC);
  std::this_thread::sleep_for(30ms);
  const auto ctrl_c = Clock::now();
  s.type(c.before);
  std::this_thread::sleep_for(20ms);
  s.type(c.answer);
  s.type(c.after);
  ASSERT_TRUE(s.wait_until([&] { return wrote("status="); }, 5s)) << s.transcript();
  const auto took = Clock::now() - ctrl_c;
  std::cout << c.name << ": ended " << std::chrono::duration<double, std::milli>(took).count()
            << " ms after the key\n";
  EXPECT_TRUE(wrote("status=130")) << s.transcript();
  ASSERT_TRUE(s.wait_exit(5s).exited_with(0)) << s.transcript();
  const std::string& rest = s.transcript();
  const std::size_t at = rest.find("left=[");
  ASSERT_NE(at, std::string::npos) << rest;
  EXPECT_EQ(rest.substr(at + 6, rest.find(']', at) - at - 6), c.left);
  EXPECT_LT(took, 1s);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, LateAnswer,
    ::testing::Values(Late{"AnswerOnly", "", "\033[?62;22c", "", ""},
                      Late{"KeyAfterTheAnswer", "", "\033[?62;22c", "x", "x"},
                      Late{"KeyBeforeTheAnswer", "y", "\033[?62;22c", "", "y"},
                      Late{"ArrowBeforeTheAnswer", "\033[A", "\033[?62;22c", "", "^[[A"},
                      Late{"KittyAnswers", "", "\033[?0u\033[?62;22c", "z", "z"},
                      Late{"NoAnswerAtAll", "", "", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
