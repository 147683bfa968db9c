// A small program for testing the terminal harness itself: each mode does one
// thing a terminal program does and prints what it saw.
//
//   query-da     asks the terminal for its device attributes, prints the answer
//   keys N       reads N bytes in raw mode and prints them in hex
//   leave-raw    switches the terminal to raw mode and exits without restoring it
//   winch        prints the terminal size, then again after each SIGWINCH until
//                it has seen one
//   session      prints its environment and how it sits on its terminal
//   hang         prints "hanging" and never ends
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

extern char** environ;

namespace {

termios make_raw() {
  termios saved{};
  tcgetattr(0, &saved);
  termios raw = saved;
  cfmakeraw(&raw);
  tcsetattr(0, TCSANOW, &raw);
  return saved;
}

std::string escaped(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == 0x1b) {
      out += "ESC";
    } else if (c < 0x20 || c >= 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

int query_da() {
  const termios saved = make_raw();
  (void)!write(1, "\033[c", 3);
  std::string reply;
  char c = 0;
  pollfd fd{0, POLLIN, 0};
  while (c != 'c' && poll(&fd, 1, 5000) > 0 && read(0, &c, 1) == 1) reply += c;
  tcsetattr(0, TCSANOW, &saved);
  std::printf("reply: %s\r\n", escaped(reply).c_str());
  return 0;
}

int read_keys(int count) {
  const termios saved = make_raw();
  std::printf("ready\r\n");
  std::fflush(stdout);
  std::string line;
  for (int i = 0; i < count; ++i) {
    unsigned char c;
    if (read(0, &c, 1) != 1) break;
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02x ", c);
    line += hex;
  }
  tcsetattr(0, TCSANOW, &saved);
  std::printf("keys: %s\r\n", line.c_str());
  return 0;
}

volatile std::sig_atomic_t resized = 0;

void print_size() {
  winsize size{};
  ioctl(1, TIOCGWINSZ, &size);
  std::printf("size %dx%d\r\n", size.ws_col, size.ws_row);
  std::fflush(stdout);
}

int report_resize() {
  sigset_t winch, unblocked;
  sigemptyset(&winch);
  sigaddset(&winch, SIGWINCH);
  sigprocmask(SIG_BLOCK, &winch, &unblocked);
  std::signal(SIGWINCH, [](int) { resized = 1; });
  print_size();
  while (!resized) sigsuspend(&unblocked);
  print_size();
  return 0;
}

int describe_session() {
  for (char** e = environ; *e != nullptr; ++e) std::printf("env %s\n", *e);
  const int tty = open("/dev/tty", O_RDWR);
  std::printf("controlling terminal %s\n", tty >= 0 ? "yes" : "no");
  std::printf("session leader %s\n", getsid(0) == getpid() ? "yes" : "no");
  std::printf("foreground %s\n", tcgetpgrp(0) == getpgrp() ? "yes" : "no");
  std::printf("stdio on it %s\n", isatty(0) && isatty(1) && isatty(2) ? "yes" : "no");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "query-da") return query_da();
  if (mode == "keys" && argc > 2) return read_keys(std::atoi(argv[2]));
  if (mode == "leave-raw") {
    make_raw();
    return 0;
  }
  if (mode == "winch") return report_resize();
  if (mode == "session") return describe_session();
  if (mode == "hang") {
    std::printf("hanging\n");
    std::fflush(stdout);
    for (;;) pause();
  }
  std::fprintf(stderr, "unknown mode\n");
  return 2;
}
