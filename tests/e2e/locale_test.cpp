// The game in a locale whose character set is not UTF-8: every glyph goes
// out as one byte of that set, and the board stays one column a cell.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harness/game_screen.h"
#include "harness/pty_session.h"

namespace e2e {
namespace {

using namespace game;

// A Latin-1 locale made for the test, as it is seldom installed.
class Latin1Locale : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("versie4-locale-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    const std::string make =
        "localedef -i nl_NL -f ISO-8859-1 '" + dir_.string() + "/nl_NL.ISO-8859-1' >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) GTEST_SKIP() << "localedef cannot make the locale";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

bool has_utf8_sequence(const std::string& bytes) {
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
    const unsigned char a = static_cast<unsigned char>(bytes[i]);
    const unsigned char b = static_cast<unsigned char>(bytes[i + 1]);
    if (a >= 0xC2 && a <= 0xF4 && b >= 0x80 && b <= 0xBF) return true;
  }
  return false;
}

TEST_F(Latin1Locale, GlyphsAreWrittenInTheLocalesSet) {
  // glibc keeps for good the path it loaded a LOCPATH locale with; the
  // sanitizers' run names that as glibc's own (tests/lsan.supp).
  PtySession s(GAME_BINARY, kCols, kRows, {},
               {"LOCPATH=" + dir_.string(), "LC_ALL=nl_NL.ISO-8859-1"});
  ASSERT_TRUE(s.wait_until([&] { return legend_shown(s.screen()); })) << s.screen().dump();
  s.run_for(std::chrono::milliseconds(300));
  s.type(keys::kEscape);
  EXPECT_TRUE(s.wait_exit().exited_with(0));
  const std::string& out = s.transcript();
  EXPECT_FALSE(has_utf8_sequence(out)) << "no glyph as UTF-8";
  EXPECT_NE(out.find('#'), std::string::npos) << "the walls' stand-in";
}

TEST_F(Latin1Locale, AUtf8LocaleStaysUtf8) {
  PtySession s(GAME_BINARY, kCols, kRows, {}, {"LC_ALL=C.UTF-8"});
  ASSERT_TRUE(s.wait_until([&] { return legend_shown(s.screen()); })) << s.screen().dump();
  s.type(keys::kEscape);
  EXPECT_TRUE(s.wait_exit().exited_with(0));
  EXPECT_TRUE(has_utf8_sequence(s.transcript()));
}

}  // namespace
}  // namespace e2e
