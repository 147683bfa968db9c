// Linked into the game alone when it is built for a web page: before main
// runs, the console is given a buffer of a fixed size and attached to the
// page. Each frame hands the page the cells that changed, as runs of one
// colour, for the grid of cells it shows; keys come from the page as key
// records, with no escape sequences in between; while the program waits,
// the page rests on a timer until shortly before the wait's end, and hands
// the browser a turn at each look for a key, so that the page stays
// responsive and its key events come in.
#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "cell_runs.h"
#include "emu/console.h"
#include "emu/cp850.h"
#include "emu/input_limit.h"
#include "page_boundary.h"
#include "web_keyboard.h"

namespace {

using emu::web::kPageCols;
using emu::web::kPageRows;
static_assert(kPageCols >= emu::kMinWidth && kPageRows >= emu::kMinHeight, "the board fits");

// Hands control to the browser until it has run what is due (key events,
// painting), then carries on where the program was (see pre.js).
EM_JS(void, page_yield, (), { Asyncify.handleSleep(function(wakeUp) { pageYield(wakeUp); }); });

// Hands control to the browser for `ms` milliseconds (a timer), then
// carries on where the program was (see pre.js).
EM_JS(void, page_sleep, (int ms),
      { Asyncify.handleSleep(function(wakeUp) { pageSleep(ms, wakeUp); }); });

// One frame's runs (see cell_runs.h) to the page's grid, applied at once.
EM_JS(void, page_draw, (const unsigned char* bytes, int length),
      { pageDraw(HEAPU8.subarray(bytes, bytes + length)); });

// Where the cursor is, how much of its cell it fills (percent), whether
// it shows.
EM_JS(void, page_cursor, (int x, int y, int size, int visible),
      { pageCursor(x, y, size, visible); });

struct Page {
  emu::web::CellRuns cells;
  emu::web::WebKeyboard keyboard;
  std::vector<emu::web::CellRun> runs;
  std::vector<unsigned char> bytes;
  // One key event's records, on their way into the console's queue.
  std::deque<INPUT_RECORD> records;
  // The console's input queue, handed to the yield and the rest: the page's
  // key events come while the program yields or rests, and at no other time
  // (the program runs on the page's one thread).
  std::deque<INPUT_RECORD>* input = nullptr;
  // When the browser's last turn ended (the page's clock, ms).
  double turn_ended = -1e9;
  // Whether the console's clock has read a time within a millisecond:
  // Chromium gives a page its clock to a tenth of one, Firefox and WebKit
  // to whole milliseconds.
  bool fine_clock = false;
};
Page* page = nullptr;

// A yield this soon after the browser's last turn is left out: what came
// meanwhile (key events, a frame to paint) waits for the next turn, which
// comes within this time wherever the program goes on without resting
// (a program that polls keys in a loop), and at the wait that follows
// where it rests. So a pass of the game goes from the end of one wait to
// the next in one go: a turn at its look for a key (the frame's painting,
// a millisecond or more in Firefox) made every pass that much longer.
constexpr double kTurnSpacingMs = 4.0;

// The frames the console presented since the page was last handed one,
// to the page's grid as one.
void hand_over(Page& p) {
  if (p.bytes.empty()) return;
  page_draw(p.bytes.data(), static_cast<int>(p.bytes.size()));
  p.bytes.clear();
}

// The browser's turn, with what the program drew handed to the page first,
// so that the turn paints it.
void yield(void* self, std::deque<INPUT_RECORD>& input) {
  Page& p = *static_cast<Page*>(self);
  if (emscripten_get_now() - p.turn_ended < kTurnSpacingMs) return;
  hand_over(p);
  p.input = &input;
  page_yield();
  p.input = nullptr;
  p.turn_ended = emscripten_get_now();
}

// How long before a rest's end the page's timer is to fire: from then on
// the rest yields a turn at a time, as the busy wait did, and the
// program's own look at the clock ends the wait on time. A timer fires
// late, by a varying time; what is left of the margin when it fires, the
// page spins; what it is late beyond the margin, the wait ends late.
// Measured (a 96 ms timer set from a message's turn, as the rest sets it;
// 240 of them on an otherwise idle page; late by, in ms, median / 99th
// percentile / most):
//   Chromium 156       quiet 0.3 / 1.4 / 4.8, with 4 to 16 busy loops on
//                      the 8 cores beside it 0.3-0.4 / 2.2-3.1 / 3.0-7.7
//   Firefox ESR 153    quiet 0 / 3 / 6,        loaded 0 / 3-7 / 9-18
//   WebKitGTK 2.50     quiet 0 / 2 / 3,        loaded 0 / 2-3 / 4-6
// (Firefox and WebKit give the page its clock to the millisecond.) Every
// millisecond of margin costs each pass a millisecond of spinning.
constexpr std::int64_t kTimerMarginNs = 1'500'000;

// The last of a rest the console spins, reading the clock, with no turn
// for the browser: a turn may take longer than what is left.
constexpr std::int64_t kSpunNs = 1'000'000;

// The program waits until the clock reads `r.until`: the browser has the
// thread until a margin before then (a timer, in whole milliseconds), and
// a turn at a time after that; the console comes back here at each wake
// until the clock reads the end. Key events join the queue meanwhile; none
// needs the program sooner, which takes one a pass.
void rest(void* self, std::deque<INPUT_RECORD>& input, const emu::Rest& r) {
  Page& p = *static_cast<Page*>(self);
  // What the program drew goes to the page here, once the wait has begun,
  // rather than at the look for a key before it: it takes nothing off the
  // pass (the page's grid takes a millisecond and more in WebKit).
  const double began = emscripten_get_now();
  hand_over(p);
  const auto drawing_ns = static_cast<std::int64_t>((emscripten_get_now() - began) * 1e6);
  // (WebKit's whole milliseconds come a few femtoseconds off.)
  p.fine_clock = p.fine_clock || (r.into_ns > 1000 && r.into_ns < 999000);
  // A clock of whole milliseconds reads the time up to one before it is:
  // the end may be that much nearer than the reading says.
  const std::int64_t left_ns = r.ns_to(r.until) - drawing_ns - (p.fine_clock ? 0 : 1000000);
  if (left_ns < kSpunNs) return;
  p.input = &input;
  if (left_ns - kTimerMarginNs >= 1000000)
    page_sleep(static_cast<int>((left_ns - kTimerMarginNs) / 1000000));
  else
    page_yield();
  p.input = nullptr;
  p.turn_ended = emscripten_get_now();
}

void present(void* self, emu::ScreenBuffer& screen, std::int32_t) {
  Page& p = *static_cast<Page*>(self);
  if (!screen.dirty()) return;
  screen.clear_dirty();
  p.runs.clear();
  p.cells.diff(screen, p.runs);
  emu::web::encode(screen, p.runs, p.bytes);
  if (p.cells.cursor_changed(screen)) {
    hand_over(p);
    const emu::CursorState& c = screen.cursor();
    page_cursor(c.x, c.y, static_cast<int>(c.size), c.visible ? 1 : 0);
  }
}

// What the program drew after its last look at the clock or the keys.
void last_frame() {
  emu::Console& console = emu::Console::instance();
  present(page, console.screen(), console.now_ms());
  hand_over(*page);
}

int attach_to_page() {
  emu::Console& console = emu::Console::instance();
  console.resize(kPageCols, kPageRows);
  page = new Page;
  emu::Frontend frontend;
  frontend.self = page;
  frontend.present = present;
  frontend.yield = yield;
  frontend.rest = rest;
  console.attach(frontend);
  std::atexit(last_frame);
  return 0;
}

const int attached = attach_to_page();

}  // namespace

