// Real terminals on a virtual X server, keys typed through the X server: the
// toolkit's key codes and the whole game as each terminal delivers and shows
// them, and the terminal as the game leaves it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/cell_looks.h"
#include "e2e/x_terminal.h"
#include "harness/game_screen.h"
#include "harness/probe_codes.h"
#include "harness/terminal_screen.h"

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

#define SKIP_WITHOUT(kind)                                                      \
  do {                                                                          \
    const std::vector<std::string> missing = XTerminal::missing_programs(kind); \
    if (!missing.empty()) {                                                     \
      std::string names;                                                        \
      for (const std::string& m : missing) names += " " + m;                    \
      GTEST_SKIP() << name_of(kind) << ": not installed:" << names              \
                   << " (see the package list of the test command)";            \
    }                                                                           \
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

// The codes one row of typing gives: `first`, then `repeated` two or more
// times when it is not empty, then `last`. Among the repeats, `late` (when
// given) may come now and then, but less often than they.
struct KeyRow {
  const char* what;
  std::vector<Stroke> typed;
  std::vector<int> first;
  std::vector<int> repeated;
  std::vector<int> last;
  std::vector<int> late = {};
};

// Every key a player may press, each a tap, and a capital: the codes are
// the same whether the terminal reports releases or the toolkit makes them up.
std::vector<KeyRow> every_key() {
  struct Named {
    const char* key;
    int code;
  };
  const std::vector<Named> keys = {
      {"Up", 38},     {"Right", 39},    {"Down", 40}, {"Left", 37},   {"space", 32}, {"e", 69},
      {"f", 70},      {"c", 67},        {"s", 83},    {"3", 51},      {"F1", 112},   {"F5", 116},
      {"F12", 123},   {"Home", 36},     {"End", 35},  {"Prior", 33},  {"Next", 34},  {"Insert", 45},
      {"Delete", 46}, {"BackSpace", 8}, {"Tab", 9},   {"Return", 13},
  };
  std::vector<KeyRow> rows;
  for (const Named& k : keys) rows.push_back({k.key, {tap(k.key)}, {k.code, -k.code}, {}, {}});
  rows.push_back(
      {"Shift+E", {down("Shift_L"), tap("e"), up("Shift_L")}, {16, 69, -69, -16}, {}, {}});
  return rows;
}

// A terminal with the kitty keyboard protocol reports Shift alone and a held
// key's repeats and release. Elsewhere Shift by itself sends nothing, and
// the toolkit makes up each release; the delay before the server repeats is
// longer than the toolkit's gap for repeats, so the first press is let go
// on its own and the repeats after it are one held key.
std::vector<KeyRow> releases(bool reported) {
  if (reported)
    return {{"Shift alone", {tap("Shift_L")}, {16, -16}, {}, {}},
            {"a held arrow", {hold("Up")}, {38}, {38}, {-38}}};
  // A repeat that reaches the toolkit later than its gap, on a busy
  // machine, is the key let go and pressed again.
  return {{"Shift alone", {tap("Shift_L")}, {}, {}, {}},
          {"a held arrow", {hold("Up")}, {38, -38}, {38}, {-38}, {-38, 38}}};
}

// The keypad, in the two terminals whose keypad is known here.
const std::vector<KeyRow> kKittyKeypad = {
    {"a keypad key", {tap("KP_Add")}, {107, -107}, {}, {}},
    // The X tool turns Num Lock on for it, and leaves it on: from here on
    // kitty sends the lock among the modifiers of every key.
    {"keypad 1", {tap("KP_1")}, {144, 97, -144, -97}, {}, {}},
};
const std::vector<KeyRow> kXtermKeypad = {
    {"a keypad key, sent as '+'", {tap("KP_Add")}, {16, 187, -187, -16}, {}, {}},
    {"keypad 1 with Num Lock, sent as '1'", {tap("KP_1")}, {49, -49}, {}, {}},
};

// What one terminal is typed: every key, Shift alone and a held key, the
// terminal's own rows, and Escape last, which ends the probe.
std::vector<KeyRow> key_table(TerminalKind kind) {
  std::vector<KeyRow> rows = every_key();
  const std::vector<KeyRow> held = releases(traits(kind).kitty_protocol);
  rows.insert(rows.end(), held.begin(), held.end());
  if (kind == TerminalKind::kKitty)
    rows.insert(rows.end(), kKittyKeypad.begin(), kKittyKeypad.end());
  if (kind == TerminalKind::kXterm)
    rows.insert(rows.end(), kXtermKeypad.begin(), kXtermKeypad.end());
  rows.push_back({"Escape", {tap("Escape")}, {27, -27}, {}, {}});
  return rows;
}

// The rows as one run of the X tool: keys a little apart, the held key held,
// and a pause before Escape, which must come alone to be one.
std::vector<std::string> typing(const std::vector<KeyRow>& rows) {
  const std::string held = std::to_string(std::chrono::duration<double>(kHeld).count());
  std::vector<std::string> args;
  for (const KeyRow& row : rows) {
    if (std::string(row.what) == "Escape") args.insert(args.end(), {"sleep", "0.3"});
    for (const Stroke& s : row.typed) {
      switch (s.how) {
        case Stroke::How::kTap:
          args.insert(args.end(), {"key", s.key});
          break;
        case Stroke::How::kDown:
          args.insert(args.end(), {"keydown", s.key});
          break;
        case Stroke::How::kUp:
          args.insert(args.end(), {"keyup", s.key});
          break;
        case Stroke::How::kHold:
          args.insert(args.end(), {"keydown", s.key, "sleep", held, "keyup", s.key});
          break;
      }
    }
    args.insert(args.end(), {"sleep", "0.12"});
  }
  return args;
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
    int lates = 0;
    if (ok && !row.repeated.empty()) {
      for (;;) {
        if (take(codes, at, row.repeated))
          ++repeats;
        else if (!row.late.empty() && take(codes, at, row.late))
          ++lates;
        else
          break;
      }
      ok = repeats >= 2 && lates < repeats;
    }
    ok = ok && take(codes, at, row.last);
    if (!ok)
      return std::string(row.what) + ": got" + show(codes, from) + "; wanted" + show(row.first) +
             (row.repeated.empty() ? "" : ", at least twice" + show(row.repeated)) +
             (row.late.empty() ? "" : ", now and then" + show(row.late)) +
             (row.last.empty() ? "" : ", then" + show(row.last));
  }
  if (at != codes.size()) return "codes after the last row:" + show(codes, at);
  return "";
}

