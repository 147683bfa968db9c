/*
 * Checks how the key decoder turns terminal bytes into console key records, in legacy mode, where
 * it has to work out releases itself, and under the keyboard protocol, where the terminal reports
 * them. Bytes go in through feed with a millisecond time, advance lets time run out for whatever
 * is pending, and finish settles it at once. Two tables of cases run through one helper that also
 * splits the input between reads, since splitting must not change the result. The remaining tests
 * pin down time limits, record contents, the terminal's answers passed to a callback, and signal
 * requests fetched with take_request.
 */
#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/key_codes.h"

namespace {

using emu::terminal::KeyDecoder;
using Records = std::deque<INPUT_RECORD>;

// Virtual-key codes used below.
constexpr int kBack = 8, kTab = 9, kClear = 12, kReturn = 13, kShift = 16, kCtrl = 17, kAlt = 18,
              kEscape = 27, kSpace = 32, kPageUp = 33, kPageDown = 34, kEnd = 35, kHome = 36,
              kLeft = 37, kUp = 38, kRight = 39, kDown = 40, kInsert = 45, kDelete = 46, kNum0 = 96,
              kNum9 = 105, kMultiply = 106, kAdd = 107, kSubtract = 109, kDecimal = 110,
              kDivide = 111, kF1 = 112, kF3 = 114, kF4 = 115, kF5 = 116, kF6 = 117, kF10 = 121,
              kF11 = 122, kF12 = 123, kComma = 188, kMinus = 189, kPeriod = 190, kSlash = 191,
              kSemicolon = 186, kEquals = 187, kOpenBracket = 219, kBackslash = 220,
              kCloseBracket = 221, kQuote = 222, kBacktick = 192;

// Each record as the toolkit reads it: +code pressed, -code released.
constexpr auto codes = key_codes;

// A press followed at once by its release, as expected for a legacy key that is not repeated.
std::vector<int> tap(int vk) { return {vk, -vk}; }
// Puts the modifier's press before the inner codes and its release after them: with(16, {65, -65})
// gives {16, 65, -65, -16}. When nested, the outermost modifier goes down first and comes up last.
std::vector<int> with(int modifier, std::vector<int> inner) {
  inner.insert(inner.begin(), modifier);
  inner.push_back(-modifier);
  return inner;
}
// Joins two expected lists in order, so that a row of keys can be written as a sum. The left side
// is taken by value and extended.
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A decoder told that the terminal reports presses and releases itself.
KeyDecoder kitty_decoder() {
  KeyDecoder d;
  // With this set the decoder makes up no releases and no modifier records; a key stays down until
  // the terminal says otherwise.
  d.set_reports_releases(true);
  return d;
}

struct Case {
  // Becomes part of the test's name through case_name, so it may hold only letters and digits and
  // must be unique within its table.
  const char* name;
  std::string bytes;
  std::vector<int> expected;
};

// Decodes `bytes` read in one piece, and then again split at every position
// (the second part a millisecond later) and one byte per read; the result
// must be the same every time. Time then runs out for anything pending.
void expect_decodes(const KeyDecoder& start, const Case& c) {
  constexpr std::int32_t t = 1000;
  // Late enough for both limits: a pending ESC is delivered, and a key still held in legacy mode
  // is let go. The expected lists count on both.
  constexpr std::int32_t later = t + 10 * emu::terminal::kEscapeWaitMs;
  {
    // Each run works on a fresh copy of the start state, so nothing pending or held carries over
    // from the run before.
    KeyDecoder d = start;
    Records out;
    d.feed(c.bytes, t, out);
    d.advance(later, out);
    EXPECT_EQ(codes(out), c.expected) << "in one read";
  }
  // Starts at 1 so that neither part is empty; input of a single byte skips this loop.
  for (std::size_t i = 1; i < c.bytes.size(); ++i) {
    KeyDecoder d = start;
    Records out;
    d.feed(std::string_view(c.bytes).substr(0, i), t, out);
    // One millisecond is still within a burst, so ESC split from its letter has to remain Alt with
    // that letter.
    d.feed(std::string_view(c.bytes).substr(i), t + 1, out);
    d.advance(later, out);
    EXPECT_EQ(codes(out), c.expected) << "split after byte " << i;
  }
  {
    KeyDecoder d = start;
    Records out;
    // The view covers only this one byte, and the time stays the same, so here the decoder's state
    // between calls is tested and not its clock.
    for (const char b : c.bytes) d.feed(std::string_view(&b, 1), t, out);
    d.advance(later, out);
    EXPECT_EQ(codes(out), c.expected) << "one byte per read";
  }
}

// GoogleTest finds this overload by argument type and prints the name in place of raw control
// bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string case_name(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

class LegacyKeys : public ::testing::TestWithParam<Case> {};

TEST_P(LegacyKeys, DecodeTheSameHoweverTheReadsSplitThem) {
  // A new decoder starts in legacy mode, so the expected lists contain releases that no byte
  // reports.
  expect_decodes(KeyDecoder(), GetParam());
}

// Were it not for its length, this would be a sequence ending in A, the final byte of Up. The
// whole of it must go, the A included, which is why only the b after it counts as a key.
const std::string kOverLong = "\033[" + std::string(200, '1') + "A";

// In the sequences a modifier parameter is 1 plus 1 for Shift, 2 for Alt and 4 for Ctrl, so 5 is
// Ctrl and 6 is Ctrl with Shift. The same key twice in a row is a held key: CR and LF both mean
// Return, hence two presses and one release. Cases that drop something put ordinary letters around
// it, to show that decoding picks up again at the right byte.
INSTANTIATE_TEST_SUITE_P(
    Table, LegacyKeys,
    ::testing::Values(
        Case{"Letter", "a", tap('A')}, Case{"CapitalHasShiftAround", "A", with(kShift, tap('A'))},
        Case{"Digits", "09", tap('0') + tap('9')},
        Case{"ShiftedDigitIsShiftAndDigit", "!", with(kShift, tap('1'))},
        Case{"Punctuation", ",-./;=[\\]'`",
             tap(kComma) + tap(kMinus) + tap(kPeriod) + tap(kSlash) + tap(kSemicolon) +
                 tap(kEquals) + tap(kOpenBracket) + tap(kBackslash) + tap(kCloseBracket) +
                 tap(kQuote) + tap(kBacktick)},
        Case{"ShiftedPunctuation", "_\"~",
             with(kShift, tap(kMinus)) + with(kShift, tap(kQuote)) + with(kShift, tap(kBacktick))},
        Case{"Space", " ", tap(kSpace)},
        Case{"EnterAsCrOrLfInOneBurstIsHeld", "\r\n", {kReturn, kReturn, -kReturn}},
        Case{"Tab", "\t", tap(kTab)},
        Case{"BackspaceAsDelOrBs", "\x7f\ta\x08", tap(kBack) + tap(kTab) + tap('A') + tap(kBack)},
        Case{"CtrlLetter", "\x01\x1a", with(kCtrl, tap('A')) + with(kCtrl, tap('Z'))},
        Case{"LoneEscape", "\033", tap(kEscape)},
        Case{"EscapeThenSequence", "\033\033[A", tap(kEscape) + tap(kUp)},
        Case{"ArrowsCsi", "\033[A\033[B\033[C\033[D",
             tap(kUp) + tap(kDown) + tap(kRight) + tap(kLeft)},
        Case{"ArrowsSs3", "\033OA\033OB\033OC\033OD",
             tap(kUp) + tap(kDown) + tap(kRight) + tap(kLeft)},
        Case{"CtrlUp", "\033[1;5A", with(kCtrl, tap(kUp))},
        Case{"ShiftLeft", "\033[1;2D", with(kShift, tap(kLeft))},
        Case{"AltRight", "\033[1;3C", with(kAlt, tap(kRight))},
        Case{"CtrlShiftDown", "\033[1;6B", with(kCtrl, with(kShift, tap(kDown)))},
        Case{"HomeEndCsiAndSs3", "\033[H\033[F\033OH\033OF",
             tap(kHome) + tap(kEnd) + tap(kHome) + tap(kEnd)},
        Case{"HomeEndTilde", "\033[1~\033[4~\033[7~\033[8~",
             tap(kHome) + tap(kEnd) + tap(kHome) + tap(kEnd)},
        Case{"EditingKeys", "\033[2~\033[3~\033[5~\033[6~",
             tap(kInsert) + tap(kDelete) + tap(kPageUp) + tap(kPageDown)},
        Case{"CtrlDelete", "\033[3;5~", with(kCtrl, tap(kDelete))},
        Case{"F1ToF4Ss3", "\033OP\033OQ\033OR\033OS",
             tap(kF1) + tap(kF1 + 1) + tap(kF3) + tap(kF4)},
        Case{"F1ToF5Tilde", "\033[11~\033[12~\033[13~\033[14~\033[15~",
             tap(kF1) + tap(kF1 + 1) + tap(kF3) + tap(kF4) + tap(kF5)},
        Case{"F6ToF12Tilde", "\033[17~\033[21~\033[23~\033[24~",
             tap(kF6) + tap(kF10) + tap(kF11) + tap(kF12)},
        Case{"ModifiedFunctionKeys", "\033[1;2P\033[15;5~\033O2S",
             with(kShift, tap(kF1)) + with(kCtrl, tap(kF5)) + with(kShift, tap(kF4))},
        Case{"LinuxConsoleF1", "\033[[A\033[[E", tap(kF1) + tap(kF5)},
        Case{"ShiftTab", "\033[Z", with(kShift, tap(kTab))},
        Case{"KeypadApplicationMode", "\033Op\033Oy\033OM\033Oj\033Ok\033Om\033On\033Oo",
             tap(kNum0) + tap(kNum9) + tap(kReturn) + tap(kMultiply) + tap(kAdd) + tap(kSubtract) +
                 tap(kDecimal) + tap(kDivide)},
        Case{"KeypadCentre", "\033[E", tap(kClear)},
        Case{"LinuxConsoleKeypadCentre", "\033[G", tap(kClear)},
        // st with the keypad in its numeric mode: editing functions.
        Case{"StDeleteAndInsert", "\033[P\033[4h", tap(kDelete) + tap(kInsert)},
        Case{"F1FormsBesideStsDelete", "\033OP\033[P\033[1P\033[1;2P\033[P\033O2P",
             tap(kF1) + tap(kDelete) + tap(kF1) + with(kShift, tap(kF1)) + tap(kDelete) +
                 with(kShift, tap(kF1))},
        Case{"OtherModesAreNoKeys", "\033[4l\033[2h\033[4;1h\033[?4h\033[=P", {}},
        Case{"AltLetter",
             "\033"
             "a",
             with(kAlt, tap('A'))},
        Case{"AltCapital",
             "\033"
             "A",
             with(kAlt, with(kShift, tap('A')))},
        Case{"AltEnter", "\033\r", with(kAlt, tap(kReturn))},
        Case{"XtermModifiedKey", "\033[27;5;97~", with(kCtrl, tap('A'))},
        Case{"CsiUWithoutTheProtocol", "\033[97;5u", with(kCtrl, tap('A'))},
        Case{"ExplicitReleaseIsAReport", "\033[97;1:3u", {-'A'}},
        Case{"UnknownSequencesBetweenKeys", "a\033[99zb\033[?5Wc\033[1$xd",
             tap('A') + tap('B') + tap('C') + tap('D')},
        Case{"UnknownKeyNumbers", "\033[99~\033[57428u\033[233u\033O5", {}},
        Case{"DeviceAttributesReplySwallowed", "x\033[?62;22cy", tap('X') + tap('Y')},
        Case{"PasteMarkersDropped", "\033[200~q\033[201~", tap('Q')},
        Case{"OverLongSequenceDropped", kOverLong + "b", tap('B')},
        Case{"EscapeAbortsUnfinishedSequence", "\033[1;\033[B", tap(kDown)},
        Case{"ControlByteAbortsSequence", "\033[1;5\r", tap(kReturn)},
        Case{"NonAsciiTextDropped",
             "\xc3\xa9"
             "a\xe2\x82\xac\xf0\x9f\x98\x80"
             "b",
             tap('A') + tap('B')},
        Case{"AltWithTextBeyondAsciiIsNoKey",
             "\033\xc3\xa9"
             "a",
             tap('A')},
        Case{"StrayContinuationBytesDropped",
             "\x80\xbf"
             "a\xff",
             tap('A')},
        Case{"TruncatedUtf8ThenKey",
             "\xe2\x82"
             "a",
             tap('A')},
        // A held key: the terminal sends its bytes again and again.
        Case{"SameKeyAgainIsHeld", "eee", {'E', 'E', 'E', -'E'}},
        Case{"HeldKeyLetGoForAnother", "eef", {'E', 'E', -'E', 'F', -'F'}},
        Case{"HeldWithModifiers", "\033[1;5C\033[1;5C", with(kCtrl, {kRight, kRight, -kRight})},
        Case{"HeldCapital", "EE", with(kShift, {'E', 'E', -'E'})},
        Case{"OtherModifiersAreAnotherKey", "eE\x05",
             tap('E') + with(kShift, tap('E')) + with(kCtrl, tap('E'))},
        Case{"HeldAltKey",
             "\033"
             "e\033"
             "e",
             with(kAlt, {'E', 'E', -'E'})},
        // What the terminal says of itself, and mouse reports, between keys.
        Case{"OscEndedByStringTerminator", "a\033]11;rgb:0000/0000/0000\033\\b",
             tap('A') + tap('B')},
        Case{"OscEndedByBel",
             "a\033]10;rgb:ffff/ffff/ffff\x07"
             "b",
             tap('A') + tap('B')},
        Case{"DcsApcPmSos", "\033P1$r0m\033\\a\033_Gi=1;OK\033\\\033^note\033\\b\033Xtext\033\\c",
             tap('A') + tap('B') + tap('C')},
        Case{"BelEndsOnlyAnOsc",
             "\033Pab\x07"
             "cd\033\\e",
             tap('E')},
        Case{"TextBeyondAsciiInAString", "\033]2;caf\xc3\xa9\x9c\x07q", tap('Q')},
        Case{"EscapeInAStringBeginsWhatFollows", "\033]2;title\033[A", tap(kUp)},
        Case{"OverLongStringDroppedWhole", "\033]" + std::string(3000, 'x') + "\033\\a", tap('A')},
        Case{"StringIntroducerAloneIsAltWithItsKey", "\033]", with(kAlt, tap(kCloseBracket))},
        Case{"X10Mouse",
             "a\033[M !!b\033[M#\x7f\xff"
             "c",
             tap('A') + tap('B') + tap('C')},
        Case{"SgrMouse",
             "a\033[<0;10;5Mb\033[<0;10;5m"
             "c",
             tap('A') + tap('B') + tap('C')},
        Case{"UrxvtMouse", "a\033[32;10;5Mb\033[35;200;40M", tap('A') + tap('B')}),
    case_name);

class KittyKeys : public ::testing::TestWithParam<Case> {};

TEST_P(KittyKeys, DecodeTheSameHoweverTheReadsSplitThem) {
  // The same splitting is applied with release reports on, so a release is expected only where the
  // bytes contain one or a legacy byte is left over.
  expect_decodes(kitty_decoder(), GetParam());
}

// After the modifiers a colon gives the event: 1 or nothing is a press, 2 a repeat, 3 a release;
// other values are dropped. Repeats come out as further presses. Modifiers appear as records only
// when their own keys are reported, so Ctrl+Up is just Up here. Some bytes change meaning with the
// mode: ESC [ P is F1 in this table and Delete in the legacy one, and ESC [ 4 h is Insert only
// there.
INSTANTIATE_TEST_SUITE_P(
    Table, KittyKeys,
    ::testing::Values(
        Case{"PressOnly", "\033[97u", {'A'}}, Case{"Release", "\033[97;1:3u", {-'A'}},
        Case{"RepeatsArePresses",
             "\033[97u\033[97;1:2u\033[97;1:2u\033[97;1:3u",
             {'A', 'A', 'A', -'A'}},
        Case{"ModifierKeysAlone",
             "\033[57441;2u\033[57441;1:3u\033[57442;5u\033[57442;1:3u\033[57443;3u\033[57443;1:3u",
             tap(kShift) + tap(kCtrl) + tap(kAlt)},
        Case{"RightModifiersSameCodes",
             "\033[57447;2u\033[57448;5u\033[57449;3u",
             {kShift, kCtrl, kAlt}},
        Case{"ShiftedLetterAsReported", "\033[57441;2u\033[97;2u\033[97;2:3u\033[57441;1:3u",
             with(kShift, tap('A'))},
        Case{"CtrlArrowNotWrapped", "\033[1;5A\033[1;5:3A", tap(kUp)},
        Case{"Arrows", "\033[A\033[1;1:3A\033[1;1:2D\033[1;1:3D", tap(kUp) + tap(kLeft)},
        Case{"HomeEnd", "\033[H\033[1;1:3F", {kHome, -kEnd}},
        Case{"TildeKeys",
             "\033[2~\033[3;1:3~\033[5~\033[6;1:3~\033[13~\033[24;1:3~",
             {kInsert, -kDelete, kPageUp, -kPageDown, kF3, -kF12}},
        Case{"FunctionKeysByLetter", "\033[P\033[1;1:3P\033[1;2:3S",
             tap(kF1) + std::vector<int>{-kF4}},
        Case{"StsEditingFormsAreNoneOfItsKeys", "\033[4h\033[P", {kF1}},
        Case{"KeypadDigits", "\033[57399u\033[57408;129u\033[57399;1:3u", {kNum0, kNum9, -kNum0}},
        Case{"KeypadOperators",
             "\033[57409u\033[57410u\033[57411u\033[57412u\033[57413u",
             {kDecimal, kDivide, kMultiply, kSubtract, kAdd}},
        Case{"KeypadEnterIsEnter", "\033[57414u\033[57414;1:3u", tap(kReturn)},
        Case{"EnterTabBackspaceEscapeSpace",
             "\033[13u\033[9u\033[127u\033[27u\033[27;1:3u\033[32u",
             {kReturn, kTab, kBack, kEscape, -kEscape, kSpace}},
        Case{"DigitsAndPunctuation", "\033[51u\033[44u\033[92;1:3u", {'3', kComma, -kBackslash}},
        Case{"LeftoverLegacyBytesStillTapped", "a\033[1;5A", tap('A') + std::vector<int>{kUp}},
        Case{"UnknownEventDropped", "\033[97;1:4u\033[97;1:0u", {}},
        Case{"QueryRepliesSwallowed", "\033[?11u\033[?62;22c", {}},
        Case{"StringsAndMouseReportsSwallowed",
             "\033]11;rgb:1/2/3\x07\033[<35;1;1M\033[M #$\033P>|kitty\033\\\033[97u",
             {'A'}},
        Case{"TextFieldIgnored", "\033[97;2;65u", {'A'}}),
    case_name);

TEST(KeyDecoder, LoneEscapeWaitsUntilItsTimeIsUp) {
  KeyDecoder d;
  Records out;
  d.feed("\033", 100, out);
  // The last millisecond in which the ESC may still turn into a sequence.
  d.advance(100 + emu::terminal::kEscapeWaitMs - 1, out);
  EXPECT_TRUE(out.empty());
  // The limit itself already counts as too late, so the key arrives exactly when the wait is over.
  d.advance(100 + emu::terminal::kEscapeWaitMs, out);
  EXPECT_EQ(codes(out), tap(kEscape));
  // Delivering the key has to clear the pending state, or each later advance would add another
  // Escape.
  d.advance(100 + 10 * emu::terminal::kEscapeWaitMs, out);
  EXPECT_EQ(codes(out), tap(kEscape)) << "delivered once";
}

// In milliseconds, not in the decoder's own constant: a lone Escape is
// Escape soon enough that a player does not feel it late (a tenth of a
// second is where a delay begins to show), and not so soon that an arrow's
// bytes split by a slow link (20 ms apart, see IntroducersBeginTheir-
// SequenceWhenLate) turn into Escape and letters.
TEST(KeyDecoder, LoneEscapeComesBetweenTwentyMillisecondsAndATenthOfASecond) {
  KeyDecoder d;
  Records out;
  d.feed("\033", 5000, out);
  // Stays at -1 if Escape never comes, which then fails the lower bound below.
  int came_after = -1;
  // Moves the clock one millisecond at a time and stops at the first record, so came_after is the
  // exact delay.
  for (int ms = 0; ms <= 1000 && came_after < 0; ++ms) {
    d.advance(5000 + ms, out);
    if (!out.empty()) came_after = ms;
  }
  EXPECT_EQ(codes(out), tap(kEscape));
  EXPECT_GE(came_after, 20);
  EXPECT_LE(came_after, 100);
}

TEST(KeyDecoder, EscapeFollowedInTimeStartsASequence) {
  KeyDecoder d;
  Records out;
  d.feed("\033", 100, out);
  d.feed("[1;", 101, out);
  d.feed("5", 120, out);
  d.advance(100 + emu::terminal::kEscapeWaitMs - 1, out);
  // The final byte comes one millisecond before the wait counted from the ESC is over, and the
  // parts still join into Ctrl+Up.
  d.feed("A", 100 + emu::terminal::kEscapeWaitMs - 1, out);
  d.advance(1000, out);
  EXPECT_EQ(codes(out), with(kCtrl, tap(kUp)));
}

TEST(KeyDecoder, EscapeFollowedTooLateIsEscapeThenTheBytes) {
  KeyDecoder d;
  Records out;
  d.feed("\033", 100, out);
  // No advance comes between the two reads: feed itself must first settle what has expired by its
  // own time. The bracket and the A are then typed characters, and the capital brings Shift with
  // it.
  d.feed("[A", 100 + emu::terminal::kEscapeWaitMs, out);
  d.advance(1000, out);
  EXPECT_EQ(codes(out), tap(kEscape) + tap(kOpenBracket) + with(kShift, tap('A')));
}

TEST(KeyDecoder, IntroducerAloneIsAltWithItsKey) {
  KeyDecoder d;
  Records out;
  // ESC and the bracket come in one burst, so once nothing follows they are Alt with that key. The
  // next feed, a second later, settles them before it looks at its own bytes.
  d.feed("\033[", 0, out);
  d.feed("\033O", 1000, out);
  d.advance(2000, out);
  EXPECT_EQ(codes(out), with(kAlt, tap(kOpenBracket)) + with(kAlt, with(kShift, tap('O'))));
}

TEST(KeyDecoder, UnfinishedSequenceIsDroppedWhenItsTimeIsUp) {
  KeyDecoder d;
  Records out;
  d.feed("\033[1;", 0, out);
  // If the old parameters were still waiting, this a would complete them as a final byte and the
  // key would be lost.
  d.feed("a", emu::terminal::kEscapeWaitMs, out);
  d.advance(1000, out);
  EXPECT_EQ(codes(out), tap('A')) << "a late key is no final byte of a stale sequence";
}

TEST(KeyDecoder, FinishSettlesAPendingEscapeAtOnce) {
  KeyDecoder d;
  Records out;
  d.feed("q\033", 0, out);
  // At the end of input no more bytes can follow, so the ESC need not wait. Q, still held, is let
  // go before Escape is pressed.
  d.finish(out);
  EXPECT_EQ(codes(out), tap('Q') + tap(kEscape));
  // The decoder can be fed again after finish. This time the leftover is the start of a sequence,
  // and it yields no key at all, not even Escape.
  d.feed("\033[1", 0, out);
  d.finish(out);
  EXPECT_EQ(codes(out), tap('Q') + tap(kEscape)) << "an unfinished sequence is dropped";
}

TEST(KeyDecoder, TimeMayWrapAround) {
  KeyDecoder d;
  Records out;
  // The clock is a signed 32-bit count that runs over from INT32_MAX to INT32_MIN. Elapsed time
  // has to be worked out as a wrapping difference, as comparing the two values directly would put
  // the later one first.
  d.feed("\033", INT32_MAX, out);
  d.advance(INT32_MIN, out);
  EXPECT_TRUE(out.empty()) << "one millisecond later";
  // INT32_MIN is itself one millisecond after the ESC, so this is one past the limit.
  d.advance(INT32_MIN + emu::terminal::kEscapeWaitMs, out);
  EXPECT_EQ(codes(out), tap(kEscape));
}

TEST(KeyDecoder, EscapeAndAKeyAreAltOnlyInOneBurst) {
  struct Row {
    // Milliseconds between the ESC and the byte after it.
    std::int32_t gap;
    bool alt;
  };
  // Up to and including kBurstMs the two bytes are one Alt key. Beyond that they are Escape and a
  // separate key, even while the longer wait for a sequence is still running.
  for (const Row& row : {
           Row{0, true},
           Row{emu::terminal::kBurstMs, true},
           Row{emu::terminal::kBurstMs + 1, false},
           Row{20, false},
           Row{emu::terminal::kEscapeWaitMs - 1, false},
           Row{emu::terminal::kEscapeWaitMs, false},
       }) {
    KeyDecoder d;
    Records out;
    d.feed("\033", 100, out);
    d.feed("e", 100 + row.gap, out);
    d.feed("\033", 200, out);
    // Within a burst this is Alt with a character that has no key, so the ESC disappears with it.
    // When it comes late, the ESC was a key press of its own and must still be delivered.
    d.feed("\xc3\xa9", 200 + row.gap, out);  // é, which has no key
    d.advance(1000, out);
    EXPECT_EQ(codes(out), row.alt ? with(kAlt, tap('E')) : tap(kEscape) + tap('E') + tap(kEscape))
        << "the key " << row.gap << " ms after ESC";
  }
}

// The introducers [, O and ] are treated differently from other keys: 20 ms is too late for Alt
// but not for a sequence, so a slow link does not break up the arrow keys. The choice between
// sequence and key is put off until more bytes come or time runs out.
TEST(KeyDecoder, IntroducersBeginTheirSequenceWhenLate) {
  struct Row {
    std::vector<std::string> reads;  // 20 ms apart
    std::vector<int> codes;
  };
  for (const Row& row : {
           Row{{"\033", "[A"}, tap(kUp)},
           Row{{"\033", "O", "A"}, tap(kUp)},
           Row{{"\033", "]11;rgb:0/0/0", "\033\\e"}, tap('E')},
           // Nothing after the introducer: Escape pressed and then the key.
           Row{{"\033", "["}, tap(kEscape) + tap(kOpenBracket)},
           Row{{"\033", "]"}, tap(kEscape) + tap(kCloseBracket)},
       }) {
    KeyDecoder d;
    Records out;
    std::int32_t t = 100;
    for (const std::string& bytes : row.reads) {
      d.feed(bytes, t, out);
      t += 20;
    }
    // Lets an introducer that nothing followed run out of time and lets go of any key still held.
    d.advance(t + 1000, out);
    // The second read labels the failure, since the first is a bare ESC and would not print
    // readably.
    EXPECT_EQ(codes(out), row.codes) << row.reads[1];
  }
}

TEST(KeyDecoder, AStringWaitsForItsEndWhileItsBytesKeepComing) {
  KeyDecoder d;
  Records out;
  std::int32_t t = 0;
  d.feed("\033P", t, out);
  // Every read starts the wait anew. The ten reads together last far longer than one wait, yet no
  // gap between two of them reaches it, so the string stays open.
  for (int i = 0; i < 10; ++i) d.feed("0123456789", t += emu::terminal::kEscapeWaitMs - 1, out);
  // ESC and the backslash close the string, and the a right behind them is a key again.
  d.feed("\033\\a", t += emu::terminal::kEscapeWaitMs - 1, out);
  d.advance(t + 1000, out);
  EXPECT_EQ(codes(out), tap('A'));

  d.feed("\033]unfinished", t += 1000, out);
  // The silence has now lasted a full wait, so the string is given up before this byte is looked
  // at and b comes out as a key.
  d.feed("b", t += emu::terminal::kEscapeWaitMs, out);
  d.advance(t + 1000, out);
  EXPECT_EQ(codes(out), tap('A') + tap('B')) << "a string that stops is dropped, not kept for ever";
}

TEST(KeyDecoder, TheSameKeyAgainSoonIsARepeat) {
  struct Row {
    // Milliseconds from the first arrow to the second.
    std::int32_t gap;
    std::vector<int> codes;
  };
  // Below kRepeatGapMs the second arrow adds a press with no release before it. From exactly that
  // gap on, the first press has already been let go and the two are separate taps.
  for (const Row& row : {
           Row{0, {kRight, kRight, -kRight}},
           Row{33, {kRight, kRight, -kRight}},
           Row{emu::terminal::kRepeatGapMs - 1, {kRight, kRight, -kRight}},
           Row{emu::terminal::kRepeatGapMs, tap(kRight) + tap(kRight)},
           Row{120, tap(kRight) + tap(kRight)},
       }) {
    KeyDecoder d;
    Records out;
    d.feed("\033[C", 100, out);
    d.feed("\033[C", 100 + row.gap, out);
    d.advance(1000, out);
    EXPECT_EQ(codes(out), row.codes) << "again after " << row.gap << " ms";
  }
}

TEST(KeyDecoder, AHeldKeyIsLetGoWhenItStopsComing) {
  // Three seconds of a key held on a terminal that repeats 30 times a second.
  KeyDecoder d;
  Records out;
  std::int32_t last = 0;
  for (int i = 0; i < 90; ++i) {
    // Integer division gives 0, 33, 66, 100 and so on, so the average rate is exact without
    // fractions.
    last = i * 100 / 3;  // 33 or 34 ms apart
    // Run before each feed, as a program that polls would do; it must not let go of the key,
    // because the gap is still too short.
    d.advance(last, out);
    d.feed("\033[C", last, out);
  }
  EXPECT_EQ(codes(out), std::vector<int>(90, kRight)) << "a press for each repeat, none let go";
  // The gap counts from the last repeat and not from the first press, nearly three seconds
  // earlier.
  d.advance(last + emu::terminal::kRepeatGapMs - 1, out);
  EXPECT_EQ(out.size(), 90u);
  d.advance(last + emu::terminal::kRepeatGapMs, out);
  EXPECT_EQ(codes(out), std::vector<int>(90, kRight) + std::vector<int>{-kRight});
}

TEST(KeyDecoder, FinishLetsGoOfAHeldKey) {
  KeyDecoder d;
  Records out;
  d.feed("aa", 0, out);
  EXPECT_EQ(codes(out), (std::vector<int>{'A', 'A'}));
  // Without this release the key would stay down for good once no more calls are made.
  d.finish(out);
  EXPECT_EQ(codes(out), (std::vector<int>{'A', 'A', -'A'}));
}

// What a record carries besides its code: the character typed, the state of
// the modifiers as they are after the event, and the enhanced-key flag.
struct Detail {
  // Signed as in the code lists: positive for a press, negative for a release.
  int code;
  char ch;
  DWORD state;
};

std::vector<Detail> details(const Records& records) {
  std::vector<Detail> out;
  for (const INPUT_RECORD& r : records) {
    const KEY_EVENT_RECORD& k = r.Event.KeyEvent;
    // The characters compared in these tests are all ASCII, so narrowing to char loses nothing.
    out.push_back({k.bKeyDown ? k.wVirtualKeyCode : -k.wVirtualKeyCode,
                   static_cast<char>(k.uChar.UnicodeChar), k.dwControlKeyState});
  }
  return out;
}

void expect_details(const std::string& bytes, bool kitty, const std::vector<Detail>& expected) {
  KeyDecoder d = kitty ? kitty_decoder() : KeyDecoder();
  Records out;
  d.feed(bytes, 0, out);
  // In legacy mode this lets go of the last key and delivers a trailing ESC; under the protocol no
  // release is added.
  d.advance(1000, out);
  const std::vector<Detail> got = details(out);
  // Stops here on a different count, so that the loop below never indexes past the shorter list.
  ASSERT_EQ(got.size(), expected.size()) << bytes;
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].code, expected[i].code) << "record " << i;
    EXPECT_EQ(got[i].ch, expected[i].ch) << "record " << i;
    EXPECT_EQ(got[i].state, expected[i].state) << "record " << i;
  }
}

