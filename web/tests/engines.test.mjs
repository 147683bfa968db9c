// The page in Firefox ESR and WebKitGTK, as a player has it there: from a
// static server and opened from disk, the board read back cell by cell,
// both movers steered with key presses and releases, Escape's closing
// screen with both scores and status 0; and, with the key probe, a key
// held as the page loses focus let go at that moment. Each engine skips,
// naming what is missing, where its browser is not installed.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { pathToFileURL } from 'node:url';
import {
  BEDANKT, GEEL, LICHTROOD, SCHILD, SCHILDPAD, STARTS, boardProblems, dump, freeDirection, mover, screenJson,
  serve, shownDifferences, text,
} from './browser.mjs';
import { firefox, webkit } from './engines.mjs';

const site = process.env.VERSIE4_SITE;
const probeSite = process.env.VERSIE4_PROBE_SITE;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Every cell the page shows, read as the Chromium tests read it.
async function readScreen(driver) {
  const json = await driver.evaluate(screenJson);
  return json && JSON.parse(json);
}

async function waitFor(driver, check, timeoutMs = 10000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const screen = await readScreen(driver);
    if (screen && check(screen)) return screen;
    if (Date.now() > end) return null;
    await sleep(30);
  }
}

const shows = (screen, { col, row }, ch, kleur) => screen[row][col].ch === ch && screen[row][col].fg === kleur;

// Both movers have blinked and stand at their start cells.
async function waitForPlay(driver) {
  if (!(await waitFor(driver, (s) => shows(s, STARTS[1], SCHILD, STARTS[1].kleur), 20000))) return null;
  return waitFor(driver, (s) => STARTS.every((st) => shows(s, st, SCHILDPAD, st.kleur)), 5000);
}

const exitStatus = (driver) => driver.evaluate(() => document.body.dataset.exitStatus ?? null);

async function tap(driver, key) {
  await driver.keyDown(key);
  await driver.keyUp(key);
}

// The game from one address: board, steering, closing screen.
async function plays(driver, url) {
  await driver.open(url);
  let screen = await waitForPlay(driver);
  assert.ok(screen, `no play at ${url}\n${screen && dump(screen)}`);
  assert.deepEqual(boardProblems(screen).problems, [], dump(screen));
  assert.deepEqual(await driver.evaluate(shownDifferences), []);
  for (const [kleur, side] of [[GEEL, 'arrow'], [LICHTROOD, 'letter']]) {
    const from = mover(screen, kleur);
    const o = freeDirection(screen, from);
    await tap(driver, o[side]);
    screen = await waitFor(driver, (s) => {
      const at = mover(s, kleur);
      return at && (at.col !== from.col || at.row !== from.row);
    }, 3000);
    assert.ok(screen, `${side} did not walk on ${o[side]}`);
    await tap(driver, side === 'arrow' ? ' ' : '3');
  }
  await tap(driver, 'Escape');
  screen = await waitFor(driver, (s) => text(s, 14, 23, BEDANKT.length) === BEDANKT, 5000);
  assert.ok(screen, 'no closing screen');
  for (const [row, kleur] of [[20, GEEL], [21, LICHTROOD]]) {
    assert.match(text(screen, 14, row, 60).trimEnd(), /^aantal gesprokkelde bonussen bedraagt \d+$/);
    assert.equal(screen[row][14].fg, kleur);
  }
  assert.deepEqual(await driver.evaluate(shownDifferences), []);
  const end = Date.now() + 5000;
  while ((await exitStatus(driver)) === null && Date.now() < end) await sleep(50);
  assert.equal(await exitStatus(driver), '0');
}

// The codes the key probe has written since `from`, once `n` are there.
async function codes(driver, from, n) {
  const end = Date.now() + 3000;
  let lines = [];
  while (Date.now() < end) {
    lines = (await driver.evaluate(() => window.pageErrors)).slice(from);
    if (lines.length >= n) break;
    await sleep(30);
  }
  await sleep(150); // nothing more comes
  return (await driver.evaluate(() => window.pageErrors)).slice(from).map(Number);
}

for (const engine of [firefox, webkit]) {
  describe(`in ${engine.name}`, () => {
    let driver;
    let server;
    let probe;
    before(async () => {
      driver = await engine();
      server = await serve(site);
      probe = await serve(probeSite);
    });
    after(async () => {
      if (driver && !driver.missing) await driver.close();
      server?.close();
      probe?.close();
    });

    test('from a server and from disk: the board, both movers, the closing screen and status 0', async (t) => {
      if (driver.missing) return t.skip(`not installed: ${driver.missing}`);
      t.diagnostic(`${driver.name} ${driver.version}`);
      await plays(driver, server.url);
      await plays(driver, pathToFileURL(join(site, 'index.html')).href);
    });

    test('a key held as the page loses focus comes up at that moment, once', async (t) => {
      if (driver.missing) return t.skip(`not installed: ${driver.missing}`);
      await driver.open(probe.url);
      const end = Date.now() + 10000;
      while (!(await driver.evaluate(() => Boolean(window.Module?.pageKey))) && Date.now() < end) await sleep(50);
      await sleep(300);
      let from = (await driver.evaluate(() => window.pageErrors)).length;
      await driver.keyDown('ArrowRight');
      await driver.evaluate(() => window.dispatchEvent(new FocusEvent('blur')));
      assert.deepEqual(await codes(driver, from, 2), [39, -39]);
      from += 2;
      await driver.keyUp('ArrowRight');
      await tap(driver, 'x');
      assert.deepEqual(await codes(driver, from, 2), [88, -88]);
      await tap(driver, 'Escape');
      const stop = Date.now() + 5000;
      while ((await exitStatus(driver)) === null && Date.now() < stop) await sleep(50);
      assert.equal(await exitStatus(driver), '0');
    });
  });
}