std::string test_name(const ::testing::TestParamInfo<TerminalKind>& info) {
  return name_of(info.param);
}

class RealTerminalKeys : public ::testing::TestWithParam<TerminalKind> {};

TEST_P(RealTerminalKeys, ProbeRecordsTheCodesOfTheTable) {
  const TerminalKind kind = GetParam();
  SKIP_WITHOUT(kind);
  const std::vector<KeyRow> rows = key_table(kind);
  // The probe runs in the terminal's scratch directory, its record there.
  XTerminal t(kind, KEYS_PROBE_BINARY, {"keys.txt"}, 80, 32);
  const std::string record = t.scratch() + "/keys.txt";
  ASSERT_TRUE(wait_for([&] { return std::ifstream(record).good(); }, 30s)) << "no probe record";

  std::size_t skip = 0;
  if (traits(kind).kitty_protocol) {
    // Shift alone shows only once the probe has pushed the keyboard
    // protocol: tap it until it does, and leave those codes out.
    ASSERT_TRUE(wait_for(
        [&] {
          t.key("Shift_L");
          pause(200ms);
          return !read_codes(record).empty();
        },
        30s))
        << name_of(kind) << " never reported Shift alone: the keyboard protocol is not on";
    pause(300ms);
    const std::vector<int> sync = read_codes(record);
    while (skip < sync.size() && (sync[skip] == 16 || sync[skip] == -16)) ++skip;
    ASSERT_EQ(skip, sync.size()) << show(sync);
  } else {
    pause(500ms);  // the probe's start-up queries answered
  }

  t.xdotool(typing(rows));
  const std::optional<int> code = t.wait_exit(20s);
  ASSERT_TRUE(code.has_value()) << "the probe did not end on Escape:" << show(read_codes(record));
  EXPECT_EQ(*code, 0);
  std::vector<int> codes = read_codes(record);
  codes.erase(codes.begin(), codes.begin() + static_cast<std::ptrdiff_t>(skip));
  EXPECT_EQ(mismatch(rows, codes), "") << "all codes:" << show(codes);
}

