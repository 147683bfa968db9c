// The subset of the Windows console API that the toolkit uses, for systems
// without a Windows console. Names, types, layouts and values follow the
// published Windows API so that the toolkit compiles unchanged on both; the
// behaviour lives in api.cpp, on top of the emulated console.
#pragma once

#include <cstdint>

#include "virtual_keys.h"

using BOOL = int;
using CHAR = char;
using WCHAR = std::uint16_t;
using SHORT = std::int16_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LPDWORD = DWORD*;
using HANDLE = void*;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// GetStdHandle takes these as DWORD, as on Windows: (DWORD)-10 and (DWORD)-11.
constexpr DWORD STD_INPUT_HANDLE = static_cast<DWORD>(-10);
// As an unsigned 32-bit value this is 4294967285, so compare it with a DWORD and not with a plain
// -11.
constexpr DWORD STD_OUTPUT_HANDLE = static_cast<DWORD>(-11);
// A macro, because a reinterpret_cast to a pointer cannot initialise a constexpr.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1)))

// A cell as column X and row Y, 16 bits each: callers with wider ints must narrow them, and values
// above 32767 do not fit.
struct COORD {
  SHORT X;
  SHORT Y;
};

// All four edges lie inside the rectangle, so its width is Right - Left + 1.
struct SMALL_RECT {
  SHORT Left;
  SHORT Top;
  SHORT Right;
  SHORT Bottom;
};

// dwSize is the whole buffer in cells, and wAttributes the colours that later writes will use, not
// those of a cell already on the screen.
struct CONSOLE_SCREEN_BUFFER_INFO {
  COORD dwSize;
  COORD dwCursorPosition;
  WORD wAttributes;
  SMALL_RECT srWindow;
  COORD dwMaximumWindowSize;
};

// dwSize is how much of the cell the cursor fills, in percent, and not a number of cells.
struct CONSOLE_CURSOR_INFO {
  DWORD dwSize;
  BOOL bVisible;
};

// Input event kinds (INPUT_RECORD::EventType).
constexpr WORD KEY_EVENT = 0x0001;
constexpr WORD MOUSE_EVENT = 0x0002;
constexpr WORD WINDOW_BUFFER_SIZE_EVENT = 0x0004;
constexpr WORD MENU_EVENT = 0x0008;
constexpr WORD FOCUS_EVENT = 0x0010;

// dwControlKeyState bits.
constexpr DWORD RIGHT_ALT_PRESSED = 0x0001;
// Each constant is a bit of its own, so they combine with | and are tested with &: left Ctrl with
// Shift is 0x0008 | 0x0010 = 0x0018.
constexpr DWORD LEFT_ALT_PRESSED = 0x0002;
constexpr DWORD RIGHT_CTRL_PRESSED = 0x0004;
constexpr DWORD LEFT_CTRL_PRESSED = 0x0008;
constexpr DWORD SHIFT_PRESSED = 0x0010;
constexpr DWORD NUMLOCK_ON = 0x0020;
constexpr DWORD SCROLLLOCK_ON = 0x0040;
constexpr DWORD CAPSLOCK_ON = 0x0080;
constexpr DWORD ENHANCED_KEY = 0x0100;

// One press or release of a key; bKeyDown tells which. wVirtualKeyCode names the key, while uChar
// holds the character it types.
struct KEY_EVENT_RECORD {
  BOOL bKeyDown;
  WORD wRepeatCount;
  WORD wVirtualKeyCode;
  WORD wVirtualScanCode;
  // Both members share the same storage; the calls ending in A go with AsciiChar.
  union {
    WCHAR UnicodeChar;
    CHAR AsciiChar;
  } uChar;
  DWORD dwControlKeyState;
};

struct MOUSE_EVENT_RECORD {
  COORD dwMousePosition;
  DWORD dwButtonState;
  DWORD dwControlKeyState;
  DWORD dwEventFlags;
};

struct WINDOW_BUFFER_SIZE_RECORD {
  COORD dwSize;
};

struct MENU_EVENT_RECORD {
  unsigned int dwCommandId;
};

struct FOCUS_EVENT_RECORD {
  BOOL bSetFocus;
};

// EventType says which member of the union holds the data, so check it before reading one:
// KeyEvent means something only when it is KEY_EVENT.
struct INPUT_RECORD {
  WORD EventType;
  union {
    KEY_EVENT_RECORD KeyEvent;
    MOUSE_EVENT_RECORD MouseEvent;
    WINDOW_BUFFER_SIZE_RECORD WindowBufferSizeEvent;
    MENU_EVENT_RECORD MenuEvent;
    FOCUS_EVENT_RECORD FocusEvent;
  } Event;
};

// Gives INVALID_HANDLE_VALUE, not null, for a number other than the two above.
HANDLE GetStdHandle(DWORD nStdHandle);

BOOL SetConsoleCursorPosition(HANDLE hConsoleOutput, COORD dwCursorPosition);
BOOL SetConsoleTextAttribute(HANDLE hConsoleOutput, WORD wAttributes);
BOOL GetConsoleScreenBufferInfo(HANDLE hConsoleOutput,
                                CONSOLE_SCREEN_BUFFER_INFO* lpConsoleScreenBufferInfo);
// The coordinate names the first cell. The count pointer may be null in the emulation, here and in
// the calls below that have one.
BOOL ReadConsoleOutputCharacterA(HANDLE hConsoleOutput, CHAR* lpCharacter, DWORD nLength,
                                 COORD dwReadCoord, LPDWORD lpNumberOfCharsRead);
BOOL ReadConsoleOutputAttribute(HANDLE hConsoleOutput, WORD* lpAttribute, DWORD nLength,
                                COORD dwReadCoord, LPDWORD lpNumberOfAttrsRead);
BOOL FillConsoleOutputCharacterA(HANDLE hConsoleOutput, CHAR cCharacter, DWORD nLength,
                                 COORD dwWriteCoord, LPDWORD lpNumberOfCharsWritten);
BOOL FillConsoleOutputAttribute(HANDLE hConsoleOutput, WORD wAttribute, DWORD nLength,
                                COORD dwWriteCoord, LPDWORD lpNumberOfAttrsWritten);
BOOL GetConsoleCursorInfo(HANDLE hConsoleOutput, CONSOLE_CURSOR_INFO* lpConsoleCursorInfo);
BOOL SetConsoleCursorInfo(HANDLE hConsoleOutput, const CONSOLE_CURSOR_INFO* lpConsoleCursorInfo);

// Leaves the records in the queue and never waits for one, whereas ReadConsoleInputA removes them
// and waits while input can still come.
BOOL PeekConsoleInputA(HANDLE hConsoleInput, INPUT_RECORD* lpBuffer, DWORD nLength,
                       LPDWORD lpNumberOfEventsRead);
BOOL ReadConsoleInputA(HANDLE hConsoleInput, INPUT_RECORD* lpBuffer, DWORD nLength,
                       LPDWORD lpNumberOfEventsRead);
BOOL WriteConsoleInputA(HANDLE hConsoleInput, const INPUT_RECORD* lpBuffer, DWORD nLength,
                        LPDWORD lpNumberOfEventsWritten);
