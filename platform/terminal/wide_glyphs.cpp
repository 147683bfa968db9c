#include "wide_glyphs.h"

#include <array>

#include "emu/cp850.h"

namespace emu::terminal::wide_glyphs {
namespace {

struct StandIn {
  unsigned char byte;
  char shown;
};

// The bytes whose glyph has an ambiguous width (Unicode's EastAsianWidth
// "A" among code page 850's glyphs), each with its stand-in: letters
// without their marks, box drawing as its lines and corners, blocks and
// shades as '#', arrows as their points, other signs as what they look
// most like; the mover (¤) as '@', its shield (ø) as 'o'.
constexpr StandIn kStandIns[] = {
    {3, '*'},     // ♥
    {5, '*'},     // ♣
    {6, '*'},     // ♠
    {7, '*'},     // •
    {9, 'o'},     // ○
    {11, '*'},    // ♂
    {12, '*'},    // ♀
    {13, '*'},    // ♪
    {18, '|'},    // ↕
    {20, 'P'},    // ¶
    {21, 'S'},    // §
    {24, '^'},    // ↑
    {25, 'v'},    // ↓
    {26, '>'},    // →
    {27, '<'},    // ←
    {28, 'L'},    // ∟
    {29, '-'},    // ↔
    {30, '^'},    // ▲
    {31, 'v'},    // ▼
    {129, 'u'},   // ü
    {130, 'e'},   // é
    {133, 'a'},   // à
    {136, 'e'},   // ê
    {138, 'e'},   // è
    {141, 'i'},   // ì
    {145, 'a'},   // æ
    {146, 'A'},   // Æ
    {149, 'o'},   // ò
    {151, 'u'},   // ù
    {155, 'o'},   // ø
    {157, 'O'},   // Ø
    {158, 'x'},   // ×
    {160, 'a'},   // á
    {161, 'i'},   // í
    {162, 'o'},   // ó
    {163, 'u'},   // ú
    {166, 'a'},   // ª
    {167, 'o'},   // º
    {168, '?'},   // ¿
    {169, 'R'},   // ®
    {171, '%'},   // ½
    {172, '%'},   // ¼
    {173, '!'},   // ¡
    {177, '#'},   // ▒
    {178, '#'},   // ▓
    {179, '|'},   // │
    {180, '+'},   // ┤
    {185, '+'},   // ╣
    {186, '|'},   // ║
    {187, '+'},   // ╗
    {188, '+'},   // ╝
    {191, '+'},   // ┐
    {192, '+'},   // └
    {193, '+'},   // ┴
    {194, '+'},   // ┬
    {195, '+'},   // ├
    {196, '-'},   // ─
    {197, '+'},   // ┼
    {200, '+'},   // ╚
    {201, '+'},   // ╔
    {202, '+'},   // ╩
    {203, '+'},   // ╦
    {204, '+'},   // ╠
    {205, '='},   // ═
    {206, '+'},   // ╬
    {207, '@'},   // ¤
    {208, 'd'},   // ð
    {209, 'D'},   // Ð
    {213, 'i'},   // ı
    {217, '+'},   // ┘
    {218, '+'},   // ┌
    {219, '#'},   // █
    {220, '#'},   // ▄
    {223, '#'},   // ▀
    {225, 's'},   // ß
    {231, 'p'},   // þ
    {232, 'P'},   // Þ
    {239, '\''},  // ´
    {241, '+'},   // ±
    {243, '%'},   // ¾
    {244, 'P'},   // ¶
    {245, 'S'},   // §
    {246, '/'},   // ÷
    {247, ','},   // ¸
    {248, 'o'},   // °
    {249, '"'},   // ¨
    {250, '.'},   // ·
    {251, '1'},   // ¹
    {252, '3'},   // ³
    {253, '2'},   // ²
    {254, '#'},   // ■
};

constexpr std::array<char, 256> by_byte() {
  std::array<char, 256> table{};
  for (const StandIn& s : kStandIns) table[s.byte] = s.shown;
  return table;
}
constexpr std::array<char, 256> kByByte = by_byte();

}  // namespace

bool ambiguous(unsigned char byte) { return kByByte[byte] != 0; }

std::string_view narrow(unsigned char byte) {
  if (!ambiguous(byte)) return cp850_utf8(byte);
  return std::string_view(&kByByte[byte], 1);
}

}  // namespace emu::terminal::wide_glyphs
