// The game's web page measured from outside, as a player's browser has it:
// the site loaded in Debian's headless Chromium (beside a blank page, loads
// taken in turns), then played in each engine asked for (Chromium, and
// Firefox ESR and WebKitGTK as the engine tests drive them), the board
// read back from the page's own grid, keys pressed through the browser,
// and the kernel's counters telling the browser's processor time. The
// figures carry the names of the terminal build's (bench/measure). Given
// several site folders (`name=folder` names one), each is measured beside
// the others in every engine, in turns, their figures side by side;
// `--load N` runs N busy loops beside the browser throughout.
//
//   node bench/page_measure.mjs [--launches N] [--passes N] [--keys N] [--rounds N]
//     [--engines chromium,firefox,webkit] [--load N] [--play-only] [site folder ...]
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, dirname, join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { gzipSync } from 'node:zlib';
import {
  BLOK, GEEL, LEGENDE, LICHTROOD, SCHILD, SCHILDPAD, SPEELVELD, STARTS, TILDE, coresUsed, idleShare, launch, mover,
  processes, screenJson, serve,
} from '../web/tests/browser.mjs';
import { firefox, webkit } from '../web/tests/engines.mjs';

const usage =
  'usage: node bench/page_measure.mjs [--launches N] [--passes N] [--keys N] [--rounds N] ' +
  '[--engines chromium,firefox,webkit] [--load N] [--play-only] [site folder ...]';
const options = { launches: 10, passes: 300, keys: 10, rounds: 1, load: 0, engines: ['chromium'], playOnly: false };
const sites = [];
const args = process.argv.slice(2);
for (let i = 0; i < args.length; ++i) {
  const a = args[i];
  if (['--launches', '--passes', '--keys', '--rounds'].includes(a) && i + 1 < args.length)
    options[a.slice(2)] = Math.max(1, Number(args[++i]));
  else if (a === '--load' && i + 1 < args.length) options.load = Math.max(0, Number(args[++i]));
  else if (a === '--engines' && i + 1 < args.length) options.engines = args[++i].split(',');
  else if (a === '--play-only') options.playOnly = true;
  else if (!a.startsWith('-')) {
    const named = /^([^=/]+)=(.+)$/.exec(a);
    const folder = resolve(named ? named[2] : a);
    sites.push({ name: named ? named[1] : join(basename(dirname(folder)), basename(folder)), folder });
  } else {
    console.error(usage);
    process.exit(2);
  }
}
if (sites.length === 0) sites.push({ name: 'site', folder: resolve('build/web/site') });
const engines = { chromium: chromiumDriver, firefox, webkit };
if (options.engines.some((e) => !engines[e])) {
  console.error(usage);
  process.exit(2);
}

const TICK_MS = 100;
// A figure, its value (one a site where it is a list), and its goal.
const line = (figure, value, goal = '') => {
  const values = Array.isArray(value) ? value : [value];
  const width = values.length > 1 ? 34 : 44;
  console.log(`${figure.padEnd(44)} ${values.map((v) => String(v).padEnd(width)).join(' ')} ${goal}`);
};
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

// A blank page and each site's from disk, loaded in turns, `launches`
// times each.
async function loads(browser, blank, slowdown) {
  const blanks = [];
  const ours = sites.map(() => []);
  for (let i = 0; i < options.launches; ++i) {
    blanks.push(await loadTime(browser, blank, blankShown, null, slowdown));
    for (const [k, site] of sites.entries())
      ours[k].push(await loadTime(browser, pathToFileURL(join(site.folder, 'index.html')).href, boardShown, board, slowdown));
  }
  const spread = (v) => `median ${median(v).toFixed(0)} (${Math.min(...v).toFixed(0)}..${Math.max(...v).toFixed(0)})`;
  const slower = slowdown > 1 ? `, processor ${slowdown}x slower` : '';
  line(`blank page, ms${slower}`, spread(blanks));
  line(`page load to complete board, ms${slower}`, ours.map(spread));
  line(
    '  the board in blank pages',
    ours.map((v) => (median(v) / median(blanks)).toFixed(2)),
    slowdown > 1 ? '' : '<= 2'
  );
}

