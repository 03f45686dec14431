// The page around the editor in a real headless Chromium: what Open stores a
// file as (the extension kept, long and non-ASCII names apart), a ?font=
// name the command line would refuse, a file Open can not load (its message
// on the page too), keys right after Open, the screen's size, the Help
// panel, the leave-page question, Record, the web app manifest and the service
// worker, a reload with the network gone, and no request that gets a 404.
// Each is checked against the native headless host where it shows something.
//
//   node page_test.mjs --kalmo BIN --convert BIN --site DIR [--fonts DIR]
// (KALMO_WEB_SITE in the environment overrides --site.)
//
// Exit status 0 passed, 1 failed, 77 skipped (no Chromium, no page built;
// under ./dev test those fail instead).
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

import { capture, coloursOfSnap, compareScreens, findChromium, launch, loadPuppeteer, openPage, openScript, pngChunk,
         runNative, serve, skipWithoutTool } from './browser.mjs';

const HERE = path.dirname(fileURLToPath(import.meta.url));
const STEP_TIMEOUT_MS = 20000;
const HUGE_TIMEOUT_MS = 120000;  // one Open of a file that inflates or decodes to hundreds of megabytes
const VIEWPORT = { width: 1400, height: 900 };

function parseArgs(argv) {
  const args = { fonts: path.join(HERE, '..', 'data') };
  for (let i = 0; i < argv.length; i += 2) args[argv[i].replace(/^--/, '')] = argv[i + 1];
  if (process.env.KALMO_WEB_SITE) args.site = process.env.KALMO_WEB_SITE;
  for (const need of ['kalmo', 'convert', 'site'])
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
async function openFile(page, work, name, bytes, timeout = STEP_TIMEOUT_MS) {
  const dir = fs.mkdtempSync(path.join(work, 'upload-'));
  fs.writeFileSync(path.join(dir, name), bytes);
  const before = await page.evaluate(() => window.kalmo.frames.length);
  await (await page.$('#open')).uploadFile(path.join(dir, name));
  try {
    // The page names the file stored once the editor has taken the Open's
    // keys; the picture is drawn at most once a frame, so an Open that ends
    // on the screen it started from may draw nothing.
    await page.waitForFunction(() => window.kalmo.storedAs && window.kalmo.idle(), { polling: 5, timeout });
  } catch (error) {
    // What the page was at when it did not finish: the test's failure says it.
    const state = await page.evaluate((n) => JSON.stringify({
      storedAs: window.kalmo.storedAs, framesDrawn: window.kalmo.frames.length - n, idle: window.kalmo.idle(),
      message: window.kalmo.message, ended: window.kalmo.ended,
      status: document.getElementById('status').textContent }), before);
    throw new Error(`Open of ${name} did not finish (${state}): ${error.message}`);
  }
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
    const want = nativeScreen(t.kalmo, work, openScript(name), { [name]: c.bytes });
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
  for (const key of ['f', 's', 'Enter', 'y']) await page.keyboard.press(key);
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

// A file Open can not load: the editor's message box, as the native Load
// shows it, and its words on the page beside the stored name.
async function failedOpen(t) {
  const { page, work } = t;
  const name = 'short.fnt';
  const bytes = Buffer.from('not a font\n');
  const stored = await openFile(page, work, name, bytes);
  const message = await page.evaluate(() => window.kalmo.message);
  check(message.includes(`"${name.toUpperCase()}"`), `the message of a failed Open: "${message}"`);
  check((await statusText(page)) === `Stored in this browser as ${stored}. ${message}`,
        `a failed Open on the page: "${await statusText(page)}"`);
  const want = nativeScreen(t.kalmo, work, openScript(name, false), { [name]: bytes });
  const { count, first } = compareScreens(want, await screenOf(page));
  check(!count, `a failed Open shows what the native Load shows: ${count} pixels differ, ${first}`);
  await page.keyboard.press('Enter');
  await idle(page);
}

// Files that inflate or decode to far more than they hold: a console font
// whose header claims 64 million glyphs, a hex font of newlines, an 8192 x
// 8192 sheet. Open of each ends as the native Load does (a message, or the
// sheet), and the editor goes on: it never stops, the page never freezes.
// A PNG of 8-bit samples (grey 0, RGBA 6) whose row y is row(y).
function png(width, height, colourType, row) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;
  header[9] = colourType;
  const NO_FILTER = Buffer.from([0]);
  const rows = zlib.deflateSync(Buffer.concat(Array.from({ length: height }, (_, y) => [NO_FILTER, row(y)]).flat()),
                                { level: 9 });
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), pngChunk('IHDR', header), pngChunk('IDAT', rows),
                        pngChunk('IEND', Buffer.alloc(0))]);
}

