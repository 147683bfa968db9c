// A program of random calls of the toolkit's own functions, the same on
// every console it is built for: from a seed, a sequence of ga_naar (both
// forms), set_kleur, characters, strings, numbers and line ends through
// std::cout, get_karakter and the colour readers (both forms), wis,
// toon_cursor, verstop_cursor and verstop_cursor_oud, and get_toetscode
// after key records written into the input queue; the arguments at the
// edges the game reaches and beyond (cells of the field, the buffer's edges
// and outside it; every colour pair and some past them; every byte, the
// glyph constants among them). Per step what it returned, and now and then
// the cursor and attribute the steps left; after the last step the end state
// of program.h. Jobs and the report as in program.h.
#include <climits>
#include <iostream>

#include "console/console.h"
#include "program.h"
#include "support/glyphs.h"

namespace {

using fidelity::describe;
using fidelity::pick_coordinate;
using fidelity::Report;
using fidelity::Rng;
using fidelity::Size;

enum class Op {
  GaNaar,
  GaNaarPunt,
  SetKleur,
  Teken,
  Tekst,
  Getal,
  Endl,
  GetKarakter,
  GetKarakterPunt,
  Voorgrond,
  VoorgrondPunt,
  Achtergrond,
  AchtergrondPunt,
  Wis,
  ToonCursor,
  VerstopCursor,
  VerstopCursorOud,
  Toetsen,
  Toetscode,
  ToetscodeTotNul,
  BufferInfo,
  CursorInfo,
};

struct Step {
  Op op = Op::BufferInfo;
  int x = 0, y = 0;                   // a cell, or foreground and background
  std::string bytes;                  // Teken, Tekst
  bool c_string = false;              // Tekst: as a C string, or as a std::string
  int number = 0;                     // Getal
  std::vector<INPUT_RECORD> records;  // Toetsen
};

const int kKeys[] = {TOETS_ESCAPE,
                     TOETS_RETURN,
                     TOETS_SPATIE,
                     TOETS_TAB,
                     TOETS_SHIFT,
                     TOETS_CONTROL,
                     TOETS_ALT,
                     TOETS_SHIFT_LOCK,
                     TOETS_NUM_LOCK,
                     TOETS_BACKSPACE,
                     TOETS_DELETE,
                     TOETS_INSERT,
                     TOETS_LINKS,
                     TOETS_OP,
                     TOETS_RECHTS,
                     TOETS_NEER,
                     TOETS_PAGE_UP,
                     TOETS_PAGE_DOWN,
                     TOETS_END,
                     TOETS_HOME,
                     TOETS_WINDOWS,
                     TOETS_NUM_0,
                     TOETS_NUM_9,
                     TOETS_NUM_PUNT,
                     TOETS_F1,
                     TOETS_F12,
                     'A',
                     'Z',
                     'Q',
                     'S',
                     '0',
                     '9'};

// The game's field and legend box, their frames, the buffer's edges and
// beyond.
void pick_cell(Rng& rng, Size size, int& x, int& y) {
  const std::uint32_t r = rng.below(100);
  if (r < 30) {
    x = rng.between(10, 60);
    y = rng.between(12, 30);
  } else if (r < 40) {
    x = rng.percent(50) ? (rng.percent(50) ? 10 : 60) : rng.between(10, 60);
    y = rng.percent(50) ? (rng.percent(50) ? 12 : 30) : rng.between(12, 30);
  } else if (r < 45) {
    x = rng.between(5, 65);
    y = rng.between(3, 8);
  } else {
    x = pick_coordinate(rng, size.width);
    y = pick_coordinate(rng, size.height);
  }
}

char pick_byte(Rng& rng) {
  static const char controls[] = {'\r', '\n', '\b', '\t', '\a'};
  const std::uint32_t r = rng.below(100);
  if (r < 35) {
    // Every glyph, or a space.
    const std::uint32_t g = rng.below(sizeof kAllGlyphs + 1);
    return g < sizeof kAllGlyphs ? kAllGlyphs[g] : ' ';
  }
  if (r < 45) return controls[rng.below(sizeof controls)];
  if (r < 65) return static_cast<char>(rng.between(' ', '~'));
  return static_cast<char>(rng.below(256));
}

INPUT_RECORD pick_record(Rng& rng) {
  INPUT_RECORD r;
  std::memset(&r, 0, sizeof r);
  const std::uint32_t kind = rng.below(100);
  if (kind < 80) {
    r.EventType = KEY_EVENT;
    KEY_EVENT_RECORD& k = r.Event.KeyEvent;
    k.bKeyDown = rng.percent(50) ? TRUE : FALSE;
    k.wRepeatCount = static_cast<WORD>(rng.below(3));
    const std::uint32_t v = rng.below(100);
    k.wVirtualKeyCode = static_cast<WORD>(v < 60 ? kKeys[rng.below(sizeof kKeys / sizeof kKeys[0])]
                                          : v < 90 ? rng.below(256)
                                                   : rng.below(0x10000));
    k.wVirtualScanCode = static_cast<WORD>(rng.below(128));
    k.uChar.AsciiChar = static_cast<CHAR>(
        rng.percent(50) ? static_cast<int>(k.wVirtualKeyCode & 0xFF) : rng.between(0, 255));
    // Ctrl+C pressed ends the program where input is processed, as it is by
    // default on Windows: never pressed here.
    if (k.bKeyDown && k.uChar.AsciiChar == 3) k.uChar.AsciiChar = 'c';
    k.dwControlKeyState = static_cast<DWORD>(rng.percent(70) ? 0 : rng.below(0x200));
  } else if (kind < 87) {
    r.EventType = MOUSE_EVENT;
    MOUSE_EVENT_RECORD& m = r.Event.MouseEvent;
    m.dwMousePosition =
        COORD{static_cast<SHORT>(rng.below(100)), static_cast<SHORT>(rng.below(50))};
    m.dwButtonState = static_cast<DWORD>(rng.below(8));
    m.dwEventFlags = static_cast<DWORD>(rng.below(16));
  } else if (kind < 94) {
    r.EventType = FOCUS_EVENT;
    r.Event.FocusEvent.bSetFocus = rng.percent(50) ? TRUE : FALSE;
  } else {
    r.EventType = WINDOW_BUFFER_SIZE_EVENT;
    r.Event.WindowBufferSizeEvent.dwSize =
        COORD{static_cast<SHORT>(rng.below(200)), static_cast<SHORT>(rng.below(100))};
  }
  return r;
}

std::vector<Step> generate(std::uint64_t seed, Size size, int count) {
  Rng rng(seed * 0x100000001B3ull + 0x7001);
  std::vector<Step> steps;
  static const Op cells[] = {Op::GaNaar,          Op::GaNaarPunt,     Op::GetKarakter,
                             Op::GetKarakterPunt, Op::Voorgrond,      Op::VoorgrondPunt,
                             Op::Achtergrond,     Op::AchtergrondPunt};
  for (int i = 0; i < count; ++i) {
    Step s;
    const std::uint32_t r = rng.below(100);
    if (r < 14) {
      s.op = rng.percent(50) ? Op::GaNaar : Op::GaNaarPunt;
      pick_cell(rng, size, s.x, s.y);
    } else if (r < 30) {
      s.op = cells[2 + rng.below(6)];
      pick_cell(rng, size, s.x, s.y);
    } else if (r < 40) {
      s.op = Op::SetKleur;
      if (rng.percent(90)) {
        s.x = rng.between(0, 15);
        s.y = rng.between(0, 15);
      } else {
        s.x = rng.between(-16, 40);
        s.y = rng.percent(50) ? rng.between(-2, 20) : rng.between(0, 4095);
      }
    } else if (r < 56) {
      s.op = Op::Teken;
      s.bytes.push_back(rng.percent(80) ? pick_byte(rng) : static_cast<char>(rng.below(256)));
    } else if (r < 64) {
      s.op = Op::Tekst;
      s.c_string = rng.percent(50);
      const int n = rng.between(1, 40);
      for (int j = 0; j < n; ++j) {
        char c = pick_byte(rng);
        s.bytes.push_back(s.c_string && c == '\0' ? 'x' : c);  // a C string ends at its first 0
      }
    } else if (r < 67) {
      s.op = Op::Getal;
      const std::uint32_t k = rng.below(10);
      s.number = k < 6    ? rng.between(0, 999)
                 : k < 8  ? rng.between(-99999, 99999)
                 : k == 8 ? INT_MIN
                          : INT_MAX;
    } else if (r < 69) {
      s.op = Op::Endl;
    } else if (r < 73) {
      s.op = Op::Wis;
    } else if (r < 79) {
      static const Op cursor[] = {Op::ToonCursor, Op::VerstopCursor, Op::VerstopCursorOud};
      s.op = cursor[rng.below(3)];
    } else if (r < 86) {
      s.op = Op::Toetsen;
      const int n = rng.between(1, 4);
      for (int j = 0; j < n; ++j) s.records.push_back(pick_record(rng));
    } else if (r < 89) {
      s.op = Op::Toetscode;
    } else if (r < 93) {
      s.op = Op::ToetscodeTotNul;
    } else if (r < 97) {
      s.op = Op::BufferInfo;
    } else {
      s.op = Op::CursorInfo;
    }
    steps.push_back(std::move(s));
  }
  return steps;
}

class Program : public fidelity::Console {
 public:
  using Console::Console;