TEST(KeyDecoder, RecordsCarryCharacterAndModifierState) {
  // The virtual-key code is that of the capital letter whatever was typed; the character tells a
  // from A.
  expect_details("a", false, {{'A', 'a', 0}, {-'A', 'a', 0}});
  // The state includes the event's own effect: Shift's press already shows SHIFT_PRESSED, and its
  // release shows 0.
  expect_details("A", false,
                 {{kShift, 0, SHIFT_PRESSED},
                  {'A', 'A', SHIFT_PRESSED},
                  {-'A', 'A', SHIFT_PRESSED},
                  {-kShift, 0, 0}});
  // With Ctrl the character is the control byte itself, 0x01, while the code is still that of the
  // letter.
  expect_details("\x01", false,
                 {{kCtrl, 0, LEFT_CTRL_PRESSED},
                  {'A', '\x01', LEFT_CTRL_PRESSED},
                  {-'A', '\x01', LEFT_CTRL_PRESSED},
                  {-kCtrl, 0, 0}});
  // Modifier parameter 4 is 1 plus Shift 1 plus Alt 2. Alt is wrapped outside Shift, and the state
  // grows and shrinks one modifier at a time. The arrow has no character and carries ENHANCED_KEY,
  // which the modifier records do not.
  expect_details("\033[1;4A", false,
                 {{kAlt, 0, LEFT_ALT_PRESSED},
                  {kShift, 0, LEFT_ALT_PRESSED | SHIFT_PRESSED},
                  {kUp, 0, LEFT_ALT_PRESSED | SHIFT_PRESSED | ENHANCED_KEY},
                  {-kUp, 0, LEFT_ALT_PRESSED | SHIFT_PRESSED | ENHANCED_KEY},
                  {-kShift, 0, LEFT_ALT_PRESSED},
                  {-kAlt, 0, 0}});
  expect_details("!\r\033", false,
                 {{kShift, 0, SHIFT_PRESSED},
                  {'1', '!', SHIFT_PRESSED},
                  {-'1', '!', SHIFT_PRESSED},
                  {-kShift, 0, 0},
                  {kReturn, '\r', 0},
                  {-kReturn, '\r', 0},
                  {kEscape, '\033', 0},
                  {-kEscape, '\033', 0}});
  // Under the protocol the state comes from each sequence's own parameter and not from modifier
  // keys seen before. Parameter 2 is Shift, 65 is 1 plus 64 for Caps Lock, and 129 is 1 plus 128
  // for Num Lock. Either Shift or Caps Lock makes the letter a capital.
  expect_details("\033[97;2u\033[97;65:3u\033[57399;129u\033[57441;2u", true,
                 {{'A', 'A', SHIFT_PRESSED},
                  {-'A', 'A', CAPSLOCK_ON},
                  {kNum0, '0', NUMLOCK_ON},
                  {kShift, 0, SHIFT_PRESSED}});
}