// Open of each file ends as the native Load does (a message, or the font,
// and the editor back at the main menu). A refused Load keeps the font
// loaded before, so the native run loads that first.
async function openAsNative(t, files, timeout = STEP_TIMEOUT_MS) {
  const { page, work } = t;
  for (const f of files) {
    const stored = await openFile(page, work, f.name, f.bytes, timeout);
    const [ended, message] = await page.evaluate(() => [window.kalmo.ended, window.kalmo.message]);
    check(ended === null, `Open of ${f.name} (${f.bytes.length} bytes): the editor goes on (${ended})`);
    const before = t.loaded ? openScript(t.loaded.stored) : '';
    const script = message ? before + openScript(stored, false) : openScript(stored);
    const want = nativeScreen(t.kalmo, work, script,
                              { ...(t.loaded ? { [t.loaded.stored]: t.loaded.bytes } : {}), [stored]: f.bytes });
    if (!message) t.loaded = { stored, bytes: f.bytes };
    const { count, first } = compareScreens(want, await screenOf(page));
    check(!count, `Open of ${f.name} ends as the native Load (${message || 'loaded'}): ${count} pixels differ, ${first}`);
    if (message) {
      check((await statusText(page)).endsWith(message), `the message of ${f.name} on the page: ${await statusText(page)}`);
      await page.keyboard.press('Enter');
      await idle(page);
    }
  }
}

// A console font (PSF2, 512 glyphs) whose glyphs from "0" on hold bytes
// that read as a member's trailer (the size of the first member) and a gzip
// member, stored in a first member; the rest of the font is a second one.
// A search for the next member's header would take the hidden one.
function hiddenMemberFont() {
  const GLYPHS = 512;
  const font = Buffer.alloc(32 + GLYPHS * 8);
  [0x864ab572, 0, 32, 0, GLYPHS, 8, 8, 8].forEach((v, i) => font.writeUInt32LE(v, 4 * i));
  for (let i = 32; i < font.length; i++) font[i] = (i * 37 + (i >> 3) * 11) & 0xff;
  const hidden = zlib.gzipSync(Buffer.alloc(600, 0xff));
  const at = 32 + 0x30 * 8;
  const firstSize = at + 8 + hidden.length;
  font.writeUInt32LE(0x04030201, at);
  font.writeUInt32LE(firstSize, at + 4);
  hidden.copy(font, at + 8);
  const gz = Buffer.concat([zlib.gzipSync(font.subarray(0, firstSize), { level: 0 }),
                            zlib.gzipSync(font.subarray(firstSize))]);
  return { font, gz };
}

// gzip -dc of `bytes`: what it writes, or null when it fails (2 is a warning).
function gzipD(work, bytes) {
  const file = path.join(fs.mkdtempSync(path.join(work, 'gzip-')), 'f.gz');
  fs.writeFileSync(file, bytes);
  const run = spawnSync('gzip', ['-dc', file], { maxBuffer: 1 << 28 });
  return run.status === 0 || run.status === 2 ? run.stdout : null;
}

// gzip files of several members are read whole, each member found where the
// one before ends (a member hidden in stored bytes is data), what follows a
// member that is no member is no part of it, and one cut short is refused:
// as natively and as gzip -d reads them. 50,000 empty members open at once.
async function gzipMembers(t) {
  const psf = zlib.gunzipSync(fs.readFileSync(path.join(t.fonts, 'consolefonts', 'Lat2-VGA8.psf.gz')));
  const half = Math.floor(psf.length / 2);
  const whole = zlib.gzipSync(psf);
  const hidden = hiddenMemberFont();
  const gzipOk = spawnSync('gzip', ['--version']).status === 0;
  check(gzipOk, 'gzip is there to compare with');
  const gunzipped = gzipD(t.work, hidden.gz);
  check(!gzipOk || (gunzipped && gunzipped.equals(hidden.font)), 'gzip -d reads the hidden member as data');
  const empty = zlib.gzipSync(Buffer.alloc(0));
  const manyEmpty = Buffer.concat([...Array(50000).fill(empty), whole]);
  const emptyRead = gzipD(t.work, manyEmpty);
  check(!gzipOk || (emptyRead && emptyRead.equals(psf)), 'gzip -d reads 50,000 empty members, then the font');
  await openAsNative(t, [
    { name: 'members.psf.gz', bytes: Buffer.concat([zlib.gzipSync(psf.subarray(0, half)),
                                                    zlib.gzipSync(psf.subarray(half))]) },
    { name: 'trailing.psf.gz', bytes: Buffer.concat([whole, Buffer.from('not gzip')]) },
    { name: 'cut.psf.gz', bytes: whole.subarray(0, whole.length - 100) },
    { name: 'hidden.psf.gz', bytes: hidden.gz },
  ]);
  const started = Date.now();
  await openAsNative(t, [{ name: 'empty-members.psf.gz', bytes: manyEmpty }]);
  const seconds = (Date.now() - started) / 1000;
  check(seconds < 15, `Open of 50,000 empty members and a font (${manyEmpty.length} bytes) takes ${seconds} s`);
}

// A sheet whose colours are not opaque reads as natively: its dots differ
// from the background only in a colour that alpha premultiplied would round away.
async function seeThroughSheet(t) {
  const [WIDTH, HEIGHT] = [128, 48];  // the ASCII sheet at scale 1
  const row = (y) => {
    const bytes = Buffer.alloc(WIDTH * 4);
    for (let x = 0; x < WIDTH; x++) bytes.set([(x * 7 + y * 3) % 5 === 0 ? 11 : 10, 20, 30, 100], 4 * x);
    return bytes;
  };
  await openAsNative(t, [{ name: 'see-through.png', bytes: png(WIDTH, HEIGHT, 6, row) }]);
}

