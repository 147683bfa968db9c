// The key codes the toolkit reads in a page, from the browser's real key
// presses and releases: a probe program in the game's page prints each
// code it reads (to the browser's console, one a line) until Escape is let
// go.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { exitStatus, launch, serve } from './browser.mjs';

const site = process.env.VERSIE4_PROBE_SITE;
let browser;
let server;

before(async () => {
  assert.ok(site, 'VERSIE4_PROBE_SITE names the probe site folder');
  browser = await launch();
  server = await serve(site);
});

after(async () => {
  await browser?.close();
  server?.close();
});

const d = (key) => ['down', key];
const u = (key) => ['up', key];
const tap = (key) => [d(key), u(key)];

// What is done with the keyboard, and the codes the toolkit must read:
// the Windows virtual-key code, positive down, negative up.
const cases = [
  { name: 'a letter', keys: tap('a'), codes: [65, -65] },
  { name: 'a capital: Shift around it', keys: [d('Shift'), ...tap('A'), u('Shift')], codes: [16, 65, -65, -16] },
  {
    name: 'Shift+3 is the 3 key, down and up, whatever it types',
    keys: [d('Shift'), d('Digit3'), u('Shift'), u('Digit3')],
    codes: [16, 51, -16, -51],
  },
  { name: 'a held key: its repeats, then one release', keys: [d('ArrowLeft'), d('ArrowLeft'), d('ArrowLeft'), u('ArrowLeft')], codes: [37, 37, 37, -37] },
  {
    name: 'two keys held at once, one per mover',
    keys: [d('e'), d('ArrowUp'), u('e'), u('ArrowUp')],
    codes: [69, 38, -69, -38],
  },
  {
    name: 'the movers\u2019 keys',
    keys: ['ArrowUp', 'ArrowRight', 'ArrowDown', 'ArrowLeft', 'Space', 'e', 'f', 'c', 's', '3'].flatMap(tap),
    codes: [38, -38, 39, -39, 40, -40, 37, -37, 32, -32, 69, -69, 70, -70, 67, -67, 83, -83, 51, -51],
  },
  {
    name: 'modifier keys alone, left and right',
    keys: ['ControlLeft', 'ControlRight', 'AltLeft', 'ShiftRight', 'MetaLeft'].flatMap(tap),
    codes: [17, -17, 17, -17, 18, -18, 16, -16, 91, -91],
  },
  {
    name: 'Enter, Tab, Backspace, function keys, navigation',
    keys: ['Enter', 'Tab', 'Backspace', 'F1', 'F10', 'Home', 'PageDown', 'Delete'].flatMap(tap),
    codes: [13, -13, 9, -9, 8, -8, 112, -112, 121, -121, 36, -36, 34, -34, 46, -46],
  },
  {
    // With Num Lock off, as the driver sends them: the digits are the
    // navigation keys they are marked with, 5 is Clear.
    name: 'the keypad',
    keys: ['Numpad0', 'Numpad5', 'NumpadAdd', 'NumpadMultiply', 'NumpadDivide', 'NumpadEnter'].flatMap(tap),
    codes: [45, -45, 12, -12, 107, -107, 106, -106, 111, -111, 13, -13],
  },
  {
    name: 'punctuation as the US layout\u2019s keys',
    keys: ['Semicolon', 'Equal', 'Comma', 'Minus', 'Period', 'Slash', 'Backquote', 'BracketLeft', 'Backslash', 'BracketRight', 'Quote'].flatMap(tap),
    codes: [186, -186, 187, -187, 188, -188, 189, -189, 190, -190, 191, -191, 192, -192, 219, -219, 220, -220, 221, -221, 222, -222],
  },
  // Let go at the moment the page loses the keys, before any key-up of the
  // browser's own; that late key-up is then no second release.
  { name: 'a key held as the page loses focus comes up then', keys: [d('ArrowRight'), ['blur']], codes: [39, -39] },
  { name: '... and its own key-up later is no second release', keys: [u('ArrowRight'), ...tap('x')], codes: [88, -88] },
  { name: 'a key held as the page is hidden comes up then', keys: [d('ArrowDown'), ['hide']], codes: [40, -40] },
  { name: '... and its own key-up later is no second release', keys: [u('ArrowDown'), ...tap('y')], codes: [89, -89] },
  {
    // Some on-screen keyboards send events with no code: the key code says
    // which key it is; an event that names no key at all (229, a
    // composition's) is none of the console's.
    name: 'events with no code, by their key code',
    keys: [['event', 'keydown', '', 65, 'a'], ['event', 'keyup', '', 65, 'a'], ['event', 'keydown', '', 229, 'Process'],
      ['event', 'keyup', '', 229, 'Process'], ['event', 'keydown', '', 37, 'ArrowLeft'], ['event', 'keyup', '', 37, 'ArrowLeft']],
    codes: [65, -65, 37, -37],
  },
];

