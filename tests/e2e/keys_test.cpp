// Keys typed into a real terminal come out of the toolkit as the codes a
// Windows console gives: presses and releases, in order.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/pty_session.h"

namespace e2e {
namespace {

struct Typed {
  std::string bytes;       // what the terminal sends
  std::vector<int> codes;  // what get_toetscode gives, in order
};

std::vector<int> tap(int vk) { return {vk, -vk}; }
std::vector<int> with_shift(int vk) { return {16, vk, -vk, -16}; }

// The xterm forms, as a terminal without the kitty protocol sends them.
std::vector<Typed> legacy_keys() {
  std::vector<Typed> t = {
      {"\r", tap(13)},        {"\t", tap(9)},         {"\x7f", tap(8)},
      {" ", tap(32)},         {"\x1b[A", tap(38)},    {"\x1b[B", tap(40)},
      {"\x1b[C", tap(39)},    {"\x1b[D", tap(37)},    {"\x1bOA", tap(38)},
      {"\x1bOD", tap(37)},    {"\x1b[H", tap(36)},    {"\x1b[F", tap(35)},
      {"\x1b[5~", tap(33)},   {"\x1b[6~", tap(34)},   {"\x1b[2~", tap(45)},
      {"\x1b[3~", tap(46)},   {"\x1bOP", tap(112)},   {"\x1bOQ", tap(113)},
      {"\x1bOR", tap(114)},   {"\x1bOS", tap(115)},   {"\x1b[15~", tap(116)},
      {"\x1b[17~", tap(117)}, {"\x1b[18~", tap(118)}, {"\x1b[19~", tap(119)},
      {"\x1b[20~", tap(120)}, {"\x1b[21~", tap(121)}, {"\x1b[23~", tap(122)},
      {"\x1b[24~", tap(123)}, {"E", with_shift(69)},  {"\x1b[1;2A", with_shift(38)},
  };
  for (char c = 'a'; c <= 'z'; ++c) t.push_back({std::string(1, c), tap(c - 'a' + 'A')});
  for (char c = '0'; c <= '9'; ++c) t.push_back({std::string(1, c), tap(c)});
  // A lone Escape last: the probe ends on its release.
  t.push_back({"\x1b", tap(27)});
  return t;
}

std::vector<int> read_codes(const std::string& path) {
  std::ifstream in(path);
  std::vector<int> codes;
  for (int code; in >> code;) codes.push_back(code);
  return codes;
}

class KeysProbe : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = (std::filesystem::temp_directory_path() / "keys_probe_XXXXXX").string();
    const int fd = mkstemp(name.data());
    ASSERT_GE(fd, 0);
    close(fd);
    path_ = name;
  }
  void TearDown() override { std::remove(path_.c_str()); }

  // Types each key apart from the next, so that a lone Escape is one. The
  // last key is Escape: the probe ends on its release.
  std::vector<int> type_all(PtySession& s, const std::vector<Typed>& keys) {
    for (const Typed& k : keys) {
      s.type(k.bytes);
      s.run_for(90ms);
    }
    const ExitStatus status = s.wait_exit(20s);
    EXPECT_TRUE(status.exited_with(0)) << status;
    EXPECT_EQ(describe_difference(s.modes_before(), s.modes_now()), "");
    return read_codes(path_);
  }

  std::string path_;
};

std::vector<int> expected_codes(const std::vector<Typed>& keys) {
  std::vector<int> all;
  for (const Typed& k : keys) all.insert(all.end(), k.codes.begin(), k.codes.end());
  return all;
}

TEST_F(KeysProbe, LegacyTerminalKeysArriveAsWindowsCodesPressThenRelease) {
  PtySession s(KEYS_PROBE_BINARY, 80, 32, {path_});
  const std::vector<Typed> keys = legacy_keys();
  EXPECT_EQ(type_all(s, keys), expected_codes(keys));
}

TEST_F(KeysProbe, KittyTerminalGivesRepeatsReleasesModifiersAndKeypad) {
  PtySession s(KEYS_PROBE_BINARY, 80, 32, {path_});
  // Answer the probe's keyboard query as a terminal with the protocol does,
  // then confirm the flags it asks for.
  s.run_for(100ms);
  s.type("\x1b[?0u");
  s.run_for(100ms);
  s.type("\x1b[?11u");
  s.run_for(100ms);
  const std::vector<Typed> keys = {
      {"\x1b[97;1:1u", {65}},                       // a down
      {"\x1b[97;1:2u", {65}},                       // held: a repeat
      {"\x1b[97;1:2u", {65}},                       // and another
      {"\x1b[97;1:3u", {-65}},                      // let go
      {"\x1b[57441;2:1u", {16}},                    // left Shift alone
      {"\x1b[57441;1:3u", {-16}},                   //
      {"\x1b[57399;1:1u", {96}},                    // keypad 0
      {"\x1b[57399;1:3u", {-96}},                   //
      {"\x1b[57400;1u\x1b[57400;1:3u", {97, -97}},  // keypad 1, press without event type
      {"\x1b[1;1:1A\x1b[1;1:3A", {38, -38}},        // up arrow
      {"\x1b[27;1:1u\x1b[27;1:3u", {27, -27}},      // Escape, no wait needed
  };
  EXPECT_EQ(type_all(s, keys), expected_codes(keys));
}

}  // namespace
}  // namespace e2e
