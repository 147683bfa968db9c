#include "e2e/x_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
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
// terminal sends afterwards as raw bytes. The settings before it are taken
// once they hold still: VTE sets its terminal's modes (IUTF8) from its own
// side, a moment after the shell has started. Paths and the program come in as
// arguments, never as part of the script.
constexpr const char* kWrapper =
    "dir=$1; shift\n"
    "cd \"$dir\" || exit 1\n"
    "echo $$ > \"$dir/program.pid\"\n"
    "stty size > \"$dir/size\"\n"
    "stty -g > \"$dir/settings.before\"\n"
    "for try in 1 2 3 4 5 6 7 8 9 10; do\n"
    "  sleep 0.2; stty -g > \"$dir/settings.now\"\n"
    "  cmp -s \"$dir/settings.now\" \"$dir/settings.before\" && break\n"
    "  mv \"$dir/settings.now\" \"$dir/settings.before\"\n"
    "done\n"
    "\"$@\"\n"
    "code=$?\n"
    "stty -g > \"$dir/settings.after\"\n"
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
        starts_with(var, "XENVIRONMENT=") || starts_with(var, "XAPPLRESDIR=") ||
        starts_with(var, "TMUX") || starts_with(var, "STY=") || starts_with(var, "SCREENDIR=") ||
        starts_with(var, "XDG_RUNTIME_DIR=") || starts_with(var, "VTE_") ||
        starts_with(var, "HOME=") || starts_with(var, "LANG=") || starts_with(var, "LC_") ||
        starts_with(var, "LOCPATH="))
      continue;
    env.push_back(var);
  }
  if (!display.empty()) env.push_back("DISPLAY=" + display);
  env.push_back("LIBGL_ALWAYS_SOFTWARE=1");
  env.push_back("XDG_CONFIG_HOME=" + dir + "/config");
  env.push_back("XDG_CACHE_HOME=" + dir + "/cache");
  env.push_back("XDG_RUNTIME_DIR=" + dir + "/runtime");
  env.push_back("SCREENDIR=" + dir + "/screen");
  env.push_back("HOME=" + dir + "/home");
  env.push_back("LANG=C.UTF-8");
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

const TerminalTraits& traits(TerminalKind kind) {
  // In the order of TerminalKind.
  static const std::vector<TerminalTraits> table = {
      {"kitty", {"kitty"}, true, ReadBack::kText},
      {"xterm", {"xterm", "xwd"}, false, ReadBack::kPixels},
      {"xterm_cjk_width", {"xterm", "xwd"}, false, ReadBack::kPixels},
      {"urxvt", {"urxvt", "xwd"}, false, ReadBack::kPixels},
      {"st", {"st", "xwd"}, false, ReadBack::kPixels},
      {"alacritty", {"alacritty", "xwd"}, false, ReadBack::kPixels},
      {"xfce4_terminal", {"xfce4-terminal", "xwd"}, false, ReadBack::kPixels},
      {"xfce4_terminal_wide", {"xfce4-terminal", "xwd"}, false, ReadBack::kPixels},
      {"mlterm", {"mlterm", "xwd"}, false, ReadBack::kPixels},
      {"mlterm_ja_JP", {"mlterm", "xwd", "localedef"}, false, ReadBack::kPixels},
      {"zutty", {"zutty", "xwd"}, false, ReadBack::kPixels},
      {"foot", {"foot", "weston", "xwd"}, true, ReadBack::kPixels},
      {"tmux_in_xterm", {"tmux", "xterm"}, false, ReadBack::kText},
      {"screen_in_xterm", {"screen", "xterm", "xwd"}, false, ReadBack::kHardcopy},
      {"konsole", {"konsole", "xwd"}, false, ReadBack::kPixels},
  };
  return table.at(static_cast<std::size_t>(kind));
}

std::vector<std::string> XTerminal::missing_programs(TerminalKind kind) {
  std::vector<std::string> needed = {"Xvfb", "xdotool"};
  needed.insert(needed.end(), traits(kind).programs.begin(), traits(kind).programs.end());
  std::vector<std::string> missing;
  for (const std::string& p : needed)
    if (find_in_path(p).empty()) missing.push_back(p);
  if (kind == TerminalKind::kMltermCjk && missing.empty() &&
      !std::filesystem::exists("/usr/share/i18n/locales/ja_JP"))
    missing.push_back("the ja_JP locale's source (locales)");
  return missing;
}

