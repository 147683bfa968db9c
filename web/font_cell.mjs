// The page's cell, read from the font itself: one advance of the monospaced
// font wide and one line of it high at the grid's own size, 16 px, ascent
// and descent each rounded to whole pixels as the browsers lay out a line
// of it. The page sizes its grid from these numbers, so that it need not
// measure text on its first frame (measuring asks the browser for fonts).
//
//   node font_cell.mjs font.ttf out.js
import { readFileSync, writeFileSync } from 'node:fs';

const SIZE = 16;

// The font's tables by their tags: where each begins, from its directory.
function tables(font) {
  const found = new Map();
  const count = font.readUInt16BE(4);
  for (let i = 0; i < count; ++i) {
    const entry = 12 + 16 * i;
    found.set(font.toString('latin1', entry, entry + 4), font.readUInt32BE(entry + 8));
  }
  return found;
}

function cellOf(font) {
  const at = tables(font);
  for (const tag of ['head', 'hhea', 'post']) if (!at.has(tag)) throw new Error(`the font has no ${tag} table`);
  if (font.readUInt32BE(at.get('post') + 12) === 0) throw new Error('the font is not monospaced');
  const unitsPerEm = font.readUInt16BE(at.get('head') + 18);
  const ascender = font.readInt16BE(at.get('hhea') + 4);
  const descender = font.readInt16BE(at.get('hhea') + 6);
  const advance = font.readUInt16BE(at.get('hhea') + 10); // the widest: every glyph's
  const px = (units) => (units * SIZE) / unitsPerEm;
  return { w: px(advance), h: Math.round(px(ascender)) + Math.round(px(-descender)) };
}

const [fontFile, out] = process.argv.slice(2);
const cell = cellOf(readFileSync(fontFile));
writeFileSync(out, `// The grid's cell at ${SIZE} px, from the page's font (web/font_cell.mjs).\nvar PAGE_CELL = ${JSON.stringify(cell)};\n`);