extern "C" {

// A keydown or keyup of the page: its records join the console's input
// queue. Says whether it was a key of the console's, and whether the page
// is to keep the browser from acting on it.
EMSCRIPTEN_KEEPALIVE int page_key(const char* code, int key_code, const char* key, int flags) {
  using namespace emu::web;
  KeyEvent event;
  event.code = code;
  event.key_code = key_code;
  event.key = key;
  event.down = (flags & kKeyDown) != 0;
  event.shift = (flags & kKeyShift) != 0;
  event.ctrl = (flags & kKeyCtrl) != 0;
  event.alt = (flags & kKeyAlt) != 0;
  event.meta = (flags & kKeyMeta) != 0;
  event.caps_lock = (flags & kKeyCapsLock) != 0;
  event.num_lock = (flags & kKeyNumLock) != 0;
  int result = 0;
  // The keyboard follows every event, dropped or not, so that it knows
  // which keys are held.
  page->records.clear();
  if (page->keyboard.key(event, page->records) && page->input &&
      emu::admit(*page->input, page->records))
    result |= kKeyDelivered;
  if (event.down && emu::web::WebKeyboard::takes_from_browser(event)) result |= kKeyTaken;
  return result;
}

// Each byte's glyph, for the page to draw cells with: 256 of them, in
// UTF-8, in the order of the bytes.
EMSCRIPTEN_KEEPALIVE const char* page_glyphs() {
  static const std::string glyphs = [] {
    std::string all;
    for (int b = 0; b < 256; ++b) all += emu::cp850_utf8(static_cast<unsigned char>(b));
    return all;
  }();
  return glyphs.c_str();
}

// The page lost the keyboard: every key still held comes up.
EMSCRIPTEN_KEEPALIVE void page_let_go() {
  page->records.clear();
  page->keyboard.let_go(page->records);
  if (page->input) emu::admit(*page->input, page->records);
}

// How many events wait in the console's input queue, for the page's tests
// and its benchmark.
EMSCRIPTEN_KEEPALIVE int page_keys_waiting() {
  return page->input ? static_cast<int>(page->input->size()) : 0;
}

}  // extern "C"
