// Real terminals on a virtual X server, keys typed through the X server: the
// toolkit's key codes and the whole game as kitty and xterm deliver and show
// them.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/board_layout.h"
#include "e2e/game_screen.h"
#include "e2e/terminal_screen.h"
#include "e2e/x_terminal.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

void pause(Clock::duration d) { std::this_thread::sleep_for(d); }

bool wait_for(const std::function<bool()>& condition, Clock::duration timeout) {
  const Clock::time_point give_up = Clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    if (Clock::now() > give_up) return false;
    pause(100ms);
  }
}

#define SKIP_WITHOUT(kind)                                                          \
  do {                                                                              \
    const std::vector<std::string> missing = XTerminal::missing_programs(kind);     \
    if (!missing.empty()) {                                                         \
      std::string names;                                                            \
      for (const std::string& m : missing) names += " " + m;                        \
      GTEST_SKIP() << "not installed:" << names << " (see the package list of the " \
                   << "test command)";                                              \
    }                                                                               \
  } while (false)

// ---------------------------------------------------------------------------
// Key codes through the probe

// What is typed: a tap, or a key held down long enough for the X server to
// repeat it.
struct Stroke {
  enum class How { kTap, kDown, kUp, kHold } how;
  std::string key;
};

Stroke tap(const char* key) { return {Stroke::How::kTap, key}; }
Stroke down(const char* key) { return {Stroke::How::kDown, key}; }
Stroke up(const char* key) { return {Stroke::How::kUp, key}; }
Stroke hold(const char* key) { return {Stroke::How::kHold, key}; }

constexpr auto kHeld = 1000ms;  // a held key: about 25 repeats at the server's pace

void type(XTerminal& t, const Stroke& s) {
  switch (s.how) {
    case Stroke::How::kTap:
      t.key(s.key);
      break;
    case Stroke::How::kDown:
      t.key_down(s.key);
      break;
    case Stroke::How::kUp:
      t.key_up(s.key);
      break;
    case Stroke::How::kHold:
      t.key_down(s.key);
      pause(kHeld);
      t.key_up(s.key);
      break;
  }
}

// The codes one row of typing gives: `first`, then `repeated` two or more
// times when it is not empty, then `last`.
struct KeyRow {
  const char* what;
  std::vector<Stroke> typed;
  std::vector<int> first;
  std::vector<int> repeated;
  std::vector<int> last;
};

// kitty with the keyboard protocol: every press and release reported.
const std::vector<KeyRow> kKittyRows = {
    {"a tap", {tap("a")}, {65, -65}, {}, {}},
    {"a capital", {down("Shift_L"), tap("a"), up("Shift_L")}, {16, 65, -65, -16}, {}, {}},
    {"Shift alone", {tap("Shift_L")}, {16, -16}, {}, {}},
    {"a keypad key", {tap("KP_Add")}, {107, -107}, {}, {}},
    {"a held arrow", {hold("Up")}, {38}, {38}, {-38}},
    {"Escape", {tap("Escape")}, {27, -27}, {}, {}},
};

// xterm sends bytes for presses only, Shift by itself nothing; the toolkit
// makes up each release, and Shift around a capital or a shifted sign.
const std::vector<KeyRow> kXtermRows = {
    {"a tap", {tap("a")}, {65, -65}, {}, {}},
    {"a capital", {down("Shift_L"), tap("a"), up("Shift_L")}, {16, 65, -65, -16}, {}, {}},
    {"Shift alone", {tap("Shift_L")}, {}, {}, {}},
    {"a keypad key, sent as '+'", {tap("KP_Add")}, {16, 187, -187, -16}, {}, {}},
    {"a held arrow", {hold("Up")}, {38, -38}, {38, -38}, {}},
    {"Escape", {tap("Escape")}, {27, -27}, {}, {}},
};

std::vector<int> read_codes(const std::string& path) {
  std::ifstream in(path);
  std::vector<int> codes;
  for (int code; in >> code;) codes.push_back(code);
  return codes;
}

