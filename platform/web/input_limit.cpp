/*
 * Measures the queue before appending, so one event's records go in together or not at all.
 */
#include "input_limit.h"

#include <algorithm>

#include "emu/virtual_keys.h"

namespace emu::web {
namespace {

bool escape_down(const INPUT_RECORD& r) {
  return r.EventType == KEY_EVENT && r.Event.KeyEvent.bKeyDown &&
         r.Event.KeyEvent.wVirtualKeyCode == VK_ESCAPE;
}

}  // namespace

bool admit(std::deque<INPUT_RECORD>& queue, const std::deque<INPUT_RECORD>& records,
           std::size_t limit) {
  const bool escape = std::any_of(records.begin(), records.end(), escape_down);
  // Clearing before the limit test lets Escape into a full queue. With a limit of 10, five waiting
  // records are enough to trigger it.
  if (escape && queue.size() >= limit / 2) queue.clear();
  if (queue.size() >= limit) return false;
  for (const INPUT_RECORD& r : records) queue.push_back(r);
  return true;
}

}  // namespace emu::web
