#include "terminal.h"

#include <errno.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "charset.h"
#include "emu/console.h"
#include "emu/cp850.h"
#include "emu/renderer.h"
#include "emu/terminal_codes.h"
#include "fd_output.h"
#include "input_reader.h"
#include "plain_text.h"
#include "rest.h"
#include "session.h"
#include "signals.h"
#include "terminfo.h"
#include "tty.h"
#include "wide_glyphs.h"
#include "width_probe.h"
#include "window_view.h"

namespace emu::terminal {
namespace {

// How long a signal handler waits for a terminal to take what gives it
// back, per write, before it drops the rest: a terminal that stopped
// reading must not keep the process from ending.
constexpr int kHandlerPatienceMs = 100;

// How long the end waits for the terminal's answers to the queries made at
// the start, so that they do not reach the shell; and how long the first
// frame waits for the answer to the width probe, so that a terminal that
// draws glyphs of ambiguous width wide never shows the board misaligned. A
// terminal that answered nothing by then answers no query: the end does
// not wait for it again.
constexpr int kAnswerPatienceMs = 200;

// How long a stop waits for the answers still due: once the game is
// stopped the shell reads the terminal, and an answer that came then would
// reach it (echoed, and at its prompt). A terminal that answered nothing
// while the first frame waited is not waited for at all.
constexpr int kStopAnswerPatienceMs = 1000;

// How often a terminal that is someone else's (the process stopped and
// continued in the background, or started there) is looked at during a
// rest, to take it as soon as the process is in the foreground.
constexpr std::int32_t kElsewhereLookMs = 10;

// The status of a hangup, for a process that ignores SIGHUP and still has
// to end because no key can come any more.
constexpr int kHangupStatus = 128 + SIGHUP;

// Shown on the window's last row while the window is too small for the
// board (see window_view.h). Its text is the program's, one that lasts as
// long as the program.
std::string_view too_small_notice;

// The bytes that put the terminal's cursor where the shell carries on.
struct ShellCursor {
  char bytes[64];
  std::size_t length;
};

// Everything the signal handlers need, in plain static storage.
struct Restore {
  int in_fd = -1;
  int out_fd = -1;
  bool in_terminal = false;
  // Output to a terminal that takes control sequences; a dumb one gets
  // plain text, as a file does.
  bool out_terminal = false;
  // The terminal whose input mode is set: the input's, or where the input
  // is no terminal the screen's, so that keys typed there are not echoed
  // onto the picture; -1 for none.
  int mode_fd = -1;
  // Whose the terminal is (see session.h).
  Session session;
  termios mode{};
  termios raw{};
  const InputReader* reader = nullptr;
  const KeyboardNegotiation* keyboard = nullptr;
  // The park for the frame shown last; two of them, so that a handler
  // never reads the one being written.
  ShellCursor park[2] = {};
  volatile sig_atomic_t park_shown = 0;
};
Restore restore;

// Each cell byte's glyph in the locale's character set, where output is
// written in it rather than in UTF-8.
std::array<char, 256> locale_glyphs{};
std::string_view locale_glyph(unsigned char byte) {
  return std::string_view(&locale_glyphs[byte], 1);
}
GlyphBytes glyphs = cp850_utf8;

// UTF-8 unless the locale names a set of one byte a character that the C
// library can convert to.
GlyphBytes glyphs_for_locale() {
  const charset::Locale locale = charset::from_environment();
  if (!charset::converts(locale)) return cp850_utf8;
  if (!charset::glyphs_in(locale.codeset.c_str(), locale_glyphs)) return cp850_utf8;
  return locale_glyph;
}

// What runs the frames and the keyboard; made at attach, gone at finish.
struct Attachment {
  Attachment(int in_fd, bool in_terminal) : keyboard(in_terminal), reader(in_fd, keyboard) {}
  // The talk with the terminal about its keyboard, sent from here; the
  // reader tells it the terminal's answers.
  KeyboardNegotiation keyboard;
  InputReader reader;
  Renderer renderer;
  int cols = kDefaultWidth;
  int rows = kDefaultHeight;
  bool notice_shown = false;
  // The glyphs of ambiguous width are drawn as one-column stand-ins.
  bool narrowed = false;
  // The interrupt and quit keys are read as keys and raise their signals
  // here (see attach).
  bool own_signals = false;
  std::string bytes;
  std::string park;
};
Attachment* attachment = nullptr;

bool too_small(const Attachment& a) { return emu::terminal::too_small(a.cols, a.rows); }

int view_rows(const Attachment& a) { return emu::terminal::view_rows(a.cols, a.rows); }

// Keeps the park of the frame just sent for the handlers.
void keep_park(const ScreenBuffer& screen) {
  std::string& bytes = attachment->park;
  bytes.clear();
  append_park(screen, attachment->cols, attachment->rows, bytes);
  const int next = 1 - restore.park_shown;
  ShellCursor& park = restore.park[next];
  park.length = std::min(bytes.size(), sizeof park.bytes);
  bytes.copy(park.bytes, park.length);
  restore.park_shown = next;
}

// The descriptor that says whose the terminal is.
int terminal_fd() { return restore.mode_fd >= 0 ? restore.mode_fd : restore.out_fd; }

// Input mode, keyboard protocol: the terminal taken again after a stop or
// any continue; `given_back` before it, or taken from under the game.
void take_again(bool given_back) {
  if (restore.session.mode_kept()) set_mode(restore.mode_fd, restore.raw);
  if (restore.in_terminal && restore.keyboard)
    write_all(restore.in_fd, restore.keyboard->take_again(given_back));
}

// The keys the terminal's settings make signal keys, as its driver reads
// them: none without ISIG, none for a disabled one.
SignalKeys signal_keys(const termios& mode, bool with_suspend) {
  SignalKeys keys{0, 0, 0};
  if (!(mode.c_lflag & ISIG)) return keys;
  const auto key = [&](int index) {
    const cc_t c = mode.c_cc[index];
    return c == _POSIX_VDISABLE ? static_cast<unsigned char>(0) : static_cast<unsigned char>(c);
  };
  keys.interrupt = key(VINTR);
  keys.quit = key(VQUIT);
  if (with_suspend) keys.suspend = key(VSUSP);
  return keys;
}

// The terminal taken the first time, in the foreground: its own mode kept
// to give back (see own_mode), input raw, the keyboard asked about; `now`
// the console's clock.
void take_first(std::int32_t now) {
  Attachment& a = *attachment;
  if (restore.mode_fd >= 0) {
    restore.session.mode_kept(enter_raw_mode(restore.mode_fd, restore.mode, a.own_signals));
    restore.raw = raw_mode(restore.mode, a.own_signals);
  }
  if (restore.session.mode_kept() && restore.in_terminal)
    a.reader.set_signal_keys(signal_keys(restore.mode, !a.own_signals), a.own_signals);
  if (restore.in_terminal) {
    // The width probe draws on the screen and asks where the cursor went:
    // only where the screen is the keys' terminal, speaks UTF-8, and has
    // room for it. It goes first, so that its answer comes first.
    std::string queries;
    if (restore.out_terminal && same_terminal(restore.in_fd, restore.out_fd) &&
        glyphs == cp850_utf8 && a.cols >= WidthProbe::kLeastCols &&
        a.rows >= WidthProbe::kLeastRows) {
      queries += WidthProbe::kProbe;
      a.reader.width().asked(now);
    }
    queries += a.keyboard.queries();
    write_all(restore.in_fd, queries);
  }
}

// A look at the terminal before its input is read or `screen` drawn (the
// last one with `last`): a continue and a resize since the previous one
// taken in, the terminal taken once it is this process's, the first time
// or again, and `screen` repainted at the window's size where that is due.
// While the terminal is someone else's (continued, or started, in the
// background) nothing is read from it or written to it, and a resize waits.
Session::Steps look(ScreenBuffer& screen, std::int32_t now, bool last = false) {
  Session& session = restore.session;
  if (signals::take_continued()) session.continued();
  Session::Steps steps;
  if (!session.elsewhere()) {
    const bool resized = signals::take_window_changed();
    steps = last ? session.last_look(true, resized) : session.look(true, resized);
  } else {
    // Looked at and taken with no handler in between, so that one that
    // runs meanwhile finds the terminal either taken or not.
    const signals::Blocked blocked;
    const bool foreground = in_foreground(terminal_fd());
    const bool resized = foreground && signals::take_window_changed();
    steps = last ? session.last_look(foreground, resized) : session.look(foreground, resized);
    if (steps.take_first) take_first(now);
    if (steps.take_again) take_again(steps.taken_again_from_given_back);
  }
  if (steps.repaint) {
    Attachment& a = *attachment;
    if (restore.out_terminal) window_size(restore.out_fd, a.cols, a.rows);
    a.renderer.invalidate();
    a.notice_shown = false;
    screen.mark_dirty();
  }
  return steps;
}

[[noreturn]] void hang_up();

bool pump(void*, std::deque<INPUT_RECORD>& input, ScreenBuffer& screen, std::int32_t now) {
  const bool ours = look(screen, now).ours;
  // A terminal that is someone else's is not read: that would stop the
  // process.
  if (!ours && restore.in_terminal) return true;
  attachment->bytes.clear();
  const bool open = attachment->reader.pump(input, now, attachment->bytes);
  // Heard to draw glyphs of ambiguous width wide: the picture is due again.
  if (attachment->reader.width().wide() && !attachment->narrowed) screen.mark_dirty();
  // Replies about the keyboard go to the terminal the keys come from.
  if (!attachment->bytes.empty() && restore.in_terminal)
    write_all(restore.in_fd, attachment->bytes);
  return open;
}

// Whether the picture may be drawn, as far as the width probe goes: not
// before its answer, unless that is overdue; from the answer on, with
// stand-ins where the terminal draws those glyphs wide (a repaint of
// `screen` where the answer came late).
bool width_known(ScreenBuffer& screen, std::int32_t now) {
  Attachment& a = *attachment;
  WidthProbe& width = a.reader.width();
  if (!width.settled(now, kAnswerPatienceMs)) return false;
  if (width.unanswered()) a.reader.answers_not_coming();
  if (width.wide() && !a.narrowed) {
    // From the first frame on, or, where the answer came late, a repaint.
    a.narrowed = true;
    glyphs = wide_glyphs::narrow;
    a.renderer.set_glyphs(glyphs);
    screen.mark_dirty();
  }
  return true;
}

void present(void*, ScreenBuffer& screen, std::int32_t now) {
  if (!look(screen, now).ours) return;
  if (restore.out_terminal && !width_known(screen, now)) return;
  if (!screen.dirty()) return;
  screen.clear_dirty();
  if (!restore.out_terminal) return;
  Attachment& a = *attachment;
  a.bytes.clear();
  a.renderer.render(screen, a.cols, view_rows(a), a.bytes);
  if (too_small(a) && (!a.bytes.empty() || !a.notice_shown)) {
    append_notice(a.cols, a.rows, too_small_notice, a.bytes);
    a.notice_shown = true;
  }
  if (a.bytes.empty()) return;
  // A terminal that hung up takes nothing any more, and gives no key.
  if (!write_all(restore.out_fd, a.bytes) && errno == EIO) hang_up();
  keep_park(screen);
}

// From a signal handler, which never waits long: writes to the terminal
// what gives it back. A terminal that stopped reading has no room for it
// behind the frames it has not read yet: those are dropped then, as the
// terminal's driver drops them for its interrupt key, and it is sent again
// whole, now first in line (a part that went out the first time is dropped
// with them, or is cut short by the next sequence's start). Only in the
// foreground, where the terminal's output is this process's.
bool send_first(int fd, std::string_view bytes) {
  if (write_within(fd, bytes, 0)) return true;
  if (!in_foreground(terminal_fd())) return false;
  tcflush(fd, TCOFLUSH);
  return write_within(fd, bytes, kHandlerPatienceMs);
}

// Sends what gives the terminal back: from the program at its end, or from
// a signal handler.
bool send(int fd, std::string_view bytes, bool from_handler) {
  return from_handler ? send_first(fd, bytes) : write_all(fd, bytes);
}

// Colours reset, cursor shown, keyboard and input mode as they were found,
// once the answers still due came, or `patience_ms` passed. Modes are set
// at once, without waiting for the output to drain.
void give_back(bool from_handler, int patience_ms = kAnswerPatienceMs) {
  if (restore.out_terminal) {
    send(restore.out_fd, codes::kResetColours, from_handler);
    send(restore.out_fd, codes::kShowCursor, from_handler);
  }
  if (restore.in_terminal && restore.reader) {
    send(restore.in_fd, restore.keyboard->give_back(), from_handler);
    // Still raw: an answer that comes now is read, not echoed.
    restore.reader->swallow_answers(patience_ms);
  }
  if (restore.session.mode_kept()) set_mode(restore.mode_fd, restore.mode);
}

// From a signal handler: the cursor below the picture, and the terminal
// given back, unless that was done before a stop (or it was never taken).
void leave_within(int patience_ms) {
  const Session::Steps steps = restore.session.leave();
  if (!steps.give_back) return;
  if (steps.park && restore.out_terminal) {
    const ShellCursor& park = restore.park[restore.park_shown];
    send_first(restore.out_fd, std::string_view(park.bytes, park.length));
  }
  give_back(true, patience_ms);
}

void leave() { leave_within(kAnswerPatienceMs); }

void leave_before_stop() { leave_within(kStopAnswerPatienceMs); }

// No key can come any more: the game ends as a hangup ends it, once the
// terminal is given back and the last screen shown.
void hang_up() {
  finish();
  struct sigaction found {};
  sigaction(SIGHUP, nullptr, &found);
  if (!(found.sa_flags & SA_SIGINFO) && found.sa_handler == SIG_DFL) {
    sigset_t only_hangup;
    sigemptyset(&only_hangup);
    sigaddset(&only_hangup, SIGHUP);
    sigprocmask(SIG_UNBLOCK, &only_hangup, nullptr);
    raise(SIGHUP);
  }
  // Ignored, as under nohup, or handled by someone who let the process live.
  std::exit(kHangupStatus);
}

void input_over(void*) { hang_up(); }

// Asleep until the terminal sends something, a signal comes, or the
// earliest of the rest's end and what falls due by time alone: the keys
// the decoder settles once their bytes stop coming, the width probe's
// patience, a look whether the terminal is this process's again.
void rest(void*, std::deque<INPUT_RECORD>& input, const Rest& r) {
  const Attachment& a = *attachment;
  const bool elsewhere = restore.session.elsewhere();
  const std::optional<std::int32_t> look =
      elsewhere ? std::optional<std::int32_t>(r.now + kElsewhereLookMs) : std::nullopt;
  const std::optional<std::int32_t> width =
      restore.out_terminal ? a.reader.width().settles_at(kAnswerPatienceMs) : std::nullopt;
  const std::int32_t wake = earliest(r.now, r.until, {a.reader.due(), width, look});
  // A terminal that is someone else's is not read (see pump).
  const int fd = elsewhere && restore.in_terminal ? -1 : a.reader.watched(input);
  rest_on(fd, r.ns_to(wake));
}

}  // namespace

void set_too_small_notice(std::string_view text) { too_small_notice = text; }

void attach(int in_fd, int out_fd) {
  if (attachment) finish();
  Console& console = Console::instance();
  // No handler runs before everything it reads is in place.
  const signals::Blocked blocked;
  restore.in_fd = in_fd;
  restore.out_fd = out_fd;
  const bool capable = addresses_cursor(std::getenv("TERM"));
  restore.in_terminal = is_terminal(in_fd);
  const bool out_is_terminal = is_terminal(out_fd);
  restore.out_terminal = out_is_terminal && capable;
  restore.mode_fd = restore.in_terminal ? in_fd : out_is_terminal ? out_fd : -1;
  restore.park[0].length = 0;
  restore.park_shown = 0;

  // A terminal that takes no control sequences is asked nothing.
  attachment = new Attachment(in_fd, restore.in_terminal && capable);
  restore.reader = &attachment->reader;
  restore.keyboard = &attachment->keyboard;
  glyphs = glyphs_for_locale();
  attachment->renderer.set_glyphs(glyphs);
  if (restore.out_terminal)
    attachment->renderer.set_erases_in_colour(terminfo::erases_in_colour(std::getenv("TERM")));
  if (!restore.out_terminal || !window_size(out_fd, attachment->cols, attachment->rows)) {
    attachment->cols = kDefaultWidth;
    attachment->rows = kDefaultHeight;
  }
  console.resize(attachment->cols, attachment->rows);

  // A terminal that is not this process's controlling one sends the
  // signals of its interrupt and quit keys to another session: they are
  // read here instead. Suspending needs job control, which the process has
  // not got there: its key is then a key.
  attachment->own_signals = restore.in_terminal && !is_controlling(in_fd);
  // Started in the background, the process finds the terminal in the
  // foreground job's modes: it takes them, and the terminal, only once it
  // is in the foreground itself. Until then there is nothing to give back.
  if (restore.session.start(in_foreground(terminal_fd())).take_first) take_first(console.now_ms());
  if (restore.mode_fd >= 0 || restore.out_terminal) {
    signals::Actions actions;
    actions.leave = leave;
    actions.before_stop = leave_before_stop;
    signals::install(actions, restore.out_terminal);
  }
  Frontend frontend;
  frontend.pump_input = pump;
  frontend.present = present;
  frontend.input_over = input_over;
  frontend.rest = rest;
  console.attach(frontend);
}

int finish() {
  if (!attachment) return 0;
  // A process in the background gives the terminal back too, rather than
  // stop.
  sigset_t background, saved;
  sigemptyset(&background);
  sigaddset(&background, SIGTTOU);
  sigaddset(&background, SIGTTIN);
  sigprocmask(SIG_BLOCK, &background, &saved);
  Console& console = Console::instance();
  std::string& out = attachment->bytes;
  out.clear();
  {
    const signals::Blocked blocked;
    console.detach();
    ScreenBuffer& screen = console.screen();
    const std::int32_t now = console.now_ms();
    const Session::Steps steps = look(screen, now, true);
    if (!restore.out_terminal) {
      out = plain_text(screen, glyphs);
    } else if (steps.ours) {
      width_known(screen, now);  // a wide answer that came since the last frame counts for this one
      attachment->renderer.render(screen, attachment->cols, view_rows(*attachment), out);
      append_park(screen, attachment->cols, attachment->rows, out);
      keep_park(screen);
    } else if (steps.park) {
      const ShellCursor& park = restore.park[restore.park_shown];
      out.assign(park.bytes, park.length);
    }
    screen.clear_dirty();
  }
  int error = 0;
  // The last frame goes out as every frame does, the handlers standing by:
  // a signal that comes while a terminal that stopped reading holds it up
  // gives the terminal back and ends the process, as during the game.
  if (restore.out_terminal && !write_all(restore.out_fd, out)) error = errno;
  // From here on a signal waits until the terminal is back, and then meets
  // the disposition the program started with.
  const signals::Blocked blocked;
  if (restore.session.end().give_back) give_back(false);
  // The text for output that is not a terminal comes after the terminal is
  // given back, and waits no longer than a while: a pipe nobody reads holds
  // neither the terminal nor the end. A signal meanwhile ends the process
  // once the while has passed.
  if (!restore.out_terminal && !write_within(restore.out_fd, out, kLastScreenPatienceMs))
    error = errno;
  signals::remove();
  sigprocmask(SIG_SETMASK, &saved, nullptr);
  restore.mode_fd = -1;
  restore.reader = nullptr;
  restore.keyboard = nullptr;
  delete attachment;
  attachment = nullptr;
  return error;
}

}  // namespace emu::terminal
