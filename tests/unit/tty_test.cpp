/*
 * Checks emu::addresses_cursor() against a table of type names: dumb alone is refused, while a
 * null name and the longer dumber are accepted.
 */
#include "terminal/tty.h"

#include <gtest/gtest.h>

namespace {

struct TerminalType {
  const char* term;
  bool addresses_cursor;
};

TEST(Tty, OnlyADumbTerminalCannotTakeControlSequences) {
  const TerminalType cases[] = {
      {nullptr, true}, {"xterm-256color", true}, {"linux", true}, {"dumb", false}, {"dumber", true},
  };
  for (const TerminalType& c : cases)
    EXPECT_EQ(emu::addresses_cursor(c.term), c.addresses_cursor) << (c.term ? c.term : "(none)");
}

}  // namespace
