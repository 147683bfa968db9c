// The page while the game waits, in Chromium: keys typed during a wait come
// in and steer, one a pass, and the passes keep their 100 ms; the page's
// main thread is idle for most of the game; a page held up for a while
// (hidden, its thread kept busy) goes on at its pace after, with no burst
// of passes to catch up.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import {
  GEEL, LICHTROOD, dump, escapeEndsTheGame, freeDirection, idleShare, launch, mover, openPage, paceProblems,
  passesOf, readScreen, recordPasses, serve, waitForPlay,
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

const KLEUREN = [GEEL, LICHTROOD];
const same = (a, b) => a && b && a.col === b.col && a.row === b.row;
const gaps = (passes) => passes.slice(1).map((p, i) => p.at - passes[i].at);

// The frames drawn so far, once `test` holds for them (null after
// `timeoutMs`).
async function passesOnce(page, test, timeoutMs) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const passes = await page.evaluate(() => window.pagePasses);
    if (test(passes)) return passes;
    if (Date.now() > end) return null;
    await page.waitForTimeout(50);
  }
}

// A game with both movers standing at their start, and a way for each that
// is free.
async function standingGame() {
  const { page, problems } = await openPage(browser, server.url);
  const screen = await waitForPlay(page);
  assert.ok(screen, dump(await readScreen(page)));
  const starts = KLEUREN.map((k) => mover(screen, k));
  const ways = starts.map((at) => freeDirection(screen, at));
  return { page, problems, starts, ways };
}

// Both movers sent off their ways, the frames recorded from before.
async function walkingGame() {
  const game = await standingGame();
  const { page, ways } = game;
  await page.evaluate(recordPasses, passesOf(KLEUREN));
  for (const key of [ways[0].arrow, ways[1].letter]) {
    await page.keyboard.down(key);
    await page.keyboard.up(key);
  }
  return game;
}

test('keys typed during a wait come in and steer, one a pass, and the passes keep their 100 ms', async () => {
  const { page, problems, starts, ways } = await walkingGame();
  // Four key events (yellow's key down and up, then red's), typed in one
  // go while the game rests between passes: yellow's goes first, its
  // release takes the next pass, and red's the one after.
  const passes = await passesOnce(page, (p) => p.length >= 30, 10000);
  assert.ok(passes, 'the movers did not walk for 30 passes');
  const first = KLEUREN.map((_, m) => passes.findIndex((p) => !same(p.movers[m], starts[m])));
  KLEUREN.forEach((kleur, m) => {
    assert.ok(first[m] >= 0, `the mover in ${kleur} did not walk`);
    const to = { col: starts[m].col + ways[m].d.col, row: starts[m].row + ways[m].d.row };
    assert.deepEqual(passes[first[m]].movers[m], to, `the mover in ${kleur} went elsewhere`);
  });
  assert.ok(first[1] - first[0] >= 2, `red's key came ${first[1] - first[0]} passes after yellow's`);
  assert.deepEqual(paceProblems(gaps(passes.slice(first[1]))), [], JSON.stringify(gaps(passes)));
  await escapeEndsTheGame(page);
  assert.deepEqual(problems, []);
  await page.close();
});

// Idle callbacks run only when the main thread has nothing to do: a page
// that spins through its waits, even handing the browser a turn every
// millisecond, gets none but at their timeout, with no time left.
test("while the game plays, the page's main thread is idle most of the time", async () => {
  const { page, problems } = await walkingGame();
  assert.ok(await passesOnce(page, (p) => p.length >= 5, 5000), 'the movers did not walk');
  const idle = await page.evaluate(idleShare, 3000);
  assert.ok(idle >= 0.5, `idle ${(idle * 100).toFixed(1)} % of the time`);
  // The game went on meanwhile.
  assert.ok((await page.evaluate(() => window.pagePasses.length)) >= 30);
  await escapeEndsTheGame(page);
  assert.deepEqual(problems, []);
  await page.close();
});

// Chromium in this suite shows every page, hidden or not; what a hidden
// page's game meets, timers that come a second or more late, is a main
// thread kept busy here (Firefox's hidden tab: engines.test.mjs).
test('a page held up for 1.5 s goes on at its pace after, with no burst of passes to catch up', async () => {
  const { page, problems } = await walkingGame();
  assert.ok(await passesOnce(page, (p) => p.length >= 5, 5000), 'the movers did not walk');
  const held = await page.evaluate(() => {
    const from = performance.now();
    while (performance.now() - from < 1500) {
      // the thread is the test's
    }
    return from;
  });
  const passes = await passesOnce(page, (p) => p.filter((q) => q.at > held).length >= 15, 10000);
  assert.ok(passes, 'the game did not go on');
  const g = gaps(passes.filter((p) => p.at > held + 1500));
  assert.deepEqual(paceProblems(g), [], JSON.stringify(g));
  await escapeEndsTheGame(page);
  assert.deepEqual(problems, []);
  await page.close();
});
