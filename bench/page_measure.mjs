// The game's web page measured from outside, as a player's browser has it:
// Debian's headless Chromium loads the site (beside a blank page, loads
// taken in turns), the board is read back from the page's own grid, keys
// are pressed through the browser, and the kernel's counters tell the
// browser's processor time. The figures carry the names of the terminal
// build's (bench/measure).
//
//   node bench/page_measure.mjs [--launches N] [--passes N] [--keys N] [site folder]
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { gzipSync } from 'node:zlib';
import {
  BLOK, GEEL, LEGENDE, LICHTROOD, SCHILD, SCHILDPAD, SPEELVELD, TILDE, launch, mover, openPage,
  readScreen, serve, waitForPlay,
} from '../web/tests/browser.mjs';

const options = { launches: 10, passes: 300, keys: 10, site: resolve('build/web/site') };
const args = process.argv.slice(2);
for (let i = 0; i < args.length; ++i) {
  const a = args[i];
  if (['--launches', '--passes', '--keys'].includes(a) && i + 1 < args.length)
    options[a.slice(2)] = Math.max(1, Number(args[++i]));
  else if (!a.startsWith('-')) options.site = resolve(a);
  else {
    console.error('usage: node bench/page_measure.mjs [--launches N] [--passes N] [--keys N] [site]');
    process.exit(2);
  }
}

const TICK_MS = 100;
const line = (figure, value, goal = '') =>
  console.log(`${figure.padEnd(36)} ${String(value).padEnd(44)} ${goal}`);
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const mean = (v) => v.reduce((a, b) => a + b, 0) / v.length;
const kB = (n) => (n / 1024).toFixed(1);

// What the site weighs: each of its files as sent and gzipped, and the
// whole; the wasm in the game's script and the font in the page on their
// own.
function siteBytes(site) {
  const file = (name) => readFileSync(join(site, name));
  const gz = (bytes) => gzipSync(bytes, { level: 9 }).length;
  let raw = 0;
  let zipped = 0;
  for (const name of readdirSync(site).sort()) {
    const bytes = file(name);
    raw += bytes.length;
    zipped += gz(bytes);
    line(`  ${name}, kB`, `${kB(bytes.length)} (gzipped ${kB(gz(bytes))})`);
  }
  line('whole site, kB', `${kB(raw)} (gzipped ${kB(zipped)})`, 'gzipped < 150');
  const script = file('versie4_oef4.js').toString();
  const wasm = Buffer.from(/function pageWasm\(\) {\/\*([A-Za-z0-9+/=]+)\*\/}/.exec(script)[1], 'base64');
  line('  the wasm in the script, kB', `${kB(wasm.length)} (gzipped ${kB(gz(wasm))})`);
  const page = file('index.html').toString();
  const font = Buffer.from(/PAGE_FONT = '([A-Za-z0-9+/=]+)'/.exec(page)[1], 'base64');
  line('  the font in the page, kB', `${kB(font.length)} (gzipped ${kB(gz(font))})`);
}

// Navigation start to the first animation frame in which the test holds,
// timed in the page itself from its very start, so that nothing the
// driver does in between counts; `slowdown` slows the page's processor.
async function loadTime(browser, url, test, arg, slowdown) {
  const page = await browser.newPage({ viewport: { width: 1000, height: 760 } });
  if (slowdown > 1) {
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: slowdown });
  }
  await page.addInitScript(
    ([source, arg]) => {
      const test = new Function(`return (${source})`)();
      const look = () => {
        const at = test(arg);
        if (at) window.benchShownAt = at;
        else requestAnimationFrame(look);
      };
      requestAnimationFrame(look);
    },
    [test.toString(), arg]
  );
  await page.goto(url);
  await page.waitForFunction(() => window.benchShownAt, null, { timeout: 60000 });
  const ms = await page.evaluate(() => window.benchShownAt);
  await page.close();
  return ms;
}

// The page is there: loaded, and painted once.
const blankShown = () => document.readyState === 'complete' && performance.now();

// The complete board: both frames and every item, but for one a mover's
// blink may cover.
function boardShown({ boxes, field, blok, items, needed }) {
  const screen = window.pageScreen;
  if (!screen) return false;
  const ch = (x, y) => screen.cell(x, y)?.char;
  for (const { left, top, right, bottom } of boxes)
    for (let y = top; y <= bottom; ++y)
      for (let x = left; x <= right; ++x)
        if ((x === left || x === right || y === top || y === bottom) && ch(x, y) !== blok) return false;
  let found = 0;
  for (let y = field.top + 1; y < field.bottom; ++y)
    for (let x = field.left + 1; x < field.right; ++x) found += items.includes(ch(x, y));
  return found >= needed && performance.now();
}
const board = {
  boxes: [LEGENDE, SPEELVELD],
  field: SPEELVELD,
  blok: BLOK,
  items: [BLOK, TILDE, SCHILDPAD, SCHILD],
  needed: 45,
};