test('each key event reaches the toolkit as its virtual-key code, down and up', async () => {
  const page = await browser.newPage();
  const codes = [];
  const problems = [];
  page.on('console', (m) => {
    // The probe writes its codes to standard error, which the page's
    // console shows as warnings; nothing else may come.
    if (m.type() === 'warning' && /^-?\d+$/.test(m.text())) codes.push(Number(m.text()));
    else if (m.type() === 'warning' || m.type() === 'error') problems.push(m.text());
  });
  page.on('pageerror', (e) => problems.push(e.message));
  // Whether the page kept the browser from acting on each key pressed.
  await page.addInitScript(() => {
    window.keysSeen = [];
    window.addEventListener(
      'keydown',
      (e) => setTimeout(() => window.keysSeen.push([e.code, e.defaultPrevented])),
      true
    );
  });
  await page.goto(server.url);
  await page.waitForFunction(() => document.body.dataset.exitStatus === undefined && window.Module?.pageKey);
  await page.waitForTimeout(300);

  for (const c of cases) {
    const from = codes.length;
    for (const [what, key, ...rest] of c.keys) {
      if (what === 'event')
        await page.evaluate(
          ([type, code, keyCode, key]) =>
            window.dispatchEvent(new KeyboardEvent(type, { code, keyCode, key, bubbles: true, cancelable: true })),
          [key, ...rest]
        );
      else if (what === 'down') await page.keyboard.down(key);
      else if (what === 'up') await page.keyboard.up(key);
      else if (what === 'blur') await page.evaluate(() => window.dispatchEvent(new FocusEvent('blur')));
      else if (what === 'hide')
        await page.evaluate(() => {
          Object.defineProperty(document, 'hidden', { value: true, configurable: true });
          document.dispatchEvent(new Event('visibilitychange'));
          delete document.hidden;
        });
    }
    const end = Date.now() + 3000;
    while (codes.length < from + c.codes.length && Date.now() < end) await page.waitForTimeout(20);
    await page.waitForTimeout(150); // nothing more comes
    assert.deepEqual(codes.slice(from), c.codes, c.name);
  }

  // Ctrl with a key stays the browser's too (its shortcuts), yet reaches
  // the game.
  const from = codes.length;
  await page.keyboard.down('Control');
  await page.keyboard.down('b');
  await page.keyboard.up('b');
  await page.keyboard.up('Control');
  await page.waitForTimeout(300);
  assert.deepEqual(codes.slice(from), [17, 66, -66, -17]);

  const seen = await page.evaluate(() => window.keysSeen);
  const prevented = Object.fromEntries(seen.map(([code, p]) => [code, p]));
  for (const code of ['ArrowUp', 'ArrowDown', 'Space', 'KeyE', 'Digit3', 'Tab', 'Backspace', 'F1'])
    assert.equal(prevented[code], true, `${code} left to the browser`);
  assert.equal(prevented.KeyB, false, 'Ctrl+B taken from the browser');

  await page.keyboard.down('Escape');
  await page.keyboard.up('Escape');
  assert.equal(await exitStatus(page), 0);
  assert.deepEqual(codes.slice(-2), [27, -27]);
  assert.deepEqual(problems, []);
  await page.close();
});
