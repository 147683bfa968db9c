// The page's other two browser engines, each behind the same few calls the
// engine tests make: open an address, run a function in the page, press
// and let go of a key, close; Firefox can also hide the page behind
// another tab and show it again. Firefox ESR is driven over WebDriver BiDi by
// puppeteer-core; WebKitGTK's MiniBrowser through WebKitWebDriver, classic
// WebDriver over HTTP, with a client of its own below, on an X server of
// its own (Xvfb). Each engine is null, with what is missing, where its
// programs are not installed.
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';

function found(name) {
  try {
    return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim() || null;
  } catch {
    return null;
  }
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Firefox ESR, headless, from the setting or the search path.
export async function firefox() {
  const executable = process.env.FIREFOX || found('firefox-esr') || found('firefox');
  if (!executable) return { missing: 'Firefox (Debian: firefox-esr), or FIREFOX' };
  const browser = await puppeteer.launch({ browser: 'firefox', executablePath: executable, headless: true });
  const version = await browser.version();
  let page = null;
  let hiding = null;
  return {
    name: 'Firefox',
    version,
    async open(url) {
      if (page) await page.close();
      page = await browser.newPage();
      await page.setViewport({ width: 1000, height: 760 });
      await page.goto(url);
    },
    evaluate: (fn, arg) => page.evaluate(fn, arg),
    // Over BiDi puppeteer takes the key's value: ' ' and 'e', not Space and KeyE.
    keyDown: (key) => page.keyboard.down(key),
    keyUp: (key) => page.keyboard.up(key),
    // A blank tab in front of the page's hides it (its timers then come a
    // second apart); closed, the page's tab is in front again.
    async hide() {
      hiding = await browser.newPage();
    },
    async show() {
      await hiding?.close();
      hiding = null;
      await page.bringToFront();
    },
    close: () => browser.close(),
  };
}

// WebDriver's own values for the keys that are no character.
const WEBDRIVER_KEYS = {
  Escape: '\uE00C',
  ArrowLeft: '\uE012',
  ArrowUp: '\uE013',
  ArrowRight: '\uE014',
  ArrowDown: '\uE015',
};

async function freePort() {
  const server = createServer();
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

// A started program, ended (by its id, with all it started) on close.
function start(program, args, env) {
  const child = spawn(program, args, { env: { ...process.env, ...env }, stdio: 'ignore', detached: true });
  return {
    child,
    stop() {
      try {
        process.kill(-child.pid, 'SIGTERM');
      } catch {
        // already gone
      }
    },
  };
}

// An X server of its own on the first free display from 90.
async function xServer() {
  for (let display = 90; display < 190; ++display) {
    if (existsSync(`/tmp/.X11-unix/X${display}`) || existsSync(`/tmp/.X${display}-lock`)) continue;
    const x = start('Xvfb', [`:${display}`, '-nolisten', 'tcp', '-screen', '0', '1280x1024x24']);
    for (let i = 0; i < 100 && !existsSync(`/tmp/.X11-unix/X${display}`); ++i) await sleep(50);
    if (existsSync(`/tmp/.X11-unix/X${display}`)) return { display: `:${display}`, stop: x.stop };
    x.stop();
  }
  throw new Error('no free X display');
}

function miniBrowser() {
  for (const lib of ['/usr/lib/x86_64-linux-gnu', '/usr/lib/aarch64-linux-gnu', '/usr/lib'])
    for (const api of ['webkit2gtk-4.1', 'webkit2gtk-4.0']) {
      const path = join(lib, api, 'MiniBrowser');
      if (existsSync(path)) return path;
    }
  return null;
}

// WebKitGTK's MiniBrowser, started for automation by its WebDriver.
export async function webkit() {
  const driver = process.env.WEBKIT_WEBDRIVER || found('WebKitWebDriver');
  const binary = process.env.MINIBROWSER || miniBrowser();
  if (!driver || !binary) return { missing: 'WebKitWebDriver and MiniBrowser (Debian: webkit2gtk-driver, libwebkit2gtk-4.1-0)' };
  if (!found('Xvfb')) return { missing: 'Xvfb (Debian: xvfb)' };
  const x = await xServer();
  const home = mkdtempSync(join(tmpdir(), 'versie4-webkit-'));
  const port = await freePort();
  const server = start(driver, [`--port=${port}`], { DISPLAY: x.display, HOME: home });
  const base = `http://127.0.0.1:${port}`;
  const call = async (method, path, body) => {
    const response = await fetch(`${base}${path}`, {
      method,
      headers: { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const answer = await response.json();
    if (!response.ok) throw new Error(`${method} ${path}: ${JSON.stringify(answer.value)}`);
    return answer.value;
  };
  let session = null;
  for (let i = 0; i < 100 && !session; ++i) {
    try {
      session = await call('POST', '/session', {
        capabilities: {
          alwaysMatch: { 'webkitgtk:browserOptions': { binary, args: ['--automation'] } },
        },
      });
    } catch (e) {
      if (!/ECONNREFUSED|fetch failed/.test(String(e.cause ?? e))) throw e;
      await sleep(100);
    }
  }
  if (!session) throw new Error('WebKitWebDriver did not answer');
  const id = session.sessionId;
  const keys = (type, key) =>
    call('POST', `/session/${id}/actions`, {
      actions: [{ type: 'key', id: 'toetsenbord', actions: [{ type, value: WEBDRIVER_KEYS[key] ?? key }] }],
    });
  return {
    name: 'WebKit',
    version: `${session.capabilities.browserName} ${session.capabilities.browserVersion}`,
    open: (url) => call('POST', `/session/${id}/url`, { url }),
    evaluate: (fn, arg) =>
      call('POST', `/session/${id}/execute/async`, {
        script: `const done = arguments[arguments.length - 1];
          Promise.resolve((${fn})(arguments[0])).then(done, (e) => done({ pageError: String(e) }));`,
        args: [arg ?? null],
      }),
    keyDown: (key) => keys('keyDown', key),
    keyUp: (key) => keys('keyUp', key),
    async close() {
      try {
        await call('DELETE', `/session/${id}`);
      } finally {
        server.stop();
        x.stop();
        rmSync(home, { recursive: true, force: true });
      }
    },
  };
}