// Chromium behind the few calls the other engines' drivers make
// (engines.mjs), with what only it can tell and do over the DevTools
// protocol: the time its page's main thread spent in tasks, and a slower
// processor.
async function chromiumDriver() {
  const browser = await launch();
  let page = null;
  let cdp = null;
  return {
    name: 'Chromium',
    version: browser.version(),
    browser,
    async open(url) {
      if (page) await page.close();
      page = await browser.newPage({ viewport: { width: 1000, height: 760 } });
      cdp = await page.context().newCDPSession(page);
      await cdp.send('Performance.enable');
      await page.goto(url);
    },
    evaluate: (fn, arg) => page.evaluate(fn, arg),
    keyDown: (key) => page.keyboard.down(key),
    keyUp: (key) => page.keyboard.up(key),
    // Milliseconds of the page's main thread in tasks, all of them (the
    // game's, the page's, the browser's own: style, layout, painting).
    async busyMs() {
      const { metrics } = await cdp.send('Performance.getMetrics');
      return metrics.find((m) => m.name === 'TaskDuration').value * 1000;
    },
    slowDown: (rate) => cdp.send('Emulation.setCPUThrottlingRate', { rate }),
    close: () => browser.close(),
  };
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Polls `test` in the page until it holds; false after `timeoutMs`.
async function until(driver, test, arg, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    if (await driver.evaluate(test, arg)) return true;
    await sleep(30);
  }
  return false;
}

async function readScreen(driver) {
  return JSON.parse(await driver.evaluate(screenJson));
}

// Both movers have stood at their start cells for longer than half a
// blink (see browser.mjs's waitForPlay), looked at from outside.
function standing({ starts, schildpad }) {
  const now = performance.now();
  const all = starts.every((st) => {
    const c = window.pageScreen?.cell(st.col, st.row);
    return c && c.char === schildpad && c.fg === st.kleur;
  });
  if (!all) window.benchStanding = undefined;
  else if (window.benchStanding === undefined) window.benchStanding = now;
  return all && now - window.benchStanding >= 300;
}

// Records every frame the game hands the page: when it came, how long
// applying it to the grid took, and when it was drawn (the animation frame
// after it); and when each key went down.
function recordFrames() {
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
}

const movers = [
  { kleur: GEEL, right: 'ArrowRight', left: 'ArrowLeft', stop: ' ' },
  { kleur: LICHTROOD, right: 'f', left: 's', stop: '3' },
];

async function tap(driver, key) {
  await driver.keyDown(key);
  await driver.keyUp(key);
}

// Sends a mover sideways: the side it can go, as the terminal measure does.
async function walkSideways(driver, m) {
  const screen = await readScreen(driver);
  const at = mover(screen, m.kleur);
  const free = (dc) => [' ', '~'].includes(screen[at.row][at.col + dc].ch);
  await tap(driver, free(1) ? m.right : m.left);
}

// `n` passes from now on: the frames' times, and the page's processor use
// and busy main thread meanwhile.
async function passes(driver, n, skip) {
  await driver.evaluate(() => (window.benchFrames.length = 0));
  const ticks0 = processes(skip);
  const busy0 = driver.busyMs ? await driver.busyMs() : null;
  const wall0 = process.hrtime.bigint();
  while ((await driver.evaluate(() => window.benchFrames.length)) < n + 1) await sleep(200);
  const wallMs = Number(process.hrtime.bigint() - wall0) / 1e6;
  const cores = coresUsed(ticks0, processes(skip), wallMs / 1000);
  const busy = busy0 === null ? null : ((await driver.busyMs()) - busy0) / wallMs;
  const frames = (await driver.evaluate(() => window.benchFrames)).slice(0, n + 1);
  const gaps = frames.slice(1).map((f, i) => f.written - frames[i].written);
  const period = (frames.at(-1).written - frames[0].written) / gaps.length;
  const sd = Math.sqrt(mean(gaps.map((g) => (g - period) ** 2)));
  return { frames, gaps, period, sd, cores, busy };
}

