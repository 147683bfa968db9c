/*
 * Terminal input is fed to the parser byte by byte with a time for each, and the tokens that come
 * out are compared as short texts. Bytes that may begin a sequence are held until it is complete,
 * proves malformed or has waited too long; feed, advance and finish can each hand out tokens. The
 * table covers splitting and timing, and the tests after it cover numbers, spelling tokens back,
 * the limit on held bytes, and copies.
 */
#include "terminal/input_parser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using emu::terminal::InputParser;
using emu::terminal::Token;

// A byte as the tables below write it: printable ones as they are, others
// in hex.
std::string shown(unsigned char b) {
  // A space is written in hex too, since the descriptions use spaces between their parts.
  if (b > 0x20 && b < 0x7f) return std::string(1, static_cast<char>(b));
  char hex[8];
  std::snprintf(hex, sizeof hex, "\\x%02x", b);
  return hex;
}

std::string or_dash(std::string_view s) {
  // A dash keeps the place of an empty part, so the columns of a description do not shift.
  if (s.empty()) return "-";
  std::string out;
  for (const char c : s) out += shown(static_cast<unsigned char>(c));
  return out;
}

// A token as the tables below write it.
std::string described(const Token& t) {
  switch (t.kind) {
    case Token::Kind::Byte:
      return "byte " + shown(t.byte);
    case Token::Kind::Text:
      return "text " + shown(t.byte);
    case Token::Kind::Escape:
      return "esc";
    case Token::Kind::EscapeByte:
    case Token::Kind::EscapeText:
      return std::string(t.kind == Token::Kind::EscapeText ? "esc text " : "esc ") + shown(t.byte) +
             (t.burst ? " burst" : "");
    case Token::Kind::Csi:
    case Token::Kind::Ss3:
      // Marker, parameters, intermediates and final byte, in that order: ESC [ ? 1 ; 2 $ y is
      // described as "csi ? 1;2 $ y".
      return std::string(t.kind == Token::Kind::Csi ? "csi " : "ss3 ") +
             (t.marker ? std::string(1, t.marker) : "-") + " " + or_dash(t.parameters()) + " " +
             or_dash(t.intermediates()) + " " + shown(t.byte);
    case Token::Kind::LinuxFunction:
      return "linux " + shown(t.byte);
    case Token::Kind::Dropped:
      return "dropped";
  }
  return "?";
}

struct Read {
  // Milliseconds on one clock for the whole case, not the gap since the read before.
  std::int32_t at;
  std::string bytes;
};

