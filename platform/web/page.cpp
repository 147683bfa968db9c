// Linked into the game alone when it is built for a web page: before main
// runs, the console is given a buffer of a fixed size and attached to the
// page. Each frame hands the page the cells that changed, as runs of one
// colour, for the grid of cells it shows; keys come from the page as key
// records, with no escape sequences in between; the program's busy wait
// yields to the browser once per millisecond of the clock, so that the page
// stays responsive and its key events come in.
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
  // The console's input queue, handed to the yield: the page's key events
  // come while the program yields, and at no other time (the program runs
  // on the page's one thread).
  std::deque<INPUT_RECORD>* input = nullptr;
};
Page* page = nullptr;

// The browser's turn, with what the program drew already handed to the
// page (the console presents first), so that the turn paints it.
void yield(void* self, std::deque<INPUT_RECORD>& input) {
  Page& p = *static_cast<Page*>(self);
  p.input = &input;
  page_yield();
  p.input = nullptr;
}

void present(void* self, emu::ScreenBuffer& screen, std::int32_t) {
  Page& p = *static_cast<Page*>(self);
  if (!screen.dirty()) return;
  screen.clear_dirty();
  p.runs.clear();
  p.cells.diff(screen, p.runs);
  if (!p.runs.empty()) {
    p.bytes.clear();
    emu::web::encode(screen, p.runs, p.bytes);
    page_draw(p.bytes.data(), static_cast<int>(p.bytes.size()));
  }
  if (p.cells.cursor_changed(screen)) {
    const emu::CursorState& c = screen.cursor();
    page_cursor(c.x, c.y, static_cast<int>(c.size), c.visible ? 1 : 0);
  }
}

// What the program drew after its last look at the clock or the keys.
void last_frame() {
  emu::Console& console = emu::Console::instance();
  present(page, console.screen(), console.now_ms());
}

int attach_to_page() {
  emu::Console& console = emu::Console::instance();
  console.resize(kPageCols, kPageRows);
  page = new Page;
  emu::Frontend frontend;
  frontend.self = page;
  frontend.present = present;
  frontend.yield = yield;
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