async function hugeFiles(t) {
  const GLYPHS = 64 * 1024 * 1024 - 64;  // one-byte glyphs: just inside the inflate's bound
  const psf = Buffer.alloc(32 + GLYPHS);
  [0x864ab572, 0, 32, 0, GLYPHS, 1, 1, 8].forEach((v, i) => psf.writeUInt32LE(v, 4 * i));
  const white = Buffer.alloc(8192, 0xff);
  const files = [
    { name: 'bomb.psf.gz', bytes: zlib.gzipSync(psf, { level: 9 }) },
    { name: 'newlines.hex.gz', bytes: zlib.gzipSync(Buffer.alloc(GLYPHS, 0x0a), { level: 9 }) },
    { name: 'huge.png', bytes: png(8192, 8192, 0, () => white) },
  ];
  await openAsNative(t, files, HUGE_TIMEOUT_MS);
}

// Open of a file whose name is stored already with other bytes asks first:
// Cancel keeps both (the new one under a free name), OK replaces it; the
// same bytes again ask nothing.
async function openAsksBeforeReplacing(t) {
  const { page, work } = t;
  const fonts = ['Lat7-VGA8.fnt', 'Uni1-VGA8.fnt', 'Lat7-VGA8.fnt'].map((n) => fs.readFileSync(path.join(t.fonts, 'fonts', n)));
  fonts[2] = Buffer.from(fonts[2]);
  fonts[2][100] ^= 0xff;
  const questions = [];
  const answer = (accept) => { page.once('dialog', (d) => { questions.push([d.type(), d.message()]); accept ? d.accept() : d.dismiss(); }); };
  check((await openFile(page, work, 'mine.fnt', fonts[0])) === 'mine.fnt', 'the first mine.fnt is stored as itself');
  answer(false);
  const second = await openFile(page, work, 'mine.fnt', fonts[1]);
  check(questions.length === 1 && questions[0][0] === 'confirm' &&
        questions[0][1] === 'mine.fnt is stored here already: replace it?',
        `Open of a second mine.fnt asks first: ${JSON.stringify(questions)}`);
  check(second === 'mine-2.fnt', `answered no, the new file is kept beside it as "${second}"`);
  check((await storedBytes(page, 'mine.fnt')).equals(fonts[0]) && (await storedBytes(page, second)).equals(fonts[1]),
        'both files are kept, each with its own bytes');
  const { count, first } = compareScreens(nativeScreen(t.kalmo, work, openScript(second), { [second]: fonts[1] }),
                                          await screenOf(page));
  check(!count, `the file kept beside it is the one loaded: ${count} pixels differ, ${first}`);
  answer(true);
  const third = await openFile(page, work, 'mine.fnt', fonts[2]);
  check(third === 'mine.fnt' && questions.length === 2 && (await storedBytes(page, 'mine.fnt')).equals(fonts[2]),
        `answered yes, mine.fnt is replaced (${third}, ${questions.length} questions)`);
  page.removeAllListeners('dialog');
  let asked = false;
  page.once('dialog', (d) => { asked = true; d.accept(); });
  await openFile(page, work, 'mine.fnt', fonts[2]);
  check(!asked, 'Open of the same bytes again asks nothing');
  page.removeAllListeners('dialog');
}

// The keys typed right after Open edit the font just loaded: Dot, set a dot.
async function keysAfterOpen(t) {
  const { page, work } = t;
  const name = 'Uni1-VGA8.fnt';
  const bytes = fs.readFileSync(path.join(t.fonts, 'fonts', name));
  const dir = fs.mkdtempSync(path.join(work, 'upload-'));
  fs.writeFileSync(path.join(dir, name), bytes);
  // From Dot mode's help page (F1), which takes the first key for itself.
  await page.keyboard.press('d');
  await page.keyboard.press('F1');
  await idle(page);
  await (await page.$('#open')).uploadFile(path.join(dir, name));
  // Into the cell of "!" (the first cell, 0x20, is not stored) and set two dots.
  const keys = ['d', ...Array(9).fill('ArrowRight'), 'z', 'ArrowDown', 'z', 'Escape'];
  for (const key of keys) await page.keyboard.press(key);
  await page.waitForFunction(() => window.kalmo.storedAs && window.kalmo.idle(), { polling: 5, timeout: STEP_TIMEOUT_MS });
  await page.evaluate(() => { window.kalmo.storedAs = ''; });
  const want = nativeScreen(t.kalmo, work, `"d" f1\n${openScript(name)}"d" ${'right '.repeat(9)}"z" down "z" esc\n`, { [name]: bytes });
  const { count, first } = compareScreens(want, await screenOf(page));
  check(!count, `keys right after Open edit the font: ${count} pixels differ from the native run, ${first}`);
  check((await page.title()).endsWith('*'), `after the edit the title has its "*": "${await page.title()}"`);
}