// Each terminal once: the wide set-ups of xterm, VTE and mlterm send the
// same keys as their narrow ones.
INSTANTIATE_TEST_SUITE_P(Terminals, RealTerminalKeys,
                         ::testing::Values(TerminalKind::kKitty, TerminalKind::kXterm,
                                           TerminalKind::kUrxvt, TerminalKind::kSt,
                                           TerminalKind::kAlacritty, TerminalKind::kXfce,
                                           TerminalKind::kMlterm, TerminalKind::kZutty,
                                           TerminalKind::kFoot, TerminalKind::kTmux,
                                           TerminalKind::kScreen, TerminalKind::kKonsole),
                         test_name);

// ---------------------------------------------------------------------------
// The game

using namespace game;

const std::string kScoreTekst = "aantal gesprokkelde bonussen bedraagt ";

// How many cells a row of a text dump gives: its characters, SGR sequences
// left out.
int shown_cells(const std::string& line) {
  int n = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\033') {
      i = line.find_first_of("@ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", i + 2);
      if (i == std::string::npos) break;
      continue;
    }
    n += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
  }
  return n;
}

// The screen as the terminal tells it, through its own text dump.
struct Shown {
  std::unique_ptr<TerminalScreen> screen = std::make_unique<TerminalScreen>(kCols, kRows);
  std::vector<int> width;  // cells of each row the dump gave
};

Shown read_screen(const XTerminal& t) {
  Shown shown;
  std::stringstream lines(t.screen_dump());
  std::string line;
  for (int row = 0; row < kRows && std::getline(lines, line); ++row) {
    if (row > 0) shown.screen->feed("\r\n");
    shown.screen->feed(line);
    shown.width.push_back(shown_cells(line));
  }
  // Rows the terminal does not have (tmux's status line takes the last).
  shown.width.resize(static_cast<std::size_t>(kRows), 0);
  return shown;
}

struct Richting {
  const char* key;
  int dx, dy;
};

// A mover's keys, as X key names: four directions, then standing still.
struct Besturing {
  int kleur;
  std::vector<Richting> richtingen;
  const char* stil;
};

const Besturing kVentje1{
    kGeel, {{"Up", 0, -1}, {"Right", 1, 0}, {"Down", 0, 1}, {"Left", -1, 0}}, "space"};
const Besturing kVentje2{kLichtrood, {{"e", 0, -1}, {"f", 1, 0}, {"c", 0, 1}, {"s", -1, 0}}, "3"};

Place ahead(const Place& from, const Richting& r, int k) {
  return {from.col + k * r.dx, from.row + k * r.dy};
}

// The free cells from `from` in a direction, up to the first wall.
int free_run(const TerminalScreen& screen, const Place& from, const Richting& r) {
  int k = 0;
  while (screen.cell(ahead(from, r, k + 1).col, ahead(from, r, k + 1).row).text != kBlok) ++k;
  return k;
}

// How far along the run a cell is, or nothing when it is off it.
std::optional<int> along(const Place& from, const Richting& r, int run, const Place& at) {
  for (int k = 0; k <= run; ++k)
    if (ahead(from, r, k) == at) return k;
  return std::nullopt;
}

