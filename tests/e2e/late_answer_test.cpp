// A terminal that answers the game's start-up queries only after the game
// was told to end: the game waits a little for the answer and reads it, so
// that none of it reaches the shell, while keys typed ahead do.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "harness/keys.h"
#include "harness/pty_process.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The game, and then what a shell reading the terminal would get, shown
// with control characters made visible.
Command game_then_shell() {
  // The shell outlives the Ctrl+C that ends the game, as an interactive
  // one does.
  const std::string script = std::string("trap : INT; '") + GAME_BINARY +
                             "'; echo \"status=$?\"; stty raw -echo min 0 time 5;"
                             " printf 'left=['; cat -v; printf ']'; stty sane";
  return Command{"/bin/sh", {"-c", script}, {"TERM=xterm-256color"}};
}

std::string read_until(PtyProcess& p, const std::string& text, Clock::duration timeout) {
  std::string out;
  const auto end = Clock::now() + timeout;
  while (Clock::now() < end && out.find(text) == std::string::npos) {
    p.read_available(out);
    if (p.poll_exit()) {
      p.read_available(out);
      break;
    }
    std::this_thread::sleep_for(1ms);
  }
  return out;
}

struct Late {
  const char* name;
  const char* before;  // typed after Ctrl+C, before the answer
  const char* answer;  // the terminal's late answer; "" for none
  const char* after;   // typed after it
  const char* left;    // what the shell gets
};

class LateAnswer : public ::testing::TestWithParam<Late> {};

TEST_P(LateAnswer, IsSwallowedAndKeysTypedAheadAreLeftForTheShell) {
  const Late& c = GetParam();
  PtyProcess p(game_then_shell(), 100, 40);
  ASSERT_NE(read_until(p, "\033[c", 5s).find("\033[c"), std::string::npos) << "the queries";
  p.write_some(keys::kCtrlC);
  std::this_thread::sleep_for(30ms);
  const auto ctrl_c = Clock::now();
  p.write_some(c.before);
  std::this_thread::sleep_for(20ms);
  p.write_some(c.answer);
  p.write_some(c.after);
  const std::string out = read_until(p, "status=", 5s);
  const auto took = Clock::now() - ctrl_c;
  std::cout << c.name << ": ended " << std::chrono::duration<double, std::milli>(took).count()
            << " ms after the key\n";
  EXPECT_NE(out.find("status=130"), std::string::npos) << out;
  const std::string rest = out + read_until(p, "]", 5s);
  const std::size_t at = rest.find("left=[");
  ASSERT_NE(at, std::string::npos) << rest;
  EXPECT_EQ(rest.substr(at + 6, rest.find(']', at) - at - 6), c.left);
  EXPECT_LT(took, 1s);
}

INSTANTIATE_TEST_SUITE_P(Answers, LateAnswer,
                         ::testing::Values(Late{"AnswerOnly", "", "\033[?62;22c", "", ""},
                                           Late{"KeyAfterTheAnswer", "", "\033[?62;22c", "x", "x"},
                                           Late{"KeyBeforeTheAnswer", "y", "\033[?62;22c", "", "y"},
                                           Late{"KittyAnswers", "", "\033[?0u\033[?62;22c", "z",
                                                "z"},
                                           Late{"NoAnswerAtAll", "", "", "", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
