#include "signals.h"

#include <errno.h>

namespace emu::terminal::signals {
namespace {

enum class Kind { None, Ending, Fault, Stop, Continue, Window };

// The signals whose default action ends the process, by name; the real-time
// ones are added at install, as their range is known only at run time.
constexpr int kEnding[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGTRAP, SIGUSR1,   SIGUSR2, SIGPIPE,
    SIGALRM,   SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGIO
    SIGIO,
#endif
#if defined(SIGPOLL) && (!defined(SIGIO) || SIGPOLL != SIGIO)
    SIGPOLL,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
};
// Those raised by the instruction that failed: they come again by themselves
// when it runs again. SIGABRT is among them for its handler's sake (it runs on
// the alternate stack), but is re-raised like any sent signal.
constexpr int kFaults[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

struct Entry {
  Kind kind = Kind::None;
  struct sigaction previous {};
  bool ours = false;
};

// Everything the handlers read, in plain static storage, by signal number.
Entry table[NSIG];
Actions actions;
bool is_installed = false;
volatile sig_atomic_t continued = 0;
volatile sig_atomic_t window_changed = 0;

Kind kind_of(int signal) {
  for (const int s : kFaults)
    if (s == signal) return Kind::Fault;
  for (const int s : kEnding)
    if (s == signal) return Kind::Ending;
#ifdef SIGRTMIN
  if (signal >= SIGRTMIN && signal <= SIGRTMAX) return Kind::Ending;
#endif
  if (signal == SIGTSTP) return Kind::Stop;
  if (signal == SIGCONT) return Kind::Continue;
  if (signal == SIGWINCH) return Kind::Window;
  return Kind::None;
}

// The signals that arrive from outside at any moment: held back while a
// handler runs and while Blocked lives. The faults are not among them: a
// fault while it is blocked ends the process without any handler.
sigset_t asynchronous() {
  sigset_t set;
  sigemptyset(&set);
  for (int s = 1; s < NSIG; ++s) {
    const Kind kind = kind_of(s);
    if (kind != Kind::None && kind != Kind::Fault) sigaddset(&set, s);
  }
  return set;
}

// What a handler holds back: also the terminal's signals for a process in
// the background, so that writing to the terminal or setting its modes goes
// ahead rather than stopping it halfway.
sigset_t while_handling() {
  sigset_t set = asynchronous();
  sigaddset(&set, SIGTTOU);
  sigaddset(&set, SIGTTIN);
  return set;
}

void put_back(int signal) {
  if (signal > 0 && signal < NSIG) sigaction(signal, &table[signal].previous, nullptr);
}

void on_ending(int signal) {
  const int saved = errno;
  if (actions.leave) actions.leave();
  put_back(signal);
  // Held back until this handler returns; then the disposition put back
  // ends the process.
  raise(signal);
  errno = saved;
}

void on_fault(int signal, siginfo_t* info, void*) {
  const int saved = errno;
  if (actions.leave) actions.leave();
  put_back(signal);
  // A fault comes again by itself when the instruction runs again, with
  // its own details; a signal that was sent has to be sent once more.
  if (info == nullptr || info->si_code <= 0) raise(signal);
  errno = saved;
}

void install_one(int signal, bool again);

void on_stop(int) {
  const int saved = errno;
  if (actions.before_stop) {
    actions.before_stop();
  } else if (actions.leave) {
    actions.leave();
  }
  struct sigaction stop_by_default {};
  stop_by_default.sa_handler = SIG_DFL;
  sigemptyset(&stop_by_default.sa_mask);
  sigaction(SIGTSTP, &stop_by_default, nullptr);
  sigset_t only_stop;
  sigemptyset(&only_stop);
  sigaddset(&only_stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &only_stop, nullptr);
  raise(SIGTSTP);
  // Stopped in raise until SIGCONT; or not at all, where the system lets
  // nobody stop (a process group that no shell controls). Whatever came
  // meanwhile (a SIGTERM from the shell's kill) is held back until this
  // handler returns.
  sigprocmask(SIG_BLOCK, &only_stop, nullptr);
  install_one(SIGTSTP, true);
  continued = 1;
  errno = saved;
}

void on_continue(int) { continued = 1; }

void on_window(int) { window_changed = 1; }

void install_one(int signal, bool again) {
  Entry& e = table[signal];
  struct sigaction action {};
  action.sa_mask = while_handling();
  switch (e.kind) {
    case Kind::None:
      return;
    case Kind::Ending:
      action.sa_handler = on_ending;
      break;
    case Kind::Fault:
      action.sa_sigaction = on_fault;
      // On the alternate stack where one was set up: a fault may be an
      // overflow of the normal one.
      action.sa_flags = SA_SIGINFO | SA_ONSTACK;
      break;
    case Kind::Stop:
      action.sa_handler = on_stop;
      action.sa_flags = SA_RESTART;
      break;
    case Kind::Continue:
      action.sa_handler = on_continue;
      action.sa_flags = SA_RESTART;
      break;
    case Kind::Window:
      action.sa_handler = on_window;
      action.sa_flags = SA_RESTART;
      break;
  }
  sigaction(signal, &action, again ? nullptr : &e.previous);
}

}  // namespace

void install(const Actions& a, bool window) {
  remove();
  actions = a;
  continued = 0;
  window_changed = 0;
  // First which signals are ours, so that every handler's mask holds back
  // all the others.
  for (int s = 1; s < NSIG; ++s) {
    Entry& e = table[s];
    e = Entry{};
    e.kind = kind_of(s);
    if (e.kind == Kind::None || (e.kind == Kind::Window && !window)) continue;
    if (sigaction(s, nullptr, &e.previous) != 0) continue;
    const bool ignored = !(e.previous.sa_flags & SA_SIGINFO) && e.previous.sa_handler == SIG_IGN;
    // A parent that ignored the resize or the continue did not ask the
    // program to stop following its window or taking its terminal again
    // after a stop: those two are handled whatever they were found as.
    e.ours = !ignored || e.kind == Kind::Continue || e.kind == Kind::Window;
  }
  for (int s = 1; s < NSIG; ++s)
    if (table[s].ours) install_one(s, true);
  is_installed = true;
}

void remove() {
  if (!is_installed) return;
  for (int s = 1; s < NSIG; ++s) {
    Entry& e = table[s];
    if (e.ours) sigaction(s, &e.previous, nullptr);
    e.ours = false;
  }
  actions = Actions{};
  is_installed = false;
}

bool installed() { return is_installed; }

bool take_continued() {
  if (!continued) return false;
  continued = 0;
  return true;
}

bool take_window_changed() {
  if (!window_changed) return false;
  window_changed = 0;
  return true;
}

bool pending() { return continued || window_changed; }

Blocked::Blocked() {
  const sigset_t set = asynchronous();
  sigprocmask(SIG_BLOCK, &set, &saved_);
}

Blocked::~Blocked() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }

}  // namespace emu::terminal::signals
