// Whose the terminal is, as a table: from each state the game can be in,
// each thing that can happen, what the game is to do and where it ends up.
// No terminal, no signal: the session only says what to do.
#include "terminal/session.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using emu::terminal::Session;

// The steps as words, in their order.
std::string words(const Session::Steps& s) {
  std::string w;
  // Puts a space before each word but the first, so the result compares directly with the strings
  // in the table.
  const auto add = [&](bool on, const char* word) {
    if (!on) return;
    if (!w.empty()) w += ' ';
    w += word;
  };
  // The steps are separate members, so the order of the words comes from these calls, and the
  // expected strings have to follow it.
  add(s.take_first, "take_first");
  // Taking the terminal again has two forms: after it was given back, and after a stop that left
  // it as it was.
  add(s.take_again, s.taken_again_from_given_back ? "take_again_given_back" : "take_again");
  add(s.repaint, "repaint");
  add(s.ours, "ours");
  add(s.park, "park");
  add(s.give_back, "give_back");
  return w.empty() ? "-" : w;
}

// Lets a failed comparison print the state in words instead of a number.
const char* name(Session::State s) {
  switch (s) {
    case Session::NotYetOurs:
      return "not yet ours";
    case Session::Ours:
      return "ours";
    case Session::GivenBack:
      return "given back";
    case Session::Ended:
      return "ended";
  }
  return "?";
}

// Where the game is before the event, reached the way a game gets there.
enum class From {
  StartedInTheBackground,
  Playing,
  Stopped,                       // given back by the stop's handler
  ContinuedAfterAStop,           // the continue seen, the terminal not taken yet
  ContinuedAfterAnUncaughtStop,  // SIGSTOP: never given back
  Ended,
};

// Replays the calls that lead to a state on a new session. The steps they return are dropped,
// since only the event that follows is under test.
Session reach(From from) {
  Session s;
  switch (from) {
    case From::StartedInTheBackground:
      s.start(false);
      break;
    case From::Playing:
      s.start(true);
      break;
    case From::Stopped:
      s.start(true);
      s.leave();
      break;
    case From::ContinuedAfterAStop:
      s.start(true);
      // The leave before the continue is what separates this case from the uncaught stop: here the
      // state is GivenBack when the continue comes, there it is still Ours.
      s.leave();
      s.continued();
      break;
    case From::ContinuedAfterAnUncaughtStop:
      s.start(true);
      s.continued();
      break;
    case From::Ended:
      s.start(true);
      s.end();
      break;
  }
  return s;
}

// The values index the events array in the table test, so a new one needs its text at the same
// position there.
enum class Event {
  LookInTheForeground,
  LookInTheBackground,
  Resized,
  Leave,
  LastLookInTheForeground,
  LastLookInTheBackground,
  End
};

// The first argument of look and last_look says whether the game is in the foreground, the second
// whether the window was resized.
Session::Steps happen(Session& s, Event e) {
  switch (e) {
    case Event::LookInTheForeground:
      return s.look(true, false);
    case Event::LookInTheBackground:
      return s.look(false, false);
    case Event::Resized:
      return s.look(true, true);
    case Event::Leave:
      return s.leave();
    case Event::LastLookInTheForeground:
      return s.last_look(true, false);
    case Event::LastLookInTheBackground:
      return s.last_look(false, false);
    case Event::End:
      return s.end();
  }
  return {};
}

struct Row {
  From from;
  Event event;
  const char* steps;
  Session::State then;
  // Not the same as the state: after an uncaught stop and a continue the state is still Ours, yet
  // this is true until a look in the foreground takes the terminal again.
  bool elsewhere;  // still someone else's after it
};

TEST(Session, StartsAsTheForegroundAllows) {
  Session s;
  EXPECT_EQ(words(s.start(true)), "take_first ours");
  EXPECT_EQ(s.state(), Session::Ours);
  // Starting again on the same object begins afresh: the state goes from Ours back to NotYetOurs,
  // and no step is asked for.
  EXPECT_EQ(words(s.start(false)), "-");
  EXPECT_EQ(s.state(), Session::NotYetOurs);
  EXPECT_TRUE(s.elsewhere());
}

