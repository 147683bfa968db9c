// The keyboard half of the toolkit, through the console API: events are put
// into the console's input queue as records, so the same tests run on the
// emulated console and on a real one.
#include <ostream>
#include <string>
#include <vector>

#include "console_api.h"
#include "support/console_fixture.h"
#include "support/invoer.h"

namespace {

// Queues hand-built input records and checks which codes the toolkit's two key readers return and
// which records they leave behind. A press gives the key's code, a release its negative, and 0
// stands for no key. zet_in_wachtrij fills the console's queue and leeg_wachtrij takes out the
// remainder, both to count it and to start each test with an empty queue.
INPUT_RECORD neer(WORD code) { return toets(code, true); }
INPUT_RECORD op(WORD code) { return toets(code, false); }

// Here and in the next three builders, EventType must match the member of the Event union that is
// filled in.
INPUT_RECORD muis() {
  INPUT_RECORD r{};
  r.EventType = MOUSE_EVENT;
  r.Event.MouseEvent.dwMousePosition = COORD{3, 4};
  return r;
}
INPUT_RECORD focus() {
  INPUT_RECORD r{};
  r.EventType = FOCUS_EVENT;
  r.Event.FocusEvent.bSetFocus = TRUE;
  return r;
}
INPUT_RECORD venstergrootte() {
  INPUT_RECORD r{};
  r.EventType = WINDOW_BUFFER_SIZE_EVENT;
  r.Event.WindowBufferSizeEvent.dwSize = COORD{80, 25};
  return r;
}
INPUT_RECORD menu() {
  INPUT_RECORD r{};
  r.EventType = MENU_EVENT;
  r.Event.MenuEvent.dwCommandId = 7;
  return r;
}

// The records still queued, taken out to look at them.
std::vector<INPUT_RECORD> leeg_wachtrij() {
  std::vector<INPUT_RECORD> rest;
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  INPUT_RECORD r;
  DWORD aantal = 0;
  // Peeking comes first because ReadConsoleInputA blocks on an empty queue, while a peek returns
  // at once with a count of 0.
  while (PeekConsoleInputA(in, &r, 1, &aantal) && aantal == 1) {
    ReadConsoleInputA(in, &r, 1, &aantal);
    rest.push_back(r);
  }
  return rest;
}

class Toetsenbord : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    // A real console may already hold events, such as a focus change, which would upset the codes
    // and counts the tests expect.
    leeg_wachtrij();
  }
};

struct Wachtrij {
  const char* naam;
  std::vector<INPUT_RECORD> records;
  std::vector<int> codes;  // of successive get_toetscode calls
  std::size_t over;        // records still queued after them
};

void PrintTo(const Wachtrij& w, std::ostream* os) { *os << w.naam; }

class ToetsenbordWachtrij : public Toetsenbord, public ::testing::WithParamInterface<Wachtrij> {};

TEST_P(ToetsenbordWachtrij, EachCallTakesAtMostOneKeyEvent) {
  const Wachtrij& w = GetParam();
  zet_in_wachtrij(w.records);
  for (std::size_t i = 0; i < w.codes.size(); ++i)
    EXPECT_EQ(get_toetscode(), w.codes[i]) << "call " << i + 1;
  // Emptying the queue is also the count, so it has to follow the last get_toetscode call.
  EXPECT_EQ(leeg_wachtrij().size(), w.over);
}

// A call drops other events up to the first key event and takes that one: mouse, focus, A, B gives
// 'A' and leaves 1 record. A trailing 0 shows that no key is left, but 0 alone does not prove an
// empty queue, as the key with code 0 gives it while 'C' still waits. The S records queued with 3
// and 2 give one code each.
INSTANTIATE_TEST_SUITE_P(
    Gevallen, ToetsenbordWachtrij,
    ::testing::Values(
        Wachtrij{"LegeWachtrij", {}, {0, 0}, 0},
        Wachtrij{"AlleenAndereGebeurtenissen", {muis(), focus(), venstergrootte(), menu()}, {0}, 0},
        Wachtrij{
            "AndereGebeurtenissenVoorEenToets", {muis(), focus(), neer('A'), neer('B')}, {'A'}, 1},
        Wachtrij{"TweeToetsenOpVolgorde", {neer('E'), neer(TOETS_OP)}, {'E', TOETS_OP, 0}, 0},
        Wachtrij{"LoslatenIsNegatief",
                 {neer(TOETS_ESCAPE), op(TOETS_ESCAPE)},
                 {TOETS_ESCAPE, -TOETS_ESCAPE, 0},
                 0},
        Wachtrij{"ShiftAlleen", {neer(TOETS_SHIFT), op(TOETS_SHIFT)}, {16, -16}, 0},
        Wachtrij{"ShiftEnCapsLockVeranderenDeCodeNiet",
                 {toets('E', true, 1, SHIFT_PRESSED), toets('E', true, 1, CAPSLOCK_ON)},
                 {69, 69},
                 0},
        Wachtrij{"CodeNulTeltAlsGeenToets", {neer(0), neer('C')}, {0, 'C'}, 0},
        Wachtrij{"HerhalingTeltEenKeer",
                 {toets('S', true, 3), toets('S', true, 2), op('S')},
                 {'S', 'S', -'S', 0},
                 0},
        Wachtrij{"AndereGebeurtenisNaDeToetsBlijftStaan", {neer('3'), focus()}, {'3'}, 1}),
    [](const ::testing::TestParamInfo<Wachtrij>& info) { return std::string(info.param.naam); });

TEST_F(Toetsenbord, ReleaseOfEscapeNeverEqualsEscape) {
  zet_in_wachtrij({op(TOETS_ESCAPE)});
  const int code = get_toetscode();
  // The sign is the only difference between release and press, so comparing with TOETS_ESCAPE
  // matches the press alone.
  EXPECT_EQ(code, -27);
  EXPECT_NE(code, TOETS_ESCAPE);
}

TEST_F(Toetsenbord, WaitingSkipsReleasesAndLeavesThePressedKeysRelease) {
  // The first three records are skipped, the press of the space bar is returned, and its release
  // must stay queued for a later call.
  zet_in_wachtrij({op('A'), muis(), op(TOETS_LINKS), neer(TOETS_SPATIE), op(TOETS_SPATIE)});
  EXPECT_EQ(get_toetscode_met_wacht(), TOETS_SPATIE);
  const std::vector<INPUT_RECORD> rest = leeg_wachtrij();
  // ASSERT, because the lines below index the first record.
  ASSERT_EQ(rest.size(), 1u);
  EXPECT_EQ(rest[0].EventType, KEY_EVENT);
  EXPECT_EQ(rest[0].Event.KeyEvent.wVirtualKeyCode, TOETS_SPATIE);
  EXPECT_FALSE(rest[0].Event.KeyEvent.bKeyDown);
}

}  // namespace
