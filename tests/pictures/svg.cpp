/*
 * Turns a grid of terminal cells into SVG text and parses that text back into a grid of looks.
 * Writing paints the whole picture in the default background, then for each row adds rectangles
 * for runs of other backgrounds and one text element per visible glyph. Reading finds those
 * elements with regular expressions and divides their pixel positions by the cell size. Both
 * directions share the cell constants and the exact attribute order, so a change to one needs the
 * matching change to the other.
 */
#include "pictures/svg.h"

#include <cstddef>
#include <regex>
#include <stdexcept>

namespace pictures {
namespace {

constexpr int kBaseline = 15;  // from a cell's top
constexpr int kFontSize = 16;

// xterm's sixteen colours.
const char* const kPalette[16] = {
    "#000000", "#cd0000", "#00cd00", "#cdcd00", "#0000ee", "#cd00cd", "#00cdcd", "#e5e5e5",
    "#7f7f7f", "#ff0000", "#00ff00", "#ffff00", "#5c5cff", "#ff00ff", "#00ffff", "#ffffff",
};
// Both defaults are also palette entries, 7 and 0, so a picture cannot tell a default colour from
// that index.
const char* const kDefaultForeground = "#e5e5e5";
const char* const kDefaultBackground = "#000000";

bool blank(const e2e::Cell& cell) { return cell.text.empty() || cell.text == " "; }

// In reverse video the cell's colours are given as seen, so a default
// foreground shows the terminal's background, and the other way round.
std::string fill_of(const e2e::Cell& cell) { return colour_of(cell.fg, !cell.reverse); }
// For a reversed cell with default colours, bg holds the swapped foreground, so this gives #e5e5e5
// and fill_of gives #000000.
std::string background_of(const e2e::Cell& cell) { return colour_of(cell.bg, cell.reverse); }

// Escaping < is also what lets read_svg take everything up to the next < as the glyph.
void append_escaped(std::string& out, const std::string& text) {
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
}

// Works in one pass from left to right, so a decoded & is not read again: &amp;lt; becomes &lt;
// and not <.
std::string unescaped(const std::string& text) {
  static const std::regex entity("&(amp|lt|gt);");
  std::string out;
  std::size_t from = 0;
  for (std::sregex_iterator it(text.begin(), text.end(), entity), end; it != end; ++it) {
    out.append(text, from, static_cast<std::size_t>(it->position()) - from);
    const std::string name = (*it)[1];
    out += name == "amp" ? '&' : name == "lt" ? '<' : '>';
    from = static_cast<std::size_t>(it->position() + it->length());
  }
  return out.append(text, from, std::string::npos);
}

// One glyph per cell: splits UTF-8 into its characters.
std::vector<std::string> characters(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length: 0xE2 lies below 0xF0, so three bytes are taken. Expects
    // well-formed UTF-8.
    const std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}

std::string attribute(int value) { return "\"" + std::to_string(value) + "\""; }

}  // namespace

std::string colour_of(int index, bool foreground) {
  // Both negative markers fall through to the default, so a colour outside the 16 is drawn like
  // the default one.
  if (index >= 0 && index < 16) return kPalette[index];
  return foreground ? kDefaultForeground : kDefaultBackground;
}

std::string to_svg(const e2e::game::Picture& picture) {
  const int rows = static_cast<int>(picture.size());
  // The first row sets the width for all, so rows must be equally long.
  const int cols = rows ? static_cast<int>(picture[0].size()) : 0;
  const int width = cols * kCellWidth;
  const int height = rows * kCellHeight;
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=" + attribute(width) +
                    " height=" + attribute(height) + " viewBox=\"0 0 " + std::to_string(width) +
                    " " + std::to_string(height) +
                    "\" font-family=\"DejaVu Sans Mono, Menlo, Consolas, monospace\" font-size=" +
                    attribute(kFontSize) + ">\n";
  out +=
      "<rect width=\"100%\" height=\"100%\" fill=\"" + std::string(kDefaultBackground) + "\"/>\n";
  for (int row = 0; row < rows; ++row) {
    const auto& cells = picture[static_cast<std::size_t>(row)];
    const auto at = [&](int col) -> const e2e::Cell& {
      return cells[static_cast<std::size_t>(col)];
    };
    // Backgrounds other than the terminal's: one rectangle for each run.
    for (int col = 0; col < cols;) {
      const std::string background = background_of(at(col));
      // Columns 3 to 5 in one colour give end 6, hence x 30 and width 30.
      int end = col + 1;
      while (end < cols && background_of(at(end)) == background) ++end;
      if (background != kDefaultBackground) {
        out += "<rect x=" + attribute(col * kCellWidth) + " y=" + attribute(row * kCellHeight) +
               " width=" + attribute((end - col) * kCellWidth) +
               " height=" + attribute(kCellHeight) + " fill=\"" + background + "\"/>\n";
      }
      col = end;
    }
    // Glyphs: each one placed at its own cell, so that the picture keeps the
    // terminal's grid whatever font draws it.
    for (int col = 0; col < cols; ++col) {
      // Also skips the right half of a double-width character, whose text is empty.
      if (blank(at(col))) continue;
      std::string glyph;
      append_escaped(glyph, at(col).text);
      out += "<text x=" + attribute(col * kCellWidth) +
             " y=" + attribute(row * kCellHeight + kBaseline) + " fill=\"" + fill_of(at(col)) +
             "\">" + glyph + "</text>\n";
    }
  }
  return out + "</svg>\n";
}

Looks read_svg(const std::string& svg) {
  static const std::regex size("<svg [^>]*width=\"(\\d+)\" height=\"(\\d+)\"");
  // The full-size rectangle has no x and a width in percent, so it does not match, and cells
  // without a rectangle keep Look's default background.
  static const std::regex rect(
      "<rect x=\"(\\d+)\" y=\"(\\d+)\" width=\"(\\d+)\" height=\"\\d+\" fill=\"(#[0-9a-f]{6})\"/>");
  static const std::regex text(
      "<text x=\"(\\d+)\" y=\"(\\d+)\" fill=\"(#[0-9a-f]{6})\">([^<]*)</text>");
  std::smatch m;
  if (!std::regex_search(svg, m, size)) throw std::runtime_error("not a picture of a screen");
  const int cols = std::stoi(m[1]) / kCellWidth;
  const int rows = std::stoi(m[2]) / kCellHeight;
  Looks looks(static_cast<std::size_t>(rows), std::vector<Look>(static_cast<std::size_t>(cols)));
  const auto cell = [&](int col, int row) -> Look& {
    if (col < 0 || col >= cols || row < 0 || row >= rows)
      throw std::runtime_error("a cell outside the picture");
    return looks[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
  };
  for (std::sregex_iterator it(svg.begin(), svg.end(), rect), end; it != end; ++it) {
    const int col = std::stoi((*it)[1]) / kCellWidth;
    const int row = std::stoi((*it)[2]) / kCellHeight;
    for (int n = 0; n < std::stoi((*it)[3]) / kCellWidth; ++n)
      cell(col + n, row).background = (*it)[4];
  }
  for (std::sregex_iterator it(svg.begin(), svg.end(), text), end; it != end; ++it) {
    const int col = std::stoi((*it)[1]) / kCellWidth;
    // Undoes the baseline offset: row 2 is written at y 53, and (53 - 15) / 19 is 2 again.
    const int row = (std::stoi((*it)[2]) - kBaseline) / kCellHeight;
    const std::vector<std::string> glyphs = characters(unescaped((*it)[4]));
    for (std::size_t n = 0; n < glyphs.size(); ++n) {
      if (glyphs[n] == " ") continue;
      Look& look = cell(col + static_cast<int>(n), row);
      look.text = glyphs[n];
      look.fill = (*it)[3];
    }
  }
  return looks;
}

std::string svg_prologue(const std::string& svg) {
  // Stops before the newline that ends the background line. Without cells the closing tag marks
  // the end; without that rectangle both searches give npos and the whole text comes back.
  const std::size_t first_cell = svg.find("\n<", svg.find("<rect width=\"100%\""));
  return svg.substr(0, first_cell);
}

}  // namespace pictures
