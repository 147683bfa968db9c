// The zipped site as a player has it: unpacked, and its index.html opened
// straight from disk, with no server at all.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { pathToFileURL } from 'node:url';
import { dump, escapeEndsTheGame, launch, openPage, readScreen, waitForPlay } from './browser.mjs';

const zip = process.env.VERSIE4_ZIP;
let browser;
let unpacked;

before(async () => {
  assert.ok(zip && existsSync(zip), `the zip ${zip} is made`);
  unpacked = mkdtempSync(join(tmpdir(), 'versie4-web-'));
  execFileSync('unzip', ['-q', zip, '-d', unpacked]);
  browser = await launch();
});

after(async () => {
  await browser?.close();
  if (unpacked) rmSync(unpacked, { recursive: true, force: true });
});

test('the zip holds one folder with the page and everything it loads', () => {
  const folders = readdirSync(unpacked);
  assert.deepEqual(folders, ['versie4_oef4-1.0.0-web']);
  const files = readdirSync(join(unpacked, folders[0])).sort();
  assert.deepEqual(files, [
    'LICENSE-DejaVu.txt', 'LICENSE.txt', 'icon-192.png', 'icon-512.png', 'icon.svg', 'index.html', 'manifest.webmanifest',
    'sw.js', 'versie4_oef4.js',
  ]);
});

test('opened from disk, the page plays to the closing screen', async () => {
  const index = join(unpacked, 'versie4_oef4-1.0.0-web', 'index.html');
  const { page, problems } = await openPage(browser, pathToFileURL(index).href);
  assert.ok(await waitForPlay(page), dump(await readScreen(page)));
  // The page's own font, from its script: the glyphs fill one cell each.
  assert.ok(await page.evaluate(() => document.fonts.check('16px "versie4 mono"')), 'the font loaded');
  await page.keyboard.down('ArrowDown');
  await page.keyboard.up('ArrowDown');
  await page.waitForTimeout(500);
  await escapeEndsTheGame(page);
  assert.deepEqual(problems, []);
  await page.close();
});