// A blank page and ours from disk, loaded in turns, `launches` times each.
async function loads(browser, site, blank, slowdown) {
  const ours = [];
  const blanks = [];
  for (let i = 0; i < options.launches; ++i) {
    blanks.push(await loadTime(browser, blank, blankShown, null, slowdown));
    ours.push(await loadTime(browser, pathToFileURL(join(site, 'index.html')).href, boardShown, board, slowdown));
  }
  const spread = (v) => `median ${median(v).toFixed(0)} (${Math.min(...v).toFixed(0)}..${Math.max(...v).toFixed(0)})`;
  const slower = slowdown > 1 ? `, processor ${slowdown}x slower` : '';
  line(`blank page, ms${slower}`, spread(blanks));
  line(`page load to complete board, ms${slower}`, spread(ours));
  line('  the board in blank pages', (median(ours) / median(blanks)).toFixed(2), slowdown > 1 ? '' : '<= 2');
}

// Records every frame the game hands the page: when it came, how long
// applying it to the grid took, and when it was drawn (the animation frame
// after it).
async function recordFrames(page) {
  await page.evaluate(() => {
    const draw = window.Module.pageDraw;
    window.benchFrames = [];
    window.Module.pageDraw = (bytes) => {
      const written = performance.now();
      draw(bytes);
      const applied = performance.now() - written;
      requestAnimationFrame(() =>
        window.benchFrames.push({ written, applied, drawn: performance.now(), bytes: bytes.length })
      );
    };
    window.benchKeys = [];
    window.addEventListener('keydown', (e) => window.benchKeys.push(e.timeStamp), true);
  });
}

// The processor time of every process this one started (the browser and
// all of its own), in ticks, by process.
function cpuTicks(pid) {
  const ticks = new Map();
  const children = (p) => {
    try {
      return readFileSync(`/proc/${p}/task/${p}/children`, 'utf8').split(' ').filter(Boolean);
    } catch {
      return [];
    }
  };
  const walk = (p) => {
    try {
      const fields = readFileSync(`/proc/${p}/stat`, 'utf8').split(') ')[1].split(' ');
      ticks.set(p, Number(fields[11]) + Number(fields[12]));
      const main = readFileSync(`/proc/${p}/task/${p}/stat`, 'utf8').split(') ')[1].split(' ');
      ticks.set(`${p} main`, Number(main[11]) + Number(main[12]));
    } catch {
      return;
    }
    for (const c of children(p)) walk(c);
  };
  for (const c of children(pid)) walk(c);
  return ticks;
}

// Cores used between two readings: by the busiest process (the page's
// renderer, where the game runs) and by all of them.
function coresUsed(before, after, seconds) {
  let busiest = 0;
  let thread = 0;
  let all = 0;
  for (const [p, t] of after) {
    if (String(p).endsWith(' main')) continue;
    const used = (t - (before.get(p) ?? 0)) / 100 / seconds;
    all += used;
    if (used <= busiest) continue;
    busiest = used;
    thread = (after.get(`${p} main`) - (before.get(`${p} main`) ?? 0)) / 100 / seconds;
  }
  return { busiest, thread, all };
}

// Sends a mover sideways: the side it can go, as the terminal measure does.
async function walkSideways(page, m) {
  const screen = await readScreen(page);
  const at = mover(screen, m.kleur);
  const free = (dc) => [' ', '~'].includes(screen[at.row][at.col + dc].ch);
  const key = free(1) ? m.right : m.left;
  await page.keyboard.down(key);
  await page.keyboard.up(key);
}