// The answers to the keyboard queries, as the decoder hands them over:
// "f<flags>" for the keyboard flags, "a" for the device attributes.
std::string described(const emu::terminal::KeyboardAnswer& answer) {
  // Anything that is not the attributes is written as flags, so this suits only input without
  // cursor position reports.
  if (answer.kind == emu::terminal::KeyboardAnswer::Kind::Attributes) return "a";
  return "f" + std::to_string(answer.flags);
}

// A position report and a modified F3 have the same form, ESC [ number ; number R. The rows fix
// the choice: first number 1 with 2 or 5 behind it is F3 with Shift or Ctrl, while first numbers 2
// and 31 are cursor rows. A program asking for the position therefore has to do so away from the
// top row to be understood.
TEST(KeyDecoder, WhereTheCursorIsIsAnAnswerAndF3WithModifiersAKey) {
  struct Row {
    const char* bytes;
    std::vector<std::string> positions;  // row;column
    std::vector<int> codes;
  };
  for (const Row& row : {
           Row{"\033[2;5R", {"2;5"}, {}},
           Row{"a\033[2;9Rb", {"2;9"}, tap('A') + tap('B')},
           Row{"\033[31;80R", {"31;80"}, {}},
           Row{"\033[1;2R", {}, with(kShift, tap(kF3))},
           Row{"\033[1;5R", {}, with(kCtrl, tap(kF3))},
           Row{"\033[Ra\033OR", {}, tap(kF3) + tap('A') + tap(kF3)},
           Row{"\033[?2;5R", {}, {}},
       }) {
    for (const bool kitty : {false, true}) {
      KeyDecoder d;
      d.set_reports_releases(kitty);
      Records out;
      std::vector<std::string> positions;
      // The callback is called from inside feed, when the answer's final byte is reached; other
      // kinds of answer are ignored here.
      d.feed(row.bytes, 0, out, [&](const emu::terminal::KeyboardAnswer& a) {
        if (a.kind == emu::terminal::KeyboardAnswer::Kind::Position)
          positions.push_back(std::to_string(a.row) + ";" + std::to_string(a.column));
      });
      d.advance(1000, out);
      EXPECT_EQ(positions, row.positions) << row.bytes;
      // The codes differ under the protocol, with no Shift around F3 and no releases, so only the
      // presence or absence of keys is compared.
      if (kitty) {
        EXPECT_EQ(out.empty(), row.codes.empty()) << row.bytes;
      } else {
        EXPECT_EQ(codes(out), row.codes) << row.bytes;
      }
    }
  }
}

