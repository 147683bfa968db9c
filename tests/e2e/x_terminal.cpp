#include "e2e/x_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "harness/read_file.h"

extern char** environ;

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Runs in the terminal: the program, then its status, then the keys the
// terminal sends afterwards as raw bytes. Paths and the program come in as
// arguments, never as part of the script.
constexpr const char* kWrapper =
    "dir=$1; shift\n"
    "cd \"$dir\" || exit 1\n"
    "echo $$ > \"$dir/program.pid\"\n"
    "\"$@\"\n"
    "code=$?\n"
    "stty raw -echo\n"
    "printf '%s\\n' \"$code\" > \"$dir/status.new\" && mv \"$dir/status.new\" \"$dir/status\"\n"
    "exec cat > \"$dir/after\"\n";

// The X server's own key repeat, as a keyboard's: the first repeat after
// this delay, then one at this interval (milliseconds).
constexpr const char* kRepeatDelay = "250";
constexpr const char* kRepeatInterval = "30";

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what); }

std::string find_in_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (dir.empty()) continue;
    const std::string candidate = dir + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

std::vector<std::string> needed_programs(TerminalKind kind) {
  return {"Xvfb", "xdotool", kind == TerminalKind::kKitty ? "kitty" : "xterm"};
}

bool starts_with(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

// This process's environment for the X programs: the display, Mesa's
// software renderer, and configuration and cache directories of their own
// so that no user setting takes part and nothing is written to a home.
std::vector<std::string> x_environment(const std::string& display, const std::string& dir) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string var = *e;
    if (starts_with(var, "DISPLAY=") || starts_with(var, "WAYLAND_DISPLAY=") ||
        starts_with(var, "KITTY_") || starts_with(var, "XDG_CONFIG_HOME=") ||
        starts_with(var, "XDG_CACHE_HOME=") || starts_with(var, "LIBGL_ALWAYS_SOFTWARE=") ||
        starts_with(var, "XENVIRONMENT=") || starts_with(var, "XAPPLRESDIR="))
      continue;
    env.push_back(var);
  }
  env.push_back("DISPLAY=" + display);
  env.push_back("LIBGL_ALWAYS_SOFTWARE=1");
  env.push_back("XDG_CONFIG_HOME=" + dir + "/config");
  env.push_back("XDG_CACHE_HOME=" + dir + "/cache");
  return env;
}

// Starts `argv` (searched along PATH) in a process group of its own, its
// output into `log`; `fd3`, when given, becomes its descriptor 3.
ChildProcess spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                   const std::string& log, int fd3 = -1) {
  const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (out < 0) fail(log + ": " + std::strerror(errno));
  ChildSetup setup;
  setup.out = out;
  setup.err = out;
  setup.fd3 = fd3;
  setup.own_group = true;
  setup.env = env;
  ChildProcess child(argv, setup);
  close(out);
  return child;
}

struct Ran {
  int status = -1;  // the exit code; -1 when it did not end by itself in time
  std::string out;
};

// Runs `argv` to its end, or kills it after `timeout`; its standard output.
Ran run(const std::vector<std::string>& argv, const std::vector<std::string>& env,
        const std::string& log, Clock::duration timeout) {
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) fail("pipe: " + std::string(std::strerror(errno)));
  const int err = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (err < 0) fail(log + ": " + std::strerror(errno));
  ChildSetup setup;
  setup.out = pipe_fds[1];
  setup.err = err;
  setup.own_group = true;
  setup.env = env;
  ChildProcess child(argv, setup);
  close(pipe_fds[1]);
  close(err);
  Ran ran;
  const ExitStatus status = child.wait_reading(pipe_fds[0], ran.out, timeout);
  close(pipe_fds[0]);
  ran.status = status.kind == ExitStatus::Kind::kExited ? status.code : -1;
  return ran;
}

std::string describe(const std::vector<std::string>& argv) {
  std::string out;
  for (const std::string& a : argv) out += (out.empty() ? "" : " ") + a;
  return out;
}

// The display number the X server writes to its descriptor once it takes
// connections.
std::string read_display(int fd, Clock::duration timeout) {
  std::string got;
  const Clock::time_point give_up = Clock::now() + timeout;
  while (got.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(give_up - Clock::now());
    if (left.count() <= 0) return "";
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    char buffer[32];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return "";
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return ":" + got.substr(0, got.find('\n'));
}

}  // namespace

const char* name_of(TerminalKind kind) { return kind == TerminalKind::kKitty ? "kitty" : "xterm"; }

std::vector<std::string> XTerminal::missing_programs(TerminalKind kind) {
  std::vector<std::string> missing;
  for (const std::string& p : needed_programs(kind))
    if (find_in_path(p).empty()) missing.push_back(p);
  return missing;
}

