// What the page's tests and figures share: Debian's Chromium driven by
// Playwright, a plain static server for a site folder, and the console read
// back from the page's own grid cell by cell.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createReadStream, existsSync, readFileSync, readdirSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize } from 'node:path';
import { chromium } from 'playwright-core';

// Chromium from the setting, else from the search path.
export function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {
      // not this one
    }
  }
  throw new Error('no Chromium found: install it (Debian: chromium) or set CHROMIUM');
}

export async function launch() {
  return chromium.launch({
    executablePath: chromiumPath(),
    // This machine's network is closed: no connections of the browser's own.
    args: [
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
}

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.woff2': 'font/woff2',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.txt': 'text/plain; charset=utf-8',
};

// Serves a folder on a free loopback port, with no special headers.
export async function serve(folder) {
  const server = createServer((req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname));
    let file = join(folder, path);
    if (!file.startsWith(folder)) file = folder;
    if (existsSync(file) && statSync(file).isDirectory()) file = join(file, 'index.html');
    if (!existsSync(file)) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[extname(file)] || 'application/octet-stream' });
    createReadStream(file).pipe(res);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() };
}

// A page that keeps what the browser's console said, errors and warnings
// apart, and any error the page raised.
export async function openPage(browser, url) {
  const page = await browser.newPage({ viewport: { width: 1000, height: 760 } });
  const problems = [];
  const logged = [];
  page.on('console', (m) => {
    if (m.type() === 'error' || m.type() === 'warning') problems.push(`${m.type()}: ${m.text()}`);
    logged.push({ type: m.type(), text: m.text() });
  });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  // Every file the page asks for must come from its own folder.
  const origin = new URL(url);
  const folder = origin.href.slice(0, origin.href.lastIndexOf('/') + 1);
  page.on('request', (r) => {
    const asked = r.url();
    if (!asked.startsWith(folder) && !asked.startsWith('data:'))
      problems.push(`a request outside the site: ${asked}`);
  });
  await page.goto(url);
  return { page, problems, logged };
}

// The Windows console's colours, by the numbers the page gives them.
export const ZWART = 0;
export const LICHTGRIJS = 7;
export const LICHTGROEN = 10;
export const LICHTROOD = 12;
export const GEEL = 14;
export const WIT = 15;

export const BLOK = '\u2593';
export const TILDE = '~';
export const SCHILD = '\u00f8';
export const SCHILDPAD = '\u00a4';
export const BEDANKT = 'bedankt voor het meespelen';

// A number the page shares with the game, from its one home, the header the
// build writes the page's copy from.
function shared(name) {
  const header = readFileSync(new URL('../../platform/web/page_boundary.h', import.meta.url), 'utf8');
  const found = header.match(new RegExp(`^constexpr int ${name} = ([0-9]+);$`, 'm'));
  if (!found) throw new Error(`platform/web/page_boundary.h names no ${name}`);
  return Number(found[1]);
}

export const COLS = shared('kPageCols');
export const ROWS = shared('kPageRows');
export const LEGENDE = { left: 5, top: 3, right: 65, bottom: 8 };
export const SPEELVELD = { left: 10, top: 12, right: 60, bottom: 30 };
export const STARTS = [
  { col: 11, row: 13, kleur: GEEL },
  { col: 20, row: 22, kleur: LICHTROOD },
];
export const LEGENDE_REGELS = [
  'Legende:',
  '   beweeg het ventje dmv de pijltjestoetsen',
  '   laat het stilstaan dmv de spatiebalk',
  '   stop het spel met escape',
];

export function onFrame(box, col, row) {
  return (
    col >= box.left &&
    col <= box.right &&
    row >= box.top &&
    row <= box.bottom &&
    (col === box.left || col === box.right || row === box.top || row === box.bottom)
  );
}

export function inside(box, col, row) {
  return col > box.left && col < box.right && row > box.top && row < box.bottom;
}

// Every cell the page shows: its character, and its colours as the
// Windows console's numbers.
export async function readScreen(page) {
  return JSON.parse(await page.evaluate(screenJson));
}

// In the page: every cell of window.pageScreen, as one string (a driver is
// slow at thousands of small objects); null before the page has a grid.
export function screenJson() {
  const screen = window.pageScreen;
  if (!screen) return null;
  const rows = [];
  for (let y = 0; y < screen.rows; ++y) {
    const row = [];
    for (let x = 0; x < screen.cols; ++x) {
      const c = screen.cell(x, y);
      row.push({ ch: c.char, fg: c.fg, bg: c.bg });
    }
    rows.push(row);
  }
  return JSON.stringify(rows);
}

