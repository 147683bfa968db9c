// Reads the bytes typed into the terminal (or piped into standard input)
// and turns them into console input records.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "emu/api.h"
#include "emu/console.h"
#include "key_decoder.h"
#include "keyboard_negotiation.h"
#include "width_probe.h"

namespace emu::terminal {

class InputReader {
 public:
  // `fd` is read without ever blocking. `keyboard` is the talk with the
  // terminal about its keyboard, owned by whoever sends what it says: the
  // terminal's answers found among the keys are told to it, and it says
  // whether keys come with their releases. `limit` is the most events the
  // queue takes in (see kInputQueueLimit).
  InputReader(int fd, KeyboardNegotiation& keyboard, std::size_t limit = kInputQueueLimit);
  // The question how wide the terminal draws glyphs of ambiguous width,
  // answered among the keys as the keyboard's queries are.
  WidthProbe& width() { return width_; }
  const WidthProbe& width() const { return width_; }

  // The terminal answered nothing while the picture waited for it to: it
  // answers no query, and nothing is waited for at the end. Undone by any
  // answer that comes later.
  void answers_not_coming() { overdue_.store(!heard_any_); }

  // Reads what is ready without waiting, decodes it and appends the key
  // events to `queue`. While the queue holds `limit` events, a pipe or a
  // file is not read (what is left waits there, and holds its writer back);
  // a terminal is read on, so that the keys that end the game and its
  // hangup are still seen, and the keys it sends meanwhile are dropped;
  // Escape behind a queue half full or more takes the place of all that
  // waits ahead of it (see emu/input_limit.h). Bytes that must go back to
  // the terminal (such as switching on a keyboard protocol it has just offered) are appended to
  // `reply`. Returns false once the input has ended.
  bool pump(std::deque<INPUT_RECORD>& queue, std::int32_t now_ms, std::string& reply);

  // The descriptor a pump would read now, to rest on until it has bytes;
  // -1 when it would read nothing (the input ended, or a pipe waits while
  // the queue is full).
  int watched(const std::deque<INPUT_RECORD>& queue) const {
    return ended_ || room(queue) == 0 ? -1 : fd_;
  }
  // When a pump with no bytes will next deliver keys (see KeyDecoder::due).
  std::optional<std::int32_t> due() const { return decoder_.due(); }

  // The keys that ask for signals when the terminal driver does not see
  // them (see KeyDecoder::set_signal_keys).
  void set_signal_keys(const SignalKeys& keys, bool legacy) {
    decoder_.set_signal_keys(keys, legacy);
  }

  // Waits up to `patience_ms` for the answers to our queries still due and
  // reads them, a byte at a time, so that they do not reach whoever reads
  // the terminal next; stops at the last one's end, leaving what follows.
  // The bytes are read with the parser the keys are, from where the last
  // pump left it, so that an answer whose start that pump read is still
  // known. What comes meanwhile that is no answer are keys typed ahead:
  // each put back whole into the terminal's input, where the system allows
  // it. Allocates nothing, so a signal handler may call it.
  void swallow_answers(int patience_ms) const;

 private:
  // How many bytes to read next; none while the queue is full and the
  // input can wait.
  std::size_t room(const std::deque<INPUT_RECORD>& queue) const;

  int fd_;
  // The input is a terminal (taking control sequences or not).
  bool tty_;
  std::size_t limit_;
  // Appends what was just decoded to `queue` as far as it has room (see
  // emu/input_limit.h: Escape is never lost behind a flood).
  void take_fresh(std::deque<INPUT_RECORD>& queue);

  // What the last bytes (or the time since) decoded to, on its way into
  // the queue.
  std::deque<INPUT_RECORD> fresh_;
  bool ended_ = false;
  KeyDecoder decoder_;
  KeyboardNegotiation& keyboard_;
  WidthProbe width_;
  bool heard_any_ = false;
  std::atomic<bool> overdue_{false};
  // Where the last pump left the parser, for swallow_answers, which a
  // signal handler may call mid-pump: two copies, so that a handler never
  // reads the one being written.
  InputParser at_rest_[2];
  std::atomic<int> at_rest_shown_{0};
};

}  // namespace emu::terminal
