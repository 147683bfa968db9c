/*
 * Holds the state of one question, which a decisive answer closes for good and the passing of time
 * only settles.
 */
#include "width_probe.h"

#include "input_parser.h"

namespace emu::terminal {

void WidthProbe::asked(std::int32_t now_ms) {
  asked_ = true;
  over_ = false;
  wide_ = false;
  asked_at_ = now_ms;
}

void WidthProbe::heard(const KeyboardAnswer& answer) {
  if (!asked_ || over_) return;
  if (answer.kind == KeyboardAnswer::Kind::Attributes) {
    // Answered after the cursor's position would have been: it will not be.
    over_ = true;
    return;
  }
  if (answer.kind != KeyboardAnswer::Kind::Position || answer.row != kRow) return;
  over_ = true;
  // One wide glyph among the four is enough: the cursor then stands in column 6, not 5.
  wide_ = answer.column > kNarrowColumn;
}

bool WidthProbe::settled(std::int32_t now_ms, std::int32_t patience_ms) const {
  if (!asked_ || over_) return true;
  return elapsed(asked_at_, now_ms) >= patience_ms;
}

}  // namespace emu::terminal
