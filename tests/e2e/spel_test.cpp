// The whole game played through a terminal: the real binary, keys typed
// into its pseudo-terminal, everything judged by what the terminal shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "harness/game_screen.h"
#include "harness/pty_session.h"

namespace e2e {
namespace {

using namespace game;

// Starts the real binary in a pseudo-terminal for each test, types keys and judges only by the
// cells, colours and cursor read back. Walls, movers and bonuses are picked out of the screen by
// glyph or colour, so the expected walk and the expected score come from what was drawn, not from
// the game's own state. A test waits for the screen it needs, plays, presses Escape and waits for
// the closing screen; only then are the score lines parsed and the exit status and terminal modes
// compared.
const std::string kScoreTekst = "aantal gesprokkelde bonussen bedraagt ";

// Both ends of the field's box are included. The result is a snapshot: callers take it once play
// has begun and plan with it from then on.
std::set<Place> walls(const TerminalScreen& screen) {
  std::set<Place> w;
  for (int row = kSpeelveld.top; row <= kSpeelveld.bottom; ++row)
    for (int col = kSpeelveld.left; col <= kSpeelveld.right; ++col)
      if (screen.cell(col, row).text == kBlok) w.insert(Place{col, row});
  return w;
}

// The closing screen: both score lines and the farewell, nothing else.
struct Afsluiting {
  // A score stays empty when its line can't be read. A wrong colour still gives a score but adds a
  // problem, so callers check the problems before they trust the numbers.
  std::optional<int> score1, score2;
  std::vector<std::string> problems;
};

std::optional<int> score_on(const TerminalScreen& screen, int row, int kleur,
                            std::vector<std::string>& problems) {
  const std::string line = screen.row(row);
  // The byte offset 14 serves as column 14 too, which holds as long as the cells before the text
  // are one byte each, as blanks are.
  if (line.compare(14, kScoreTekst.size(), kScoreTekst) != 0) {
    problems.push_back("row " + std::to_string(row) + ": " + line);
    return std::nullopt;
  }
  std::size_t end = 14 + kScoreTekst.size();
  const std::size_t digits = end;
  while (end < line.size() && line[end] >= '0' && line[end] <= '9') ++end;
  // At least one digit must follow the text and only blanks may follow the digits, so "7" passes
  // and "7x" is a problem. It also means stoi below is given a number.
  if (end == digits || line.find_first_not_of(' ', end) != std::string::npos) {
    problems.push_back("row " + std::to_string(row) + ": " + line);
    return std::nullopt;
  }
  for (std::size_t col = 14; col < end; ++col)
    if (screen.cell(static_cast<int>(col), row).fg != kleur)
      problems.push_back("row " + std::to_string(row) + " colour at " + std::to_string(col));
  return std::stoi(line.substr(digits, end - digits));
}

Afsluiting closing_screen(const TerminalScreen& screen) {
  Afsluiting slot;
  slot.score1 = score_on(screen, 20, kGeel, slot.problems);
  slot.score2 = score_on(screen, 21, kLichtrood, slot.problems);
  if (screen.text(14, 23, static_cast<int>(kBedankt.size())) != kBedankt)
    slot.problems.push_back("farewell: " + screen.row(23));
  for (int col = 14; col < 14 + static_cast<int>(kBedankt.size()); ++col)
    if (screen.cell(col, 23).fg != kWit) slot.problems.push_back("farewell colour");
  for (int row = 0; row < kRows; ++row) {
    if (row == 20 || row == 21 || row == 23) continue;
    const std::string line = screen.row(row);
    if (line.find_first_not_of(' ') != std::string::npos)
      slot.problems.push_back("row " + std::to_string(row) + " not blank: " + line);
  }
  return slot;
}

// Call it once the closing screen is shown, since it waits for the game to exit by itself. The
// cursor must be at row 24 or lower because the farewell stands on row 23.
void expect_terminal_given_back(PtySession& s) {
  const ExitStatus status = s.wait_exit(20s);
  EXPECT_TRUE(status.exited_with(0)) << status << "\n" << s.screen().dump();
  EXPECT_TRUE(s.screen().cursor().visible);
  EXPECT_GE(s.screen().cursor().row, 24) << "the prompt comes below the closing screen";
  EXPECT_EQ(describe_difference(s.modes_before(), s.modes_now()), "");
}

TEST(Spel, EscapeDuringTheBlinksEndsTheGameBeforeAnyPass) {
  PtySession s(GAME_BINARY, kCols, kRows);
  ASSERT_TRUE(s.wait_until([&] { return find_mover(s.screen(), kGeel).has_value(); }))
      << s.screen().dump();
  s.type(keys::kEscape);

  // Until the closing screen, neither mover is ever seen off its start cell.
  std::vector<std::string> moved;
  ASSERT_TRUE(s.wait_until(
      [&] {
        if (closing_shown(s.screen())) return true;
        for (const Start& start : kStarts) {
          // A mover may be out of sight during a blink; an empty result is no evidence of a move
          // and is passed over.
          const std::optional<Place> at = find_mover(s.screen(), start.kleur);
          if (at && !(*at == Place{start.col, start.row})) moved.push_back(s.screen().dump());
        }
        return false;
      },
      20s))
      << s.screen().dump();
  // The message after << is evaluated only when the check fails, so front() is never called on an
  // empty vector.
  EXPECT_TRUE(moved.empty()) << moved.front();

  s.run_for(300ms);
  const Afsluiting slot = closing_screen(s.screen());
  EXPECT_TRUE(slot.problems.empty()) << slot.problems.front() << "\n" << s.screen().dump();
  // An empty score is not equal to 0, so an unread line fails here as well.
  EXPECT_EQ(slot.score1, 0);
  EXPECT_EQ(slot.score2, 0);
  expect_terminal_given_back(s);
}

// One mover's walk as the terminal shows it, checked against the walk that
// the walls read off the screen call for: one cell per pass, turning back
// at a wall, standing still between two.
class Walk {
 public:
  // Works out the whole path beforehand. A turn costs no pass: from (5,5) going right with walls
  // at (4,5) and (7,5), the path is (5,5), (6,5), (5,5), (6,5). With walls on both sides the
  // direction becomes {0,0} and stays so, and the same cell repeats.
  Walk(std::set<Place> walls, Place start, Place direction)
      : walls_(std::move(walls)), path_{start}, d_(direction) {
    for (int i = 0; i < 400; ++i) {
      Place p = path_.back();
      if (wall(p, d_)) d_ = Place{-d_.col, -d_.row};
      if (wall(p, d_)) d_ = Place{0, 0};
      path_.push_back(Place{p.col + d_.col, p.row + d_.row});
    }
  }

