// The whole game measured from outside, as its user's terminal sees it: the
// game runs in a pseudo-terminal, its output is read the moment it comes and
// fed to a terminal emulator, keys are typed into it, and the kernel's
// counters for the process (/proc) tell its write calls, memory and
// scheduling.
//
//   measure [--launches N] [--passes N] [--keys N] [program]
//
// The program is the game unless another is named; anything that draws the
// same board and moves the same two movers on the same keys can be measured
// side by side with it.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "harness/game_screen.h"
#include "harness/keys.h"
#include "harness/proc_figures.h"
#include "harness/pty_session.h"
#include "harness/terminal_screen.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

using e2e::game::kBlok;
using e2e::game::kCols;
using e2e::game::kLegende;
using e2e::game::kRows;
using e2e::game::kSchild;
using e2e::game::kSchildpad;
using e2e::game::kSpeelveld;
using e2e::game::kTilde;
constexpr int kItems = e2e::game::kBlokken + e2e::game::kBonussen;
constexpr double kTickMs = 100.0;
// Bytes closer together than this belong to one frame (a frame larger than
// one read of the terminal arrives in pieces).
constexpr auto kFrameGap = 20ms;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

using e2e::proc_value;
using e2e::game::find_mover;
using e2e::game::Place;

// Both frames and all 45 items, but for one a mover's blink may cover.
bool board_complete(const e2e::TerminalScreen& s) {
  if (!e2e::game::frame_complete(s, kLegende) || !e2e::game::frame_complete(s, kSpeelveld))
    return false;
  const int items = e2e::game::count_inside(s, kSpeelveld, kBlok) +
                    e2e::game::count_inside(s, kSpeelveld, kTilde);
  return items + (find_mover(s, e2e::game::kGeel) ? 1 : 0) >= kItems;
}

// Nanoseconds the process spent waiting for a processor.
long long run_delay_ns(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  long long on_cpu = 0, waiting = -1;
  in >> on_cpu >> waiting;
  return waiting;
}

struct Frame {
  Clock::time_point at;
  std::size_t bytes = 0;
  std::optional<Place> geel;
  std::optional<Place> rood;
};

// The program in its terminal, every byte it writes timed as it is read.
// A wait whose deadline passes ends the program, as in the tests.
class Run {
 public:
  explicit Run(const std::string& program)
      : started_(Clock::now()), session_(program, kCols, kRows) {
    session_.on_output([this](std::string_view chunk, Clock::time_point at) { take(chunk, at); });
  }

  pid_t pid() const { return session_.pid(); }
  Clock::time_point started() const { return started_; }
  const e2e::TerminalScreen& screen() const { return session_.screen(); }
  std::size_t total() const { return session_.transcript().size(); }
  const std::vector<Frame>& frames() const { return frames_; }

  void type(std::string_view keys) { session_.type(keys); }
  bool wait_until(const std::function<bool()>& done, Clock::duration timeout) {
    return session_.wait_until(done, timeout);
  }
  void run_for(Clock::duration d) { session_.run_for(d); }
  e2e::ExitStatus wait_exit(Clock::duration timeout) { return session_.wait_exit(timeout); }
  // Until `n` more frames have come.
  bool frames_for(std::size_t n, Clock::duration timeout) {
    const std::size_t until = frames_.size() + n;
    return wait_until([&] { return frames_.size() >= until && quiet(); }, timeout);
  }
  // No bytes for a while: the last frame is whole.
  bool quiet() const { return !frames_.empty() && Clock::now() - last_read_ >= kFrameGap; }

  void sample_memory() { peak_kb_ = std::max(peak_kb_, proc_value(pid(), "status", "VmHWM:")); }
  long long peak_kb() const { return peak_kb_; }
  void kill() { session_.send_signal(SIGKILL); }

 private:
  void take(std::string_view chunk, Clock::time_point at) {
    if (frames_.empty() || at - last_read_ >= kFrameGap) {
      Frame f;
      f.at = at;
      frames_.push_back(f);
    }
    last_read_ = at;
    Frame& f = frames_.back();
    f.bytes += chunk.size();
    f.geel = find_mover(session_.screen(), e2e::game::kGeel);
    f.rood = find_mover(session_.screen(), e2e::game::kLichtrood);
  }

  Clock::time_point started_;
  e2e::PtySession session_;
  std::vector<Frame> frames_;
  Clock::time_point last_read_;
  long long peak_kb_ = -1;
};

struct Options {
  int launches = 5;
  int passes = 300;
  int keys = 10;
  std::string program = GAME_BINARY;
};

struct Board {
  double ms;
  std::size_t bytes;
};

