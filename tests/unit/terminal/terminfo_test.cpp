/*
 * Checks the terminfo reader from three sides: bytes built by hand, the entries installed on the
 * machine, and the order in which folders are searched. entry() and booleans() build compiled
 * entries that go straight to has_back_colour_erase() or into a temporary folder for
 * erases_in_colour(). The Environment fixture clears the variables that steer the search, so its
 * tests set just what they need, and puts them back afterwards.
 */
#include "terminal/terminfo.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using emu::terminal::terminfo::entry_paths;
using emu::terminal::terminfo::erases_in_colour;
using emu::terminal::terminfo::has_back_colour_erase;

// A compiled entry's start: header, names, booleans (bce the 29th).
std::string entry(unsigned magic, const std::string& names, std::vector<char> booleans) {
  // The six words are the magic, the size of the names with their NUL, the count of booleans, then
  // three zeros for sections left empty. Each goes low byte first, so 0432, which is 0x11A,
  // becomes 1A 01.
  std::string e;
  const auto word = [&](unsigned w) {
    e += static_cast<char>(w & 0xFF);
    e += static_cast<char>(w >> 8);
  };
  word(magic);
  word(static_cast<unsigned>(names.size() + 1));
  word(static_cast<unsigned>(booleans.size()));
  word(0);
  word(0);
  word(0);
  e += names;
  e += '\0';
  e.append(booleans.begin(), booleans.end());
  return e;
}

// count must be at least 2, because b[1] is written whatever it is. A set at or past count adds
// nothing, which is how booleans(28, 99) makes an entry that ends at index 27, just before bce.
std::vector<char> booleans(std::size_t count, std::size_t set) {
  std::vector<char> b(count, 0);
  b[1] = 1;  // am, which most entries have
  if (set < count) b[set] = 1;
  return b;
}

TEST(Terminfo, BackColourEraseIsTheTwentyNinthBoolean) {
  struct Row {
    const char* what;
    std::string bytes;
    bool bce;
  };
  // The bytes are 12 of header, 30 of names and 38 booleans, 80 in all. Boolean 28 sits at offset
  // 42 + 28 = 70, so the row that drops the last 10 bytes ends right before it, although the
  // header still promises 38.
  const std::string with = entry(0432, "xterm|xterm terminal emulator", booleans(38, 28));
  for (const Row& row : {
           Row{"set", with, true},
           Row{"set, numbers of 32 bits", entry(01036, "kitty", booleans(38, 28)), true},
           Row{"the one before", entry(0432, "screen|VT 100/ANSI X3.64", booleans(38, 27)), false},
           Row{"the one after", entry(0432, "screen", booleans(38, 29)), false},
           Row{"too few booleans", entry(0432, "vt100", booleans(28, 99)), false},
           Row{"cut short before it", with.substr(0, with.size() - 10), false},
           Row{"no entry", "#!/bin/sh\necho this is no terminfo entry\n", false},
           Row{"wrong magic", entry(0433, "xterm", booleans(38, 28)), false},
           Row{"nothing", "", false},
       }) {
    EXPECT_EQ(has_back_colour_erase(row.bytes), row.bce) << row.what;
  }
}

// The entries on this machine, read here and by the terminfo library's own
// infocmp: the two must agree.
TEST(Terminfo, AgreesWithInfocmpOnTheSystemsEntries) {
  int compared = 0;
  for (const char* type : {"xterm", "xterm-256color", "screen", "screen-256color", "screen-bce",
                           "tmux-256color", "linux", "vt100", "rxvt-unicode-256color",
                           "st-256color", "xterm-kitty", "foot", "alacritty", "dumb"}) {
    const std::string command = std::string("infocmp -1 ") + type + " 2>/dev/null";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string listing;
    char chunk[4096];
    for (std::size_t n; (n = fread(chunk, 1, sizeof chunk, p)) > 0;) listing.append(chunk, n);
    if (pclose(p) != 0 || listing.empty()) continue;  // no such entry here
    // With -1 infocmp writes one capability a line after a tab, so the tab and comma around bce
    // keep it from matching part of another name.
    const bool bce = listing.find("\n\tbce,") != std::string::npos;
    EXPECT_EQ(erases_in_colour(type), bce) << type;
    ++compared;
  }
  if (compared == 0) GTEST_SKIP() << "no infocmp, or none of the entries";
  EXPECT_GE(compared, 4);
}