TEST(KeyDecoder, TheTerminalsAnswersAreHandedOverAndAreNoKeys) {
  struct Row {
    const char* bytes;
    std::vector<std::string> answers;
    std::vector<int> codes;
  };
  // Flags left out, as in ESC [ ? u, count as 0. Several answers in one read are handed over in
  // order, and keys typed between them survive.
  for (const Row& row : {
           Row{"\033[?0u", {"f0"}, {}},
           Row{"\033[?u", {"f0"}, {}},
           Row{"\033[?15u\033[?11u", {"f15", "f11"}, {}},
           Row{"\033[?62;22c", {"a"}, {}},
           Row{"x\033[?1;2cy\033[?0u", {"a", "f0"}, tap('X') + tap('Y')},
           // No answer of ours: other markers and finals, the SS3 form, an
           // intermediate byte.
           Row{"\033[>1;10;0c\033[?1;2$y\033O?1u\033[?25h", {}, {}},
       }) {
    // Runs each row whole and then byte by byte, as an answer may be completed in a later feed
    // than the one it began in.
    for (const bool one_by_one : {false, true}) {
      KeyDecoder d;
      Records out;
      std::vector<std::string> answers;
      const auto heard = [&](const emu::terminal::KeyboardAnswer& a) {
        answers.push_back(described(a));
      };
      const std::string_view bytes = row.bytes;
      if (one_by_one) {
        // The callback goes with each call, since it is the feed holding the final byte that
        // reports the answer.
        for (std::size_t i = 0; i < bytes.size(); ++i) d.feed(bytes.substr(i, 1), 0, out, heard);
      } else {
        d.feed(bytes, 0, out, heard);
      }
      d.advance(1000, out);
      // Adding 1 skips the leading byte, so that in rows that begin with ESC the message shows
      // text and does not send the sequence to the terminal.
      EXPECT_EQ(answers, row.answers) << row.bytes + 1 << (one_by_one ? ", one byte per read" : "");
      EXPECT_EQ(codes(out), row.codes) << row.bytes + 1;
    }
  }
}

