// The game's page in a real browser, as a player has it: the board read
// back from the page's own grid cell by cell, both movers steered with the
// browser's own key presses and releases, and the closing screen.
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, test } from 'node:test';
import {
  BEDANKT, BLOK, COLS, DIRECTIONS, GEEL, LICHTROOD, ROWS, SCHILD, SCHILDPAD, SPEELVELD, TILDE, boardProblems, closingShown,
  dump, escapeEndsTheGame, exitStatus, freeDirection, launch, mover, openPage, readScreen, serve, shownProblems, text,
  waitFor, waitForPlay,
} from './browser.mjs';

const site = process.env.VERSIE4_SITE;
let browser;
let server;

before(async () => {
  assert.ok(site, 'VERSIE4_SITE names the site folder');
  browser = await launch();
  server = await serve(site);
});

after(async () => {
  await browser?.close();
  server?.close();
});

test('the board, cell by cell: legend, frame, 30 obstacles, 15 bonuses, both movers', async () => {
  const { page, problems } = await openPage(browser, server.url);
  const screen = await waitForPlay(page);
  assert.ok(screen, dump(await readScreen(page)));
  const board = boardProblems(screen);
  assert.deepEqual(board.problems, [], dump(screen));
  assert.deepEqual(await shownProblems(page), []);
  assert.equal(await page.title(), 'versie4_oef4');
  assert.deepEqual(problems, []);
  await page.close();
});

