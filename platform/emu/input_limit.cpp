/*
 * Finds the first Escape press in the new records, discards a long run of events ahead of it, then
 * appends what remains in one piece or refuses it whole.
 */
#include "input_limit.h"

#include <algorithm>

#include "virtual_keys.h"

namespace emu {
namespace {

bool escape_down(const INPUT_RECORD& r) {
  return r.EventType == KEY_EVENT && r.Event.KeyEvent.bKeyDown &&
         r.Event.KeyEvent.wVirtualKeyCode == VK_ESCAPE;
}

}  // namespace

bool admit(std::deque<INPUT_RECORD>& queue, const std::deque<INPUT_RECORD>& records,
           std::size_t limit) {
  auto from = records.begin();
  const auto escape = std::find_if(records.begin(), records.end(), escape_down);
  if (escape != records.end()) {
    const auto ahead = queue.size() + static_cast<std::size_t>(escape - records.begin());
    if (ahead >= limit / 2) {
      queue.clear();
      from = escape;
    }
  }
  // With a nonzero limit an Escape press always passes: the queue was just emptied or holds under
  // half.
  if (queue.size() >= limit) return false;
  queue.insert(queue.end(), from, records.end());
  return true;
}

}  // namespace emu
