// Asks the terminal how wide it draws the glyphs whose width is ambiguous
// (see wide_glyphs.h): four of them, one of each kind, are written at the
// start of the second row, and the terminal is asked where its cursor is.
// Drawn one column each, the cursor stands in the fifth column; any further
// right, the terminal draws them wide. The first frame clears the probe
// away. Pure: it sends nothing itself, it says what to send.
//
// The answer (CSI 2 ; column R) comes before the answer to the device
// attributes asked with it, which every terminal gives: once that one
// came, no answer about the cursor will. A terminal that answers neither
// is given up on after a while, and taken to draw them one column wide.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "terminal_answers.h"

namespace emu::terminal {

class WidthProbe {
 public:
  // The probe's bytes, before the keyboard's queries.
  static constexpr std::string_view kProbe = "\033[2H\u2593\u00a4\u00f8\u2500\033[6n";
  // The row it is written on (from 1, as the terminal counts), the column
  // its cursor reaches with every glyph one column wide, and the smallest
  // window it fits in with every glyph two columns wide.
  static constexpr std::uint32_t kRow = 2;
  static constexpr std::uint32_t kNarrowColumn = 5;
  static constexpr int kLeastCols = 9;
  static constexpr int kLeastRows = 2;

  // Notes that the probe was sent at `now_ms`.
  void asked(std::int32_t now_ms);
  // An answer of the terminal, in the order they came.
  void heard(const KeyboardAnswer& answer);

  // Whether the question is over: answered, known to stay unanswered, or
  // waited for `patience_ms` since it was asked; true when never asked.
  bool settled(std::int32_t now_ms, std::int32_t patience_ms) const;
  // When the question is settled by the patience alone; none when it is
  // settled already or was never asked.
  std::optional<std::int32_t> settles_at(std::int32_t patience_ms) const {
    if (!asked_ || over_) return std::nullopt;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(asked_at_) +
                                     static_cast<std::uint32_t>(patience_ms));
  }
  // Whether the terminal was heard to draw any of them two columns wide.
  bool wide() const { return wide_; }
  // Asked, and neither answered nor known to stay unanswered: once settled,
  // the patience ran out.
  bool unanswered() const { return asked_ && !over_; }

 private:
  bool asked_ = false;
  bool over_ = false;
  bool wide_ = false;
  std::int32_t asked_at_ = 0;
};

}  // namespace emu::terminal