// A console font of 8x16 (three rows of cells) opened in the page: the view's
// page key and a dot set in Dot mode end on the native host's screen.
// It runs in a browser context of its own, so the page the other checks use
// keeps its font and view.
async function tallFontView(t) {
  const { work } = t;
  const context = await t.browser.createBrowserContext();
  const page = await context.newPage();
  page.on('pageerror', (e) => check(false, `page error: ${e.message}`));
  await openPage(page, t.url, STEP_TIMEOUT_MS);
  await capture(page, await (await page.$('#screen')).boundingBox());
  const name = 'Lat2-Terminus16.psf.gz';
  const bytes = fs.readFileSync(path.join(t.fonts, 'consolefonts', name));
  const stored = await openFile(page, work, name, bytes);
  let script = openScript(stored);
  const steps = [{ keys: ['PageDown'], native: 'pgdn\n', what: 'page down' },
                 { keys: ['d', 'ArrowRight', 'ArrowDown', 'z'], native: '"d" right down "z"\n', what: 'a dot set' }];
  for (const step of steps) {
    for (const key of step.keys) await page.keyboard.press(key);
    await idle(page);
    script += step.native;
    const { count, first } = compareScreens(nativeScreen(t.kalmo, work, script, { [stored]: bytes }), await screenOf(page));
    check(!count, `8x16 font, ${step.what}: ${count} pixels differ from the native run, ${first}`);
  }
  await context.close();
}

// Download gives the file last loaded or saved: after a Save as one format
// and then as another (a PNG, which the browser encodes while the editor
// waits), the second, also when Download is clicked while that Save is
// still being written.
async function downloadAfterSave(t) {
  const { page, work } = t;
  const gz = fs.readFileSync(path.join(t.fonts, 'consolefonts', 'Lat2-VGA8.psf.gz'));
  await openFile(page, work, 'Lat2-VGA8.psf.gz', gz);
  await page.evaluate(() => {
    // Each download's name and bytes, as the page hands them to the browser.
    window.downloads = [];
    const made = new Map();
    const createObjectURL = URL.createObjectURL;
    URL.createObjectURL = (blob) => { const url = createObjectURL(blob); made.set(url, blob); return url; };
    HTMLAnchorElement.prototype.click = function () {
      if (this.download) window.downloads.push({ name: this.download, blob: made.get(this.href) });
    };
    window.downloaded = async (i) => {
      const d = window.downloads[i];
      let text = '';
      for (const byte of new Uint8Array(await d.blob.arrayBuffer())) text += String.fromCharCode(byte);
      return { name: d.name, bytes: btoa(text) };
    };
  });
  const saveAs = async (name) => {
    for (const key of ['Escape', 'Escape', 'f', 's', ...Array(64).fill('Backspace')]) await page.keyboard.press(key);
    await page.keyboard.type(name);
    await page.keyboard.press('Enter');
  };
  const downloaded = async () => {
    const count = await page.evaluate(() => window.downloads.length);
    // The user takes the mouse back from the screen (Pointer Lock ends) to click the button.
    await page.evaluate(() => document.exitPointerLock());
    await page.click('#download');
    try {
      await page.waitForFunction((n) => window.downloads.length > n, { polling: 5, timeout: STEP_TIMEOUT_MS }, count);
    } catch (error) {
      throw new Error(`Download gave nothing (${await statusText(page)}, ${await page.evaluate(() => window.kalmo.lastFile)}): ${error.message}`);
    }
    const d = await page.evaluate((n) => window.downloaded(n), count);
    return { name: d.name, bytes: Buffer.from(d.bytes, 'base64') };
  };
  for (const key of ['d', 'z', 'Escape']) await page.keyboard.press(key);
  await saveAs('codec.psf.gz');
  await idle(page);
  const first = await downloaded();
  check(first.name === 'codec.psf.gz' && zlib.gunzipSync(first.bytes).length > 0,
        `Download after Save as codec.psf.gz gives ${first.name} (${first.bytes.length} bytes)`);
  await saveAs('codec.png');  // Download at once, while the PNG may still be made
  const second = await downloaded();
  const pngSignature = Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]);
  check(second.name === 'codec.png' && second.bytes.subarray(0, 8).equals(pngSignature),
        `Download after Save as codec.png gives ${second.name} (${second.bytes.length} bytes)`);
  await idle(page);
  const stored = await storedBytes(page, 'codec.png');
  check(stored && stored.equals(second.bytes), 'the PNG downloaded is the one the Save wrote');
  await page.keyboard.press('Escape');
  await idle(page);
}

// Closing or reloading the page while the title has "*" asks first; without it, not.
async function leavePage(t) {
  const { page } = t;
  const asked = async (reload) => {
    let dialog = null;
    const seen = new Promise((resolve) => page.once('dialog', (d) => { dialog = d; resolve(); }));
    const done = reload();
    await Promise.race([seen, done, new Promise((resolve) => setTimeout(resolve, 3000))]);
    if (!dialog) return false;
    const type = dialog.type();
    await dialog.dismiss();
    return type === 'beforeunload';
  };
  check((await page.title()).includes('*'), 'the font is modified before the leave-page question');
  check(await asked(() => page.evaluate(() => { location.reload(); })),
        'reloading with "*" in the title asks first');
  // Saved, the title loses its "*": the page reloads without a question.
  for (const key of ['Escape', 'f', 's', 'Enter', 'y']) await page.keyboard.press(key);
  await idle(page);
  check(!(await page.title()).includes('*'), `saved: the title "${await page.title()}"`);
  check(!(await asked(() => page.reload())), 'reloading without "*" asks nothing');
  // An edit, then a Load over it: the title has no "*", but the edit is in
  // the undo history and in no file, so leaving asks.
  await openPage(page, t.url, STEP_TIMEOUT_MS);
  await page.evaluate(() => document.getElementById('screen').focus());
  for (const key of ['d', ...Array(9).fill('ArrowRight'), 'z', 'Escape']) await page.keyboard.press(key);
  await idle(page);
  check((await page.title()).includes('*'), `edited: the title "${await page.title()}"`);
  await openFile(page, t.work, 'over.fnt', fs.readFileSync(path.join(t.fonts, 'fonts', 'Uni1-VGA8.fnt')));
  check(!(await page.title()).includes('*'), `loaded over the edit: the title "${await page.title()}"`);
  check(await asked(() => page.evaluate(() => { location.reload(); })),
        'reloading with an unsaved edit in the undo history asks first');
  page.removeAllListeners('dialog');
  page.once('dialog', (d) => d.accept());
  await openPage(page, t.url, STEP_TIMEOUT_MS);
  page.removeAllListeners('dialog');
}

