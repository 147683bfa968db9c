// The toolkit's named constants: the sixteen console colours, the glyphs the
// game draws with (one byte each, named after their look in code page 850)
// and the virtual-key codes of the keys it knows by name.
#pragma once

// Colour numbers of the console palette; an attribute is
// foreground + 16 * background.
enum KLEUR {
  ZWART = 0,
  BLAUW = 1,
  GROEN = 2,
  CYAAN = 3,
  ROOD = 4,
  MAGENTA = 5,
  BRUIN = 6,
  LICHTGRIJS = 7,
  DONKERGRIJS = 8,
  LICHTBLAUW = 9,
  LICHTGROEN = 10,
  LICHTCYAAN = 11,
  LICHTROOD = 12,
  LICHTMAGENTA = 13,
  GEEL = 14,
  WIT = 15
};

// Glyphs. Where plain char is signed, a code above 127 is held as the code
// minus 256; a glyph written and read back compares equal either way.
constexpr char SCHILDPAD = static_cast<char>(207);
constexpr char SCHILD = static_cast<char>(155);
constexpr char COPYRIGHT = static_cast<char>(184);
constexpr char TILDE = static_cast<char>(126);
constexpr char PIJLKNOP_RECHTS = static_cast<char>(16);
constexpr char PIJLKNOP_LINKS = static_cast<char>(17);
constexpr char PIJLKNOP_BOVEN = static_cast<char>(30);
constexpr char PIJLKNOP_ONDER = static_cast<char>(31);
constexpr char PIJLTJE_RECHTS = static_cast<char>(26);
constexpr char PIJLTJE_LINKS = static_cast<char>(27);
constexpr char PIJLTJE_BOVEN = static_cast<char>(24);
constexpr char PIJLTJE_ONDER = static_cast<char>(25);
constexpr char PIJLTJE_LINKS_RECHTS = static_cast<char>(29);
constexpr char PIJLTJE_BOVEN_ONDER = static_cast<char>(18);
constexpr char BLOK1 = static_cast<char>(176);
constexpr char BLOK2 = static_cast<char>(177);
constexpr char BLOK3 = static_cast<char>(178);
constexpr char BLOK4 = static_cast<char>(219);

// Virtual-key codes. A letter key gives the code of its capital (65 to 90)
// and a main-keyboard digit key the code of its digit (48 to 57), whatever
// the state of Shift or Caps Lock; those have no names here.
constexpr int TOETS_ESCAPE = 27;
constexpr int TOETS_RETURN = 13;
constexpr int TOETS_ENTER = 13;
constexpr int TOETS_SPATIE = 32;
constexpr int TOETS_TAB = 9;
constexpr int TOETS_SHIFT = 16;
constexpr int TOETS_CONTROL = 17;
constexpr int TOETS_ALT = 18;
constexpr int TOETS_SHIFT_LOCK = 20;
constexpr int TOETS_NUM_LOCK = 144;
constexpr int TOETS_BACKSPACE = 8;
constexpr int TOETS_DELETE = 46;
constexpr int TOETS_INSERT = 45;
constexpr int TOETS_LINKS = 37;
constexpr int TOETS_OP = 38;
constexpr int TOETS_RECHTS = 39;
constexpr int TOETS_NEER = 40;
constexpr int TOETS_PAGE_UP = 33;
constexpr int TOETS_PAGE_DOWN = 34;
constexpr int TOETS_END = 35;
constexpr int TOETS_HOME = 36;
constexpr int TOETS_WINDOWS = 91;
constexpr int TOETS_PROPERTIES = 93;
constexpr int TOETS_NUM_0 = 96;
constexpr int TOETS_NUM_1 = 97;
constexpr int TOETS_NUM_2 = 98;
constexpr int TOETS_NUM_3 = 99;
constexpr int TOETS_NUM_4 = 100;
constexpr int TOETS_NUM_5 = 101;
constexpr int TOETS_NUM_6 = 102;
constexpr int TOETS_NUM_7 = 103;
constexpr int TOETS_NUM_8 = 104;
constexpr int TOETS_NUM_9 = 105;
constexpr int TOETS_NUM_PUNT = 110;
constexpr int TOETS_NUM_MAAL = 106;
constexpr int TOETS_NUM_PLUS = 107;
constexpr int TOETS_NUM_MIN = 109;
constexpr int TOETS_NUM_DELING = 111;
constexpr int TOETS_F1 = 112;
constexpr int TOETS_F2 = 113;
constexpr int TOETS_F3 = 114;
constexpr int TOETS_F4 = 115;
constexpr int TOETS_F5 = 116;
constexpr int TOETS_F6 = 117;
constexpr int TOETS_F7 = 118;
constexpr int TOETS_F8 = 119;
constexpr int TOETS_F9 = 120;
constexpr int TOETS_F10 = 121;
constexpr int TOETS_F11 = 122;
constexpr int TOETS_F12 = 123;
