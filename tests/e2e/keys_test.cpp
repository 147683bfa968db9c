// Keys typed into a real terminal come out of the toolkit as the codes a
// Windows console gives: presses and releases, in order.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "harness/probe_codes.h"
#include "harness/pty_session.h"

namespace e2e {
namespace {

struct Typed {
  std::string bytes;       // what the terminal sends
  std::vector<int> codes;  // what get_toetscode gives, in order
};

std::vector<int> tap(int vk) { return {vk, -vk}; }
std::vector<int> with_shift(int vk) { return {16, vk, -vk, -16}; }
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The xterm forms, as a terminal without the kitty protocol sends them.
std::vector<Typed> legacy_keys() {
  std::vector<Typed> t = {
      {"\r", tap(13)},        {"\t", tap(9)},         {"\x7f", tap(8)},
      {" ", tap(32)},         {"\033[A", tap(38)},    {"\033[B", tap(40)},
      {"\033[C", tap(39)},    {"\033[D", tap(37)},    {"\033OA", tap(38)},
      {"\033OD", tap(37)},    {"\033[H", tap(36)},    {"\033[F", tap(35)},
      {"\033[5~", tap(33)},   {"\033[6~", tap(34)},   {"\033[2~", tap(45)},
      {"\033[3~", tap(46)},   {"\033OP", tap(112)},   {"\033OQ", tap(113)},
      {"\033OR", tap(114)},   {"\033OS", tap(115)},   {"\033[15~", tap(116)},
      {"\033[17~", tap(117)}, {"\033[18~", tap(118)}, {"\033[19~", tap(119)},
      {"\033[20~", tap(120)}, {"\033[21~", tap(121)}, {"\033[23~", tap(122)},
      {"\033[24~", tap(123)}, {"E", with_shift(69)},  {"\033[1;2A", with_shift(38)},
  };
  for (char c = 'a'; c <= 'z'; ++c) t.push_back({std::string(1, c), tap(c - 'a' + 'A')});
  for (char c = '0'; c <= '9'; ++c) t.push_back({std::string(1, c), tap(c)});
  // A lone Escape last: the probe ends on its release.
  t.push_back({"\033", tap(27)});
  return t;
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
  take_up_the_protocol(s);
  const std::vector<Typed> keys = {
      {"\033[97;1:1u", {65}},                       // a down
      {"\033[97;1:2u", {65}},                       // held: a repeat
      {"\033[97;1:2u", {65}},                       // and another
      {"\033[97;1:3u", {-65}},                      // let go
      {"\033[57441;2:1u", {16}},                    // left Shift alone
      {"\033[57441;1:3u", {-16}},                   //
      {"\033[57399;1:1u", {96}},                    // keypad 0
      {"\033[57399;1:3u", {-96}},                   //
      {"\033[57400;1u\033[57400;1:3u", {97, -97}},  // keypad 1, press without event type
      {"\033[1;1:1A\033[1;1:3A", {38, -38}},        // up arrow
      {"\033[27;1:1u\033[27;1:3u", {27, -27}},      // Escape, no wait needed
  };
  EXPECT_EQ(type_all(s, keys), expected_codes(keys));
}

TEST_F(KeysProbe, TerminalStringsAndMouseReportsBetweenKeysAreNoKeys) {
  PtySession s(KEYS_PROBE_BINARY, 80, 32, {path_});
  // Each entry is typed whole; a list of several is typed in parts, 10 ms
  // apart, as reads may split them.
  const std::vector<std::vector<std::string>> typed = {
      {"a"}, {"\033]11;rgb:1a1a/", "1a1a/1a1a\033\\"},  // background colour, ended by ST
      {"b"}, {"\033]10;rgb:ffff/ffff/ffff\x07"},        // foreground colour, ended by BEL
      {"c"}, {"\033P1$r0m\033", "\\"},                  // DCS
      {"d"}, {"\033_Gi=31;OK\033\\"},                   // APC
      {"e"}, {"\033^private\033\\\033Xstring\033\\"},   // PM, SOS
      {"f"}, {"\033[M", " !!"},                         // X10 mouse press
      {"g"}, {"\033[<0;10;5M\033[<0;10;5m"},            // SGR mouse press and release
      {"h"}, {"\033[32;10;5M"},                         // urxvt mouse
      {"i"}, {"\033"},
  };
  for (const std::vector<std::string>& parts : typed) {
    for (const std::string& part : parts) {
      s.type(part);
      s.run_for(10ms);
    }
    s.run_for(80ms);
  }
  const ExitStatus status = s.wait_exit(20s);
  EXPECT_TRUE(status.exited_with(0)) << status;
  EXPECT_EQ(read_codes(path_), tap('A') + tap('B') + tap('C') + tap('D') + tap('E') + tap('F') +
                                   tap('G') + tap('H') + tap('I') + tap(27));
}

TEST_F(KeysProbe, EscapeThenALetter20MsLaterAreTwoKeys) {
  PtySession s(KEYS_PROBE_BINARY, 80, 32, {path_});
  s.run_for(100ms);
  s.type(keys::kEscape);
  s.run_for(20ms);
  s.type("e");
  s.run_for(300ms);
  s.type(keys::kEscape);  // ends a probe that took the two for Alt+E
  const ExitStatus status = s.wait_exit(20s);
  EXPECT_TRUE(status.exited_with(0)) << status;
  EXPECT_EQ(read_codes(path_), tap(27)) << "Escape, let go before the E comes";
}

TEST_F(KeysProbe, ARepeatedProtocolAnswerPushesTheFlagsOnce) {
  struct Row {
    const char* name;
    std::vector<std::string> answers;  // 100 ms apart
  };
  for (const Row& row : {
           Row{"the offer twice", {"\033[?0u", "\033[?0u", "\033[?11u"}},
           Row{"the offer again after the confirmation", {"\033[?0u", "\033[?11u", "\033[?0u"}},
       }) {
    PtySession s(KEYS_PROBE_BINARY, 80, 32, {path_});
    for (const std::string& answer : row.answers) {
      s.run_for(100ms);
      s.type(answer);
    }
    s.run_for(100ms);
    s.type("\033[97u\033[97;1:3u\033[27u\033[27;1:3u");
    const ExitStatus status = s.wait_exit(20s);
    EXPECT_TRUE(status.exited_with(0)) << row.name << ": " << status;
    EXPECT_EQ(read_codes(path_), (std::vector<int>{65, -65, 27, -27})) << row.name;
    EXPECT_EQ(count(s.transcript(), "\033[>11u"), 1u) << row.name;
    EXPECT_EQ(count(s.transcript(), "\033[<u"), 1u) << row.name;
    EXPECT_EQ(describe_difference(s.modes_before(), s.modes_now()), "") << row.name;
  }
}

// How soon a legacy terminal's key must come again to be taken for a held
// key's repeat, as the decoder has it (kRepeatGapMs).
constexpr auto kRepeatGap = 50ms;

TEST_F(KeysProbe, AKeyHeldOnALegacyTerminalIsPressesAndOneRelease) {
  using Clock = std::chrono::steady_clock;
  PtySession s(KEYS_PROBE_BINARY, 80, 32, {path_});
  // When each code was first seen in the probe's file: the probe writes it
  // there before it shows it, so it had read the key by then.
  std::vector<int> codes;
  std::vector<Clock::time_point> seen;
  const auto look = [&] {
    codes = read_codes(path_);
    const auto at = Clock::now();
    while (seen.size() < codes.size()) seen.push_back(at);
  };
  s.on_output([&](std::string_view, Clock::time_point) { look(); });
  s.run_for(100ms);
  // Right held for a second: the terminal sends it 30 times a second. Each
  // is written between the two times kept for it.
  constexpr int kRepeats = 30;
  std::vector<Clock::time_point> before(kRepeats);
  const auto start = Clock::now();
  for (int i = 0; i < kRepeats; ++i) {
    s.run_for(start + i * 1000ms / kRepeats - Clock::now());
    before[i] = Clock::now();
    s.type(keys::kRight);
  }
  // Let go once it stops coming, with no other key to end it.
  EXPECT_TRUE(s.wait_until([&] {
    return std::count(codes.begin(), codes.end(), 39) == kRepeats && codes.back() == -39;
  }));
  s.type(keys::kEscape);
  const ExitStatus status = s.wait_exit(20s);
  EXPECT_TRUE(status.exited_with(0)) << status;
  look();

  // One press for each time the key came, and a release when it stopped.
  // The probe takes the same key again within the repeat gap of when it
  // read the last one for a repeat; on a busy machine a write or a read
  // may come late, and a gap that long rightly ends the key. So a release
  // between two presses is right only where the next press can have been
  // read that long after the one before it was written.
  std::vector<std::size_t> press_at;        // each press's place among the codes
  std::vector<std::size_t> released_after;  // how many presses each release came after
  std::size_t at = 0;
  for (; at < codes.size() && std::abs(codes[at]) == 39; ++at) {
    if (codes[at] == 39) {
      press_at.push_back(at);
    } else {
      EXPECT_TRUE(released_after.empty() || released_after.back() < press_at.size())
          << "let go twice";
      released_after.push_back(press_at.size());
    }
  }
  EXPECT_EQ(press_at.size(), std::size_t{kRepeats});
  EXPECT_EQ(std::vector<int>(codes.begin() + static_cast<std::ptrdiff_t>(at), codes.end()),
            tap(27));
  ASSERT_FALSE(released_after.empty()) << "the key was never let go";
  EXPECT_EQ(released_after.back(), press_at.size()) << "let go once it stopped coming";
  released_after.pop_back();
  for (const std::size_t k : released_after) {
    ASSERT_GT(k, 0u);
    ASSERT_LT(k, press_at.size());
    const auto most =
        std::chrono::duration_cast<std::chrono::milliseconds>(seen[press_at[k]] - before[k - 1]);
    EXPECT_GE(most.count(), kRepeatGap.count())
        << "let go after press " << k << " of " << kRepeats << ", the next read at most "
        << most.count() << " ms after the last was written";
  }
}

TEST_F(KeysProbe, SignalKeysUnderTheProtocolEndTheProbeAndAreNoKeys) {
  // The probe cannot leave a core file behind.
  const rlimit no_core{0, 0};
  ASSERT_EQ(setrlimit(RLIMIT_CORE, &no_core), 0);
  struct Row {
    const char* name;
    const char* bytes;
    int signal;
  };
  for (const Row& row : {
           Row{"Ctrl+C", "\033[57442;5u\033[99;5u\033[99;5:3u", SIGINT},
           Row{"Ctrl+\\", "\033[57442;5u\033[92;5u\033[92;5:3u", SIGQUIT},
       }) {
    PtySession s(KEYS_PROBE_BINARY, 80, 32, {path_});
    take_up_the_protocol(s);
    s.type(row.bytes);
    const ExitStatus status = s.wait_exit(20s);
    EXPECT_TRUE(status.killed_by(row.signal)) << row.name << ": " << status;
    const std::vector<int> codes = read_codes(path_);
    EXPECT_TRUE(std::none_of(codes.begin(), codes.end(), [](int code) {
      return std::abs(code) == 67 || std::abs(code) == 220;
    })) << row.name;
    EXPECT_EQ(describe_difference(s.modes_before(), s.modes_now()), "") << row.name;
    EXPECT_EQ(count(s.transcript(), "\033[<u"), 1u) << row.name << ": the flags popped";
  }
}

TEST_F(KeysProbe, CtrlZUnderTheProtocolStopsTheProbeAndQueuesNoKey) {
  PtySession s(JOB_SHELL_BINARY, 80, 32, {KEYS_PROBE_BINARY, path_});
  take_up_the_protocol(s);
  s.type("\033[57442;5u\033[122;5u\033[122;5:3u\033[57442;1:3u");
  ASSERT_TRUE(s.wait_until([&] { return s.screen().dump().find("stopped") != std::string::npos; }))
      << s.screen().dump();
  EXPECT_EQ(describe_difference(s.modes_before(), s.modes_now()), "") << "given back while stopped";
  s.send_signal(SIGUSR1);  // the shell's fg
  s.run_for(200ms);
  s.type("\033[27u\033[27;1:3u");
  const ExitStatus status = s.wait_exit(20s);
  EXPECT_TRUE(status.exited_with(0)) << status;
  // Ctrl alone comes as a key of its own; Z does not, before or after fg.
  EXPECT_EQ(read_codes(path_), (std::vector<int>{17, -17, 27, -27}));
}

}  // namespace
}  // namespace e2e
