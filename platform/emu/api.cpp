// The console API on the emulated console. Each function checks its handle,
// honours an injected failure, and then does one operation on the screen
// buffer or the input queue. Failures change nothing, as on Windows.
#include <algorithm>
#include <chrono>
#include <thread>

#include "../console_api.h"
#include "console.h"

namespace {

using emu::Call;
using emu::Console;

// The buffer behind h, or null when the call must fail. in_use comes first, so that a connection
// still waiting is made before the buffer is handed out, even when the handle turns out to be
// wrong. The handle is the address of the console's screen member, which stays the same across a
// resize.
emu::ScreenBuffer* output(HANDLE h, Call call) {
  Console& c = Console::instance();
  c.in_use();
  if (h != c.output_handle() || c.before_call(call)) return nullptr;
  return &c.screen();
}

// The same gate for the input queue. A wrong handle returns before before_call, so a test's hooks
// hear only of calls with the right one.
std::deque<INPUT_RECORD>* input(HANDLE h, Call call) {
  Console& c = Console::instance();
  c.in_use();
  if (h != c.input_handle() || c.before_call(call)) return nullptr;
  return &c.input();
}

// Callers may pass null when they do not want the count.
void set_count(LPDWORD count, std::uint32_t value) {
  if (count) *count = value;
}

// Copies without removing: 5 queued records and a length of 1 give 1, and the queue keeps all 5.
// ReadConsoleInputA does the erasing itself.
DWORD copy_head(const std::deque<INPUT_RECORD>& queue, INPUT_RECORD* out, DWORD length) {
  const DWORD n = static_cast<DWORD>(std::min<std::size_t>(queue.size(), length));
  std::copy_n(queue.begin(), n, out);
  return n;
}

}  // namespace

// Does not go through in_use, so fetching a handle leaves the terminal unconnected.
HANDLE GetStdHandle(DWORD nStdHandle) {
  Console& c = Console::instance();
  if (nStdHandle == STD_OUTPUT_HANDLE) return c.output_handle();
  if (nStdHandle == STD_INPUT_HANDLE) return c.input_handle();
  return INVALID_HANDLE_VALUE;
}

BOOL SetConsoleCursorPosition(HANDLE h, COORD pos) {
  emu::ScreenBuffer* b = output(h, Call::SetConsoleCursorPosition);
  return b && b->set_cursor_position(pos.X, pos.Y) ? TRUE : FALSE;
}

BOOL SetConsoleTextAttribute(HANDLE h, WORD attr) {
  emu::ScreenBuffer* b = output(h, Call::SetConsoleTextAttribute);
  if (!b) return FALSE;
  b->set_attribute(attr);
  return TRUE;
}

BOOL GetConsoleScreenBufferInfo(HANDLE h, CONSOLE_SCREEN_BUFFER_INFO* info) {
  emu::ScreenBuffer* b = output(h, Call::GetConsoleScreenBufferInfo);
  if (!b || !info) return FALSE;
  const SHORT w = static_cast<SHORT>(b->width());
  const SHORT ht = static_cast<SHORT>(b->height());
  info->dwSize = COORD{w, ht};
  info->dwCursorPosition =
      COORD{static_cast<SHORT>(b->cursor().x), static_cast<SHORT>(b->cursor().y)};
  info->wAttributes = b->attribute();
  // The window spans the whole buffer and its edges are inclusive: 80 by 31 cells give right 79
  // and bottom 30.
  info->srWindow = SMALL_RECT{0, 0, static_cast<SHORT>(w - 1), static_cast<SHORT>(ht - 1)};
  info->dwMaximumWindowSize = COORD{w, ht};
  return TRUE;
}

// The count is zeroed before any check, so a caller reads 0 after a rejected handle or an injected
// failure. Once the buffer has been asked, its own count is passed on whether or not it reports
// success. The attribute read and both fills follow the same order.
BOOL ReadConsoleOutputCharacterA(HANDLE h, CHAR* out, DWORD length, COORD at, LPDWORD count) {
  set_count(count, 0);
  emu::ScreenBuffer* b = output(h, Call::ReadConsoleOutputCharacterA);
  if (!b || !out) return FALSE;
  std::uint32_t n = 0;
  const bool ok = b->read_chars(at.X, at.Y, length, reinterpret_cast<unsigned char*>(out), n);
  set_count(count, n);
  return ok ? TRUE : FALSE;
}

BOOL ReadConsoleOutputAttribute(HANDLE h, WORD* out, DWORD length, COORD at, LPDWORD count) {
  set_count(count, 0);
  emu::ScreenBuffer* b = output(h, Call::ReadConsoleOutputAttribute);
  if (!b || !out) return FALSE;
  std::uint32_t n = 0;
  const bool ok = b->read_attrs(at.X, at.Y, length, out, n);
  set_count(count, n);
  return ok ? TRUE : FALSE;
}