// Where the rows of text the page shows differ from window.pageScreen:
// each cell's glyph at its place in its row, and the colours of each that
// is not blank (a blank shows no foreground), as the Windows console's.
export async function shownProblems(page) {
  return page.evaluate(shownDifferences);
}

// In the page: the differences shownProblems reports, a line each.
export function shownDifferences() {
  const palette = [
    '#000000', '#000080', '#008000', '#008080', '#800000', '#800080', '#808000', '#c0c0c0',
    '#808080', '#0000ff', '#00ff00', '#00ffff', '#ff0000', '#ff00ff', '#ffff00', '#ffffff',
  ].map((hex) => `rgb(${[1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16)).join(', ')})`);
  const colour = (css) => (css === 'rgba(0, 0, 0, 0)' ? 0 : palette.indexOf(css));
  const screen = window.pageScreen;
  const rows = document.querySelectorAll('#scherm > div');
  const problems = [];
  if (rows.length !== screen.rows) return [`${rows.length} rows shown`];
  rows.forEach((row, y) => {
    const cells = [];
    for (const span of row.children) {
      const look = getComputedStyle(span);
      for (const ch of span.textContent) cells.push({ ch, fg: colour(look.color), bg: colour(look.backgroundColor) });
    }
    if (cells.length !== screen.cols) problems.push(`row ${y}: ${cells.length} cells`);
    cells.slice(0, screen.cols).forEach((shown, x) => {
      const c = screen.cell(x, y);
      const fg = c.char === ' ' ? shown.fg : c.fg;
      if (shown.ch !== c.char || shown.fg !== fg || shown.bg !== c.bg)
        problems.push(`${x},${y}: shown ${JSON.stringify(shown)}, the grid ${JSON.stringify(c)}`);
    });
  });
  return problems;
}

// The four directions, with the yellow mover's arrow and the red mover's
// letter for each (as the key's value: 'f', not KeyF).
export const DIRECTIONS = [
  { d: { col: 1, row: 0 }, arrow: 'ArrowRight', letter: 'f' },
  { d: { col: 0, row: 1 }, arrow: 'ArrowDown', letter: 'c' },
  { d: { col: -1, row: 0 }, arrow: 'ArrowLeft', letter: 's' },
  { d: { col: 0, row: -1 }, arrow: 'ArrowUp', letter: 'e' },
];

// A direction whose first cell from `at` is free (a blank or a bonus).
export function freeDirection(screen, at) {
  return (
    DIRECTIONS.find((o) => {
      const c = screen[at.row + o.d.row][at.col + o.d.col];
      return c.ch === ' ' || c.ch === TILDE;
    }) ?? DIRECTIONS[0]
  );
}

// Each cell against the layout: the legend box and its lines, the field's
// frame, inside it only obstacles, bonuses, blanks and the two movers;
// nothing anywhere else.
export function boardProblems(screen) {
  const problems = [];
  let blokken = 0;
  let bonussen = 0;
  for (let row = 0; row < ROWS; ++row) {
    for (let col = 0; col < COLS; ++col) {
      const c = screen[row][col];
      const at = `(${col}, ${row})`;
      if (c.bg !== ZWART) problems.push(`${at} not on black`);
      if (onFrame(LEGENDE, col, row) || onFrame(SPEELVELD, col, row)) {
        if (c.ch !== BLOK || c.fg !== WIT) problems.push(`${at} frame: ${c.ch} in ${c.fg}`);
      } else if (inside(SPEELVELD, col, row)) {
        const start = STARTS.find((s) => s.col === col && s.row === row);
        if (start) {
          if (c.ch !== SCHILDPAD || c.fg !== start.kleur) problems.push(`${at} mover: ${c.ch}`);
        } else if (c.ch === BLOK) {
          ++blokken;
          if (c.fg !== WIT) problems.push(`${at} obstacle in ${c.fg}`);
        } else if (c.ch === TILDE) {
          ++bonussen;
          if (c.fg !== LICHTGROEN) problems.push(`${at} bonus in ${c.fg}`);
        } else if (c.ch !== ' ') {
          problems.push(`${at} in the field: ${c.ch}`);
        }
      } else if (!inside(LEGENDE, col, row) && c.ch !== ' ') {
        problems.push(`${at} outside the boxes: ${c.ch}`);
      }
    }
  }
  LEGENDE_REGELS.forEach((regel, i) => {
    const row = LEGENDE.top + 1 + i;
    const shown = text(screen, LEGENDE.left + 1, row, LEGENDE.right - LEGENDE.left - 1);
    const expected = `${' '.repeat(8 - LEGENDE.left - 1)}${regel}`.padEnd(shown.length);
    if (shown !== expected) problems.push(`legend row ${row}: "${shown.trimEnd()}"`);
    for (let col = 8; col < 8 + regel.length; ++col)
      if (screen[row][col].ch !== ' ' && screen[row][col].fg !== WIT)
        problems.push(`legend (${col}, ${row}) in ${screen[row][col].fg}`);
  });
  // The movers' start cells may have held an item, which their blinks erased.
  if (blokken > 30 || bonussen > 15 || blokken + bonussen < 43)
    problems.push(`${blokken} obstacles and ${bonussen} bonuses`);
  return { problems, blokken, bonussen };
}

