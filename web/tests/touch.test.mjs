// The page on touch screens, in Chromium's phone and tablet emulation with
// touch on: fingers through the DevTools protocol, several at once, on the
// page's on-screen keys; gestures that must change nothing; the layout at
// each size, held upright and sideways.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import {
  GEEL, LICHTROOD, closingShown, dump, exitStatus, freeDirection, launch, mover, readScreen, serve,
  waitFor, waitForPlay,
} from './browser.mjs';

const site = process.env.VERSIE4_SITE;
const probeSite = process.env.VERSIE4_PROBE_SITE;
let browser;
let server;
let probe;

before(async () => {
  assert.ok(site && probeSite, 'VERSIE4_SITE and VERSIE4_PROBE_SITE name the site folders');
  browser = await launch();
  server = await serve(site);
  probe = await serve(probeSite);
});

after(async () => {
  await browser?.close();
  server?.close();
  probe?.close();
});

const PHONE = { width: 390, height: 844 };
const SIZES = [PHONE, { width: 844, height: 390 }, { width: 1024, height: 768 }, { width: 768, height: 1024 }];

// A page as a phone or tablet has it, with the browser's console watched
// and fingers to put on it.
async function touchPage(url, size = PHONE) {
  const context = await browser.newContext({ viewport: size, hasTouch: true, isMobile: true, deviceScaleFactor: 2 });
  const page = await context.newPage();
  const problems = [];
  const codes = [];
  page.on('console', (m) => {
    if (m.type() === 'warning' && /^-?\d+$/.test(m.text())) codes.push(Number(m.text()));
    else if (m.type() === 'warning' || m.type() === 'error') problems.push(`${m.type()}: ${m.text()}`);
  });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  const cdp = await context.newCDPSession(page);
  await page.goto(url);
  // The fingers on the screen now, by their ids: each touch event names
  // them all, and a finger left out is lifted.
  const down = new Map();
  const send = (type) =>
    cdp.send('Input.dispatchTouchEvent', {
      type,
      touchPoints: type === 'touchEnd' ? [] : [...down].map(([id, p]) => ({ id, x: p.x, y: p.y })),
    });
  const fingers = {
    async on(id, p) {
      down.set(id, p);
      await send('touchStart');
    },
    async move(id, p) {
      down.set(id, p);
      await send('touchMove');
    },
    async off(id) {
      down.delete(id);
      await send(down.size ? 'touchMove' : 'touchEnd');
    },
    async cancel() {
      down.clear();
      await send('touchCancel');
    },
  };
  return { context, page, problems, codes, fingers };
}

// The middle of an element, and its box.
async function box(page, selector) {
  const r = await page.$eval(selector, (e) => {
    const b = e.getBoundingClientRect();
    return { left: b.left, top: b.top, right: b.right, bottom: b.bottom };
  });
  return { ...r, x: (r.left + r.right) / 2, y: (r.top + r.bottom) / 2 };
}

const key = (code) => `[data-code="${code}"]`;

async function codesAfter(codes, from, n, page) {
  const end = Date.now() + 3000;
  while (codes.length < from + n && Date.now() < end) await page.waitForTimeout(20);
  await page.waitForTimeout(150); // nothing more comes
  return codes.slice(from);
}

test('each finger on a key is that key down, and up when lifted, slid off or cancelled; two at once', async () => {
  const { context, page, problems, codes, fingers } = await touchPage(probe.url);
  await page.waitForFunction(() => window.Module?.pageKey);
  await page.waitForTimeout(300);
  const cases = [
    {
      name: 'a tap',
      steps: async () => {
        await fingers.on(1, await box(page, key('ArrowUp')));
        await fingers.off(1);
      },
      codes: [38, -38],
    },
    {
      name: 'two fingers, one on each pad, held together and lifted apart',
      steps: async () => {
        await fingers.on(1, await box(page, key('ArrowLeft')));
        await fingers.on(2, await box(page, key('KeyE')));
        await fingers.off(1);
        await fingers.off(2);
      },
      codes: [37, 69, -37, -69],
    },
    {
      name: 'a finger slid off its key',
      steps: async () => {
        const b = await box(page, key('Digit3'));
        await fingers.on(1, b);
        await fingers.move(1, { x: b.x, y: b.top - 200 });
        await fingers.off(1);
      },
      codes: [51, -51],
    },
    {
      name: 'the touch cancelled',
      steps: async () => {
        await fingers.on(1, await box(page, key('Space')));
        await fingers.on(2, await box(page, key('KeyC')));
        await fingers.cancel();
      },
      codes: [32, 67, -32, -67],
    },
    {
      name: 'held as the page loses focus: up at once, and the finger lifted later is no second release',
      steps: async () => {
        await fingers.on(1, await box(page, key('ArrowDown')));
        await page.evaluate(() => window.dispatchEvent(new FocusEvent('blur')));
        await fingers.off(1);
      },
      codes: [40, -40],
    },
  ];
  for (const c of cases) {
    const from = codes.length;
    await c.steps();
    assert.deepEqual(await codesAfter(codes, from, c.codes.length, page), c.codes, c.name);
  }
  // Stop is Escape, down and up: the probe ends.
  await fingers.on(1, await box(page, key('Escape')));
  await fingers.off(1);
  assert.equal(await exitStatus(page), 0);
  assert.deepEqual(codes.slice(-2), [27, -27]);
  assert.deepEqual(problems, []);
  await context.close();
});

// A direction's on-screen keys: yellow's arrow, red's letter key.
const geelKey = (o) => key(o.arrow);
const roodKey = (o) => key(`Key${o.letter.toUpperCase()}`);