// The page's settings live apart from its files: a font stored as
// kalmo.cfg or KALMO.CFG (Open of it, or Save to that name) is a font, and
// the page starts as always; settings it can not use are reported with the
// program's own words and the editor starts with its defaults; settings it
// can use are used, as the native program uses its KALMO.CFG.
async function settingsApart(t) {
  const { page, work } = t;
  const font = fs.readFileSync(path.join(t.fonts, 'fonts', 'Lat7-VGA8.fnt'));
  const defaults = nativeScreen(t.kalmo, work, '');
  const startsAsNative = async (label, want = defaults) => {
    const [ended, refused] = await page.evaluate(() => [window.kalmo.ended, window.kalmo.settingsRefused]);
    const { count, first } = compareScreens(want, await screenOf(page));
    check(ended === null && !count, `${label}: the editor starts (${ended}, ${refused}): ${count} pixels differ, ${first}`);
  };
  await page.evaluate(() => document.getElementById('screen').focus());
  const name = await openFile(page, work, 'kalmo.cfg', font);
  for (const key of ['f', 's', 'Backspace', ...'KALMO.CFG', 'Enter', 'y']) await page.keyboard.press(key);
  await idle(page);
  check(name === 'kalmo.cfg' && (await storedBytes(page, 'kalmo.cfg')).equals(font) &&
        (await storedBytes(page, 'KALMO.CFG')) !== null, 'fonts are stored as kalmo.cfg and KALMO.CFG');
  await openPage(page, t.url, STEP_TIMEOUT_MS);
  await startsAsNative('with fonts stored as kalmo.cfg and KALMO.CFG');
  check((await storedBytes(page, 'kalmo.cfg')).equals(font), 'the font stored as kalmo.cfg is kept');
  // (Natively a font of that name in the folder is the configuration: no run to compare with.)
  await openPage(page, `${t.url}?font=kalmo.cfg`, STEP_TIMEOUT_MS);
  const [title, message, ended] = await page.evaluate(() => [document.title, window.kalmo.message, window.kalmo.ended]);
  check(title === 'Kalmo - KALMO.CFG' && !message && ended === null,
        `?font=kalmo.cfg loads that font: title "${title}", message "${message}", ended ${ended}`);

  // Settings the program refuses: its words on the page, then its defaults.
  const bad = 'NOBEEP\nBEEP_LOUDER 3\n';
  const dir = fs.mkdtempSync(path.join(work, 'config-'));
  fs.writeFileSync(path.join(dir, 'KALMO.CFG'), bad);
  const native = spawnSync(t.kalmo, ['--headless', '--keys', 'esc'], { cwd: dir, encoding: 'utf8' });
  await page.evaluate((text) => localStorage.setItem('kalmo.settings', text), bad);
  await openPage(page, t.url, STEP_TIMEOUT_MS);
  await startsAsNative('with settings it can not use');
  const status = await statusText(page);
  check(native.status === 255 && native.stdout.trim() && status.startsWith(native.stdout.trim()) &&
        status.includes('starts with its defaults'),
        `settings it can not use: the page says "${status}", the program "${native.stdout.trim()}"`);

  // Settings it can use, kept through the Help panel's Settings.
  await page.evaluate(() => { document.getElementById('help').hidden = false; });
  await page.evaluate(() => { document.getElementById('settings').value = 'info\n'; });
  await page.click('#settingskeep');
  check((await page.evaluate(() => localStorage.getItem('kalmo.settings'))) === 'info\n',
        'Keep the settings keeps them in the browser');
  await openPage(page, t.url, STEP_TIMEOUT_MS);
  await startsAsNative('with the settings INFO', nativeScreen(t.kalmo, work, '', { 'KALMO.CFG': 'info\n' }));
  await page.evaluate(() => { document.getElementById('settings').value = ''; });
  await page.click('#settingskeep');
  check((await page.evaluate(() => localStorage.getItem('kalmo.settings'))) === null, 'no settings kept: none');
  await page.click('#helpclose');
  await openPage(page, t.url, STEP_TIMEOUT_MS);
}

