// What the program and the page's script share, in one place: the size of
// the page's console, and the bits of a key event's flags and of its result
// as page_key (page.cpp) takes and gives them. The build writes these
// numbers out for the page's script (web/CMakeLists.txt), and the page's
// tests read them from here: each line stays `constexpr int kName = number;`.
#pragma once

namespace emu::web {

// The page's console: room for the board and the legend, as a Windows
// console window of 80 columns would give.
constexpr int kPageCols = 80;
constexpr int kPageRows = 32;

// The bits of page_key's `flags`: the event's kind and the modifiers and
// locks the browser reports with it.
constexpr int kKeyDown = 1;
constexpr int kKeyShift = 2;
constexpr int kKeyCtrl = 4;
constexpr int kKeyAlt = 8;
constexpr int kKeyMeta = 16;
constexpr int kKeyCapsLock = 32;
constexpr int kKeyNumLock = 64;

// The bits of page_key's result: its records joined the input queue; the
// page is to keep the browser from acting on the key.
constexpr int kKeyDelivered = 1;
constexpr int kKeyTaken = 2;

}  // namespace emu::web