struct Case {
  const char* name;
  std::vector<Read> reads;
  std::vector<std::string> tokens;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
std::string case_name(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

// Each read's bytes at its time, then time enough for anything pending.
std::vector<std::string> parsed(InputParser& parser, const std::vector<Read>& reads) {
  std::vector<std::string> out;
  std::int32_t last = 0;
  for (const Read& r : reads) {
    // Time moves on before the new bytes go in, so that a sequence whose wait is over comes out
    // first. Otherwise an "a" arriving late would be taken as part of the old sequence.
    for (const Token& t : parser.advance(r.at)) out.push_back(described(t));
    for (const char c : r.bytes)
      for (const Token& t : parser.feed(static_cast<unsigned char>(c), r.at))
        out.push_back(described(t));
    last = r.at;
  }
  // The wait is counted from the last read, so ten times its length flushes whatever is still
  // pending.
  for (const Token& t : parser.advance(last + 10 * emu::terminal::kEscapeWaitMs))
    out.push_back(described(t));
  return out;
}

class Parser : public ::testing::TestWithParam<Case> {};

TEST_P(Parser, SplitsTheBytesIntoTokens) {
  InputParser parser;
  EXPECT_EQ(parsed(parser, GetParam().reads), GetParam().tokens);
  // Nothing may stay behind once the waits are over, not even after input that was dropped.
  EXPECT_EQ(parser.held(), 0u);
}

// More digits than the parser keeps; the final A must be swallowed with them and not come out as a
// key.
const std::string kOverLong = "\033[" + std::string(200, '1') + "A";

// The time cases sit on the limits: a byte kBurstMs after the escape still counts as a burst, and
// one millisecond more does not. A string's wait starts again with each byte, so 49 ms gaps keep
// it alive through 147 ms. A mouse report takes the three bytes after its M whatever they are,
// even escapes. BEL ends a string begun with ], but not one begun with P, which runs on to ESC \.
// The split literal there keeps the "c" from being read as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Table, Parser,
    ::testing::Values(
        Case{"Bytes",
             {{0, "a\r\x7f\x01 "}},
             {"byte a", "byte \\x0d", "byte \\x7f", "byte \\x01", "byte \\x20"}},
        Case{"TextBeyondAsciiByteByByte",
             {{0, "\xc3\xa9\xff"}},
             {"text \\xc3", "text \\xa9", "text \\xff"}},
        Case{"LoneEscapeOnceItsWaitIsOver", {{0, "\033"}}, {"esc"}},
        Case{"EscapeBeforeEscape", {{0, "\033\033a"}}, {"esc", "esc a burst"}},
        Case{"EscapeAndAByteInOneBurst",
             {{0, "\033"}, {emu::terminal::kBurstMs, "a"}},
             {"esc a burst"}},
        Case{"EscapeAndAByteApart", {{0, "\033"}, {emu::terminal::kBurstMs + 1, "a"}}, {"esc a"}},
        Case{"EscapeAndText",
             {{0, "\033\xc3"}, {10, "\033"}, {20, "\xc3\xa9"}},
             {"esc text \\xc3 burst", "esc text \\xc3", "text \\xa9"}},
        Case{"Csi",
             {{0, "\033[A\033[1;5A\033[97;1:3u"}},
             {"csi - - - A", "csi - 1;5 - A", "csi - 97;1:3 - u"}},
        Case{"CsiWithAMarker",
             {{0, "\033[?62;22c\033[<0;10;5m"}},
             {"csi ? 62;22 - c", "csi < 0;10;5 - m"}},
        Case{"CsiWithIntermediates",
             {{0, "\033[?1;2$y\033[2 q"}},
             {"csi ? 1;2 $ y", "csi - 2 \\x20 q"}},
        Case{"Ss3", {{0, "\033OP\033O2S"}}, {"ss3 - - - P", "ss3 - 2 - S"}},
        Case{"IntroducersLateStillBeginTheirSequence",
             {{0, "\033"}, {20, "[A"}, {40, "\033"}, {60, "OB"}},
             {"csi - - - A", "ss3 - - - B"}},
        Case{"IntroducerAlone",
             {{0, "\033["}, {1000, "\033"}, {1020, "O"}},
             {"esc [ burst", "esc O"}},
        Case{"LinuxConsoleFunctionKeys", {{0, "\033[[A\033[[E"}}, {"linux A", "linux E"}},
        Case{"LinuxConsoleFormCutShort",
             {{0, "\033[[x\033[[\r"}},
             {"dropped", "dropped", "byte \\x0d"}},
        Case{"X10MouseReportWhole",
             {{0, "\033[M\033\033\033a\033[M !!b"}},
             {"dropped", "byte a", "dropped", "byte b"}},
        Case{"Strings",
             {{0,
               "\033]11;rgb:0/0/0\033\\\033]2;t\x07\033Pab\x07"
               "c\033\\\033_Gi=1\033\\d"}},
             {"dropped", "dropped", "dropped", "dropped", "byte d"}},
        Case{"EscapeInAStringBeginsWhatFollows",
             {{0, "\033]2;title\033[A\033Px\033\033"}},
             {"dropped", "csi - - - A", "dropped", "esc", "esc"}},
        Case{"StringIntroducerAlone", {{0, "\033]"}}, {"esc ] burst"}},
        Case{"ASequenceCutShort",
             {{0, "\033[1;\r\033[1;\033[B\033[2\x7f\033[3\xc3"}},
             {"dropped", "byte \\x0d", "dropped", "csi - - - B", "dropped", "byte \\x7f", "dropped",
              "text \\xc3"}},
        Case{"MalformedSequences",
             {{0, "\033[1?2c\033[1$2x\033O?1u\033[=P"}},
             {"dropped", "dropped", "ss3 ? 1 - u", "csi = - - P"}},
        Case{"OverLongSequenceDroppedWhole", {{0, kOverLong + "b"}}, {"dropped", "byte b"}},
        Case{"UnfinishedSequenceDroppedOnceItsWaitIsOver",
             {{0, "\033[1;"}, {emu::terminal::kEscapeWaitMs, "a"}},
             {"dropped", "byte a"}},
        Case{"AStringWaitsWhileItsBytesKeepComing",
             {{0, "\033P"}, {49, "x"}, {98, "y"}, {147, "\033\\"}, {200, "\033]x"}, {250, "b"}},
             {"dropped", "dropped", "byte b"}}),
    case_name);

TEST(Parser, ReadsTheNumbersOfFieldsAndParts) {
  InputParser parser;
  std::vector<Token> tokens;
  // Semicolons separate fields and colons the parts of a field, both counted from 0. The third
  // argument of number is what an absent or empty part gives: field 2 is "4:", so its part 1 gives
  // 9.
  for (const char c : std::string("\033[1;2:3;4:;5u\033[;7u\033[99999999~"))
    for (const Token& t : parser.feed(static_cast<unsigned char>(c), 0)) tokens.push_back(t);
  ASSERT_EQ(tokens.size(), 3u);
  const Token& t = tokens[0];
  EXPECT_EQ(t.parameters(), "1;2:3;4:;5") << "every byte kept";
  EXPECT_EQ(t.number(0, 0, 9), 1u);
  EXPECT_EQ(t.number(1, 0, 9), 2u);
  EXPECT_EQ(t.number(1, 1, 9), 3u);
  EXPECT_EQ(t.number(2, 0, 9), 4u);
  EXPECT_FALSE(t.given(2, 1)) << "an empty part";
  EXPECT_EQ(t.number(2, 1, 9), 9u);
  // Field 0 is just "1" and has no second part, which counts as not given, like an empty one.
  EXPECT_FALSE(t.given(0, 1));
  EXPECT_FALSE(tokens[1].given(0, 0)) << "an empty field";
  EXPECT_EQ(tokens[1].number(1, 0, 0), 7u);
  EXPECT_EQ(tokens[2].number(0, 0, 0), Token::kMaxNumber) << "a huge number held at the most";
}

TEST(Parser, EachTokenIsSpelledAsItCame) {
  // One input for many kinds of token: plain and non-ASCII bytes, sequences with markers and
  // intermediates, a Linux function key, and an escape before a byte or before another sequence.
  const std::string bytes =
      "a\xc3\xa9\033[?62;22c\033[1$x\033O2P\033[[B\033"
      "b\033\033[<0;1;2M";
  InputParser parser;
  std::string spelled;
  const auto add = [&](const InputParser::Tokens& tokens) {
    for (const Token& t : tokens) {
      // Room for the longest spelling. The length that spell returns goes to append, so no
      // terminating zero is needed.
      char out[Token::kLongest];
      spelled.append(out, t.spell(out));
    }
  };
  for (const char c : bytes) add(parser.feed(static_cast<unsigned char>(c), 0));
  // Whatever is still pending comes out here without any time passing, and the parser can be fed
  // again afterwards.
  add(parser.finish());
  EXPECT_EQ(spelled, bytes);

  for (const char c : kOverLong) add(parser.feed(static_cast<unsigned char>(c), 0));
  EXPECT_EQ(spelled, bytes) << "a dropped sequence spelled with nothing";
}

TEST(Parser, HoldsNoMoreOfASequenceThanItKeeps) {
  InputParser parser;
  (void)parser.feed('\033', 0);
  (void)parser.feed('[', 0);
  // The sequence never gets a final byte, so the parser must give up by length alone, and the
  // digits after that must not be held again.
  for (int i = 0; i < 100; ++i) {
    (void)parser.feed('1', 0);
    EXPECT_LE(parser.held(), emu::terminal::kMaxSequence);
  }
  EXPECT_EQ(parser.held(), 0u) << "given up, and its rest discarded";
}

TEST(Parser, ACopyCarriesOnWhereTheOriginalStood) {
  InputParser parser;
  for (const char c : std::string("\033[?1;")) (void)parser.feed(static_cast<unsigned char>(c), 0);
  InputParser copy = parser;
  // The original finishes its sequence first. If the copy shared its state, the copy would then
  // meet "2c" outside a sequence and give two plain bytes.
  for (InputParser* p : {&parser, &copy}) {
    std::vector<std::string> got;
    for (const char c : std::string("2c"))
      for (const Token& t : p->feed(static_cast<unsigned char>(c), 0)) got.push_back(described(t));
    EXPECT_EQ(got, std::vector<std::string>{"csi ? 1;2 - c"});
  }
}

}  // namespace