  void run(Report& r, int i, const Step& s) {
    switch (s.op) {
      case Op::GaNaar:
        ga_naar(s.x, s.y);
        r.add("%d ga_naar(%d,%d)", i, s.x, s.y);
        break;
      case Op::GaNaarPunt:
        ga_naar(Punt(s.x, s.y));
        r.add("%d ga_naar({%d,%d})", i, s.x, s.y);
        break;
      case Op::SetKleur:
        set_kleur(s.x, s.y);
        r.add("%d set_kleur(%d,%d)", i, s.x, s.y);
        break;
      case Op::Teken:
        std::cout << s.bytes[0];
        std::cout.flush();
        write(r, i, "bytes", s.bytes);
        break;
      case Op::Tekst:
        if (s.c_string)
          std::cout << s.bytes.c_str();
        else
          std::cout << s.bytes;
        std::cout.flush();
        write(r, i, "string", s.bytes);
        break;
      case Op::Getal: {
        std::cout << s.number;
        std::cout.flush();
        char text[16];
        std::snprintf(text, sizeof text, "%d", s.number);
        write(r, i, "number", text);
        break;
      }
      case Op::Endl:
        std::cout << std::endl;
        write(r, i, "endl", "\n");
        break;
      case Op::GetKarakter:
        r.add("%d get_karakter(%d,%d) = %d", i, s.x, s.y, get_karakter(s.x, s.y));
        break;
      case Op::GetKarakterPunt:
        r.add("%d get_karakter({%d,%d}) = %d", i, s.x, s.y, get_karakter(Punt(s.x, s.y)));
        break;
      case Op::Voorgrond:
        r.add("%d get_voorgrondkleur(%d,%d) = %d", i, s.x, s.y, get_voorgrondkleur(s.x, s.y));
        break;
      case Op::VoorgrondPunt:
        r.add("%d get_voorgrondkleur({%d,%d}) = %d", i, s.x, s.y,
              get_voorgrondkleur(Punt(s.x, s.y)));
        break;
      case Op::Achtergrond:
        r.add("%d get_achtergrondkleur(%d,%d) = %d", i, s.x, s.y, get_achtergrondkleur(s.x, s.y));
        break;
      case Op::AchtergrondPunt:
        r.add("%d get_achtergrondkleur({%d,%d}) = %d", i, s.x, s.y,
              get_achtergrondkleur(Punt(s.x, s.y)));
        break;
      case Op::Wis:
        wis();
        r.add("%d wis()", i);
        break;
      case Op::ToonCursor:
        toon_cursor();
        r.add("%d toon_cursor()", i);
        break;
      case Op::VerstopCursor:
        verstop_cursor();
        r.add("%d verstop_cursor()", i);
        break;
      case Op::VerstopCursorOud:
        verstop_cursor_oud();
        r.add("%d verstop_cursor_oud()", i);
        break;
      case Op::Toetsen: {
        // The toolkit only reads the queue: the records go in by the raw
        // call, reported as the call programs report it.
        DWORD n = 0xDEADBEEF;
        const BOOL ok =
            WriteConsoleInputA(in_, s.records.data(), static_cast<DWORD>(s.records.size()), &n);
        r.add("%d WriteConsoleInputA(", i);
        for (const INPUT_RECORD& rec : s.records) describe(r, rec);
        r.add(" ) = %d n=%" PRIu32, ok, static_cast<std::uint32_t>(n));
        break;
      }
      case Op::Toetscode:
        r.add("%d get_toetscode = %d", i, get_toetscode());
        break;
      case Op::ToetscodeTotNul: {
        r.add("%d get_toetscode-tot-0 =", i);
        for (int k = 0; k < 64; ++k) {
          const int code = get_toetscode();
          r.add(" %d", code);
          if (code == 0) break;
        }
        break;
      }
      case Op::BufferInfo:
        r.add("%d GetConsoleScreenBufferInfo", i);
        buffer_info(r);
        break;
      case Op::CursorInfo:
        r.add("%d GetConsoleCursorInfo", i);
        cursor_info(r);
        break;
    }
    r.add("\n");
  }

 private:
  // Output through the stream, reported as the call programs report theirs.
  static void write(Report& r, int i, const char* kind, const std::string& bytes) {
    r.add("%d WriteStdout(%s ", i, kind);
    r.hex_bytes(reinterpret_cast<const unsigned char*>(bytes.data()),
                static_cast<std::uint32_t>(bytes.size()));
    r.add(") good=%d", std::cout.good() ? 1 : 0);
  }
};

}  // namespace

int main(int argc, char** argv) {
  // The toolkit readied standard output before main, as for the game.
  return fidelity::run_jobs<Program>(argc, argv, generate);
}
