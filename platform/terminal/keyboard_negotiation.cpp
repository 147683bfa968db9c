/*
 * Answers move the stage from Asking to On, directly or through Confirming, while the separate
 * pushed_ flag decides what is written when the keyboard is given back or retaken.
 */
#include "keyboard_negotiation.h"

namespace emu::terminal {

using namespace keyboard_protocol;

std::string_view KeyboardNegotiation::queries() const {
  return ask_ ? kQueries : std::string_view();
}

void KeyboardNegotiation::heard(const KeyboardAnswer& answer, std::string& reply) {
  if (!ask_ || answer.kind == KeyboardAnswer::Kind::Position) return;
  if (answer.kind == KeyboardAnswer::Kind::Attributes) {
    attributes_answered_.store(true);
    return;
  }
  if (stage_.load() == Stage::On) return;
  // Both bits, 2 and 8, must be set: flags 11 pass, flags 1 or 3 do not.
  if ((answer.flags & kEventsOfEveryKey) == kEventsOfEveryKey) {
    stage_.store(Stage::On);
    return;
  }
  if (stage_.load() != Stage::Asking) return;
  // The push is known before it is sent, so that a signal between the two
  // still pops it.
  pushed_.store(true);
  stage_.store(Stage::Confirming);
  reply += kPushAndAsk;
}

// pushed_ is never cleared, so every call after the push returns the pop, even while still
// Confirming.
std::string_view KeyboardNegotiation::give_back() const {
  return pushed() ? kPop : std::string_view();
}

std::string_view KeyboardNegotiation::take_again(bool given_back) const {
  if (!pushed()) return std::string_view();
  return given_back ? kPush : kPopAndPush;
}

}  // namespace emu::terminal
