// The kitty keyboard protocol as this layer speaks it: what the terminal is
// asked when it is taken, the flags pushed onto its stack and popped off
// again (the form of what it answers is in terminal_answers.h). The one
// home of these bytes.
#pragma once

#include <string_view>

namespace emu::terminal {
namespace keyboard_protocol {

// The progressive enhancement flags asked for: presses, repeats and
// releases of every key, unambiguous.
constexpr unsigned kDisambiguate = 1;
constexpr unsigned kReportEvents = 2;
constexpr unsigned kReportAllKeys = 8;
// What the keys must come with to be read with their releases.
constexpr unsigned kEventsOfEveryKey = kReportEvents | kReportAllKeys;

// Asks for the flags in force; the answer is CSI ? flags u.
constexpr std::string_view kQueryFlags = "\033[?u";
// Asks for the primary device attributes, which every terminal answers:
// one that answers it without answering kQueryFlags has no such protocol.
constexpr std::string_view kQueryDeviceAttributes = "\033[c";
// Pushes our flags (kDisambiguate + kReportEvents + kReportAllKeys).
constexpr std::string_view kPush = "\033[>11u";
// Pops what kPush pushed.
constexpr std::string_view kPop = "\033[<u";

// The same, as they are sent together.
constexpr std::string_view kQueries = "\033[?u\033[c";
constexpr std::string_view kPushAndAsk = "\033[>11u\033[?u";
constexpr std::string_view kPopAndPush = "\033[<u\033[>11u";

constexpr bool joins(std::string_view whole, std::string_view first, std::string_view second) {
  return whole.size() == first.size() + second.size() && whole.substr(0, first.size()) == first &&
         whole.substr(first.size()) == second;
}
static_assert(joins(kQueries, kQueryFlags, kQueryDeviceAttributes), "kQueries");
static_assert(joins(kPushAndAsk, kPush, kQueryFlags), "kPushAndAsk");
static_assert(joins(kPopAndPush, kPop, kPush), "kPopAndPush");
static_assert(kDisambiguate + kReportEvents + kReportAllKeys == 11, "the flags in kPush");

}  // namespace keyboard_protocol
}  // namespace emu::terminal