TEST(Session, EachEventFromEachState) {
  using E = Event;
  using F = From;
  // Some rows differ only by the path taken. While playing, a look in the background still gives
  // "ours", because without a continue the session does not doubt its hold. After an uncaught stop
  // the same look gives nothing, and the last look there gives "park" with the state left at Ours.
  // Leaving a second time, or ending after a leave, gives "-", so the terminal is not given back
  // twice.
  const Row rows[] = {
      {F::StartedInTheBackground, E::LookInTheBackground, "-", Session::NotYetOurs, true},
      {F::StartedInTheBackground, E::LookInTheForeground, "take_first repaint ours", Session::Ours,
       false},
      {F::StartedInTheBackground, E::Leave, "-", Session::NotYetOurs, true},
      {F::StartedInTheBackground, E::LastLookInTheBackground, "-", Session::NotYetOurs, true},
      {F::StartedInTheBackground, E::End, "-", Session::Ended, false},

      {F::Playing, E::LookInTheForeground, "ours", Session::Ours, false},
      {F::Playing, E::LookInTheBackground, "ours", Session::Ours, false},
      {F::Playing, E::Resized, "repaint ours", Session::Ours, false},
      {F::Playing, E::Leave, "park give_back", Session::GivenBack, false},
      {F::Playing, E::LastLookInTheForeground, "ours", Session::Ours, false},
      {F::Playing, E::End, "give_back", Session::Ended, false},

      {F::Stopped, E::Leave, "-", Session::GivenBack, false},
      {F::Stopped, E::End, "-", Session::Ended, false},

      {F::ContinuedAfterAStop, E::LookInTheBackground, "-", Session::GivenBack, true},
      {F::ContinuedAfterAStop, E::LookInTheForeground, "take_again_given_back repaint ours",
       Session::Ours, false},
      {F::ContinuedAfterAStop, E::Leave, "-", Session::GivenBack, true},
      {F::ContinuedAfterAStop, E::LastLookInTheBackground, "-", Session::GivenBack, true},
      {F::ContinuedAfterAStop, E::LastLookInTheForeground, "take_again_given_back repaint ours",
       Session::Ours, false},

      {F::ContinuedAfterAnUncaughtStop, E::LookInTheForeground, "take_again repaint ours",
       Session::Ours, false},
      {F::ContinuedAfterAnUncaughtStop, E::LookInTheBackground, "-", Session::Ours, true},
      {F::ContinuedAfterAnUncaughtStop, E::Leave, "park give_back", Session::GivenBack, true},
      {F::ContinuedAfterAnUncaughtStop, E::LastLookInTheBackground, "park", Session::Ours, true},
      {F::ContinuedAfterAnUncaughtStop, E::End, "give_back", Session::Ended, false},

      {F::Ended, E::LookInTheForeground, "-", Session::Ended, false},
      {F::Ended, E::Leave, "-", Session::Ended, false},
      {F::Ended, E::End, "-", Session::Ended, false},
  };
  for (const Row& row : rows) {
    // A new session for each row, so no row depends on the one before it.
    Session s = reach(row.from);
    // Indexed by the value of From, so the texts must keep the order of its enumerators.
    static const char* const froms[] = {
        "started in the background",        "playing", "stopped", "continued after a stop",
        "continued after an uncaught stop", "ended"};
    static const char* const events[] = {
        "look in the foreground",      "look in the background",      "resized", "leave",
        "last look in the foreground", "last look in the background", "end"};
    const std::string trace = std::string(froms[static_cast<int>(row.from)]) + ", then " +
                              events[static_cast<int>(row.event)];
    // This runs the event, so it has to come before the two checks that read the state it leaves.
    EXPECT_EQ(words(happen(s, row.event)), row.steps) << trace;
    EXPECT_STREQ(name(s.state()), name(row.then)) << trace;
    EXPECT_EQ(s.elsewhere(), row.elsewhere) << trace;
  }
}

// Follows one session through a whole round: the first look after the continue takes the terminal
// and repaints, the second finds it held and asks for neither, and the next leave gives the same
// steps as the first.
TEST(Session, AStopAndAContinueInTheForegroundTakeTheTerminalOnceAgain) {
  Session s;
  s.start(true);
  EXPECT_EQ(words(s.leave()), "park give_back");
  s.continued();
  EXPECT_EQ(words(s.look(true, false)), "take_again_given_back repaint ours");
  EXPECT_EQ(words(s.look(true, false)), "ours") << "taken once";
  EXPECT_EQ(words(s.leave()), "park give_back") << "and given back at the next stop";
}

TEST(Session, TheModeIsSetBackOnlyWhereItWasKept) {
  Session s;
  s.start(true);
  EXPECT_FALSE(s.mode_kept());
  // The same name sets the value with an argument and reads it without one.
  s.mode_kept(true);
  EXPECT_TRUE(s.mode_kept());
  // The start itself clears the value, with no end() needed in between.
  s.start(true);
  EXPECT_FALSE(s.mode_kept()) << "a new session keeps nothing of the last";
}

}  // namespace