class Environment : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"TERMINFO", "TERMINFO_DIRS", "HOME"}) {
      const char* value = getenv(name);
      // The value is copied because the pointer from getenv may not outlive a change to the
      // environment. The flag keeps a variable that was empty apart from one that was unset.
      saved_.push_back({name, value != nullptr, value ? value : ""});
      unsetenv(name);
    }
  }
  void TearDown() override {
    for (const Saved& s : saved_) {
      if (s.set) {
        setenv(s.name, s.value.c_str(), 1);
      } else {
        unsetenv(s.name);
      }
    }
  }

 private:
  struct Saved {
    const char* name;
    bool set;
    std::string value;
  };
  std::vector<Saved> saved_;
};

TEST_F(Environment, EntriesAreLookedForWhereTheTerminfoLibraryLooks) {
  setenv("TERMINFO", "/own", 1);
  setenv("HOME", "/home/p", 1);
  setenv("TERMINFO_DIRS", "/a::/b", 1);
  const std::vector<std::string> paths = entry_paths("screen");
  // Each folder gives two paths, one under the type's first letter and one under that letter in
  // hexadecimal, 73 for s. Six paths thus cover TERMINFO, HOME and the first part of
  // TERMINFO_DIRS.
  const std::vector<std::string> start(paths.begin(), paths.begin() + 6);
  EXPECT_EQ(start, (std::vector<std::string>{
                       "/own/s/screen", "/own/73/screen", "/home/p/.terminfo/s/screen",
                       "/home/p/.terminfo/73/screen", "/a/s/screen", "/a/73/screen"}));
  // The empty part of TERMINFO_DIRS: the system's folders, before /b.
  const auto at = [&](const std::string& path) {
    for (std::size_t i = 0; i < paths.size(); ++i)
      if (paths[i] == path) return static_cast<int>(i);
    return -1;
  };
  EXPECT_EQ(at("/usr/share/terminfo/s/screen"), 10);
  EXPECT_LT(at("/usr/share/terminfo/s/screen"), at("/b/s/screen"));
  EXPECT_EQ(paths.back(), "/usr/lib/terminfo/73/screen");
}

TEST_F(Environment, ATypeThatNamesNoEntryIsLookedForNowhere) {
  for (const char* type : {"", "../../etc/passwd", "a/b", ".hidden"})
    EXPECT_TRUE(entry_paths(type).empty()) << type;
  EXPECT_TRUE(entry_paths(nullptr).empty());
  EXPECT_FALSE(erases_in_colour("no-such-terminal-type"));
}

TEST_F(Environment, TheFirstEntryFoundDecides) {
  std::string folder = (std::filesystem::temp_directory_path() / "terminfo_XXXXXX").string();
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  const std::string own = folder + "/own";
  const std::string hex = own + "/78";
  std::filesystem::create_directories(hex);
  FILE* f = fopen((hex + "/xterm").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  // Boolean 27 is set instead of 28, so the answer must be no even where the system's own xterm
  // entry has bce. The file lies under 78, the hexadecimal of x, and not under the letter.
  const std::string without = entry(0432, "xterm|a copy without bce", booleans(38, 27));
  fwrite(without.data(), 1, without.size(), f);
  fclose(f);
  setenv("TERMINFO", own.c_str(), 1);
  EXPECT_FALSE(erases_in_colour("xterm")) << "its own entry, in a folder named in hexadecimal";
  unsetenv("TERMINFO");
  std::filesystem::remove_all(folder);
}

}  // namespace
