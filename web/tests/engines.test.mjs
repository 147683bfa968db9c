// The page in Firefox ESR and WebKitGTK, as a player has it there: from a
// static server and opened from disk, the board read back cell by cell,
// both movers steered with key presses and releases, Escape's closing
// screen with both scores and status 0; while the game plays, its passes
// at 100 ms and the page's main thread idle most of the time, and a hidden
// page shown again going on at its pace; and, with the key probe, a key
// held as the page loses focus let go at that moment. Each engine skips,
// naming what is missing, where its browser is not installed.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { pathToFileURL } from 'node:url';
import {
  BEDANKT, GEEL, LICHTROOD, SCHILD, SCHILDPAD, STARTS, boardProblems, coresUsed, dump, freeDirection, idleShare,
  mover, paceProblems, passesOf, processes, recordPasses, screenJson, serve, shownDifferences, text,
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

const gaps = (passes) => passes.slice(1).map((p, i) => p.at - passes[i].at);

// The frames drawn since `from` (the page's clock), once there are `n`.
async function passesSince(driver, from, n, timeoutMs = 10000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const passes = (await driver.evaluate(() => window.pagePasses)).filter((p) => p.at > from);
    if (passes.length >= n) return passes;
    if (Date.now() > end) return null;
    await sleep(50);
  }
}

// The game with both movers walking: its passes keep their 100 ms, and the
// page's main thread is idle most of the time, by the browser's idle
// callbacks where it has them (Firefox) and else by the processor time of
// the page's process's main thread (WebKit: a page that spins uses it
// all). Hidden (where the driver can) the game may go slower; shown again,
// it goes on at its pace, with no burst of passes to catch up.
async function restsAndKeepsPace(driver, url) {
  await driver.open(url);
  const screen = await waitForPlay(driver);
  assert.ok(screen, 'no play');
  await driver.evaluate(recordPasses, passesOf([GEEL, LICHTROOD]));
  for (const [kleur, side] of [[GEEL, 'arrow'], [LICHTROOD, 'letter']])
    await tap(driver, freeDirection(screen, mover(screen, kleur))[side]);
  const from = await driver.evaluate(() => performance.now() + 300);
  const before = processes();
  const wall = Date.now();
  const idle = await driver.evaluate(idleShare, 3000);
  const cores = coresUsed(before, processes(), (Date.now() - wall) / 1000);
  if (idle === null) assert.ok(cores.thread <= 0.25, `the page's main thread used ${cores.thread} cores`);
  else assert.ok(idle >= 0.4, `idle ${(idle * 100).toFixed(1)} % of the time`);
  const walked = await passesSince(driver, from, 25);
  assert.ok(walked, 'the movers did not walk');
  assert.deepEqual(paceProblems(gaps(walked)), [], JSON.stringify(gaps(walked)));
  if (driver.hide) {
    await driver.hide();
    assert.equal(await driver.evaluate(() => document.visibilityState), 'hidden');
    await sleep(2500);
    await driver.show();
    const shown = await driver.evaluate(() => performance.now());
    const after = await passesSince(driver, shown, 15);
    assert.ok(after, 'the game did not go on once shown');
    assert.deepEqual(paceProblems(gaps(after)), [], JSON.stringify(gaps(after)));
  }
  await tap(driver, 'Escape');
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

    test('while the game plays: passes at 100 ms, the main thread mostly idle; hidden and shown again, no burst', async (t) => {
      if (driver.missing) return t.skip(`not installed: ${driver.missing}`);
      await restsAndKeepsPace(driver, server.url);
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