const percent = (share) => (share === null ? 'n/a' : `${(share * 100).toFixed(1)} %`);

// The site played in one engine: the figures, by name, as text.
async function play(driver, site, skip) {
  const server = await serve(site.folder);
  const f = {};
  try {
    await driver.open(server.url);
    if (!(await until(driver, standing, { starts: STARTS, schildpad: SCHILDPAD })))
      throw new Error(`the game did not start in ${driver.name}`);
    await driver.evaluate(recordFrames);
    for (const m of movers) await walkSideways(driver, m);
    await sleep(500);
    const p = await passes(driver, options.passes, skip);
    f.period = `${p.period.toFixed(3)} (${(((p.period - TICK_MS) / TICK_MS) * 100).toFixed(3)} %)`;
    const sorted = [...p.gaps].sort((a, b) => a - b);
    const p99 = sorted[Math.floor(0.99 * (sorted.length - 1))];
    f.gaps = `sd ${p.sd.toFixed(2)}, ${sorted[0].toFixed(1)}..${sorted.at(-1).toFixed(1)}, p99 ${p99.toFixed(1)}`;
    f.bytes = `mean ${mean(p.frames.map((fr) => fr.bytes)).toFixed(1)}`;
    const applied = p.frames.map((fr) => fr.applied);
    f.applied = `mean ${mean(applied).toFixed(3)}, max ${Math.max(...applied).toFixed(3)}`;
    f.busy = percent(p.busy);
    f.page = p.cores.busiest.toFixed(3);
    f.thread = p.cores.thread.toFixed(3);
    f.all = p.cores.all.toFixed(3);
    f.idle = percent(await driver.evaluate(idleShare, 3000));
    if (driver.slowDown) {
      await driver.slowDown(4);
      await sleep(1000);
      const slow = await passes(driver, Math.ceil(options.passes / 3), skip);
      await driver.slowDown(1);
      f.slow = `${slow.period.toFixed(3)}, sd ${slow.sd.toFixed(2)}, busy ${percent(slow.busy)}`;
    }

    // Key press to changed picture: both movers stand still, so the only
    // frame that comes is the step the key starts.
    const latencies = [];
    for (let i = 0; i < options.keys; ++i) {
      for (const m of movers) await tap(driver, m.stop);
      await sleep(400);
      const screen = await readScreen(driver);
      const at = mover(screen, GEEL);
      const key = [' ', '~'].includes(screen[at.row][at.col + 1].ch) ? 'ArrowRight' : 'ArrowLeft';
      await driver.evaluate(() => {
        window.benchFrames.length = 0;
        window.benchKeys.length = 0;
      });
      await tap(driver, key);
      if (!(await until(driver, () => window.benchFrames.length > 0, null, 2000)))
        throw new Error(`no step after ${key} in ${driver.name}`);
      const [pressed, frame] = await driver.evaluate(() => [window.benchKeys[0], window.benchFrames[0]]);
      latencies.push(frame.drawn - pressed);
    }
    f.key = `mean ${mean(latencies).toFixed(0)}, ${Math.min(...latencies).toFixed(0)}..${Math.max(...latencies).toFixed(0)}`;
    const heap = await driver.evaluate(() => performance.memory?.usedJSHeapSize ?? 0);

    // A flood of key events, faster than any keyboard (a script, a stuck
    // device): the console's queue holds its limit and drops the rest, and
    // the game plays on. Its heap is the wasm's fixed memory; what the
    // flood could grow is the queue, 20 bytes an event.
    const FLOOD = 600000;
    const flood0 = performance.now();
    for (let sent = 0; sent < FLOOD; sent += 20000)
      await driver.evaluate((n) => {
        for (let i = 0; i < n; ++i) window.Module.pageKey('KeyA', 65, 'a', i % 2 ? window.PAGE_BOUNDARY.kKeyDown : 0);
      }, 20000);
    const floodMs = performance.now() - flood0;
    const waiting = await driver.evaluate(() => window.Module.pageKeysWaiting());
    f.flood = `${floodMs.toFixed(0)}; ${waiting} wait, ${kB(waiting * 20)} kB`;
    const floodHeap = await driver.evaluate(() => performance.memory?.usedJSHeapSize ?? 0);
    f.heap = heap ? `${kB(heap)}, after the flood ${kB(floodHeap)}` : 'n/a';
    const stuck = await driver.evaluate(() => /vastgelopen/.test(document.getElementById('status').textContent));
    f.plays = stuck ? 'no: stuck' : 'yes';

    await tap(driver, 'Escape');
    await until(driver, () => document.body.dataset.exitStatus !== undefined, null, 10000);
    f.status = String(await driver.evaluate(() => document.body.dataset.exitStatus ?? null));
  } finally {
    server.close();
  }
  return f;
}

