// The page's keys join the console's input queue bounded as the terminal
// frontend bounds it (see kInputQueueLimit): a page can be sent key events
// faster than the game works them off (a script, a stuck device), and
// without a bound the queue would take the program's whole heap. Pure: no
// browser in here.
#pragma once

#include <cstddef>
#include <deque>

#include "emu/api.h"
#include "emu/console.h"

namespace emu::web {

// Appends one key event's `records` to `queue` while it holds fewer than
// `limit` events (the queue overshoots the limit by one event's records at
// most); beyond that they are dropped. Escape going down is never dropped:
// it is the key that ends the game. Behind a queue filled to half its limit
// or more (far past what a keyboard sends; the game works off a few events
// a pass) it would be reached only hours later, so there the unread events
// ahead of it go and it stands first. Behind a shorter queue it waits its
// turn, as every key does. Says whether the records went in.
bool admit(std::deque<INPUT_RECORD>& queue, const std::deque<INPUT_RECORD>& records,
           std::size_t limit = kInputQueueLimit);

}  // namespace emu::web