namespace {

void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  if (!out) fail("cannot write " + path);
}

constexpr const char* kScreenSession = "spel";

// The command line that starts the terminal of `kind`, up to where the
// program and its arguments follow; the files it reads made in `dir`.
std::vector<std::string> terminal_command(TerminalKind kind, const std::string& dir, int cols,
                                          int rows) {
  const std::string size = std::to_string(cols) + "x" + std::to_string(rows);
  const std::vector<std::string> xterm = {"xterm", "-geometry", size, "-ut", "-e"};
  switch (kind) {
    case TerminalKind::kKitty:
      return {"kitty",
              "--config",
              "NONE",
              "-o",
              "allow_remote_control=yes",
              "--listen-on",
              "unix:" + dir + "/kitty.sock",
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
    case TerminalKind::kXterm:
      return xterm;
    case TerminalKind::kXtermCjk:
      return {"xterm", "-cjk_width", "-geometry", size, "-ut", "-e"};
    case TerminalKind::kUrxvt:
      return {"urxvt", "+sb", "-geometry", size, "-e"};
    case TerminalKind::kSt:
      return {"st", "-g", size, "-e"};
    case TerminalKind::kAlacritty:
      return {"alacritty",
              "-o",
              "window.dimensions.columns=" + std::to_string(cols),
              "-o",
              "window.dimensions.lines=" + std::to_string(rows),
              "-e"};
    case TerminalKind::kXfceWide:
      std::filesystem::create_directories(dir + "/config/xfce4/terminal");
      write_file(dir + "/config/xfce4/terminal/terminalrc",
                 "[Configuration]\nBindingAmbiguousWidth=TERMINAL_AMBIGUOUS_WIDTH_BINDING_WIDE\n");
      [[fallthrough]];
    case TerminalKind::kXfce:
      // F1 opens the terminal's help unless its shortcut is taken away, as a
      // player of a game that uses the key would.
      std::filesystem::create_directories(dir + "/config/xfce4/terminal");
      write_file(dir + "/config/xfce4/terminal/accels.scm",
                 "(gtk_accel_path \"<Actions>/terminal-window/contents\" \"\")\n");
      return {"xfce4-terminal",
              "--disable-server",
              "--hide-menubar",
              "--hide-toolbar",
              "--hide-scrollbar",
              "--geometry",
              size,
              "-x"};
    case TerminalKind::kMlterm:
    case TerminalKind::kMltermCjk:
      return {"mlterm", "--sbmod=none", "-g", size, "-e"};
    case TerminalKind::kZutty:
      return {"zutty", "-geometry", size, "-e"};
    case TerminalKind::kFoot:
      return {"foot"};
    case TerminalKind::kTmux: {
      // As a new user has it: no configuration of its own.
      std::vector<std::string> argv = xterm;
      argv.insert(argv.end(), {"tmux", "-S", dir + "/tmux.sock", "-f", "/dev/null", "new-session"});
      return argv;
    }
    case TerminalKind::kScreen: {
      // Its defaults, but for the splash screen that waits for a key.
      write_file(dir + "/screenrc", "startup_message off\n");
      std::vector<std::string> argv = xterm;
      argv.insert(argv.end(), {"screen", "-c", dir + "/screenrc", "-S", kScreenSession});
      return argv;
    }
    case TerminalKind::kKonsole:
      // Its scroll bar hidden; its toolbar stays, above the terminal.
      return {"konsole",
              "-p",
              "ScrollBarPosition=2",
              "--nofork",
              "--hide-menubar",
              "--hide-tabbar",
              "-p",
              "TerminalColumns=" + std::to_string(cols),
              "-p",
              "TerminalRows=" + std::to_string(rows),
              "-e"};
  }
  fail("no such terminal");
}

// For mlterm's wide set-up, the terminal and the program in a Japanese
// locale, made from the system's sources into `dir`.
void set_locale(TerminalKind kind, const std::string& dir, std::vector<std::string>& env) {
  if (kind != TerminalKind::kMltermCjk) return;
  const std::string locales = dir + "/locale";
  std::filesystem::create_directories(locales);
  const Ran made = run({"localedef", "-i", "ja_JP", "-f", "UTF-8", locales + "/ja_JP.UTF-8"}, {},
                       dir + "/localedef.log", 60s);
  if (made.status != 0)
    fail("localedef cannot make ja_JP.UTF-8:\n" + read_file(dir + "/localedef.log"));
  env.erase(std::remove_if(env.begin(), env.end(),
                           [](const std::string& var) { return starts_with(var, "LANG="); }),
            env.end());
  env.insert(env.end(), {"LANG=ja_JP.UTF-8", "LOCPATH=" + locales});
}

// screen's hardcopy keeps the low byte of each character's code alone: the
// game's glyphs, told by it, as UTF-8 again, and any other such byte as '?'.
std::string from_hardcopy(const std::string& copy) {
  std::string text;
  for (const char c : copy) {
    switch (static_cast<unsigned char>(c)) {
      case 0x93:
        text += "\u2593";
        break;
      case 0xA4:
        text += "\u00a4";
        break;
      case 0xF8:
        text += "\u00f8";
        break;
      default:
        text += static_cast<unsigned char>(c) < 0x80 ? c : '?';
    }
  }
  return text;
}

// Waits for `path` to exist.
bool wait_for_file(const std::string& path, Clock::duration timeout) {
  const Clock::time_point give_up = Clock::now() + timeout;
  while (!std::filesystem::exists(path)) {
    if (Clock::now() > give_up) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

}  // namespace

XTerminal::XTerminal(TerminalKind kind, const std::string& program,
                     const std::vector<std::string>& args, int cols, int rows)
    : kind_(kind) {
  std::string name = (std::filesystem::temp_directory_path() / "xterm_XXXXXX").string();
  if (!mkdtemp(name.data())) fail("mkdtemp: " + std::string(std::strerror(errno)));
  dir_ = name;
  try {
    for (const char* sub : {"/config", "/cache", "/runtime", "/screen", "/home"}) {
      std::filesystem::create_directory(dir_ + sub);
      chmod((dir_ + sub).c_str(), 0700);
    }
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

    std::vector<std::string> env = x_environment(display_, dir_);
    set_locale(kind, dir_, env);
    pid_t window_owner = 0;
    if (kind == TerminalKind::kFoot) {
      // weston's X11 backend is a window on the X server; foot, the one
      // client of its kiosk shell, fills it. Keys typed into the window
      // reach foot through weston, which repeats a held key itself.
      write_file(dir_ + "/weston.ini",
                 "[core]\nshell=kiosk-shell.so\n"
                 "[keyboard]\nrepeat-delay=" +
                     std::string(kRepeatDelay) +
                     "\nrepeat-rate=" + std::to_string(1000 / std::atoi(kRepeatInterval)) + "\n");
      compositor_.emplace(
          spawn({"weston", "--config=" + dir_ + "/weston.ini", "--backend=x11-backend.so",
                 "--socket=wayland-spel", "--width=800", "--height=600", "--use-pixman"},
                env, dir_ + "/weston.log"));
      if (!wait_for_file(dir_ + "/runtime/wayland-spel", 30s))
        fail("weston did not start:\n" + read_file(dir_ + "/weston.log"));
      env.push_back("WAYLAND_DISPLAY=wayland-spel");
      window_owner = compositor_->pid();
    }

    std::vector<std::string> argv = terminal_command(kind, dir_, cols, rows);
    argv.insert(argv.end(), {"sh", "-c", kWrapper, "sh", dir_, program});
    argv.insert(argv.end(), args.begin(), args.end());
    terminal_.emplace(spawn(argv, env, dir_ + "/terminal.log"));
    if (window_owner == 0) window_owner = terminal_->pid();

    // weston's window does not name its process.
    const std::vector<std::string> which =
        kind == TerminalKind::kFoot
            ? std::vector<std::string>{"--class", "Weston"}
            : std::vector<std::string>{"--pid", std::to_string(window_owner)};
    std::vector<std::string> search = {"xdotool", "search", "--sync", "--onlyvisible"};
    search.insert(search.end(), which.begin(), which.end());
    const Ran found = run(search, x_environment(display_, dir_), dir_ + "/xdotool.log", 60s);
    std::stringstream windows(found.out);
    windows >> window_;
    if (found.status != 0 || window_.empty())
      fail(std::string("no window of ") + name_of(kind) + ":\n" +
           read_file(dir_ + "/terminal.log") + read_file(dir_ + "/xdotool.log") +
           read_file(dir_ + "/weston.log"));
    // The pointer off every window: weston draws it into its picture.
    xdotool({"mousemove", "1279", "1023", "windowfocus", "--sync", window_});
  } catch (...) {
    stop_all();
    throw;
  }
}

XTerminal::~XTerminal() { stop_all(); }

void XTerminal::stop_all() {
  // The program's group first (the terminal made it a session of its own),
  // then the terminal, the compositor, then the server.
  const std::string pid_text = read_file(dir_ + "/program.pid");
  const pid_t program = static_cast<pid_t>(std::atoi(pid_text.c_str()));
  if (program > 1 && terminal_) killpg(program, SIGKILL);
  for (std::optional<ChildProcess>* child : {&terminal_, &compositor_, &server_}) {
    if (*child) (*child)->stop(3s);
    child->reset();
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

void XTerminal::xdotool(const std::vector<std::string>& args) const {
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  const Ran ran = run(argv, x_environment(display_, dir_), dir_ + "/xdotool.log", 60s);
  if (ran.status != 0) fail("failed: " + describe(argv) + "\n" + read_file(dir_ + "/xdotool.log"));
}

void XTerminal::key(const std::string& name) { xdotool({"key", name}); }
void XTerminal::key_down(const std::string& name) { xdotool({"keydown", name}); }
void XTerminal::key_up(const std::string& name) { xdotool({"keyup", name}); }

std::string XTerminal::screen_dump() const {
  std::vector<std::string> argv;
  const std::string hardcopy = dir_ + "/hardcopy";
  switch (kind_) {
    case TerminalKind::kKitty:
      argv = {"kitty", "@", "--to", "unix:" + dir_ + "/kitty.sock", "get-text", "--ansi"};
      break;
    case TerminalKind::kTmux:
      argv = {"tmux", "-S", dir_ + "/tmux.sock", "capture-pane", "-p", "-e"};
      break;
    case TerminalKind::kScreen:
      std::filesystem::remove(hardcopy);
      argv = {"screen", "-S", kScreenSession, "-X", "hardcopy", hardcopy};
      break;
    default:
      fail(std::string(name_of(kind_)) + "'s screen is read back from its window alone");
  }
  const Ran ran = run(argv, x_environment(display_, dir_), dir_ + "/remote.log", 20s);
  if (ran.status != 0) fail("failed: " + describe(argv) + "\n" + read_file(dir_ + "/remote.log"));
  if (kind_ != TerminalKind::kScreen) return ran.out;
  // screen writes the copy once it takes the command: a whole file, its
  // last line ended.
  const Clock::time_point give_up = Clock::now() + 10s;
  for (;;) {
    const std::string text = read_file(hardcopy);
    if (!text.empty() && text.back() == '\n') return from_hardcopy(text);
    if (Clock::now() > give_up)
      fail("no hardcopy from screen:\n" + read_file(dir_ + "/remote.log"));
    std::this_thread::sleep_for(50ms);
  }
}

WindowImage XTerminal::window_image() const {
  const Ran ran = run({"xwd", "-silent", "-id", window_}, x_environment(display_, dir_),
                      dir_ + "/xwd.log", 20s);
  if (ran.status != 0) fail("xwd failed:\n" + read_file(dir_ + "/xwd.log"));
  return parse_xwd(ran.out);
}

std::string XTerminal::size_before() const { return read_file(dir_ + "/size"); }
std::string XTerminal::settings_before() const { return read_file(dir_ + "/settings.before"); }
std::string XTerminal::settings_after() const { return read_file(dir_ + "/settings.after"); }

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