// Steers a mover along its longest free run that keeps clear of `other`,
// and stops it there; the bonuses it took on the way.
int steer(XTerminal& t, const Besturing& b, const Place& other) {
  const Shown before = read_screen(t);
  const std::optional<Place> start = find_mover(*before.screen, b.kleur);
  if (!start) {
    ADD_FAILURE() << "no mover in colour " << b.kleur << "\n" << before.screen->dump();
    return 0;
  }
  Richting best = b.richtingen[0];
  int run = -1;
  for (const Richting& r : b.richtingen) {
    const int k = free_run(*before.screen, *start, r);
    if (k > run && !along(*start, r, k, other)) {
      best = r;
      run = k;
    }
  }
  if (run < 0) run = 0;  // every way out passes the other mover: it is not steered

  std::vector<Place> bonussen;
  for (int k = 1; k <= run; ++k)
    if (before.screen->cell(ahead(*start, best, k).col, ahead(*start, best, k).row).text == kTilde)
      bonussen.push_back(ahead(*start, best, k));

  if (run > 0) t.key(best.key);
  // It walks, and bounces back at the wall: always on its run.
  int furthest = 0;
  std::string off_run;
  std::ostringstream seen;  // each look at it, for a failure message
  wait_for(
      [&] {
        const Shown now = read_screen(t);
        const std::optional<Place> at = find_mover(*now.screen, b.kleur);
        const std::optional<int> k = at ? along(*start, best, run, *at) : std::nullopt;
        if (at) seen << " " << *at;
        if (!k) {
          off_run = now.screen->dump();
          return true;
        }
        furthest = std::max(furthest, *k);
        return furthest >= std::min(run, 3);
      },
      10s);
  t.key(b.stil);
  EXPECT_EQ(off_run, "") << "left its run " << start->col << "," << start->row << " + " << best.key;
  EXPECT_GE(furthest, std::min(run, 3)) << "steered " << best.key << " from " << *start;

  // Standing still: the same cell on two looks a few passes apart, every
  // cell it walked over blank, each bonus there gone.
  pause(600ms);
  const Shown first = read_screen(t);
  pause(500ms);
  const Shown second = read_screen(t);
  const std::optional<Place> at = find_mover(*second.screen, b.kleur);
  EXPECT_EQ(find_mover(*first.screen, b.kleur), at) << "does not stand still";
  if (!at) return 0;
  EXPECT_TRUE(along(*start, best, run, *at).has_value()) << *at << "\n" << second.screen->dump();
  for (int k = 0; k <= furthest; ++k) {
    const Place c = ahead(*start, best, k);
    if (!(c == *at)) {
      EXPECT_EQ(second.screen->cell(c.col, c.row).text, kBlank) << c;
    }
  }
  int taken = 0;
  for (const Place& c : bonussen) taken += second.screen->cell(c.col, c.row).text != kTilde;
  return taken;
}

// The closing screen: both scores in their movers' colours, the farewell in
// white, every other row blank.
std::vector<std::string> closing_problems(const TerminalScreen& screen, int score1, int score2) {
  struct Line {
    int row;
    std::string text;
    int kleur;
  };
  const std::vector<Line> lines = {{20, kScoreTekst + std::to_string(score1), kGeel},
                                   {21, kScoreTekst + std::to_string(score2), kLichtrood},
                                   {23, kBedankt, kWit}};
  std::vector<std::string> problems;
  for (int row = 0; row < kRows; ++row) {
    std::string want;
    int kleur = kWit;
    for (const Line& l : lines)
      if (l.row == row) {
        want = std::string(14, ' ') + l.text;
        kleur = l.kleur;
      }
    want.resize(static_cast<std::size_t>(kCols), ' ');
    if (screen.row(row) != want) {
      problems.push_back("row " + std::to_string(row) + ": '" + screen.row(row) + "'");
      continue;
    }
    for (int col = 0; col < kCols; ++col)
      if (screen.cell(col, row).text != kBlank && screen.cell(col, row).fg != kleur)
        problems.push_back("row " + std::to_string(row) + " colour at " + std::to_string(col));
  }
  return problems;
}

// After the game a key typed is what a terminal in its normal keyboard mode
// sends: a letter as itself, an arrow as ESC [ A.
void expect_keyboard_given_back(XTerminal& t) {
  const std::string normal = "a\033[A";
  t.key("a");
  t.key("Up");
  wait_for([&] { return t.typed_after().size() >= normal.size(); }, 10s);
  pause(200ms);  // anything more the keys gave
  std::string seen;
  for (const char c : t.typed_after()) {
    if (c == '\033')
      seen += "ESC";
    else
      seen += c;
  }
  EXPECT_EQ(t.typed_after(), normal) << "typed after the game: " << seen;
}

// The closing screen's lines, for a screen read from its pixels or its
// text alone.
std::vector<TextLine> closing_lines(int score1, int score2) {
  return {{20, 14, kScoreTekst + std::to_string(score1), Ink::kYellow},
          {21, 14, kScoreTekst + std::to_string(score2), Ink::kRed},
          {23, 14, kBedankt, Ink::kWhite}};
}