// From exec to the complete board on the terminal, and the bytes it took.
std::optional<Board> board(Run& run) {
  if (!run.wait_until([&] { return board_complete(run.screen()); }, 5s)) return std::nullopt;
  return Board{ms(run.frames().back().at - run.started()), run.total()};
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void line(const std::string& figure, const std::string& value, const std::string& goal) {
  std::printf("%-36s %-44s %s\n", figure.c_str(), value.c_str(), goal.c_str());
}

std::string fmt(const char* f, double a, double b = 0, double c = 0, double d = 0) {
  char text[160];
  std::snprintf(text, sizeof text, f, a, b, c, d);
  return text;
}

// Each phase gathers its figures; report() prints them all, beside their
// goals.
struct StartUp {
  std::vector<double> ms;
  std::vector<double> bytes;
};

struct Walking {
  std::size_t both = 0;  // passes in which both movers moved
  std::size_t both_bytes = 0;
  std::size_t most = 0;
  long long passes = 0;
  long long writes = 0;
  std::size_t frames = 0;
  double span = 0;                // ms from the first frame to the last
  std::map<long long, int> gaps;  // how many frames came after how many ms
  double delay_ms = 0;
  long long preempted = 0;
  long long processor_ticks = 0;  // on a processor meanwhile, user and system
};

struct Keys {
  std::vector<double> latencies;
  std::vector<double> frames_after;
  int unseen = 0;
};

// Start-up: a few launches, each ended once the board is there.
void measure_launches(const Options& o, StartUp& start) {
  for (int i = 1; i < o.launches; ++i) {
    Run launch(o.program);
    if (const auto b = board(launch)) {
      start.ms.push_back(b->ms);
      start.bytes.push_back(static_cast<double>(b->bytes));
    }
    launch.kill();
  }
}

// One launch more, which goes on to be measured further.
bool measure_board(Run& run, StartUp& start) {
  const auto b = board(run);
  if (!b) {
    std::cerr << "the board never became complete:\n" << run.screen().dump();
    return false;
  }
  start.ms.push_back(b->ms);
  start.bytes.push_back(static_cast<double>(b->bytes));
  run.sample_memory();
  return true;
}

// Both movers sideways, yellow to the right and red to the left, for
// `passes` passes, once the blinks are over.
bool measure_walking(const Options& o, Run& run, Walking& w) {
  const auto still = [&] {
    return Clock::now() - run.frames().back().at > 300ms && run.frames().back().geel &&
           run.frames().back().rood;
  };
  if (!run.wait_until(still, 5s)) {
    std::cerr << "the movers never stood still after their blinks\n";
    return false;
  }
  // Each key is a press and a release, one pass each.
  run.type(e2e::keys::kRight);
  run.type("s");
  run.frames_for(6, 3s);

  const std::size_t first = run.frames().size() - 1;
  const long long writes_before = proc_value(run.pid(), "io", "syscw: ");
  const long long preempted_before =
      proc_value(run.pid(), "status", "nonvoluntary_ctxt_switches:\t");
  const long long delay_before = run_delay_ns(run.pid());
  const long long ticks_before = e2e::processor_ticks(run.pid());
  run.frames_for(static_cast<std::size_t>(o.passes), std::chrono::milliseconds(o.passes * 150));
  const std::size_t last = run.frames().size() - 1;
  w.writes = proc_value(run.pid(), "io", "syscw: ") - writes_before;
  w.preempted = proc_value(run.pid(), "status", "nonvoluntary_ctxt_switches:\t") - preempted_before;
  w.delay_ms = static_cast<double>(run_delay_ns(run.pid()) - delay_before) / 1e6;
  w.processor_ticks = e2e::processor_ticks(run.pid()) - ticks_before;
  run.sample_memory();

  const std::vector<Frame>& f = run.frames();
  for (std::size_t i = first + 1; i <= last; ++i) {
    const double gap = ms(f[i].at - f[i - 1].at);
    w.passes += std::max(1LL, std::llround(gap / kTickMs));
    ++w.gaps[std::llround(gap)];
    if (f[i].geel != f[i - 1].geel && f[i].rood != f[i - 1].rood && f[i].geel && f[i].rood) {
      ++w.both;
      w.both_bytes += f[i].bytes;
      w.most = std::max(w.most, f[i].bytes);
    }
  }
  w.frames = last - first;
  w.span = ms(f[last].at - f[first].at);
  return true;
}

// Key press to changed picture: yellow stops on the space bar and walks
// again on the right arrow; the key lands anywhere in a pass.
void measure_keys(const Options& o, Run& run, Keys& keys) {
  std::mt19937 random(7);
  bool walking = true;
  for (int k = 0; k < o.keys; ++k) {
    run.run_for(std::chrono::milliseconds(random() % 100));
    const auto typed = Clock::now();
    const std::size_t seen = run.frames().size();
    const std::optional<Place> before = run.frames().back().geel;
    run.type(walking ? e2e::keys::kSpace : e2e::keys::kRight);
    const auto changed = [&] {
      const std::vector<Frame>& fs = run.frames();
      if (fs.size() <= seen || !run.quiet()) return false;
      const std::optional<Place> prev = fs.size() - 1 > seen ? fs[fs.size() - 2].geel : before;
      return walking ? fs.back().geel == prev : fs.back().geel != prev;
    };
    if (run.wait_until(changed, 1s)) {
      keys.latencies.push_back(ms(run.frames().back().at - typed));
      keys.frames_after.push_back(static_cast<double>(run.frames().size() - seen));
    } else {
      ++keys.unseen;
    }
    walking = !walking;
    run.frames_for(3, 1s);  // the release, and a pass more
  }
}

double max_of(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }
double min_of(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

void report(const StartUp& start, const Walking& w, const Keys& keys, long long peak_kb) {
  line("exec to complete board, ms",
       fmt("median %.2f, max %.2f (%.0f launches)", median(start.ms), max_of(start.ms),
           static_cast<double>(start.ms.size())),
       "<= 5");
  line("bytes for start-up and board",
       fmt("median %.0f, max %.0f", median(start.bytes), max_of(start.bytes)), "<= 1700");

  const double period = w.passes > 0 ? w.span / static_cast<double>(w.passes) : 0;
  line("bytes per pass, both movers moving",
       fmt("mean %.1f, max %.0f (%.0f passes)",
           w.both ? static_cast<double>(w.both_bytes) / static_cast<double>(w.both) : 0,
           static_cast<double>(w.most), static_cast<double>(w.both)),
       "<= 32");
  line("write calls per pass",
       fmt("%.3f (%.0f writes, %.0f passes, %.0f frames)",
           w.passes ? static_cast<double>(w.writes) / static_cast<double>(w.passes) : 0,
           static_cast<double>(w.writes), static_cast<double>(w.passes),
           static_cast<double>(w.frames)),
       "1");
  line("mean pass period, ms", fmt("%.3f (%+.3f %%)", period, (period - kTickMs) / kTickMs * 100.0),
       "100 +- 0.1 %");
  std::string spread;
  for (const auto& [gap, n] : w.gaps) spread += std::to_string(gap) + ":" + std::to_string(n) + " ";
  line("  frame gaps, ms:count", spread, "");
  // A pass lasts 100 ms unless the game is kept off a processor past the
  // end of its wait: then it is late by as much, and so is every pass after.
  line("  passes late, kept off a processor",
       fmt("%+.1f ms; %.1f ms, preempted %.0f times",
           w.span - kTickMs * static_cast<double>(w.passes), w.delay_ms,
           static_cast<double>(w.preempted)),
       "");

  const double processor_s =
      static_cast<double>(w.processor_ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
  line("processor while playing, cores",
       fmt("%.3f (%.2f s of %.1f s)", w.span > 0 ? processor_s / (w.span / 1000.0) : 0, processor_s,
           w.span / 1000.0),
       "<= 0.02");

  if (!keys.latencies.empty()) {
    line("key press to changed picture, ms",
         fmt("mean %.0f, min %.0f, max %.0f",
             std::accumulate(keys.latencies.begin(), keys.latencies.end(), 0.0) /
                 static_cast<double>(keys.latencies.size()),
             min_of(keys.latencies), max_of(keys.latencies)),
         "<= 2 passes");
    line("  frames from key to changed picture",
         fmt("min %.0f, max %.0f (%.0f keys, %.0f unseen)", min_of(keys.frames_after),
             max_of(keys.frames_after), static_cast<double>(keys.latencies.size()), keys.unseen),
         "2: the poll that reads the key, then the next");
  }
  line("peak memory (VmHWM), kB", fmt("%.0f", static_cast<double>(peak_kb)), "<= 4096");
}

int measure(const Options& o) {
  std::printf("measuring %s in a %dx%d terminal\n\n", o.program.c_str(), kCols, kRows);
  StartUp start;
  Walking walking;
  Keys keys;
  measure_launches(o, start);
  Run run(o.program);
  if (!measure_board(run, start) || !measure_walking(o, run, walking)) return 1;
  measure_keys(o, run, keys);

  run.sample_memory();
  run.type(e2e::keys::kEscape);
  run.run_for(500ms);
  run.sample_memory();
  const e2e::ExitStatus status = run.wait_exit(5s);
  line("figure", "value", "goal");
  report(start, walking, keys, run.peak_kb());
  if (!status.exited_with(0)) {
    std::cerr << "the program did not end with exit code 0\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if ((a == "--launches" || a == "--passes" || a == "--keys") && i + 1 < argc) {
      const int n = std::max(1, std::atoi(argv[++i]));
      (a == "--launches" ? o.launches : a == "--passes" ? o.passes : o.keys) = n;
    } else if (!a.empty() && a[0] != '-') {
      o.program = a;
    } else {
      std::cerr << "usage: " << argv[0] << " [--launches N] [--passes N] [--keys N] [program]\n";
      return 2;
    }
  }
  try {
    return measure(o);
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
}
