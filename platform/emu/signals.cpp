#include "signals.h"

#include <errno.h>

namespace emu::signals {
namespace {

enum class Kind { Ending, Fault, Stop, Continue, Window };

struct Entry {
  int signal;
  Kind kind;
  struct sigaction previous;
  bool ours;
};

// Everything the handlers read, in plain static storage.
Entry table[] = {
    {SIGINT, Kind::Ending, {}, false},   {SIGTERM, Kind::Ending, {}, false},
    {SIGHUP, Kind::Ending, {}, false},   {SIGQUIT, Kind::Ending, {}, false},
    {SIGPIPE, Kind::Ending, {}, false},  {SIGSEGV, Kind::Fault, {}, false},
    {SIGBUS, Kind::Fault, {}, false},    {SIGFPE, Kind::Fault, {}, false},
    {SIGILL, Kind::Fault, {}, false},    {SIGABRT, Kind::Fault, {}, false},
    {SIGTSTP, Kind::Stop, {}, false},    {SIGCONT, Kind::Continue, {}, false},
    {SIGWINCH, Kind::Window, {}, false},
};
Actions actions;
bool is_installed = false;
volatile sig_atomic_t continued = 0;
volatile sig_atomic_t window_changed = 0;
volatile sig_atomic_t left_for_stop = 0;  // leave ran before a stop; resume is due

// The signals that arrive from outside at any moment: held back while a
// handler runs and while Blocked lives. The faults are not among them: a
// fault while it is blocked ends the process without any handler.
sigset_t asynchronous() {
  sigset_t set;
  sigemptyset(&set);
  for (const Entry& e : table)
    if (e.kind != Kind::Fault) sigaddset(&set, e.signal);
  return set;
}

Entry* entry_for(int signal) {
  for (Entry& e : table)
    if (e.signal == signal) return &e;
  return nullptr;
}

void put_back(int signal) {
  if (Entry* e = entry_for(signal)) sigaction(signal, &e->previous, nullptr);
}

void resume_after_stop() {
  if (left_for_stop) {
    left_for_stop = 0;
    if (actions.resume) actions.resume();
  }
  continued = 1;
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

void install_one(Entry& e, bool again);

void on_stop(int) {
  const int saved = errno;
  if (actions.leave) actions.leave();
  left_for_stop = 1;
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
  // nobody stop (a process group that no shell controls).
  sigprocmask(SIG_BLOCK, &only_stop, nullptr);
  if (Entry* e = entry_for(SIGTSTP)) install_one(*e, true);
  resume_after_stop();
  errno = saved;
}

void on_continue(int) {
  const int saved = errno;
  resume_after_stop();
  errno = saved;
}

void on_window(int) { window_changed = 1; }

void install_one(Entry& e, bool again) {
  struct sigaction action {};
  action.sa_mask = asynchronous();
  switch (e.kind) {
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
  sigaction(e.signal, &action, again ? nullptr : &e.previous);
}

}  // namespace

void install(const Actions& a, bool window) {
  remove();
  actions = a;
  continued = 0;
  window_changed = 0;
  left_for_stop = 0;
  for (Entry& e : table) {
    e.ours = false;
    if (e.kind == Kind::Window && !window) continue;
    if (sigaction(e.signal, nullptr, &e.previous) != 0) continue;
    const bool ignored = !(e.previous.sa_flags & SA_SIGINFO) && e.previous.sa_handler == SIG_IGN;
    if (ignored) continue;
    install_one(e, false);
    e.ours = true;
  }
  is_installed = true;
}

void remove() {
  if (!is_installed) return;
  for (Entry& e : table) {
    if (e.ours) sigaction(e.signal, &e.previous, nullptr);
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

Blocked::Blocked() {
  const sigset_t set = asynchronous();
  sigprocmask(SIG_BLOCK, &set, &saved_);
}

Blocked::~Blocked() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }

}  // namespace emu::signals
