// The kitty keyboard protocol as this layer speaks it: what the terminal is
// asked when it is taken, and the flags pushed onto its stack and popped
// off again. The one home of these bytes.
#pragma once

#include <string_view>

namespace emu::keyboard_protocol {

// The progressive enhancement flags asked for: presses, repeats and
// releases of every key, unambiguous.
constexpr unsigned kDisambiguate = 1;
constexpr unsigned kReportEvents = 2;
constexpr unsigned kReportAllKeys = 8;

// Asks for the flags in force; the answer is CSI ? flags u.
constexpr std::string_view kQueryFlags = "\033[?u";
// Asks for the primary device attributes, which every terminal answers:
// one that answers it without answering kQueryFlags has no such protocol.
constexpr std::string_view kQueryDeviceAttributes = "\033[c";
// Pushes our flags (kDisambiguate + kReportEvents + kReportAllKeys).
constexpr std::string_view kPush = "\033[>11u";
// Pops what kPush pushed.
constexpr std::string_view kPop = "\033[<u";

static_assert(kDisambiguate + kReportEvents + kReportAllKeys == 11, "the flags in kPush");

}  // namespace emu::keyboard_protocol