BOOL FillConsoleOutputCharacterA(HANDLE h, CHAR ch, DWORD length, COORD at, LPDWORD count) {
  set_count(count, 0);
  emu::ScreenBuffer* b = output(h, Call::FillConsoleOutputCharacterA);
  if (!b) return FALSE;
  std::uint32_t n = 0;
  const bool ok = b->fill_chars(at.X, at.Y, length, static_cast<unsigned char>(ch), n);
  set_count(count, n);
  return ok ? TRUE : FALSE;
}

BOOL FillConsoleOutputAttribute(HANDLE h, WORD attr, DWORD length, COORD at, LPDWORD count) {
  set_count(count, 0);
  emu::ScreenBuffer* b = output(h, Call::FillConsoleOutputAttribute);
  if (!b) return FALSE;
  std::uint32_t n = 0;
  const bool ok = b->fill_attrs(at.X, at.Y, length, attr, n);
  set_count(count, n);
  return ok ? TRUE : FALSE;
}

BOOL GetConsoleCursorInfo(HANDLE h, CONSOLE_CURSOR_INFO* info) {
  emu::ScreenBuffer* b = output(h, Call::GetConsoleCursorInfo);
  if (!b || !info) return FALSE;
  info->dwSize = b->cursor().size;
  info->bVisible = b->cursor().visible ? TRUE : FALSE;
  return TRUE;
}

BOOL SetConsoleCursorInfo(HANDLE h, const CONSOLE_CURSOR_INFO* info) {
  emu::ScreenBuffer* b = output(h, Call::SetConsoleCursorInfo);
  // The null check on info must stay ahead of the dereference. The size is judged by
  // set_cursor_info, whose refusal becomes FALSE.
  return b && info && b->set_cursor_info(info->dwSize, info->bVisible != FALSE) ? TRUE : FALSE;
}

// Polls before it copies, so keys typed since the last call are already in this answer, and a
// program that only peeks still gets its screen shown. An empty queue is no failure: the result is
// TRUE with count 0.
BOOL PeekConsoleInputA(HANDLE h, INPUT_RECORD* out, DWORD length, LPDWORD count) {
  set_count(count, 0);
  std::deque<INPUT_RECORD>* q = input(h, Call::PeekConsoleInputA);
  if (!q || !out) return FALSE;
  Console::instance().on_input_poll();
  set_count(count, copy_head(*q, out, length));
  return TRUE;
}

// Removes what it returns. A length of 0 fails at once instead of waiting for a record it could
// not hand over.
BOOL ReadConsoleInputA(HANDLE h, INPUT_RECORD* out, DWORD length, LPDWORD count) {
  set_count(count, 0);
  std::deque<INPUT_RECORD>* q = input(h, Call::ReadConsoleInputA);
  if (!q || !out || length == 0) return FALSE;
  // Like the real call, a read of an empty queue waits for input, as long as
  // a terminal can still deliver some.
  Console& c = Console::instance();
  c.on_input_poll();
  while (q->empty()) {
    // Without this test a closed input would keep the loop waiting forever.
    if (!c.input_may_come()) return FALSE;
    // The short sleep keeps the wait from taking a whole processor; the poll after it is what can
    // fill the queue.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    c.on_input_poll();
  }
  const DWORD n = copy_head(*q, out, length);
  q->erase(q->begin(), q->begin() + n);
  set_count(count, n);
  return TRUE;
}

// Appends behind what is already queued, in the order given. Null records are accepted only with
// length 0. kInputQueueLimit is not applied here.
BOOL WriteConsoleInputA(HANDLE h, const INPUT_RECORD* records, DWORD length, LPDWORD count) {
  set_count(count, 0);
  std::deque<INPUT_RECORD>* q = input(h, Call::WriteConsoleInputA);
  if (!q || (!records && length > 0)) return FALSE;
  q->insert(q->end(), records, records + length);
  set_count(count, length);
  return TRUE;
}

namespace platform {

// Building the console is enough: its constructor points std::cout at the emulated screen.
void prepare_stdout() { Console::instance(); }

// Returns the reading taken before on_clock_read, so time spent there on input or on showing the
// buffer appears only in the next reading. The connection is made first, ahead of the reading.
std::int32_t clock_ms() {
  Console& c = Console::instance();
  c.in_use();
  const std::int32_t now = c.now_ms();
  c.on_clock_read(now);
  return now;
}

// Returns at once when no frontend with a rest function is attached; the caller must then wait by
// reading clock_ms.
void rest_until(std::int32_t end_ms) { Console::instance().rest_until(end_ms); }

}  // namespace platform
