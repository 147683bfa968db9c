// Arbitrary bytes from a terminal, split over reads at arbitrary places.
// Nothing may crash; every record delivered is a key event with a key code;
// the output stays proportional to the input; and the keys and replies do
// not depend on where the reads were split.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>
#include <string_view>

#include "emu/key_decoder.h"

namespace {

bool same(const INPUT_RECORD& a, const INPUT_RECORD& b) {
  const KEY_EVENT_RECORD& x = a.Event.KeyEvent;
  const KEY_EVENT_RECORD& y = b.Event.KeyEvent;
  return a.EventType == b.EventType && x.bKeyDown == y.bKeyDown &&
         x.wVirtualKeyCode == y.wVirtualKeyCode && x.wRepeatCount == y.wRepeatCount &&
         x.uChar.UnicodeChar == y.uChar.UnicodeChar && x.dwControlKeyState == y.dwControlKeyState;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The first byte picks where the reads end; the rest is the terminal's.
  const unsigned stride = 1 + data[0] % 7;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  emu::KeyDecoder whole(true);
  std::deque<INPUT_RECORD> expected;
  whole.feed(bytes, 0, expected);
  whole.finish(expected);

  emu::KeyDecoder split(true);
  std::deque<INPUT_RECORD> got;
  std::string replies;
  for (std::size_t at = 0, n = stride; at < bytes.size(); at += n, n = n % 5 + stride) {
    split.feed(bytes.substr(at, n), 0, got);
    replies += split.take_reply();
  }
  split.finish(got);

  if (got.size() != expected.size() || replies != whole.take_reply()) std::abort();
  // At most a key with two modifiers per byte (0x1e is Ctrl+Shift+6), and
  // Escape for an ESC still pending at the end.
  if (got.size() > 6 * bytes.size() + 2) std::abort();
  for (std::size_t i = 0; i < got.size(); ++i) {
    const KEY_EVENT_RECORD& k = got[i].Event.KeyEvent;
    if (got[i].EventType != KEY_EVENT || k.wVirtualKeyCode == 0 || k.wRepeatCount != 1)
      std::abort();
    if (!same(got[i], expected[i])) std::abort();
  }
  return 0;
}
