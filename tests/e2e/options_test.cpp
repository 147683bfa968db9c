// The game's command line: --help and -h, --version, and what it says to
// any other argument. Each case runs twice: in a terminal, where the output
// must be the text alone (no control sequence, the terminal's settings as
// they were, the shell's prompt on the next line), and with standard output
// and standard error in files of their own, to see which text goes where.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "harness/child_process.h"
#include "harness/exit_status.h"
#include "harness/pty_session.h"
#include "harness/read_file.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// Answering takes no time; a game started by mistake would run on.
constexpr auto kAnswerTimeout = 5s;

const std::string kVersion = std::string("versie4_oef4 ") + GAME_VERSION + "\n";
const char kSeeHelp[] = "'; zie versie4_oef4 --help\n";

struct Streams {
  ExitStatus status;
  std::string out;
  std::string err;
};

int scratch_file(std::string& path) {
  path = ::testing::TempDir() + "options_XXXXXX";
  return mkstemp(path.data());
}

// Runs the game with `args`, no terminal anywhere: input from /dev/null,
// standard output into `out_path` (a scratch file when empty), standard
// error into a scratch file. Killed at the deadline.
Streams run_without_terminal(const std::vector<std::string>& args, std::string out_path = {}) {
  std::string err_path;
  const int err = scratch_file(err_path);
  const bool scratch_out = out_path.empty();
  const int out = scratch_out ? scratch_file(out_path) : open(out_path.c_str(), O_WRONLY);
  if (err < 0 || out < 0) return {};
  std::vector<std::string> argv{GAME_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  ChildSetup setup;
  setup.out = out;
  setup.err = err;
  ChildProcess game(argv, setup);
  close(out);
  close(err);
  Streams run;
  run.status = game.wait(kAnswerTimeout);
  if (scratch_out) {
    run.out = read_file(out_path);
    unlink(out_path.c_str());
  }
  run.err = read_file(err_path);
  unlink(err_path.c_str());
  return run;
}

// What a terminal passes on of text written to it: each line end as CR LF.
std::string on_terminal(const std::string& text) {
  std::string shown;
  for (const char c : text) shown += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return shown;
}

// And back: the text written, when every CR came with a line end.
std::string off_terminal(const std::string& shown) {
  std::string text;
  for (std::size_t i = 0; i < shown.size(); ++i)
    if (shown.compare(i, 2, "\r\n") != 0) text += shown[i];
  return text;
}

struct Option {
  const char* name;
  std::vector<std::string> args;
  int status;
  std::string out;  // standard output, exactly; "help" for the usage
  std::string err;  // standard error, exactly
};

void PrintTo(const Option& o, std::ostream* os) { *os << o.name; }

const std::string kHelp = "help";

// The usage names what a player needs before the first start.
void expect_usage(const std::string& text) {
  for (const char* part :
       {"Gebruik: versie4_oef4 [-h | --help | --version]\n", "pijltjestoetsen", "spatiebalk",
        "E F C S", "3 zet het stil", "Escape", "66 kolommen", "31 rijen", "-h, --help", "--version",
        "Afsluitstatus", "  0 ", "  1 ", "  2 ", "128 + n", "man versie4_oef4"})
    EXPECT_NE(text.find(part), std::string::npos) << "no \"" << part << "\" in:\n" << text;
  // Plain ASCII lines of at most 80 columns, ending in a line end.
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(line.size(), 80u) << line;
    for (const char c : line) EXPECT_TRUE(c >= 0x20 && c < 0x7f) << line;
  }
  EXPECT_EQ(text.back(), '\n');
}

class Options : public ::testing::TestWithParam<Option> {};

TEST_P(Options, AnswerOnTheRightStreamWithTheirStatus) {
  const Option& o = GetParam();
  const Streams run = run_without_terminal(o.args);
  EXPECT_TRUE(run.status.exited_with(o.status)) << run.status;
  if (o.out == kHelp)
    expect_usage(run.out);
  else
    EXPECT_EQ(run.out, o.out);
  EXPECT_EQ(run.err, o.err);
}

TEST_P(Options, InATerminalTheTextAloneAndTheTerminalUntouched) {
  const Option& o = GetParam();
  PtySession s(GAME_BINARY, 80, 32, o.args);
  const ExitStatus status = s.wait_exit(kAnswerTimeout);
  EXPECT_TRUE(status.exited_with(o.status)) << status;
  EXPECT_EQ(s.transcript().find('\033'), std::string::npos)
      << "a control sequence in: " << ::testing::PrintToString(s.transcript());
  if (o.out == kHelp)
    expect_usage(off_terminal(s.transcript()));
  else
    EXPECT_EQ(s.transcript(), on_terminal(o.out + o.err));
  EXPECT_EQ(describe_difference(s.modes_before(), s.modes_now()), "");
  // The prompt that follows starts at the left on a line of its own.
  EXPECT_EQ(s.screen().cursor().col, 0);
}

const std::string kUnknown = "versie4_oef4: onbekend argument '";

INSTANTIATE_TEST_SUITE_P(
    CommandLine, Options,
    ::testing::Values(
        Option{"help", {"--help"}, 0, kHelp, ""}, Option{"h", {"-h"}, 0, kHelp, ""},
        Option{"version", {"--version"}, 0, kVersion, ""},
        Option{"first_option_decides", {"--version", "-h"}, 0, kVersion, ""},
        Option{"help_twice", {"--help", "--help"}, 0, kHelp, ""},
        Option{"unknown_option", {"--bogus"}, 2, "", kUnknown + "--bogus" + kSeeHelp},
        Option{"word", {"spelen"}, 2, "", kUnknown + "spelen" + kSeeHelp},
        Option{"unknown_after_help", {"--help", "-x"}, 2, "", kUnknown + "-x" + kSeeHelp},
        Option{"option_with_value", {"--version=2"}, 2, "", kUnknown + "--version=2" + kSeeHelp},
        Option{"empty", {""}, 2, "", kUnknown + kSeeHelp},
        // Named, but never sent to the terminal as it is.
        Option{"control_sequence", {"\033[2J\\"}, 2, "", kUnknown + "\\033[2J\\134" + kSeeHelp}),
    [](const ::testing::TestParamInfo<Option>& info) { return std::string(info.param.name); });

// An answer that cannot be written is an error, said on standard error.
TEST(OptionsOutput, AnAnswerThatCannotBeWrittenEndsWithStatus1) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
  for (const char* option : {"--help", "--version"}) {
    const Streams run = run_without_terminal({option}, "/dev/full");
    EXPECT_TRUE(run.status.exited_with(1)) << option << ": " << run.status;
    EXPECT_EQ(run.err.rfind("versie4_oef4: de uitvoer is niet geschreven: ", 0), 0u)
        << option << ": " << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  }
}

}  // namespace
}  // namespace e2e