  // A position seen on the screen must be the next one on the path or one
  // a little further on (a frame may be missed); never a wall.
  bool follow(Place seen, std::string& why) {
    if (walls_.count(seen)) {
      why = "on a wall cell";
      return false;
    }
    // The search starts at the current index, so seeing the same cell again counts as no step. The
    // nearest match wins, which matters where the path doubles back over cells it has had. From
    // index 10 it accepts indexes 10 to 13, so at most two positions may be missed between
    // sightings.
    for (std::size_t i = at_; i < path_.size() && i <= at_ + 3; ++i)
      if (path_[i] == seen) {
        steps_ += i - at_;
        at_ = i;
        return true;
      }
    std::ostringstream o;
    o << "seen at " << seen << ", expected " << path_[at_] << " or a few steps on";
    why = o.str();
    return false;
  }
  std::size_t steps() const { return steps_; }
  Place where() const { return path_[at_]; }

 private:
  bool wall(Place p, Place d) const {
    return walls_.count(Place{p.col + d.col, p.row + d.row}) > 0;
  }

  std::set<Place> walls_;
  std::vector<Place> path_;
  Place d_;
  std::size_t at_ = 0;
  std::size_t steps_ = 0;
};

// The movers' tables fill this by position, so the order up, right, down, left, stop must stay:
// "e", "f", "c", "s", "3" makes "f" the key for right.
struct Keys {
  const char* up;
  const char* right;
  const char* down;
  const char* left;
  const char* stop;
};

// A direction whose first cell is free, so that the walk goes somewhere.
std::pair<const char*, Place> free_direction(const std::set<Place>& w, Place from, const Keys& k) {
  const std::pair<const char*, Place> options[] = {
      {k.right, {1, 0}}, {k.down, {0, 1}}, {k.left, {-1, 0}}, {k.up, {0, -1}}};
  for (const auto& o : options)
    if (!w.count(Place{from.col + o.second.col, from.row + o.second.row})) return o;
  // Walled in on all four sides, the mover gets the key for right; its Walk then stands still and
  // never counts the 25 steps the test asks for.
  return options[0];
}

TEST(Spel, ArrowsAndLettersSteerEachMoverAlongTheWallsReadOffTheScreen) {
  PtySession s(GAME_BINARY, kCols, kRows);
  ASSERT_TRUE(wait_for_play(s)) << s.screen().dump();
  const std::set<Place> w = walls(s.screen());

  struct Mover {
    int kleur;
    Keys keys;
  } movers[] = {{kGeel, {keys::kUp, keys::kRight, keys::kDown, keys::kLeft, keys::kSpace}},
                {kLichtrood, {"e", "f", "c", "s", "3"}}};

  for (const Mover& m : movers) {
    const std::optional<Place> start = find_mover(s.screen(), m.kleur);
    ASSERT_TRUE(start) << s.screen().dump();
    const auto [key, direction] = free_direction(w, *start, m.keys);
    Walk walk(w, *start, direction);
    s.type(key);
    std::string why;
    bool ok = true;
    s.wait_until(
        [&] {
          const std::optional<Place> at = find_mover(s.screen(), m.kleur);
          // Once false, ok stays false and ends the wait at once, so why and the dump belong to
          // the first sighting that broke the path.
          if (at && !walk.follow(*at, why)) ok = false;
          return !ok || walk.steps() >= 25;
        },
        15s);
    ASSERT_TRUE(ok) << why << "\n" << s.screen().dump();
    EXPECT_GE(walk.steps(), 25u) << s.screen().dump();

    // The stand-still key stops it where it is.
    s.type(m.keys.stop);
    s.run_for(600ms);
    const std::optional<Place> stopped = find_mover(s.screen(), m.kleur);
    s.run_for(600ms);
    // Without this, two empty results would compare equal and a vanished mover would pass for one
    // standing still.
    ASSERT_TRUE(stopped);
    EXPECT_EQ(find_mover(s.screen(), m.kleur), stopped) << s.screen().dump();
  }

  s.type(keys::kEscape);
  ASSERT_TRUE(s.wait_until([&] { return closing_shown(s.screen()); })) << s.screen().dump();
  expect_terminal_given_back(s);
}

// The nearest bonus in a straight line from a mover with no wall between,
// and the key that sends the mover to it.
struct Aim {
  const char* key;
  Place target;
};

std::optional<Aim> aim_at_bonus(const TerminalScreen& screen, Place from, const Keys& k) {
  const std::pair<const char*, Place> options[] = {
      {k.right, {1, 0}}, {k.down, {0, 1}}, {k.left, {-1, 0}}, {k.up, {0, -1}}};
  std::optional<Aim> best;
  // Looks at most 20 cells away, and each find shortens the search for the directions after it.
  // With a bonus 6 to the right and one 4 down, right sets the limit to 6, down beats it at 4, and
  // left and up are then tried only to 3. On a tie the earlier direction keeps the aim.
  int best_distance = 21;
  for (const auto& [key, d] : options) {
    for (int n = 1; n < best_distance; ++n) {
      const Place c{from.col + n * d.col, from.row + n * d.row};
      const std::string text = screen.cell(c.col, c.row).text;
      if (text == kBlok) break;
      if (text == kTilde) {
        best = Aim{key, c};
        best_distance = n;
        break;
      }
    }
  }
  return best;
}

TEST(Spel, ScoresAreTheBonusesThatDisappearedFromTheField) {
  PtySession s(GAME_BINARY, kCols, kRows);
  ASSERT_TRUE(wait_for_play(s)) << s.screen().dump();
  // Start-cell bonuses are gone with the blinks and count for nobody.
  const int before = count_inside(s.screen(), kSpeelveld, kTilde);

  // Send the movers after bonuses they can reach in a straight line, then
  // steer at random for a while.
  const struct {
    int kleur;
    Keys keys;
  } movers[] = {{kGeel, {keys::kUp, keys::kRight, keys::kDown, keys::kLeft, keys::kSpace}},
                {kLichtrood, {"e", "f", "c", "s", "3"}}};
  int aimed = 0;
  for (int round = 0; round < 3; ++round)
    for (const auto& m : movers) {
      const std::optional<Place> at = find_mover(s.screen(), m.kleur);
      if (!at) continue;
      const std::optional<Aim> aim = aim_at_bonus(s.screen(), *at, m.keys);
      if (!aim) continue;
      ++aimed;
      s.type(aim->key);
      // The outcome of the wait is not checked: a mover that misses its target is stopped all the
      // same, and the count of bonuses afterwards decides.
      s.wait_until([&] { return s.screen().cell(aim->target.col, aim->target.row).text != kTilde; },
                   5s);
      s.type(m.keys.stop);
      s.run_for(400ms);
    }
  // A fixed seed, so the keys and pauses drawn are the same in each run. Each turn draws twice:
  // once for the key, once for a pause of 250 to 649 ms.
  std::mt19937 random(20261216);
  const char* steer[] = {keys::kUp, keys::kRight, keys::kDown, keys::kLeft, "e", "f", "c", "s"};
  for (int i = 0; i < 12; ++i) {
    s.type(steer[random() % 8]);
    s.run_for(std::chrono::milliseconds(250 + random() % 400));
  }
  // Space stops the yellow mover and 3 the light red one. They must be at rest before the count,
  // or a bonus taken between the count and Escape would be in the scores but not in the
  // difference.
  s.type(" 3");
  s.run_for(800ms);
  const int after = count_inside(s.screen(), kSpeelveld, kTilde);

  s.type(keys::kEscape);
  ASSERT_TRUE(s.wait_until([&] { return closing_shown(s.screen()); })) << s.screen().dump();
  s.run_for(200ms);
  const Afsluiting slot = closing_screen(s.screen());
  ASSERT_TRUE(slot.problems.empty()) << slot.problems.front() << "\n" << s.screen().dump();
  ASSERT_TRUE(slot.score1 && slot.score2);
  EXPECT_EQ(*slot.score1 + *slot.score2, before - after);
  EXPECT_LE(*slot.score1 + *slot.score2, 15);
  // When no mover ever had a bonus in a straight line, collecting none is no failure.
  if (aimed > 0) {
    EXPECT_GE(before - after, 1) << "a mover sent after a bonus collected none";
  }
  expect_terminal_given_back(s);
}

}  // namespace
}  // namespace e2e