export function text(screen, col, row, length) {
  return screen[row]
    .slice(col, col + length)
    .map((c) => c.ch)
    .join('');
}

export function dump(screen) {
  return screen.map((row) => row.map((c) => c.ch).join('')).join('\n');
}

// Where the mover of this colour is in the field, if it shows.
export function mover(screen, kleur) {
  for (let row = SPEELVELD.top + 1; row < SPEELVELD.bottom; ++row)
    for (let col = SPEELVELD.left + 1; col < SPEELVELD.right; ++col) {
      const c = screen[row][col];
      if ((c.ch === SCHILDPAD || c.ch === SCHILD) && c.fg === kleur) return { col, row };
    }
  return null;
}

export async function waitFor(page, test, timeoutMs = 10000, stepMs = 25) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const screen = await readScreen(page);
    if (test(screen)) return screen;
    if (Date.now() > end) return null;
    await page.waitForTimeout(stepMs);
  }
}

// Waits, in the page itself so that no frame is missed, until the cell
// shows this character in this colour.
export async function waitForCell(page, col, row, ch, fg, timeoutMs = 10000) {
  return page
    .waitForFunction(
      ([col, row, ch, fg]) => {
        const cell = window.pageScreen?.cell(col, row);
        return cell && cell.char === ch && cell.fg === fg;
      },
      [col, row, ch, fg],
      { polling: 5, timeout: timeoutMs }
    )
    .then(
      () => true,
      () => false
    );
}

// Both movers stand at their start cells after their blinks: play begins.
// The red mover blinks last, five times 200 ms, half of each as itself;
// once it has stood as itself for longer than that half, its blink is over.
// Looked for in the page, and without waiting to see the blink itself,
// which a page loaded late on a busy machine may have shown already.
export async function waitForPlay(page, timeoutMs = 20000) {
  const standing = await page
    .waitForFunction(
      ([starts, schildpad]) => {
        const now = performance.now();
        const all = starts.every((st) => {
          const c = window.pageScreen?.cell(st.col, st.row);
          return c && c.char === schildpad && c.fg === st.kleur;
        });
        if (!all) window.standingSince = undefined;
        else if (window.standingSince === undefined) window.standingSince = now;
        return all && now - window.standingSince >= 300;
      },
      [STARTS, SCHILDPAD],
      { polling: 5, timeout: timeoutMs }
    )
    .then(
      () => true,
      () => false
    );
  return standing ? readScreen(page) : null;
}

export function closingShown(screen) {
  return text(screen, 14, 23, BEDANKT.length) === BEDANKT;
}

// The exit status the page reports once the program has ended.
export async function exitStatus(page, timeoutMs = 10000) {
  await page.waitForFunction(() => document.body.dataset.exitStatus !== undefined, null, {
    timeout: timeoutMs,
  });
  return Number(await page.evaluate(() => document.body.dataset.exitStatus));
}

// Escape pressed and let go: the closing screen comes, and the page reports
// status 0.
export async function escapeEndsTheGame(page) {
  await page.keyboard.down('Escape');
  await page.keyboard.up('Escape');
  assert.ok(await waitFor(page, closingShown, 5000), dump(await readScreen(page)));
  assert.equal(await exitStatus(page), 0);
}

