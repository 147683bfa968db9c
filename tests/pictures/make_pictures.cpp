// Plays the game once in a terminal emulator and writes what the terminal
// showed as two pictures: DIR/board.svg and DIR/closing.svg.
//
//   make_pictures GAME DIR
#include <fstream>
#include <iostream>
#include <string>

#include "harness/game_screen.h"
#include "harness/pty_session.h"
#include "pictures/shots.h"
#include "pictures/svg.h"

namespace {

bool write(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  // Closing flushes the buffer, so the stream's state afterwards also covers a write that failed
  // late, such as on a full disk.
  out.close();
  if (!out) std::cerr << "make_pictures: cannot write " << path << "\n";
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_pictures GAME DIR\n";
    return 2;
  }
  e2e::PtySession session(argv[1], e2e::game::kCols, e2e::game::kRows);
  std::string problem;
  const auto shots = pictures::shoot(session, problem);
  if (!shots) {
    // The message needs no newline of its own: problem ends with a screen dump, and each dumped
    // row ends in one.
    std::cerr << "make_pictures: " << problem;
    return 1;
  }
  // The exit status is checked before writing, so a game that ended badly leaves existing pictures
  // untouched.
  const e2e::ExitStatus status = session.wait_exit(std::chrono::seconds(20));
  if (!status.exited_with(0)) {
    std::cerr << "make_pictures: the game ended with " << status << "\n";
    return 1;
  }
  const std::string dir = argv[2];
  // When the board cannot be written, && skips the closing picture too.
  const bool written = write(dir + "/board.svg", pictures::to_svg(shots->board)) &&
                       write(dir + "/closing.svg", pictures::to_svg(shots->closing));
  if (written) std::cout << "written: " << dir << "/board.svg, " << dir << "/closing.svg\n";
  return written ? 0 : 1;
}