// The screen's CSS size: the largest whole scale below the bar, else shrunk
// keeping 16:10, never cut off; refitted when the window changes.
async function screenSize(t) {
  const { page } = t;
  const cases = [
    { width: 1920, height: 1080, want: [1280, 800] },
    { width: 480, height: 800 },
    { width: 1400, height: 900, want: [1280, 800] },
  ];
  for (const c of cases) {
    await page.setViewport({ width: c.width, height: c.height });
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    const got = await page.evaluate(() => {
      const r = document.getElementById('screen').getBoundingClientRect();
      return { x: r.x, width: r.width, height: r.height, room: document.documentElement.clientWidth };
    });
    const label = `at ${c.width}x${c.height} the screen is ${got.width}x${got.height} at x ${got.x}`;
    if (c.want) check(got.width === c.want[0] && got.height === c.want[1], `${label}, want ${c.want.join('x')}`);
    else check(got.width * 10 === got.height * 16 && got.x >= 0 && got.x + got.width <= got.room &&
               got.width > got.room - 16, `${label} (room ${got.room}): 16:10, whole, filling the width`);
  }
}

// Record: the page starts again with the editor recording from the start;
// switched off, the recording is the file Download gives. The native
// headless host replays it with every expect passing, and with a key
// changed it stops at the line after it with the recording's status.
async function recording(t) {
  const { page, work } = t;
  await openPage(page, t.url, STEP_TIMEOUT_MS);
  const pressed = () => page.$eval('#record', (b) => b.getAttribute('aria-pressed'));
  check(await pressed() === 'false', 'Record is off at first');
  page.once('dialog', (d) => d.accept());
  await Promise.all([page.waitForNavigation(), page.click('#record')]);
  await page.waitForFunction(() => window.kalmo && window.kalmo.ready && window.kalmo.frames.length >= 2 &&
                             window.kalmo.idle(), { polling: 5, timeout: STEP_TIMEOUT_MS });
  check(page.url().includes('record=1') && await pressed() === 'true', `recording: ${page.url()}`);
  await page.focus('#screen');
  for (const key of ['d', 'z', 'ArrowRight', 'x', 'Escape', 'e', 'f', 'ArrowRight', 'ArrowDown', 'e', 'Escape'])
    await page.keyboard.press(key);
  await page.keyboard.down('Shift');
  await page.keyboard.press('PageDown');
  await page.keyboard.up('Shift');
  await idle(page);
  await page.click('#record');
  await page.waitForFunction(() => window.kalmo.lastFile.endsWith('recording.kms') && !window.kalmo.recording,
                             { polling: 5, timeout: STEP_TIMEOUT_MS });
  check(await pressed() === 'false' && !page.url().includes('record='), `switched off: ${page.url()}`);
  check(!(await page.$eval('#download', (b) => b.disabled)), 'Download gives the recording');
  const text = (await storedBytes(page, '/kalmo/recording.kms') || '').toString();
  check(text.includes('\n# host: web\n') && text.includes('\nexpect ') &&
        text.includes('\nshift+pgdn\n') === false && text.includes('hold shift'),
        `the recording's header and lines:\n${text}`);
  const dir = fs.mkdtempSync(path.join(work, 'replay-'));
  const replay = (script) => {
    fs.writeFileSync(path.join(dir, 'recording.kms'), script);
    return spawnSync(t.kalmo, ['--headless', '--script', 'recording.kms'], { cwd: dir, encoding: 'utf8' });
  };
  const passed = replay(text);
  check(passed.status === 0 && passed.stderr === '', `the page's recording replays natively: ${passed.status} ${passed.stderr}`);
  const lines = text.split('\n');
  const changed = lines.indexOf('right');
  let next = changed + 1;
  while (next < lines.length && !lines[next].startsWith('expect ')) next += 1;
  lines[changed] = 'left';
  const failed = replay(lines.join('\n'));
  check(changed > 0 && failed.status === 4 &&
        failed.stderr === `kalmo: recording.kms line ${next + 1}: the screen differs from the recording\n`,
        `a key changed fails at line ${next + 1}: ${failed.status} ${failed.stderr}`);
}

