// The page around the editor in a real headless Chromium: what Open stores a
// file as (the extension kept, long and non-ASCII names apart), a ?font=
// name the command line would refuse, and files Open can not load. Each is
// checked against the native headless host where it shows something.
//
//   node page_test.mjs --kalmo BIN --site DIR [--fonts DIR]
// (KALMO_WEB_SITE in the environment overrides --site.)
//
// Exit status 0 passed, 1 failed, 77 skipped (no Chromium, no page built).
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { capture, coloursOfSnap, compareScreens, findChromium, launch, loadPuppeteer, openPage, runNative,
         serve } from './browser.mjs';

const HERE = path.dirname(fileURLToPath(import.meta.url));
const SKIP = 77;
const STEP_TIMEOUT_MS = 20000;
const VIEWPORT = { width: 1400, height: 900 };

function parseArgs(argv) {
  const args = { fonts: path.join(HERE, '..', 'data') };
  for (let i = 0; i < argv.length; i += 2) args[argv[i].replace(/^--/, '')] = argv[i + 1];
  if (process.env.KALMO_WEB_SITE) args.site = process.env.KALMO_WEB_SITE;
  for (const need of ['kalmo', 'site'])
    if (!args[need]) throw new Error(`page_test: --${need} is needed`);
  return args;
}

let failures = 0;
function check(ok, message) {
  if (ok) return;
  failures += 1;
  console.log(`FAIL ${message}`);
}

// ---- The native host -----------------------------------------------------------
// The screen of a native run of `script` in a fresh folder holding `files`
// ({ name: bytes }), and the run's standard error (a refused start shows it).
function nativeScreen(kalmo, work, script, files = {}, args = []) {
  const dir = fs.mkdtempSync(path.join(work, 'native-'));
  for (const [name, bytes] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), bytes);
  runNative(kalmo, dir, script + 'snap screen\n', args);
  return coloursOfSnap(fs.readFileSync(path.join(dir, 'screen')));
}

// What the native program says of a font name given at start that is too long.
function nativeRefusal(kalmo, name) {
  const run = spawnSync(kalmo, ['--headless', '--keys', 'esc', '--', name], { encoding: 'utf8' });
  return { status: run.status, message: run.stderr.trim() };
}

// ---- The page -----------------------------------------------------------------
async function screenOf(page) {
  return Uint8Array.from(Buffer.from(await page.evaluate(() => window.kalmo.screenColours()), 'base64'));
}

async function idle(page) {
  await page.waitForFunction(() => window.kalmo.idle(), { polling: 5, timeout: STEP_TIMEOUT_MS });
}

// Opens the file `name` (holding `bytes`) through the page's Open: the name it is stored as.
async function openFile(page, work, name, bytes) {
  const dir = fs.mkdtempSync(path.join(work, 'upload-'));
  fs.writeFileSync(path.join(dir, name), bytes);
  const before = await page.evaluate(() => window.kalmo.frames.length);
  await (await page.$('#open')).uploadFile(path.join(dir, name));
  await page.waitForFunction((n) => window.kalmo.storedAs && window.kalmo.frames.length > n && window.kalmo.idle(),
                             { polling: 5, timeout: STEP_TIMEOUT_MS }, before);
  const stored = await page.evaluate(() => window.kalmo.storedAs);
  await page.evaluate(() => { window.kalmo.storedAs = ''; });
  return stored;
}

async function storedBytes(page, name) {
  const text = await page.evaluate((n) => window.kalmo.storedBytes(n), name);
  return text === null ? null : Buffer.from(text, 'base64');
}

async function statusText(page) {
  return page.evaluate(() => document.getElementById('status').textContent);
}

