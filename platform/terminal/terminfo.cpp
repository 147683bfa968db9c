#include "terminfo.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace emu::terminal::terminfo {
namespace {

// The two formats' magic numbers: 0432 (legacy) and 01036 (numbers of 32
// bits), little-endian 16-bit words both.
constexpr unsigned kLegacyMagic = 0432;
constexpr unsigned kExtendedMagic = 01036;
constexpr std::size_t kHeaderSize = 12;
// bce's place among the booleans, in the order every terminfo library
// compiles them (bw am xsb xhp xenl eo gn hc km hs in da db mir msgr os
// eslok xt hz ul xon nxon mc5i chts nrrmc npc ndscr ccc bce ...).
constexpr std::size_t kBackColourErase = 28;
// Enough of an entry for its header, its names and its booleans.
constexpr std::size_t kMostRead = 4096;

// The system's folders, as Debian's terminfo library has them, and where
// other systems keep theirs.
constexpr const char* kSystemFolders[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo",
                                          "/usr/lib/terminfo"};

unsigned word(std::string_view bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}

void add_folder(std::vector<std::string>& paths, const std::string& folder, const char* type) {
  if (folder.empty()) return;
  static const char kHex[] = "0123456789abcdef";
  const auto first = static_cast<unsigned char>(type[0]);
  paths.push_back(folder + "/" + static_cast<char>(first) + "/" + type);
  paths.push_back(folder + "/" + kHex[first >> 4] + kHex[first & 15] + "/" + type);
}

void add_system_folders(std::vector<std::string>& paths, const char* type) {
  for (const char* folder : kSystemFolders) add_folder(paths, folder, type);
}

// The start of a file, up to kMostRead bytes; empty where it cannot be read.
std::string read_start(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return {};
  std::string bytes(kMostRead, '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = read(fd, &bytes[got], bytes.size() - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(fd);
  bytes.resize(got);
  return bytes;
}

}  // namespace

bool has_back_colour_erase(std::string_view entry) {
  if (entry.size() < kHeaderSize) return false;
  const unsigned magic = word(entry, 0);
  if (magic != kLegacyMagic && magic != kExtendedMagic) return false;
  const std::size_t names = word(entry, 2);
  const std::size_t booleans = word(entry, 4);
  if (booleans <= kBackColourErase) return false;
  const std::size_t at = kHeaderSize + names + kBackColourErase;
  return at < entry.size() && entry[at] == 1;
}

std::vector<std::string> entry_paths(const char* type) {
  std::vector<std::string> paths;
  if (type == nullptr || type[0] == '\0' || type[0] == '.' || std::strchr(type, '/')) return paths;
  if (const char* own = std::getenv("TERMINFO")) add_folder(paths, own, type);
  if (const char* home = std::getenv("HOME")) {
    if (home[0] != '\0') add_folder(paths, std::string(home) + "/.terminfo", type);
  }
  if (const char* dirs = std::getenv("TERMINFO_DIRS")) {
    const std::string_view list(dirs);
    std::size_t start = 0;
    for (;;) {
      const std::size_t end = std::min(list.find(':', start), list.size());
      const std::string folder(list.substr(start, end - start));
      if (folder.empty()) {
        add_system_folders(paths, type);
      } else {
        add_folder(paths, folder, type);
      }
      if (end == list.size()) break;
      start = end + 1;
    }
  }
  add_system_folders(paths, type);
  return paths;
}

bool erases_in_colour(const char* type) {
  for (const std::string& path : entry_paths(type)) {
    const std::string entry = read_start(path);
    if (!entry.empty()) return has_back_colour_erase(entry);
  }
  return false;
}

}  // namespace emu::terminal::terminfo