// The Help panel laid out at every size of window (a desktop's, a laptop's,
// a narrow window's, a phone's): beside the screen or below it, within the
// window, no cell of its rows cut or over another; the screen at the largest
// whole scale that fits, where one does.
async function helpLayout(t) {
  const { page } = t;
  if (await page.evaluate(() => document.getElementById('help').hidden)) await page.click('#helpbutton');
  for (const [width, height] of [[1920, 1080], [1024, 768], [1024, 640], [480, 800], [390, 844]]) {
    await page.setViewport({ width, height });
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    const got = await page.evaluate(() => {
      const box = (e) => { const r = e.getBoundingClientRect(); return { x: r.x, y: r.y, right: r.right, bottom: r.bottom }; };
      const room = document.documentElement.clientWidth;
      const below = (window.innerHeight - document.getElementById('bar').offsetHeight) / 400;
      const faults = [];
      const screen = box(document.getElementById('screen'));
      const help = box(document.getElementById('help'));
      if (help.x < 0 || help.right > room + 0.5) faults.push(`the panel spans x ${help.x} to ${help.right}`);
      if (document.documentElement.scrollWidth > room) faults.push(`the page is ${document.documentElement.scrollWidth} wide`);
      if (help.x < screen.right && screen.x < help.right && help.y < screen.bottom && screen.y < help.bottom)
        faults.push('the panel covers the screen');
      const keyRows = document.querySelectorAll('#helpkeys .row');
      if (keyRows.length < 20) faults.push(`${keyRows.length} rows of keys`);
      // A row's keys on one line: never broken inside a name where the panel has room.
      for (const row of keyRows) {
        const keys = row.firstElementChild;
        if (keys.getBoundingClientRect().height > 2 * parseFloat(getComputedStyle(keys).fontSize) &&
            help.right - help.x > 300) faults.push(`"${keys.textContent}" is broken over lines`);
      }
      for (const row of document.querySelectorAll('#help .row')) {
        const cells = [...row.children].map((c) => ({ ...box(c), cut: c.scrollWidth > c.clientWidth + 1, text: c.textContent }));
        for (let i = 0; i < cells.length; i++) {
          const c = cells[i];
          if (c.cut || c.x < help.x || c.right > help.right + 0.5) faults.push(`"${c.text}" is cut`);
          for (const d of cells.slice(i + 1))
            if (c.x < d.right - 0.5 && d.x < c.right - 0.5 && c.y < d.bottom - 0.5 && d.y < c.bottom - 0.5)
              faults.push(`"${c.text}" and "${d.text}" overlap`);
        }
      }
      return { screen, scale: Math.floor(Math.min(room / 640, below)), faults: faults.slice(0, 4) };
    });
    const size = `${got.screen.right - got.screen.x}x${got.screen.bottom - got.screen.y}`;
    check(!got.faults.length, `at ${width}x${height} the Help panel: ${got.faults.join('; ')}`);
    if (got.scale >= 1)
      check(size === `${640 * got.scale}x${400 * got.scale}`, `at ${width}x${height} with Help the screen is ${size}, ` +
            `want the whole scale ${got.scale}`);
  }
  await page.setViewport(VIEWPORT);
}

// The Help panel: open on the first visit, the program's keys and formats,
// where the files live and whether the browser keeps them, the manual.
async function helpPanel(t) {
  const { page } = t;
  const shown = () => page.evaluate(() => !document.getElementById('help').hidden);
  const panel = await page.evaluate(() => {
    const rows = (list) => [...list.querySelectorAll('.row')].map((r) => [...r.children].map((c) => c.textContent));
    return {
      titles: [...document.querySelectorAll('#helpkeys h3')].map((h) => h.textContent),
      keys: rows(document.getElementById('helpkeys')),
      formats: rows(document.getElementById('helpformats')),
      text: document.getElementById('help').innerText,
      helpText: Module.UTF8ToString(Module._kalmo_help_text()),
      kept: window.kalmo.storageKept,
      manual: document.querySelector('#help a').href,
    };
  });
  check(await shown(), 'the Help panel is open on the first visit');
  // The editor's help of every place (its F1 pages): each title, and each
  // line's keys and text as a row.
  const lines = panel.helpText.split('\n').filter((l) => l.trim());
  const titles = lines.filter((l) => !l.startsWith(' '));
  const entries = lines.filter((l) => l.startsWith(' ')).map((l) => [l.slice(0, 32).trim(), l.slice(32).trim()]);
  check(JSON.stringify(panel.titles) === JSON.stringify(titles) && titles.includes('Dot'),
        `the panel's places are the editor's help: ${JSON.stringify(panel.titles)}`);
  check(JSON.stringify(panel.keys) === JSON.stringify(entries) &&
        ['F1', 'Ctrl+Z'].every((k) => panel.keys.some((r) => r[0] === k)),
        `the panel's keys are the editor's help: ${JSON.stringify(panel.keys.slice(0, 3))}...`);
  // The formats of kalmo-convert --formats (its table, not the note after it on --to psf1).
  const formats = spawnSync(t.convert, ['--formats'], { encoding: 'utf8' }).stdout.split('\n\n')[0].split('\n')
    .map((line) => {
      const m = /^(\S+) +((?:\.\S+ )+) *(read)? +(write)? +(.*)$/.exec(line);
      return m ? [m[1], m[2].trim(), [m[3], m[4]].filter(Boolean).join(', '), m[5].replace(/ +/g, ' ')] : [line];
    });
  check(formats.length >= 9 && JSON.stringify(panel.formats) === JSON.stringify(formats),
        `the panel's formats are kalmo-convert --formats: ${JSON.stringify(panel.formats)}, want ${JSON.stringify(formats)}`);
  const storage = panel.kept ? 'This browser has agreed to keep them.' : 'This browser has not promised to keep them';
  check(/this browser's storage until you Download them/.test(panel.text) && panel.text.includes(storage),
        `the panel says where files live and whether they are kept (kept: ${panel.kept})`);
  const manual = await page.evaluate(async (href) => {
    const r = await fetch(href);
    return [r.status, (await r.text()).slice(0, 200)];
  }, panel.manual);
  check(manual[0] === 200 && manual[1].includes('KALMO(1)'), `the manual link gives ${manual[0]}: ${manual[1]}`);
  await page.click('#helpclose');
  check(!(await shown()), 'Close closes the Help panel');
  await openPage(page, t.url, STEP_TIMEOUT_MS);
  check(!(await shown()), 'the Help panel stays closed after the first visit');
  await page.click('#helpbutton');
  check(await shown(), 'Help opens it again');
}