// The figures of play, a line each, with a column a site.
const playFigures = [
  ['period', 'mean pass period, ms', '100.0..100.5'],
  ['gaps', '  frame gaps, ms: sd, min..max, 99th pct'],
  ['bytes', 'bytes per pass, both movers moving', '<= 32'],
  ['applied', '  applying a frame to the grid, ms'],
  ['busy', "page's main thread busy (its tasks)", '<= 5 %'],
  ['idle', '  idle (its idle callbacks)'],
  ['page', "processor use of the page's process, cores", '<= 0.05'],
  ['thread', '  of its main thread, where the game runs'],
  ['all', '  of the browser and all its processes'],
  ['slow', 'pass period, processor 4x slower, ms', '<= 110'],
  ['key', 'key press to changed picture, ms', '<= 165'],
  ['heap', 'page script heap, kB'],
  ['flood', 'a flood of 600000 key events, ms', '<= 131072 wait'],
  ['plays', '  the game plays on', 'yes'],
  ['status', 'exit status reported by the page', '0'],
];

async function main() {
  const load = [];
  for (let i = 0; i < options.load; ++i)
    load.push(spawn('sh', ['-c', 'while :; do :; done'], { stdio: 'ignore' }));
  const skip = new Set(load.map((c) => c.pid));
  const beside = options.load ? `with ${options.load} busy loops beside it` : 'quiet';
  let failed = false;
  try {
    if (!options.playOnly) {
      const browser = await launch();
      console.log(`measuring ${sites.map((s) => `${s.name} (${s.folder})`).join(', ')} in ${browser.version()}, ${beside}\n`);
      line('figure', sites.map((s) => s.name), 'goal');
      for (const site of sites) {
        if (sites.length > 1) console.log(site.name);
        siteBytes(site.folder);
      }
      const folder = mkdtempSync(join(tmpdir(), 'versie4-blank-'));
      const blank = join(folder, 'index.html');
      writeFileSync(blank, '<!doctype html><html lang="nl"><meta charset="utf-8"><title>leeg</title><p>Een lege pagina.</p>');
      for (const slowdown of [1, 4]) await loads(browser, pathToFileURL(blank).href, slowdown);
      rmSync(folder, { recursive: true, force: true });
      await browser.close();
    }
    for (const name of options.engines) {
      const driver = await engines[name]();
      if (driver.missing) {
        console.log(`\n${name}: not installed (${driver.missing})`);
        continue;
      }
      try {
        for (let round = 1; round <= options.rounds; ++round) {
          const results = [];
          for (const site of sites) results.push(await play(driver, site, skip));
          const of = options.rounds > 1 ? `, round ${round} of ${options.rounds}` : '';
          console.log(`\nplayed in ${driver.name} ${driver.version}, ${beside}${of}`);
          line('figure', sites.map((s) => s.name), 'goal');
          for (const [key, figure, goal] of playFigures)
            if (results.some((r) => r[key] !== undefined)) line(figure, results.map((r) => r[key] ?? ''), goal);
          failed ||= results.some((r) => r.status !== '0');
        }
      } finally {
        await driver.close();
      }
    }
  } finally {
    for (const c of load) c.kill();
  }
  if (failed) process.exit(1);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