TEST(KeyDecoder, WhatAnAnswerSwitchesHoldsForTheBytesAfterIt) {
  KeyDecoder d;
  Records out;
  // Changes the decoder while its feed is still running, so feed must look at the setting again
  // for each key and not once per read.
  const auto confirmed = [&](const emu::terminal::KeyboardAnswer& a) {
    d.set_reports_releases(a.flags == 11);
  };
  // Before the confirmation a legacy press, let go when the next key comes;
  // after it, in the same read, a press whose release the terminal reports.
  d.feed("\033[A\033[?11u\033[A", 0, out, confirmed);
  EXPECT_TRUE(d.reports_releases());
  d.advance(1000, out);
  // The second Up has no release even after a second has passed, because its release is now the
  // terminal's to report.
  EXPECT_EQ(codes(out), tap(kUp) + std::vector<int>{kUp});
}

TEST(KeyDecoder, SignalKeysUnderTheProtocolAskForTheirSignalAndAreNoKeys) {
  using Request = KeyDecoder::Request;
  struct Row {
    const char* bytes;
    Request request;
    std::vector<int> codes;
  };
  // 99, 122 and 92 are c, z and backslash, and modifier 5 is Ctrl. The press makes the request,
  // and its repeat and release leave no records. A release alone asks for nothing. Further
  // modifiers make it an ordinary key: 7 adds Alt and 6 adds Shift.
  for (const Row& row : {
           Row{"\033[99;5u\033[99;5:3u", Request::Interrupt, {}},
           Row{"\033[122;5u\033[122;5:2u\033[122;5:3u", Request::Suspend, {}},
           Row{"\033[92;5u\033[92;5:3u", Request::Quit, {}},
           Row{"\033[57442;5u\033[99;5u\033[57442;1:3u", Request::Interrupt, tap(kCtrl)},
           Row{"\033[99;5:3u", Request::None, {}},
           Row{"\033[99;7u", Request::None, {'C'}},
           Row{"\033[122;6u", Request::None, {'Z'}},
           Row{"\033[99u", Request::None, {'C'}},
       }) {
    KeyDecoder d = kitty_decoder();
    Records out;
    d.feed(row.bytes, 0, out);
    // Reading the request clears it, so one press cannot be acted on twice.
    EXPECT_EQ(d.take_request(), row.request) << row.bytes + 1;
    EXPECT_EQ(d.take_request(), Request::None) << "taken once";
    EXPECT_EQ(codes(out), row.codes) << row.bytes + 1;
  }
  KeyDecoder legacy;
  Records out;
  // Without the protocol neither the control byte nor the sequence makes a request by default.
  legacy.feed("\x03\033[99;5u", 0, out);
  EXPECT_EQ(legacy.take_request(), Request::None) << "the terminal driver sees these itself";
}