// The web app: its manifest (name, the icons, standalone) and the service
// worker; then, with the network gone, a reload shows a working editor.
async function offlineApp(t) {
  const { page, server } = t;
  const cdp = await page.createCDPSession();
  const { errors, data } = await cdp.send('Page.getAppManifest', {});
  const manifest = JSON.parse(data || '{}');
  check(errors.length === 0 && manifest.name === 'Kalmo' && manifest.display === 'standalone' &&
        ['48x48', '256x256'].every((size) => (manifest.icons || []).some((i) => i.sizes === size)),
        `the manifest: ${JSON.stringify(errors)} ${data}`);
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  check(installabilityErrors.length === 0, `the browser can install it: ${JSON.stringify(installabilityErrors)}`);
  const worker = await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    while (!navigator.serviceWorker.controller) await new Promise((resolve) => setTimeout(resolve, 20));
    return navigator.serviceWorker.controller.scriptURL;
  });
  check(worker.endsWith('/kalmo-sw.js'), `the service worker controls the page: ${worker}`);
  // The page is kept once, whatever the query: ?font= names a font, not a page.
  const cached = () => page.evaluate(async () => (await (await caches.open('kalmo')).keys()).map((r) => r.url));
  const before = await cached();
  for (const name of ['a.fnt', 'b.fnt', 'c.psf.gz', 'd.fnt']) await openPage(page, `${t.url}?font=${name}`, STEP_TIMEOUT_MS);
  await openPage(page, t.url, STEP_TIMEOUT_MS);
  await new Promise((resolve) => setTimeout(resolve, 500));  // the worker's last copy is put
  const after = await cached();
  check(after.length === before.length && after.every((u) => !u.includes('?')),
        `after five addresses the worker keeps ${after.length} copies (${before.length} before): ${after.join(' ')}`);
  // Copies a worker before this one kept for each query are let go when it starts.
  await page.evaluate(async () => {
    const cache = await caches.open('kalmo');
    for (const name of ['old.fnt', 'older.psf.gz']) await cache.put(`./?font=${name}`, new Response('old'));
    await (await navigator.serviceWorker.getRegistration()).unregister();
  });
  await openPage(page, t.url, STEP_TIMEOUT_MS);
  await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    while (!navigator.serviceWorker.controller) await new Promise((resolve) => setTimeout(resolve, 20));
  });
  const renewed = await cached();
  check(renewed.length === before.length && renewed.every((u) => !u.includes('?')),
        `a new worker lets go of the copies kept for queries: ${renewed.join(' ')}`);
  await page.setOfflineMode(true);
  server.closeAllConnections();
  await new Promise((resolve) => server.close(resolve));
  await openPage(page, t.url, STEP_TIMEOUT_MS);
  await capture(page, await (await page.$('#screen')).boundingBox());
  for (const key of ['d', 'z']) await page.keyboard.press(key);
  await idle(page);
  const { count, first } = compareScreens(nativeScreen(t.kalmo, t.work, '"d" "z"\n'), await screenOf(page));
  check(!count, `offline, the reloaded editor works: ${count} pixels differ from the native run, ${first}`);
  await page.setOfflineMode(false);
}

async function main() {
  const args = parseArgs(process.argv.slice(2));
  const chromium = findChromium();
  if (!chromium) {
    skipWithoutTool('no chromium on PATH (or KALMO_CHROMIUM)');
  }
  if (!fs.existsSync(path.join(args.site, 'kalmo.wasm'))) {
    skipWithoutTool(`the page is not built in ${args.site}`);
  }
  const puppeteer = await loadPuppeteer();
  if (!puppeteer) {
    skipWithoutTool('puppeteer-core is not installed in tests/web');
  }
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'kalmo-page-'));
  const server = await serve(args.site);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await launch(puppeteer, chromium, path.join(work, 'profile'), VIEWPORT);
  try {
    const page = await browser.newPage();
    page.on('pageerror', (e) => check(false, `page error: ${e.message}`));
    const missing = [];
    page.on('response', (r) => { if (r.status() === 404) missing.push(r.url()); });
    await openPage(page, url, STEP_TIMEOUT_MS);
    const t = { page, browser, url, work, server, kalmo: args.kalmo, convert: args.convert, fonts: args.fonts,
                nameMax: await page.evaluate(() => window.kalmo.nameMax) };
    const refusal = nativeRefusal(args.kalmo, 'x'.repeat(4096));
    const limit = Number((refusal.message.match(/at most (\d+)/) || [])[1]);
    check(t.nameMax === limit, `the page's longest name ${t.nameMax}, the program's ${limit}`);
    await helpPanel(t);
    await helpLayout(t);
    await capture(page, await (await page.$('#screen')).boundingBox());
    const runs = [failedOpen, gzipMembers, seeThroughSheet, hugeFiles, storedNames, openAsksBeforeReplacing,
                  keysAfterOpen, leavePage, settingsApart, downloadAfterSave, screenSize, longFontName, recording];
    for (const run of runs) if (!process.env.KALMO_PAGE_ONLY || run.name === process.env.KALMO_PAGE_ONLY) await run(t);
    if (!process.env.KALMO_PAGE_ONLY || process.env.KALMO_PAGE_ONLY === 'tallFontView') await tallFontView(t);
    await offlineApp(t);
    check(missing.length === 0, `no request gets a 404: ${missing.join(', ')}`);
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