for (const size of [PHONE, { width: 1024, height: 768 }]) {
  test(`two players at once on ${size.width} x ${size.height}: both steer, stop, play again`, async () => {
    const { context, page, problems, fingers } = await touchPage(server.url, size);
    let screen = await waitForPlay(page);
    assert.ok(screen, dump(await readScreen(page)));
    const geel = mover(screen, GEEL);
    const rood = mover(screen, LICHTROOD);
    const og = freeDirection(screen, geel);
    const or = freeDirection(screen, rood);
    // Both fingers down together, both movers off together.
    await fingers.on(1, await box(page, geelKey(og)));
    await fingers.on(2, await box(page, roodKey(or)));
    screen = await waitFor(page, (s) => {
      const g = mover(s, GEEL);
      const r = mover(s, LICHTROOD);
      return g && r && (g.col !== geel.col || g.row !== geel.row) && (r.col !== rood.col || r.row !== rood.row);
    }, 3000);
    assert.ok(screen, `both did not walk\n${dump(await readScreen(page))}`);
    await fingers.off(1);
    await fingers.off(2);
    await fingers.on(1, await box(page, key('Escape')));
    await fingers.off(1);
    assert.ok(await waitFor(page, closingShown, 5000), dump(await readScreen(page)));
    assert.equal(await exitStatus(page), 0);
    assert.ok(await page.isHidden('#stoppen'), 'the stop key is gone with the game');
    // Play again: a tap on the button under the board.
    await page.tap('#opnieuw-knop');
    assert.ok(await waitForPlay(page), dump(await readScreen(page)));
    assert.deepEqual(problems, []);
    await context.close();
  });
}

// What a gesture may have changed: the history, the address, the zoom, a
// selection, whether the game still runs.
async function state(page) {
  return page.evaluate(() => ({
    history: history.length,
    at: location.href,
    scale: window.visualViewport ? window.visualViewport.scale : 1,
    selected: String(window.getSelection()),
    ended: document.body.dataset.exitStatus ?? null,
  }));
}

test('a swipe, a long press and a double tap on the board or the keys change nothing', async () => {
  const { context, page, problems, fingers } = await touchPage(server.url);
  assert.ok(await waitForPlay(page));
  const was = await state(page);
  const board = await box(page, '#scherm');
  const pad = await box(page, '#knoppen-geel');
  for (const [what, on] of [['the board', board], ['the keys', pad]]) {
    // A swipe across, 300 px, from left to right and back.
    for (const dx of [300, -300]) {
      const from = { x: dx > 0 ? 20 : 370, y: on.y };
      await fingers.on(1, from);
      for (let i = 1; i <= 10; ++i) await fingers.move(1, { x: from.x + (dx * i) / 10, y: on.y + i });
      await fingers.off(1);
      await page.waitForTimeout(300);
    }
    // A long press.
    await fingers.on(1, on);
    await page.waitForTimeout(1200);
    await fingers.off(1);
    // A double tap.
    for (let i = 0; i < 2; ++i) {
      await fingers.on(1, on);
      await fingers.off(1);
      await page.waitForTimeout(60);
    }
    await page.waitForTimeout(500);
    assert.deepEqual(await state(page), was, `after the gestures on ${what}`);
  }
  // The game still plays: its movers are still there.
  const screen = await readScreen(page);
  assert.ok(mover(screen, GEEL) && mover(screen, LICHTROOD), dump(screen));
  assert.deepEqual(problems, []);
  await context.close();
});

// Whether two boxes overlap.
const overlap = (a, b) => a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5;

test('the layout on phones and tablets, upright and sideways: the board and every key inside, none over another', async () => {
  for (const size of SIZES) {
    const { context, page, problems } = await touchPage(server.url, size);
    assert.ok(await waitForPlay(page));
    await page.waitForTimeout(200);
    const boxes = await page.$$eval('#scherm, [data-code]', (all) =>
      all.map((e) => {
        const b = e.getBoundingClientRect();
        return { name: e.dataset.code ?? 'board', left: b.left, top: b.top, right: b.right, bottom: b.bottom };
      })
    );
    const at = `${size.width} x ${size.height}`;
    assert.equal(boxes.length, 12, `${at}: the board and eleven keys`);
    for (const b of boxes) {
      assert.ok(b.left >= -0.5 && b.top >= -0.5 && b.right <= size.width + 0.5 && b.bottom <= size.height + 0.5,
        `${at}: ${b.name} at ${JSON.stringify(b)}`);
      assert.ok(b.right - b.left >= 40 && b.bottom - b.top >= 40, `${at}: ${b.name} too small to touch`);
    }
    for (let i = 0; i < boxes.length; ++i)
      for (let j = i + 1; j < boxes.length; ++j)
        assert.ok(!overlap(boxes[i], boxes[j]), `${at}: ${boxes[i].name} over ${boxes[j].name}`);
    // The board as large as its room between or above the keys allows,
    // and that room a third of the screen or more.
    const board = boxes[0];
    const room = await box(page, '#venster');
    const [w, h] = [board.right - board.left, board.bottom - board.top];
    assert.ok(w >= 0.98 * (room.right - room.left) || h >= 0.98 * (room.bottom - room.top), `${at}: board ${w} x ${h} in ${JSON.stringify(room)}`);
    assert.ok(w * h >= (size.width * size.height) / 3, `${at}: board ${w} x ${h}`);
    assert.deepEqual(problems, []);
    await context.close();
  }
});

test('with a keyboard and no touch, no on-screen keys', async () => {
  const page = await browser.newPage({ viewport: { width: 1000, height: 760 } });
  await page.goto(server.url);
  assert.ok(await waitForPlay(page));
  for (const selector of ['#knoppen-rood', '#knoppen-geel', '#stoppen']) assert.ok(await page.isHidden(selector), selector);
  await page.close();
});