async function main() {
  const browser = await launch();
  const server = await serve(options.site);
  console.log(`measuring the page ${options.site} in ${browser.version()}\n`);
  line('figure', 'value', 'goal');
  siteBytes(options.site);

  const folder = mkdtempSync(join(tmpdir(), 'versie4-blank-'));
  const blank = join(folder, 'index.html');
  writeFileSync(blank, '<!doctype html><html lang="nl"><meta charset="utf-8"><title>leeg</title><p>Een lege pagina.</p>');
  for (const slowdown of [1, 4]) await loads(browser, options.site, pathToFileURL(blank).href, slowdown);
  rmSync(folder, { recursive: true, force: true });

  const { page } = await openPage(browser, server.url);
  if (!(await waitForPlay(page))) throw new Error('the game did not start');
  await recordFrames(page);
  const movers = [
    { kleur: GEEL, right: 'ArrowRight', left: 'ArrowLeft', stop: 'Space' },
    { kleur: LICHTROOD, right: 'f', left: 's', stop: '3' },
  ];
  for (const m of movers) await walkSideways(page, m);
  await page.waitForTimeout(500);
  await page.evaluate(() => (window.benchFrames.length = 0));
  const pid = process.pid;
  const ticks0 = cpuTicks(pid);
  const wall0 = process.hrtime.bigint();
  while ((await page.evaluate(() => window.benchFrames.length)) < options.passes + 1)
    await page.waitForTimeout(200);
  const wall = Number(process.hrtime.bigint() - wall0) / 1e9;
  const cores = coresUsed(ticks0, cpuTicks(pid), wall);
  const frames = (await page.evaluate(() => window.benchFrames)).slice(0, options.passes + 1);
  const gaps = frames.slice(1).map((f, i) => f.written - frames[i].written);
  const period = (frames.at(-1).written - frames[0].written) / gaps.length;
  line('mean pass period, ms', `${period.toFixed(3)} (${(((period - TICK_MS) / TICK_MS) * 100).toFixed(3)} %)`, '100 +- 2 %');
  const sd = Math.sqrt(mean(gaps.map((g) => (g - period) ** 2)));
  line('  frame gaps, ms', `sd ${sd.toFixed(2)}, min ${Math.min(...gaps).toFixed(1)}, max ${Math.max(...gaps).toFixed(1)} (${gaps.length} gaps)`);
  line('bytes per pass, both movers moving', `mean ${mean(frames.map((f) => f.bytes)).toFixed(1)}`, '<= 32');
  const applied = frames.map((f) => f.applied);
  line('  applying a frame to the grid, ms', `mean ${mean(applied).toFixed(3)}, max ${Math.max(...applied).toFixed(3)}`);
  line('processor use of the page, cores', cores.busiest.toFixed(2), '< 1');
  line('  of its main thread, where the game runs', cores.thread.toFixed(2));
  line('  of the browser and all its processes', cores.all.toFixed(2));

  // Key press to changed picture: both movers stand still, so the only
  // frame that comes is the step the key starts.
  const latencies = [];
  for (let i = 0; i < options.keys; ++i) {
    for (const m of movers) {
      await page.keyboard.down(m.stop);
      await page.keyboard.up(m.stop);
    }
    await page.waitForTimeout(400);
    const screen = await readScreen(page);
    const at = mover(screen, GEEL);
    const key = [' ', '~'].includes(screen[at.row][at.col + 1].ch) ? 'ArrowRight' : 'ArrowLeft';
    await page.evaluate(() => {
      window.benchFrames.length = 0;
      window.benchKeys.length = 0;
    });
    await page.keyboard.down(key);
    await page.keyboard.up(key);
    await page.waitForFunction(() => window.benchFrames.length > 0, null, { timeout: 2000 });
    const [pressed, frame] = await page.evaluate(() => [window.benchKeys[0], window.benchFrames[0]]);
    latencies.push(frame.drawn - pressed);
  }
  line(
    'key press to changed picture, ms',
    `mean ${mean(latencies).toFixed(0)}, min ${Math.min(...latencies).toFixed(0)}, max ${Math.max(...latencies).toFixed(0)}`,
    '<= 2 passes'
  );
  const heap = await page.evaluate(() => performance.memory?.usedJSHeapSize ?? 0);
  line('page script heap, kB', kB(heap));

  // A flood of key events, faster than any keyboard (a script, a stuck
  // device): the console's queue holds its limit and drops the rest, and
  // the game plays on. Its heap is the wasm's fixed memory; what the flood
  // could grow is the queue, 20 bytes an event.
  const FLOOD = 600000;
  const flood0 = performance.now();
  for (let sent = 0; sent < FLOOD; sent += 20000)
    await page.evaluate((n) => {
      for (let i = 0; i < n; ++i) window.Module.pageKey('KeyA', 65, 'a', i % 2 ? window.PAGE_BOUNDARY.kKeyDown : 0);
    }, 20000);
  const floodMs = performance.now() - flood0;
  const waiting = await page.evaluate(() => window.Module.pageKeysWaiting());
  line(
    `a flood of ${FLOOD} key events, ms`,
    `${floodMs.toFixed(0)}; ${waiting} wait, ${kB(waiting * 20)} kB of queue`,
    '<= 131072 wait'
  );
  const floodHeap = await page.evaluate(() => performance.memory?.usedJSHeapSize ?? 0);
  line('  page script heap after it, kB', kB(floodHeap));
  const stuck = await page.evaluate(() => /vastgelopen/.test(document.getElementById('status').textContent));
  line('  the game plays on', stuck ? 'no: stuck' : 'yes', 'yes');

  await page.keyboard.down('Escape');
  await page.keyboard.up('Escape');
  await page.waitForFunction(() => document.body.dataset.exitStatus !== undefined, null, { timeout: 10000 });
  const status = await page.evaluate(() => document.body.dataset.exitStatus);
  line('exit status reported by the page', status, '0');
  await browser.close();
  server.close();
  if (status !== '0') process.exit(1);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