// The board as text alone (screen's hardcopy): both frames, the legend's
// lines, the items in the field.
std::vector<std::string> text_board_problems(const TerminalScreen& screen) {
  std::vector<std::string> problems;
  if (!frame_complete(screen, kLegende)) problems.push_back("the legend's frame is not whole");
  if (!frame_complete(screen, kSpeelveld)) problems.push_back("the field's frame is not whole");
  for (std::size_t i = 0; i < kLegendeRegels.size(); ++i) {
    const int row = kLegende.top + 1 + static_cast<int>(i);
    if (screen.text(kLegendeColumn, row, static_cast<int>(kLegendeRegels[i].size())) !=
        kLegendeRegels[i])
      problems.push_back("row " + std::to_string(row) + ": '" + screen.row(row) + "'");
  }
  const int items =
      count_inside(screen, kSpeelveld, kBlok) + count_inside(screen, kSpeelveld, kTilde);
  if (items < kBlokken + kBonussen - 2 || items > kBlokken + kBonussen)
    problems.push_back(std::to_string(items) + " items in the field");
  return problems;
}

std::vector<std::string> text_closing_problems(const TerminalScreen& screen,
                                               const std::vector<TextLine>& lines) {
  std::vector<std::string> problems;
  for (int row = 0; row < kRows; ++row) {
    std::string want;
    for (const TextLine& l : lines)
      if (l.row == row) want = std::string(static_cast<std::size_t>(l.col), ' ') + l.text;
    want.resize(static_cast<std::size_t>(kCols), ' ');
    if (screen.row(row) != want)
      problems.push_back("row " + std::to_string(row) + ": '" + screen.row(row) + "'");
  }
  return problems;
}

// A window's picture kept where the test runs, for a look at what went wrong.
std::string keep(const WindowImage& image, const std::string& name) {
  std::ofstream out(name, std::ios::binary);
  out << "P6\n" << image.width << " " << image.height << "\n255\n";
  for (const Rgb& p : image.pixels) out << p.r << p.g << p.b;
  return out ? " (the window's picture: " + name + ")" : "";
}

// The board from the window's pixels, waited for until it is right; what is
// wrong with the last picture when it never is.
struct PixelBoard {
  std::optional<Grid> grid;
  std::vector<std::string> problems;
};

PixelBoard wait_for_pixel_board(const XTerminal& t) {
  PixelBoard board;
  WindowImage image;
  wait_for(
      [&] {
        image = t.window_image();
        board.grid = locate_board(image);
        board.problems = board.grid ? board_look_problems(image, *board.grid)
                                    : std::vector<std::string>{"nothing drawn"};
        return board.problems.empty();
      },
      30s);
  if (!board.problems.empty())
    board.problems.push_back(keep(image, std::string(name_of(t.kind())) + "_board.ppm"));
  return board;
}

std::vector<std::string> pixel_closing_problems(const XTerminal& t, const Grid& grid,
                                                const std::vector<TextLine>& lines) {
  std::vector<std::string> problems;
  WindowImage image;
  wait_for(
      [&] {
        // Once the game has ended the terminal shows its cursor again, at
        // the start of a row under the farewell: that cell is left out.
        const bool ended = t.exit_code().has_value();
        image = t.window_image();
        problems = text_look_problems(image, grid, lines);
        const auto at_cursor = [](const std::string& p) {
          for (int row = 24; row < kRows; ++row)
            if (p.rfind("(0, " + std::to_string(row) + ")", 0) == 0) return true;
          return false;
        };
        if (ended)
          problems.erase(std::remove_if(problems.begin(), problems.end(), at_cursor),
                         problems.end());
        return problems.empty();
      },
      10s);
  if (!problems.empty())
    problems.push_back(keep(image, std::string(name_of(t.kind())) + "_closing.ppm"));
  return problems;
}