std::string show(const std::vector<int>& codes, std::size_t from = 0) {
  std::string out;
  for (std::size_t i = from; i < codes.size(); ++i) out += " " + std::to_string(codes[i]);
  return out.empty() ? " (none)" : out;
}

// Takes `want` from `codes` at `at`; false, leaving `at`, when they differ.
bool take(const std::vector<int>& codes, std::size_t& at, const std::vector<int>& want) {
  if (codes.size() - at < want.size()) return false;
  for (std::size_t i = 0; i < want.size(); ++i)
    if (codes[at + i] != want[i]) return false;
  at += want.size();
  return true;
}

// The first row whose codes differ from the table, with the codes from there.
std::string mismatch(const std::vector<KeyRow>& rows, const std::vector<int>& codes) {
  std::size_t at = 0;
  for (const KeyRow& row : rows) {
    const std::size_t from = at;
    bool ok = take(codes, at, row.first);
    int repeats = 0;
    if (ok && !row.repeated.empty()) {
      while (take(codes, at, row.repeated)) ++repeats;
      ok = repeats >= 2;
    }
    ok = ok && take(codes, at, row.last);
    if (!ok)
      return std::string(row.what) + ": got" + show(codes, from) + "; wanted" + show(row.first) +
             (row.repeated.empty() ? "" : ", at least twice" + show(row.repeated)) +
             (row.last.empty() ? "" : ", then" + show(row.last));
  }
  if (at != codes.size()) return "codes after the last row:" + show(codes, at);
  return "";
}

struct Terminal {
  TerminalKind kind;
  const std::vector<KeyRow>* rows;
};

class RealTerminalKeys : public ::testing::TestWithParam<Terminal> {};

TEST_P(RealTerminalKeys, ProbeRecordsTheCodesOfTheTable) {
  SKIP_WITHOUT(GetParam().kind);
  const std::vector<KeyRow>& rows = *GetParam().rows;
  // The probe runs in the terminal's scratch directory, its record there.
  XTerminal t(GetParam().kind, KEYS_PROBE_BINARY, {"keys.txt"}, 80, 32);
  const std::string record = t.scratch() + "/keys.txt";
  ASSERT_TRUE(wait_for([&] { return std::ifstream(record).good(); }, 30s)) << "no probe record";

  std::size_t skip = 0;
  if (GetParam().kind == TerminalKind::kKitty) {
    // Shift alone shows only once the probe has pushed the keyboard
    // protocol: tap it until it does, and leave those codes out.
    ASSERT_TRUE(wait_for(
        [&] {
          t.key("Shift_L");
          pause(200ms);
          return !read_codes(record).empty();
        },
        30s))
        << "kitty never reported Shift alone: the keyboard protocol is not on";
    pause(300ms);
    const std::vector<int> sync = read_codes(record);
    while (skip < sync.size() && (sync[skip] == 16 || sync[skip] == -16)) ++skip;
    ASSERT_EQ(skip, sync.size()) << show(sync);
  } else {
    pause(500ms);  // the probe's start-up queries answered
  }

  for (const KeyRow& row : rows) {
    for (const Stroke& s : row.typed) type(t, s);
    pause(250ms);  // keys apart: a lone Escape is one
  }
  const std::optional<int> code = t.wait_exit(20s);
  ASSERT_TRUE(code.has_value()) << "the probe did not end on Escape:" << show(read_codes(record));
  EXPECT_EQ(*code, 0);
  std::vector<int> codes = read_codes(record);
  codes.erase(codes.begin(), codes.begin() + static_cast<std::ptrdiff_t>(skip));
  EXPECT_EQ(mismatch(rows, codes), "") << "all codes:" << show(codes);
}

INSTANTIATE_TEST_SUITE_P(Terminals, RealTerminalKeys,
                         ::testing::Values(Terminal{TerminalKind::kKitty, &kKittyRows},
                                           Terminal{TerminalKind::kXterm, &kXtermRows}),
                         [](const auto& info) { return std::string(name_of(info.param.kind)); });

}  // namespace
}  // namespace e2e
