/*
 * Feeds a KeyboardNegotiation a scripted series of terminal answers and checks the escape strings
 * it wants sent and the state it reports, with no terminal involved. The table test builds a fresh
 * object for each row, passes the answers through heard(), which appends its replies to the
 * caller's string, and then compares that string and four state queries. The second test follows
 * one object through giving the terminal back and taking it again, where the result depends on
 * whether the flags were pushed before.
 */
#include "terminal/keyboard_negotiation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using emu::terminal::KeyboardAnswer;
using emu::terminal::KeyboardNegotiation;

// The value decides the case: 0 or 1 lacks bits of 11 and leads to a push, while 15 holds all the
// bits of 11 (15 & 11 is 11) and counts as already on.
KeyboardAnswer flags(unsigned f) { return {KeyboardAnswer::Kind::Flags, f}; }
// The 0 only fills the field, as this answer carries no keyboard flags.
const KeyboardAnswer kAttributes{KeyboardAnswer::Kind::Attributes, 0};

TEST(KeyboardNegotiation, TheFlagsArePushedOnceAndOnlyWhenOffered) {
  // What the terminal answers to the queries, in order, and what is then
  // sent back, whether the flags went on the terminal's stack (and so must
  // come off it), whether keys are read with their releases, and which
  // answers are still due. A terminal, or one in between, may answer a
  // query twice, and late.
  const std::string kPushAndAsk = "\033[>11u\033[?u";
  struct Row {
    const char* name;
    bool ask;  // a terminal that is asked at all
    std::vector<KeyboardAnswer> answers;
    // Everything sent over the whole row in one string, so a second push would show as the text
    // doubled.
    std::string replies;
    bool pushed;
    // Independent of pushed: with {flags(15)} the releases are reported though nothing was pushed,
    // and with {flags(0)} the push is out but not yet confirmed.
    bool on;
    // True from the push until an answer shows the flags on. In {0, 0, 11} the second 0 leaves it
    // true and the 11 clears it; a 0 after that does not set it again.
    bool confirmation_due;
    // Starts true on a terminal that is asked, and only the attributes answer clears it, whatever
    // flags answers come.
    bool attributes_due;
  };
  for (const Row& row : {
           Row{"nothing answered yet", true, {}, "", false, false, false, true},
           Row{"offered", true, {flags(0)}, kPushAndAsk, true, false, true, true},
           Row{"offered, attributes answered",
               true,
               {flags(0), kAttributes},
               kPushAndAsk,
               true,
               false,
               true,
               false},
           Row{"offered and confirmed",
               true,
               {flags(0), kAttributes, flags(11)},
               kPushAndAsk,
               true,
               true,
               false,
               false},
           Row{"first answer twice",
               true,
               {flags(0), flags(0), flags(11)},
               kPushAndAsk,
               true,
               true,
               false,
               true},
           Row{"first answer again after the confirmation",
               true,
               {flags(0), flags(11), flags(0)},
               kPushAndAsk,
               true,
               true,
               false,
               true},
           Row{"confirmation twice",
               true,
               {flags(0), flags(11), flags(11), flags(0)},
               kPushAndAsk,
               true,
               true,
               false,
               true},
           Row{"refused, then offered again",
               true,
               {flags(0), flags(0), flags(0)},
               kPushAndAsk,
               true,
               false,
               true,
               true},
           // Not ours to pop: flags the terminal had on already.
           Row{"flags already on", true, {flags(15)}, "", false, true, false, true},
           Row{"flags found on, then a late answer",
               true,
               {flags(15), flags(0)},
               "",
               false,
               true,
               false,
               true},
           Row{"some flags on, not ours", true, {flags(1)}, kPushAndAsk, true, false, true, true},
           Row{"no offer, only the device attributes",
               true,
               {kAttributes},
               "",
               false,
               false,
               false,
               false},
           Row{"no terminal to ask",
               false,
               {flags(0), flags(11), kAttributes},
               "",
               false,
               false,
               false,
               false},
       }) {
    KeyboardNegotiation n(row.ask);
    std::string replies;
    for (const KeyboardAnswer& answer : row.answers) n.heard(answer, replies);
    EXPECT_EQ(replies, row.replies) << row.name;
    EXPECT_EQ(n.pushed(), row.pushed) << row.name;
    EXPECT_EQ(n.reports_releases(), row.on) << row.name;
    EXPECT_EQ(n.confirmation_due(), row.confirmation_due) << row.name;
    EXPECT_EQ(n.attributes_due(), row.attributes_due) << row.name;
  }
}

TEST(KeyboardNegotiation, OnlyPushedFlagsArePoppedAndPushedAgain) {
  KeyboardNegotiation asked(true);
  // The flags query goes first and the device attributes query second, so a terminal that knows
  // nothing of the first still has something to answer.
  EXPECT_EQ(asked.queries(), "\033[?u\033[c");
  EXPECT_EQ(asked.give_back(), "") << "nothing pushed yet";
  EXPECT_EQ(asked.take_again(true), "");
  EXPECT_EQ(asked.take_again(false), "");

  std::string reply;
  asked.heard(flags(0), reply);
  asked.heard(flags(11), reply);
  EXPECT_EQ(asked.give_back(), "\033[<u");
  EXPECT_EQ(asked.take_again(true), "\033[>11u");
  // With false the earlier entry was never popped. Pushing alone would leave two entries on the
  // terminal's stack, and the single pop of give_back would then take off just one.
  EXPECT_EQ(asked.take_again(false), "\033[<u\033[>11u") << "still on the stack: popped first";

  // Flags found on belong to whoever set them, so there is nothing to pop or push in either
  // direction.
  KeyboardNegotiation found_on(true);
  found_on.heard(flags(15), reply);
  EXPECT_EQ(found_on.give_back(), "");
  EXPECT_EQ(found_on.take_again(false), "");

  const KeyboardNegotiation not_asked(false);
  EXPECT_EQ(not_asked.queries(), "") << "nothing is asked of a pipe";
}

}  // namespace
