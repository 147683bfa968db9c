// The connection the console makes at the program's first use of it (the
// game's terminal): once, at the first call on a handle, clock reading or
// write to std::cout, and never for fetching the handles alone.
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <ostream>

#include "console_api.h"
#include "emu/testing/test_hooks.h"

namespace {

int connections = 0;

void count_connection() { ++connections; }

struct FirstUse {
  const char* name;
  std::function<void()> use;
};

void PrintTo(const FirstUse& f, std::ostream* os) { *os << f.name; }

class ConsoleFirstUse : public ::testing::TestWithParam<FirstUse> {
 protected:
  void SetUp() override {
    emu::test::reset_console(80, 25);
    connections = 0;
    emu::Console::instance().connect_on_first_use(count_connection);
  }
  void TearDown() override {
    emu::Console::instance().connect_on_first_use(nullptr);
    emu::test::reset_console(80, 25);
  }
};

TEST_P(ConsoleFirstUse, ConnectsOnceAtTheFirstUseAndNotForTheHandles) {
  GetStdHandle(STD_OUTPUT_HANDLE);
  GetStdHandle(STD_INPUT_HANDLE);
  EXPECT_EQ(connections, 0);
  GetParam().use();
  EXPECT_EQ(connections, 1);
  GetParam().use();
  SetConsoleTextAttribute(GetStdHandle(STD_OUTPUT_HANDLE), 0x07);
  EXPECT_EQ(connections, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Uses, ConsoleFirstUse,
    ::testing::Values(
        FirstUse{"cursor_position",
                 [] {
                   SetConsoleCursorPosition(GetStdHandle(STD_OUTPUT_HANDLE), COORD{1, 1});
                 }},
        FirstUse{
            "read_back",
            [] {
              CHAR c = 0;
              DWORD n = 0;
              ReadConsoleOutputCharacterA(GetStdHandle(STD_OUTPUT_HANDLE), &c, 1, COORD{0, 0}, &n);
            }},
        FirstUse{"input_poll",
                 [] {
                   INPUT_RECORD r;
                   DWORD n = 0;
                   PeekConsoleInputA(GetStdHandle(STD_INPUT_HANDLE), &r, 1, &n);
                 }},
        // A call that fails is a use too: the program has turned to the console.
        FirstUse{"call_on_a_wrong_handle",
                 [] { SetConsoleTextAttribute(INVALID_HANDLE_VALUE, 0x07); }},
        FirstUse{"clock", [] { platform::clock_ms(); }},
        FirstUse{"character_written", [] { std::cout << 'x'; }},
        FirstUse{"text_written", [] { std::cout << "tekst"; }}),
    [](const ::testing::TestParamInfo<FirstUse>& info) { return std::string(info.param.name); });

}  // namespace