// In the page: from now on, after each frame the game draws, when it was
// drawn and where each mover of these colours stands (null where it does
// not show), in window.pagePasses. While a mover walks, every pass draws
// a frame.
export function recordPasses({ kleuren, field, glyphs }) {
  const find = (kleur) => {
    for (let row = field.top + 1; row < field.bottom; ++row)
      for (let col = field.left + 1; col < field.right; ++col) {
        const c = window.pageScreen.cell(col, row);
        if (glyphs.includes(c.char) && c.fg === kleur) return { col, row };
      }
    return null;
  };
  const draw = window.Module.pageDraw;
  window.pagePasses = [];
  window.Module.pageDraw = (bytes) => {
    draw(bytes);
    window.pagePasses.push({ at: performance.now(), movers: kleuren.map(find) });
  };
}

export const passesOf = (kleuren) => ({ kleuren, field: SPEELVELD, glyphs: [SCHILDPAD, SCHILD] });

// The gaps between frames, ms, and what is wrong with their pace: a pass
// is 100 ms, a wait never ends before its end and seldom much after it.
// Median and least, which hold on a busy machine where a pass now and
// then comes late.
export function paceProblems(gaps) {
  const sorted = [...gaps].sort((a, b) => a - b);
  const median = sorted[Math.floor(sorted.length / 2)];
  const problems = [];
  if (!(median >= 99.5 && median <= 100.6)) problems.push(`median gap ${median.toFixed(2)} ms`);
  if (sorted[0] < 97) problems.push(`a gap of ${sorted[0].toFixed(2)} ms`);
  return problems;
}

// In the page: the share of the next `ms` its main thread was idle, as the
// browser's idle callbacks are told it (null where it has none). Each
// callback is given what its idle period has left; the periods are added
// up, each once however many callbacks it runs. A page that keeps its
// thread busy, even a turn at a time, has no idle periods: the callbacks
// come only at their timeout, with nothing left.
export function idleShare(ms) {
  if (typeof requestIdleCallback !== 'function') return null;
  return new Promise((resolve) => {
    const from = performance.now();
    let idle = 0;
    let counted = from;
    const look = (deadline) => {
      const now = performance.now();
      const end = now + deadline.timeRemaining();
      idle += Math.max(0, end - Math.max(now, counted));
      counted = Math.max(counted, end);
      if (now - from < ms) requestIdleCallback(look, { timeout: 1000 });
      else resolve(idle / (Math.max(now, counted) - from));
    };
    requestIdleCallback(look, { timeout: 1000 });
  });
}

// The page's process: Chromium's renderer, Firefox's content process, WebKit's
// web process.
const PAGE_PROCESS = /--type=renderer|-contentproc|WebKitWebProcess/;

// Every process this one started, and theirs, but those in `skip`: the
// processor time (ticks) of each and of its main thread, and whether it is
// a page's. A process's children are listed under the thread that started
// them.
export function processes(skip = new Set()) {
  const found = new Map();
  const ticks = (path) => {
    const fields = readFileSync(path, 'utf8').split(') ')[1].split(' ');
    return Number(fields[11]) + Number(fields[12]);
  };
  const walk = (pid) => {
    let tasks = [];
    try {
      tasks = readdirSync(`/proc/${pid}/task`);
    } catch {
      return;
    }
    for (const task of tasks) {
      let children = [];
      try {
        children = readFileSync(`/proc/${pid}/task/${task}/children`, 'utf8').split(' ').filter(Boolean);
      } catch {
        continue;
      }
      for (const c of children) {
        if (skip.has(Number(c)) || found.has(c)) continue;
        try {
          found.set(c, {
            all: ticks(`/proc/${c}/stat`),
            main: ticks(`/proc/${c}/task/${c}/stat`),
            page: PAGE_PROCESS.test(readFileSync(`/proc/${c}/cmdline`, 'utf8')),
          });
        } catch {
          continue;
        }
        walk(c);
      }
    }
  };
  walk(process.pid);
  return found;
}

// Cores used between two readings: by the busiest page process (where the
// game runs), by its main thread, and by the browser's processes all told.
export function coresUsed(before, after, seconds) {
  const used = (now, then) => (now - (then ?? 0)) / 100 / seconds;
  let page = null;
  let all = 0;
  for (const [pid, p] of after) {
    const was = before.get(pid);
    const cores = used(p.all, was?.all);
    all += cores;
    if (p.page && (!page || cores > page.cores)) page = { cores, thread: used(p.main, was?.main) };
  }
  return { busiest: page?.cores ?? 0, thread: page?.thread ?? 0, all };
}