// The game read back with its colours: the whole board, both movers steered,
// the closing screen with their scores.
void play_read_as_text(XTerminal& t) {
  // The whole board, and the second mover at its start cell: the blinks under way.
  std::optional<Shown> board;
  ASSERT_TRUE(wait_for(
      [&] {
        board = read_screen(t);
        const Cell c = board->screen->cell(kStarts[1].col, kStarts[1].row);
        return board_shown(*board->screen) && c.text == kSchildpad && c.fg == kLichtrood;
      },
      60s))
      << board->screen->dump();
  // Its last blink may still run: after it the first pass comes.
  pause(1300ms);
  board = read_screen(t);
  const TerminalScreen& screen = *board->screen;
  const std::vector<std::string> problems = board_problems(screen, board->width);
  EXPECT_TRUE(problems.empty()) << problems.size() << " things wrong, the first:\n"
                                << first_of(problems) << screen.dump();

  const Place start2{kStarts[1].col, kStarts[1].row};
  const int score1 = steer(t, kVentje1, start2);
  const std::optional<Place> at1 = find_mover(*read_screen(t).screen, kGeel);
  ASSERT_TRUE(at1.has_value());
  const int score2 = steer(t, kVentje2, *at1);

  t.key("Escape");
  std::optional<Shown> end;
  ASSERT_TRUE(wait_for(
      [&] {
        end = read_screen(t);
        return closing_shown(*end->screen);
      },
      20s))
      << end->screen->dump();
  const std::vector<std::string> closing = closing_problems(*end->screen, score1, score2);
  EXPECT_TRUE(closing.empty()) << first_of(closing) << end->screen->dump();
}

// The game read back from the window's pixels, and where the terminal can
// tell it (screen's hardcopy) from its text as well; nobody steers, so both
// scores are 0.
void play_read_as_pixels(XTerminal& t) {
  const PixelBoard board = wait_for_pixel_board(t);
  EXPECT_TRUE(board.problems.empty()) << board.problems.size() << " things wrong, the first:\n"
                                      << first_of(board.problems);
  const bool hardcopy = traits(t.kind()).read_back == ReadBack::kHardcopy;
  if (hardcopy) {
    const Shown text = read_screen(t);
    const std::vector<std::string> problems = text_board_problems(*text.screen);
    EXPECT_TRUE(problems.empty()) << first_of(problems) << text.screen->dump();
  }
  ASSERT_TRUE(board.grid.has_value());
  t.key("Escape");
  const std::vector<TextLine> lines = closing_lines(0, 0);
  const std::vector<std::string> closing = pixel_closing_problems(t, *board.grid, lines);
  EXPECT_TRUE(closing.empty()) << closing.size() << " things wrong, the first:\n"
                               << first_of(closing);
  if (hardcopy) {
    const Shown text = read_screen(t);
    const std::vector<std::string> problems = text_closing_problems(*text.screen, lines);
    EXPECT_TRUE(problems.empty()) << first_of(problems) << text.screen->dump();
  }
}

class RealTerminalGame : public ::testing::TestWithParam<TerminalKind> {};

TEST_P(RealTerminalGame, ShowsTheBoardAndTheClosingScreenAndGivesTheTerminalBack) {
  const TerminalKind kind = GetParam();
  SKIP_WITHOUT(kind);
  XTerminal t(kind, GAME_BINARY, {}, kCols, kRows);
  if (traits(kind).read_back == ReadBack::kText)
    play_read_as_text(t);
  else
    play_read_as_pixels(t);
  if (HasFatalFailure()) return;

  const std::optional<int> code = t.wait_exit(20s);
  ASSERT_TRUE(code.has_value()) << "the game did not end";
  EXPECT_EQ(*code, 0);
  EXPECT_FALSE(t.settings_before().empty());
  EXPECT_EQ(t.settings_after(), t.settings_before()) << "the terminal's settings, before and after";
  expect_keyboard_given_back(t);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, RealTerminalGame,
    ::testing::Values(TerminalKind::kKitty, TerminalKind::kXterm, TerminalKind::kXtermCjk,
                      TerminalKind::kUrxvt, TerminalKind::kSt, TerminalKind::kAlacritty,
                      TerminalKind::kXfce, TerminalKind::kXfceWide, TerminalKind::kMlterm,
                      TerminalKind::kMltermCjk, TerminalKind::kZutty, TerminalKind::kFoot,
                      TerminalKind::kTmux, TerminalKind::kScreen, TerminalKind::kKonsole),
    test_name);

}  // namespace
}  // namespace e2e