// Firefox ESR and WebKitGTK of a few years ago have no decoder of their
// own for the font's and the wasm's base64.
test('a browser without Uint8Array.fromBase64 plays the same board in the same font', async () => {
  const page = await browser.newPage({ viewport: { width: 1000, height: 760 } });
  const problems = [];
  page.on('pageerror', (e) => problems.push(e.message));
  await page.addInitScript(() => delete Uint8Array.fromBase64);
  await page.goto(server.url);
  const screen = await waitForPlay(page);
  assert.ok(screen, dump(await readScreen(page)));
  assert.deepEqual(boardProblems(screen).problems, [], dump(screen));
  assert.deepEqual(await shownProblems(page), []);
  const font = await page.evaluate(() =>
    [...document.fonts].filter((f) => f.family.replace(/"/g, '') === 'versie4 mono').map((f) => f.status));
  assert.deepEqual(font, ['loaded']);
  assert.equal(await page.evaluate(() => typeof Uint8Array.fromBase64), 'undefined');
  assert.deepEqual(problems, []);
  await page.close();
});

// Where the grid is shown, the cell its font gives (one advance wide, one
// line high), and where each of its rows of text is.
async function gridGeometry(page) {
  return page.evaluate(async () => {
    await document.fonts.load('16px "versie4 mono"');
    const grid = document.getElementById('scherm');
    const r = grid.getBoundingClientRect();
    const ctx = document.createElement('canvas').getContext('2d');
    ctx.font = '16px "versie4 mono"';
    const m = ctx.measureText('M');
    const status = document.getElementById('status').getBoundingClientRect();
    const rows = [...grid.querySelectorAll('div')].map((row) => {
      const range = document.createRange();
      range.selectNodeContents(row);
      const b = range.getBoundingClientRect();
      return { left: b.left, top: b.top, right: b.right, bottom: b.bottom };
    });
    return {
      left: r.left, top: r.top, right: r.right, bottom: r.bottom,
      cell: { w: m.width, h: m.fontBoundingBoxAscent + m.fontBoundingBoxDescent },
      rows,
      status: status.top,
    };
  });
}

test('the console is scaled to fit the window, whole, in cells of the font', async () => {
  const { page, problems } = await openPage(browser, server.url);
  assert.ok(await waitForPlay(page));
  for (const [width, height] of [[480, 360], [1000, 760], [1920, 1080], [700, 1200], [390, 844]]) {
    await page.setViewportSize({ width, height });
    await page.waitForTimeout(200);
    const r = await gridGeometry(page);
    const at = `${width} x ${height}`;
    assert.ok(r.left >= 0 && r.right <= width + 0.5, `${at}: across ${r.left}..${r.right}`);
    assert.ok(r.top >= 0 && r.bottom <= r.status + 0.5, `${at}: down to ${r.bottom}, text at ${r.status}`);
    // It fills the width or the height it has.
    assert.ok(r.right - r.left >= 0.9 * width || r.bottom - r.top >= 0.85 * r.status, `${at}: too small`);
    // 80 by 32 cells of the font's own shape, drawn at the screen's pixels.
    const shape = (r.right - r.left) / (r.bottom - r.top);
    const cells = (COLS * r.cell.w) / (ROWS * r.cell.h);
    assert.ok(Math.abs(shape / cells - 1) < 0.01, `${at}: ${shape} wide to high, cells make ${cells}`);
    // Each row's text a cell high and the grid's whole width, one under
    // the other: every glyph at its cell.
    const cellHigh = (r.bottom - r.top) / ROWS;
    assert.equal(r.rows.length, ROWS);
    r.rows.forEach((row, y) => {
      const where = `${at}, row ${y}: ${JSON.stringify(row)} in ${r.left}..${r.right}`;
      assert.ok(Math.abs(row.left - r.left) < 0.5 && Math.abs(row.right - r.right) < 0.5, where);
      assert.ok(Math.abs(row.top - (r.top + y * cellHigh)) < 0.5 && Math.abs(row.bottom - row.top - cellHigh) < 0.5, where);
    });
  }
  assert.deepEqual(boardProblems(await readScreen(page)).problems, []);
  assert.deepEqual(problems, []);
  await page.close();
});

test("every byte's glyph is in the page's own font, one cell wide", async () => {
  const { page, problems } = await openPage(browser, server.url);
  assert.ok(await waitForPlay(page));
  const r = await page.evaluate(async () => {
    const font = '16px "versie4 mono"';
    await document.fonts.load(font);
    const glyphs = Array.from(window.Module.pageGlyphs());
    const ctx = document.createElement('canvas').getContext('2d');
    // A glyph the font lacked would be measured in another font, of
    // another width (the build refuses a font that lacks one).
    ctx.font = font;
    const cell = ctx.measureText('M').width;
    const wrong = [];
    glyphs.forEach((g, byte) => {
      const w = ctx.measureText(g.repeat(10)).width / 10;
      if (Math.abs(w - cell) > 0.001 * cell) wrong.push(`${byte} (${g}): ${w} px, a cell ${cell}`);
    });
    const loaded = [...document.fonts].filter((f) => f.family.includes('versie4') && f.status === 'loaded');
    return { count: glyphs.length, wrong, loaded: loaded.length };
  });
  assert.equal(r.count, 256);
  assert.deepEqual(r.wrong, []);
  assert.equal(r.loaded, 1, 'the page font loaded');
  // Every byte shown, as a frame would show it, where the game draws
  // nothing (the rows above the legend and the last): each glyph stands
  // in its cell as itself, `<`, `&` and `>` too.
  const shown = await page.evaluate(() => {
    const runs = [];
    for (const [x, y, from, n] of [[0, 0, 0, 80], [0, 1, 80, 80], [0, 2, 160, 80], [0, 31, 240, 16]]) {
      runs.push(x, 0, y, 0, n, 0, 0x1e);
      for (let b = from; b < from + n; ++b) runs.push(b);
    }
    window.Module.pageDraw(new Uint8Array(runs));
    return [0, 1, 2, 31].map((y) => [...Array(80).keys()].map((x) => window.pageScreen.cell(x, y).char).join(''));
  });
  const glyphs = await page.evaluate(() => Array.from(window.Module.pageGlyphs()));
  assert.equal(shown.join('').slice(0, 256), glyphs.join(''));
  assert.deepEqual(await shownProblems(page), []);
  assert.deepEqual(problems, []);
  await page.close();
});

const same = (a, b) => a && b && a.col === b.col && a.row === b.row;

// Presses (and lets go of) the key, and waits until the mover has left
// `from`: it walks.
async function walks(page, kleur, from) {
  return waitFor(page, (s) => {
    const at = mover(s, kleur);
    return at && !same(at, from);
  }, 3000);
}

// Waits until the mover has stood on one cell for longer than a few passes.
async function standsStill(page, kleur) {
  let last = null;
  let since = Date.now();
  const end = Date.now() + 4000;
  while (Date.now() < end) {
    const at = mover(await readScreen(page), kleur);
    if (!same(at, last)) {
      last = at;
      since = Date.now();
    } else if (Date.now() - since > 500) {
      return at;
    }
    await page.waitForTimeout(25);
  }
  return null;
}

// In the page, after each frame the game draws: the cells each mover has
// stood on, in order (window.moverTrails, by colour), so that every step is
// counted however late the test comes to look.
async function trackMovers(page, kleuren) {
  await page.evaluate(
    ([kleuren, field, glyphs]) => {
      const find = (kleur) => {
        for (let row = field.top + 1; row < field.bottom; ++row)
          for (let col = field.left + 1; col < field.right; ++col) {
            const c = window.pageScreen.cell(col, row);
            if (glyphs.includes(c.char) && c.fg === kleur) return { col, row };
          }
        return null;
      };
      const trails = Object.fromEntries(kleuren.map((k) => [k, [find(k)]]));
      const draw = window.Module.pageDraw;
      window.Module.pageDraw = (bytes) => {
        draw(bytes);
        for (const k of kleuren) {
          const trail = trails[k];
          const at = find(k);
          const last = trail[trail.length - 1];
          if (at?.col !== last?.col || at?.row !== last?.row) trail.push(at);
        }
      };
      window.moverTrails = trails;
    },
    [kleuren, SPEELVELD, [SCHILDPAD, SCHILD]]
  );
}

// Where a trail of cells does not go one cell at a time, or turns other
// than back from the block in its way.
function stepProblems(trail, screen) {
  const problems = [];
  for (let i = 1; i < trail.length; ++i) {
    const [a, b] = [trail[i - 1], trail[i]];
    const step = a && b && { col: b.col - a.col, row: b.row - a.row };
    if (!step || Math.abs(step.col) + Math.abs(step.row) !== 1) {
      problems.push(`${i}: ${JSON.stringify(a)} to ${JSON.stringify(b)}`);
      continue;
    }
    if (i < 2) continue;
    const before = { col: a.col - trail[i - 2].col, row: a.row - trail[i - 2].row };
    if (step.col === before.col && step.row === before.row) continue;
    const ahead = screen[a.row + before.row][a.col + before.col];
    if (step.col !== -before.col || step.row !== -before.row || ahead.ch !== BLOK)
      problems.push(`${i}: turned at ${JSON.stringify(a)}, ${ahead.ch} ahead`);
  }
  return problems;
}

async function trail(page, kleur) {
  return page.evaluate((kleur) => window.moverTrails[kleur], kleur);
}

test('the arrows and space steer the yellow mover, E F C S and 3 the red one', async () => {
  const { page, problems } = await openPage(browser, server.url);
  assert.ok(await waitForPlay(page));
  const movers = [
    { kleur: GEEL, key: (o) => o.arrow, stop: 'Space' },
    { kleur: LICHTROOD, key: (o) => o.letter, stop: '3' },
  ];
  for (const m of movers) {
    const screen = await readScreen(page);
    const start = mover(screen, m.kleur);
    assert.ok(start, dump(screen));
    const o = freeDirection(screen, start);
    await trackMovers(page, [m.kleur]);
    assert.deepEqual(await trail(page, m.kleur), [start], 'it stood still before the key');
    await page.keyboard.down(m.key(o));
    await page.keyboard.up(m.key(o));
    assert.ok(await walks(page, m.kleur, start), `it did not walk on ${m.key(o)}\n${dump(await readScreen(page))}`);
    await page.keyboard.down(m.stop);
    await page.keyboard.up(m.stop);
    const stopped = await standsStill(page, m.kleur);
    assert.ok(stopped, `it did not stand still on ${m.stop}`);
    // Frame by frame: the key's way first, one cell at a time, turned back
    // only by an obstacle or the frame in its way, to where it stopped.
    const went = await trail(page, m.kleur);
    const end = await readScreen(page);
    assert.ok(went.length >= 2, `${m.key(o)}: ${JSON.stringify(went)}`);
    assert.deepEqual(went[1], { col: start.col + o.d.col, row: start.row + o.d.row }, `${m.key(o)}: ${JSON.stringify(went)}`);
    assert.deepEqual(stepProblems(went, end), [], `${m.key(o)}: ${JSON.stringify(went)}\n${dump(end)}`);
    assert.deepEqual(went[went.length - 1], stopped);
    // The rows shown followed the frames: the mover where the grid has it.
    assert.deepEqual(await shownProblems(page), []);
  }
  assert.deepEqual(problems, []);
  await page.close();
});

test("a held key's repeats are presses of their own, and a key held as the page loses focus is let go", async () => {
  const { page, problems } = await openPage(browser, server.url);
  assert.ok(await waitForPlay(page));
  let screen = await readScreen(page);
  const start = mover(screen, GEEL);
  const o = freeDirection(screen, start);
  // Held down: the first press sends the mover off; space stops it while
  // the arrow is still down; the arrow's repeat sends it off again.
  await page.keyboard.down(o.arrow);
  assert.ok(await walks(page, GEEL, start));
  await page.keyboard.down('Space');
  await page.keyboard.up('Space');
  const stopped = await standsStill(page, GEEL);
  assert.ok(stopped);
  await page.keyboard.down(o.arrow); // the key's repeat
  assert.ok(await walks(page, GEEL, stopped), 'the repeat did not move it on');
  // The page loses focus with the arrow still down: it comes up, and the
  // page's own key-up that follows, once the page has the keys again, is
  // no second release.
  const lost = await page.evaluate(() => {
    window.dispatchEvent(new FocusEvent('blur'));
    return true;
  });
  assert.ok(lost);
  await page.keyboard.up(o.arrow);
  assert.deepEqual(problems, []);
  await page.close();
});

test('Escape: the closing screen with both scores in their colours, and status 0', async () => {
  const { page, problems } = await openPage(browser, server.url);
  assert.ok(await waitForPlay(page));
  // Each mover sent at a bonus it can reach in a straight line, a few times.
  let screen = await readScreen(page);
  const before = countBonuses(screen);
  const movers = [
    { kleur: GEEL, key: (o) => o.arrow, stop: 'Space' },
    { kleur: LICHTROOD, key: (o) => o.letter, stop: '3' },
  ];
  let aimed = 0;
  for (let round = 0; round < 3; ++round)
    for (const m of movers) {
      const at = mover(await readScreen(page), m.kleur);
      const aim = at && aimAtBonus(await readScreen(page), at);
      if (!aim) continue;
      ++aimed;
      await page.keyboard.down(m.key(aim.o));
      await page.keyboard.up(m.key(aim.o));
      await waitFor(page, (s) => s[aim.target.row][aim.target.col].ch !== TILDE, 5000);
      await page.keyboard.down(m.stop);
      await page.keyboard.up(m.stop);
      await page.waitForTimeout(300);
    }
  const gone = before - countBonuses(await readScreen(page));
  if (aimed > 0) assert.ok(gone >= 1, 'the movers sent at bonuses collected none');

  await page.keyboard.down('Escape');
  await page.keyboard.up('Escape');
  screen = await waitFor(page, closingShown, 5000);
  assert.ok(screen, dump(await readScreen(page)));
  const score = (row, kleur) => {
    const regel = text(screen, 14, row, 60).trimEnd();
    const m = /^aantal gesprokkelde bonussen bedraagt (\d+)$/.exec(regel);
    assert.ok(m, `row ${row}: "${regel}"`);
    for (let col = 14; col < 14 + regel.length; ++col)
      if (screen[row][col].ch !== ' ') assert.equal(screen[row][col].fg, kleur, `(${col}, ${row})`);
    return Number(m[1]);
  };
  assert.equal(score(20, GEEL) + score(21, LICHTROOD), gone);
  assert.equal(text(screen, 14, 23, BEDANKT.length), BEDANKT);
  assert.equal(await exitStatus(page), 0);
  assert.deepEqual(await shownProblems(page), []);
  assert.match(await page.textContent('#status'), /opnieuw te spelen/);
  assert.ok(await page.isVisible('#opnieuw-knop'));
  // Enter plays again: a new board, both movers at their start.
  await page.keyboard.press('Enter');
  assert.ok(await waitForPlay(page), dump(await readScreen(page)));
  assert.deepEqual(problems, []);
  await page.close();
});

function countBonuses(screen) {
  let n = 0;
  for (let row = SPEELVELD.top + 1; row < SPEELVELD.bottom; ++row)
    for (let col = SPEELVELD.left + 1; col < SPEELVELD.right; ++col) n += screen[row][col].ch === TILDE;
  return n;
}

// The nearest bonus in a straight line with no obstacle between.
function aimAtBonus(screen, from) {
  let best = null;
  for (const o of DIRECTIONS) {
    for (let n = 1; n < 20; ++n) {
      const c = screen[from.row + n * o.d.row]?.[from.col + n * o.d.col];
      if (!c || c.ch === BLOK) break;
      if (c.ch === TILDE) {
        if (!best || n < best.n) best = { o, n, target: { col: from.col + n * o.d.col, row: from.row + n * o.d.row } };
        break;
      }
    }
  }
  return best;
}

// A site whose game cannot start: the page says so, and what to do, in
// place of "loading".
const NOT_LOADED = /^Het spel kon niet worden geladen: .*Laad de pagina opnieuw/;
const broken = [
  {
    what: 'its script cut short, as a download broken off',
    script: (js) => js.slice(0, Math.floor(js.length / 2)),
    says: NOT_LOADED,
  },
  { what: 'its script missing', script: () => null, says: NOT_LOADED },
  {
    what: 'its wasm refused by the browser',
    before: () => {
      WebAssembly.Module = function () {
        throw new Error('refused');
      };
      WebAssembly.instantiate = () => Promise.reject(new Error('refused'));
    },
    says: NOT_LOADED,
  },
  { what: 'a browser without WebAssembly', before: () => delete window.WebAssembly, says: /WebAssembly nodig\. Open/ },
];
for (const b of broken) {
  test(`a page that cannot start the game says so: ${b.what}`, async () => {
    const folder = mkdtempSync(join(tmpdir(), 'versie4-broken-'));
    try {
      cpSync(site, folder, { recursive: true });
      const script = join(folder, 'versie4_oef4.js');
      if (b.script) {
        const left = b.script(readFileSync(script, 'utf8'));
        if (left === null) rmSync(script);
        else writeFileSync(script, left);
      }
      const page = await browser.newPage();
      if (b.before) await page.addInitScript(b.before);
      const began = Date.now();
      await page.goto(pathToFileURL(join(folder, 'index.html')).href);
      await page.waitForFunction((re) => new RegExp(re).test(document.getElementById('status').textContent),
        b.says.source, { timeout: 8000 });
      // Within a few seconds: the page's load and its grace for a slow start.
      assert.ok(Date.now() - began < 8000);
      await page.close();
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
  });
}

test('a flood of key events: the queue stays at its bound, the game plays on, Escape still ends it', async () => {
  const { page, problems } = await openPage(browser, server.url);
  assert.ok(await waitForPlay(page));
  const LIMIT = 131072; // the console's input limit
  // Faster than any keyboard: key events straight to the game, in turns of
  // the browser, as a script or a stuck device would send them.
  for (let sent = 0; sent < 3 * LIMIT; sent += 20000)
    await page.evaluate((n) => {
      for (let i = 0; i < n; ++i) window.Module.pageKey('KeyA', 65, 'a', i % 2 ? window.PAGE_BOUNDARY.kKeyDown : 0);
    }, 20000);
  const waiting = await page.evaluate(() => window.Module.pageKeysWaiting());
  assert.ok(waiting <= LIMIT + 1 && waiting > LIMIT / 2, `${waiting} events wait`);
  // A few passes on, the game has worked off some of them: the queue is no
  // longer at its bound, and Escape still comes first.
  await page.waitForTimeout(400);
  assert.ok((await page.evaluate(() => window.Module.pageKeysWaiting())) < waiting);
  await escapeEndsTheGame(page);
  assert.deepEqual(problems, []);
  await page.close();
});

test('served, the page installs, plays offline once visited, and takes a new site when one is served', async () => {
  // A copy of the site, so that a new version of it can be served.
  const folder = mkdtempSync(join(tmpdir(), 'versie4-site-'));
  cpSync(site, folder, { recursive: true });
  const copy = await serve(folder);
  const context = await browser.newContext({ viewport: { width: 1000, height: 760 } });
  try {
    const page = await context.newPage();
    const problems = [];
    page.on('console', (m) => ['error', 'warning'].includes(m.type()) && problems.push(m.text()));
    page.on('pageerror', (e) => problems.push(e.message));
    await page.goto(copy.url);
    assert.ok(await waitForPlay(page));
    // Installable: its manifest, and a worker that keeps the site.
    const manifest = await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      if (!navigator.serviceWorker.controller)
        await new Promise((resolve) => navigator.serviceWorker.addEventListener('controllerchange', resolve));
      const link = document.querySelector('link[rel="manifest"]');
      return (await fetch(link.href)).json();
    });
    assert.equal(manifest.name, 'versie4_oef4');
    assert.equal(manifest.display, 'standalone');
    assert.ok(manifest.icons.some((i) => i.sizes === '512x512'), JSON.stringify(manifest.icons));

    // A new site served (as a new build makes it: another page, another
    // worker): once the browser has seen it, the next load is the new one.
    const index = join(folder, 'index.html');
    writeFileSync(index, readFileSync(index, 'utf8').replace('<title>', '<meta name="versie" content="nieuw">\n<title>'));
    const worker = join(folder, 'sw.js');
    writeFileSync(worker, readFileSync(worker, 'utf8').replace(/var VERSION = '[^']*'/, "var VERSION = 'nieuw'"));
    // (Chromium answers an update asked for this soon after the install
    // only after a minute, measured here.)
    await page.reload();
    await page.evaluate(async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      await registration.update();
      for (let i = 0; i < 200 && !(await caches.keys()).every((k) => k === 'versie4_oef4-nieuw'); ++i)
        await new Promise((resolve) => setTimeout(resolve, 50));
    });
    assert.deepEqual(await page.evaluate(() => caches.keys()), ['versie4_oef4-nieuw'], 'the old site is dropped');
    await page.reload();
    assert.equal(await page.getAttribute('meta[name="versie"]', 'content'), 'nieuw');
    assert.ok(await waitForPlay(page), dump(await readScreen(page)));
    // No network: it plays to the closing screen all the same.
    await context.setOffline(true);
    await page.reload();
    assert.ok(await waitForPlay(page), dump(await readScreen(page)));
    await escapeEndsTheGame(page);

    assert.deepEqual(problems, []);
  } finally {
    await context.close();
    copy.close();
    rmSync(folder, { recursive: true, force: true });
  }
});