XTerminal::XTerminal(TerminalKind kind, const std::string& program,
                     const std::vector<std::string>& args, int cols, int rows)
    : kind_(kind) {
  std::string name = (std::filesystem::temp_directory_path() / "xterm_XXXXXX").string();
  if (!mkdtemp(name.data())) fail("mkdtemp: " + std::string(std::strerror(errno)));
  dir_ = name;
  try {
    int display_pipe[2];
    if (pipe2(display_pipe, O_CLOEXEC) != 0) fail("pipe: " + std::string(std::strerror(errno)));
    server_.emplace(
        spawn({"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "1280x1024x24",
               "-ardelay", kRepeatDelay, "-arinterval", kRepeatInterval},
              x_environment("", dir_), dir_ + "/xvfb.log", display_pipe[1]));
    close(display_pipe[1]);
    display_ = read_display(display_pipe[0], 20s);
    close(display_pipe[0]);
    if (display_.empty()) fail("the X server did not start:\n" + read_file(dir_ + "/xvfb.log"));

    const std::string size = std::to_string(cols) + "x" + std::to_string(rows);
    std::vector<std::string> argv;
    if (kind == TerminalKind::kKitty) {
      argv = {"kitty",
              "--config",
              "NONE",
              "-o",
              "allow_remote_control=yes",
              "--listen-on",
              "unix:" + dir_ + "/kitty.sock",
              "-o",
              "remember_window_size=no",
              "-o",
              "initial_window_width=" + std::to_string(cols) + "c",
              "-o",
              "initial_window_height=" + std::to_string(rows) + "c",
              "-o",
              "linux_display_server=x11",
              "-o",
              "update_check_interval=0",
              "-o",
              "enable_audio_bell=no"};
    } else {
      argv = {"xterm", "-geometry", size, "-ut", "-e"};
    }
    argv.insert(argv.end(), {"sh", "-c", kWrapper, "sh", dir_, program});
    argv.insert(argv.end(), args.begin(), args.end());
    terminal_.emplace(spawn(argv, x_environment(display_, dir_), dir_ + "/terminal.log"));

    const Ran found = run(
        {"xdotool", "search", "--sync", "--onlyvisible", "--pid", std::to_string(terminal_->pid())},
        x_environment(display_, dir_), dir_ + "/xdotool.log", 60s);
    std::stringstream windows(found.out);
    windows >> window_;
    if (found.status != 0 || window_.empty())
      fail(std::string("no window of ") + name_of(kind) + ":\n" +
           read_file(dir_ + "/terminal.log"));
    xdotool({"windowfocus", "--sync", window_});
  } catch (...) {
    stop_all();
    throw;
  }
}

XTerminal::~XTerminal() { stop_all(); }

void XTerminal::stop_all() {
  // The program's group first (the terminal made it a session of its own),
  // then the terminal, then the server.
  const std::string pid_text = read_file(dir_ + "/program.pid");
  const pid_t program = static_cast<pid_t>(std::atoi(pid_text.c_str()));
  if (program > 1 && terminal_) killpg(program, SIGKILL);
  for (std::optional<ChildProcess>* child : {&terminal_, &server_}) {
    if (*child) (*child)->stop(3s);
    child->reset();
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

void XTerminal::xdotool(const std::vector<std::string>& args) const {
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  const Ran ran = run(argv, x_environment(display_, dir_), dir_ + "/xdotool.log", 20s);
  if (ran.status != 0) fail("failed: " + describe(argv) + "\n" + read_file(dir_ + "/xdotool.log"));
}

void XTerminal::key(const std::string& name) { xdotool({"key", name}); }
void XTerminal::key_down(const std::string& name) { xdotool({"keydown", name}); }
void XTerminal::key_up(const std::string& name) { xdotool({"keyup", name}); }

std::string XTerminal::screen_dump() const {
  if (kind_ != TerminalKind::kKitty) fail("only kitty's screen is read back");
  const std::vector<std::string> argv{"kitty",    "@",     "--to", "unix:" + dir_ + "/kitty.sock",
                                      "get-text", "--ansi"};
  const Ran ran = run(argv, x_environment(display_, dir_), dir_ + "/remote.log", 20s);
  if (ran.status != 0) fail("failed: " + describe(argv) + "\n" + read_file(dir_ + "/remote.log"));
  return ran.out;
}

std::optional<int> XTerminal::exit_code() const {
  const std::string text = read_file(dir_ + "/status");
  if (text.empty() || text.back() != '\n') return std::nullopt;
  return std::atoi(text.c_str());
}

std::optional<int> XTerminal::wait_exit(Duration timeout) const {
  const Clock::time_point give_up = Clock::now() + timeout;
  for (;;) {
    if (const std::optional<int> code = exit_code()) return code;
    if (Clock::now() > give_up) return std::nullopt;
    std::this_thread::sleep_for(50ms);
  }
}

std::string XTerminal::typed_after() const { return read_file(dir_ + "/after"); }

}  // namespace e2e