// ---- The checks ----------------------------------------------------------------
// Open stores a file under its own name when the editor can take it; a long
// name keeps its extension (so Save writes its format again), and names
// that differ only in characters the editor can not type stay apart.
async function storedNames(t) {
  const { page, work, fonts, nameMax } = t;
  const gz = fs.readFileSync(path.join(fonts, 'consolefonts', 'Lat2-VGA8.psf.gz'));
  const fnt = fs.readFileSync(path.join(fonts, 'fonts', 'Lat7-VGA8.fnt'));
  const other = fs.readFileSync(path.join(fonts, 'fonts', 'Uni1-VGA8.fnt'));
  const longName = 'L'.repeat(nameMax) + '.psf.gz';
  const cases = [
    { name: 'Lat7-VGA8.fnt', bytes: fnt, same: true },
    { name: longName, bytes: gz, ending: '.psf.gz' },
    { name: 'caf\u00e9.fnt', bytes: fnt, ending: '.fnt' },
    { name: 'caf\u00e8.fnt', bytes: other, ending: '.fnt' },
  ];
  const stored = [];
  for (const c of cases) {
    const name = await openFile(t.page, work, c.name, c.bytes);
    stored.push(name);
    check(c.same ? name === c.name : name !== c.name && name.endsWith(c.ending) && name.length <= nameMax,
          `${c.name} is stored as "${name}"`);
    check((await statusText(page)) === `Stored in this browser as ${name}.`,
          `the page says what ${c.name} is stored as: "${await statusText(page)}"`);
    const want = nativeScreen(t.kalmo, work, `shift+esc\n"f" "l" "${name}" return\n`, { [name]: c.bytes });
    const { count, first } = compareScreens(want, await screenOf(page));
    check(!count, `${c.name} opened as ${name}: ${count} pixels differ from the native Load, ${first}`);
  }
  check(new Set(stored).size === stored.length, `every file has a name of its own: ${stored.join(', ')}`);
  for (let i = 0; i < cases.length; i++) {
    const bytes = await storedBytes(page, stored[i]);
    check(bytes && bytes.equals(cases[i].bytes), `${stored[i]} holds the bytes of ${cases[i].name}`);
  }
  // Save of the long-named console font writes it as a console font again.
  await page.evaluate(() => document.getElementById('screen').focus());
  await openFile(page, work, longName, gz);
  for (const key of ['s', 'Enter', 'y']) await page.keyboard.press(key);
  await idle(page);
  const saved = await storedBytes(page, stored[1]);
  check(saved && saved[0] === 0x1f && saved[1] === 0x8b && saved.length > 752,
        `Save of ${stored[1]} writes a gzip file again (${saved ? saved.length : 0} bytes)`);
}

// A ?font= name longer than the editor holds: the native program's words on
// the page, and the editor with its built-in font.
async function longFontName(t) {
  const { page, url } = t;
  const name = 'F'.repeat(t.nameMax + 1) + '.fnt';
  const refusal = nativeRefusal(t.kalmo, name);
  await openPage(page, `${url}?font=${name}`, STEP_TIMEOUT_MS);
  check(refusal.status === 2 && (await statusText(page)) === refusal.message,
        `?font= of ${name.length} characters: the page says "${await statusText(page)}", ` +
        `the program "${refusal.message}"`);
  const { count, first } = compareScreens(nativeScreen(t.kalmo, t.work, ''), await screenOf(page));
  check(!count, `after a refused ?font= the editor starts with its own font: ${count} pixels differ, ${first}`);
}

async function main() {
  const args = parseArgs(process.argv.slice(2));
  const chromium = findChromium();
  if (!chromium) {
    console.log('SKIP no chromium on PATH (or KALMO_CHROMIUM)');
    process.exit(SKIP);
  }
  if (!fs.existsSync(path.join(args.site, 'kalmo.wasm'))) {
    console.log(`SKIP the page is not built in ${args.site}`);
    process.exit(SKIP);
  }
  const puppeteer = await loadPuppeteer();
  if (!puppeteer) {
    console.log('SKIP puppeteer-core is not installed in tests/web');
    process.exit(SKIP);
  }
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'kalmo-page-'));
  const server = await serve(args.site);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await launch(puppeteer, chromium, path.join(work, 'profile'), VIEWPORT);
  try {
    const page = await browser.newPage();
    page.on('pageerror', (e) => check(false, `page error: ${e.message}`));
    await openPage(page, url, STEP_TIMEOUT_MS);
    const t = { page, url, work, kalmo: args.kalmo, fonts: args.fonts,
                nameMax: await page.evaluate(() => window.kalmo.nameMax) };
    const refusal = nativeRefusal(args.kalmo, 'x'.repeat(4096));
    const limit = Number((refusal.message.match(/at most (\d+)/) || [])[1]);
    check(t.nameMax === limit, `the page's longest name ${t.nameMax}, the program's ${limit}`);
    await capture(page, await (await page.$('#screen')).boundingBox());
    for (const run of [storedNames, longFontName]) await run(t);
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
  console.log(failures ? `${failures} failed` : 'passed');
  process.exit(failures ? 1 : 0);
}

main().catch((error) => {
  console.log(`FAIL ${error.stack || error}`);
  process.exit(1);
});
