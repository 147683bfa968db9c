/*
 * Sorts a parsed token into one of three terminal answers by its marker and final byte, or into
 * none.
 */
#include "terminal_answers.h"

namespace emu::terminal {

std::optional<KeyboardAnswer> answer_in(const Token& token) {
  if (token.kind != Token::Kind::Csi || !token.intermediates().empty()) return std::nullopt;
  KeyboardAnswer answer;
  if (token.marker == '?' && token.byte == 'u') {
    answer.kind = KeyboardAnswer::Kind::Flags;
    answer.flags = token.number(0, 0, 0);
    return answer;
  }
  if (token.marker == '?' && token.byte == 'c') {
    answer.kind = KeyboardAnswer::Kind::Attributes;
    return answer;
  }
  // CSI 2 ; 9 R gives row 2, column 9, while CSI 1 ; 5 R, Ctrl+F3, falls through to none.
  if (token.marker == 0 && token.byte == 'R' && token.number(0, 0, 1) != 1 && token.given(1, 0) &&
      !token.given(2, 0)) {
    answer.kind = KeyboardAnswer::Kind::Position;
    answer.row = token.number(0, 0, 1);
    answer.column = token.number(1, 0, 1);
    return answer;
  }
  return std::nullopt;
}

}  // namespace emu::terminal
