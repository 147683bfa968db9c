// What the terminal answers to the questions this layer asks it, and the
// form each answer comes in: the one place that knows it. The keyboard's
// queries are in keyboard_protocol.h, the width probe's in width_probe.h.
#pragma once

#include <cstdint>
#include <optional>

#include "input_parser.h"

namespace emu::terminal {

// An answer of the terminal: its keyboard flags (CSI ? flags u), its
// device attributes (CSI ? ... c, which every terminal answers), or where
// its cursor is (CSI row ; column R).
struct KeyboardAnswer {
  enum class Kind { Flags, Attributes, Position } kind = Kind::Flags;
  unsigned flags = 0;  // the flags in force, for Kind::Flags
  // The cursor's row and column, from 1, for Kind::Position.
  std::uint32_t row = 0;
  std::uint32_t column = 0;
};

// The answer a token is; none for a token that is no answer. F3 with
// modifiers (CSI 1 ; mods R) has the form of a cursor position, always on
// the first row, where the width probe's answers never are: a position on
// the first row is taken for the key.
std::optional<KeyboardAnswer> answer_in(const Token& token);

}  // namespace emu::terminal
