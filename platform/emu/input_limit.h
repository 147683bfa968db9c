// Keys join the console's input queue bounded (see kInputQueueLimit): a
// terminal or a page can send keys faster than the game works them off (a
// paste, a script, a stuck device), and without a bound the queue would
// take the program's whole heap. One rule for every frontend. Pure.
#pragma once

#include <cstddef>
#include <deque>

#include "api.h"
#include "console.h"

namespace emu {

// Appends `records`, one key event's or the events decoded from one read,
// to `queue` while it holds fewer than `limit` events (the queue
// overshoots the limit by one such batch at most, which its frontend keeps
// small near the limit); beyond that they are dropped. Escape going down
// is never dropped: it is the key that ends the game. Behind half the
// limit or more (far past what a keyboard sends; the game works off a few
// events a pass) it would be reached only hours later, so there the
// unread events ahead of it go, in the queue and in `records`, and it
// stands first, with what came after it. Behind fewer it waits its turn,
// as every key does. Says whether the records went in.
bool admit(std::deque<INPUT_RECORD>& queue, const std::deque<INPUT_RECORD>& records,
           std::size_t limit = kInputQueueLimit);

}  // namespace emu