// The terminal's own settings choose the signal keys: under the protocol
// always, and for legacy bytes where the program reads them itself.
TEST(KeyDecoder, SignalKeysFollowTheTerminalsSettings) {
  using Request = KeyDecoder::Request;
  const emu::terminal::SignalKeys driver;                    // intr ^C, quit ^\, susp ^Z
  // Zero means that no key is set for that signal, so nothing asks for it.
  const emu::terminal::SignalKeys no_isig{0, 0, 0};          // stty -isig
  const emu::terminal::SignalKeys intr_a{0x01, 0x1C, 0x1A};  // stty intr ^A
  const emu::terminal::SignalKeys no_susp{0x03, 0x1C, 0};    // stty susp undef
  // A signal key need not be a control character: here the plain letter asks for the interrupt,
  // and Ctrl+Q, which is 0x11, does not.
  const emu::terminal::SignalKeys intr_q{'q', 0x1C, 0x1A};   // stty intr q
  struct Row {
    const char* what;
    bool kitty;
    emu::terminal::SignalKeys keys;
    // Whether plain control bytes are checked against the signal keys too; key reports under the
    // protocol are checked regardless.
    bool legacy;
    const char* bytes;
    Request request;
    std::vector<int> codes;
  };
  // Under the protocol a Ctrl key is compared by the control byte it would send, the low five bits
  // of its code: a is 97, giving 0x01, and backslash is 92, giving 0x1C. A matching key leaves a
  // request and no records. One that does not match is an ordinary key, wrapped in Ctrl only in
  // legacy mode.
  const Row rows[] = {
      {"-isig: Ctrl+C is a key",
       true,
       no_isig,
       false,
       "\033[99;5u\033[99;5:3u",
       Request::None,
       {'C', -'C'}},
      {"-isig: Ctrl+Z is a key", true, no_isig, false, "\033[122;5u", Request::None, {'Z'}},
      {"intr ^A: Ctrl+A interrupts",
       true,
       intr_a,
       false,
       "\033[97;5u\033[97;5:3u",
       Request::Interrupt,
       {}},
      {"intr ^A: Ctrl+C is a key", true, intr_a, false, "\033[99;5u", Request::None, {'C'}},
      {"intr q: q interrupts", true, intr_q, false, "\033[113u", Request::Interrupt, {}},
      {"intr q: Ctrl+Q is a key", true, intr_q, false, "\033[113;5u", Request::None, {'Q'}},
      {"susp undef: Ctrl+Z is a key", true, no_susp, false, "\033[122;5u", Request::None, {'Z'}},
      {"susp undef: Ctrl+backslash quits", true, no_susp, false, "\033[92;5u", Request::Quit, {}},
      {"legacy, read here: Ctrl+C interrupts",
       false,
       no_susp,
       true,
       "\x03",
       Request::Interrupt,
       {}},
      {"legacy, read here: Ctrl+backslash quits", false, no_susp, true, "\x1c", Request::Quit, {}},
      {"legacy, read here: Ctrl+Z is a key", false, no_susp, true, "\x1a", Request::None,
       with(kCtrl, tap('Z'))},
      {"legacy, read here, intr ^A: Ctrl+C is a key", false, intr_a, true, "\x03", Request::None,
       with(kCtrl, tap('C'))},
      {"legacy, read here, -isig: nothing signals", false, no_isig, true, "\x03", Request::None,
       with(kCtrl, tap('C'))},
      {"legacy, the driver's: Ctrl+C is left to it", false, driver, false, "\x03", Request::None,
       with(kCtrl, tap('C'))},
  };
  for (const Row& row : rows) {
    KeyDecoder d = row.kitty ? kitty_decoder() : KeyDecoder();
    d.set_signal_keys(row.keys, row.legacy);
    Records out;
    d.feed(row.bytes, 0, out);
    // Lets go of a held legacy key without moving the clock. Under the protocol it adds no
    // release, hence the rows with a single press.
    d.finish(out);
    // The request is still there after finish, as it waits to be taken and does not depend on the
    // keys still held.
    EXPECT_EQ(d.take_request(), row.request) << row.what;
    EXPECT_EQ(codes(out), row.codes) << row.what;
  }
}

}  // namespace
