// The browser host in a real headless Chromium, against the native headless
// host. It replays a headless script as real page input (keys with Shift and
// Ctrl, mouse motion and buttons) and compares every snap point with the
// native host's screen for the same script, pixel for pixel; then it opens
// fonts through the page's Open (a gzip-compressed console font and a PNG
// sheet among them, saved again and downloaded: gzip -t, psfgettable and
// Pillow read what the page wrote, compressed), checks that saved fonts survive a reload and
// that Download gives the bytes a native Save writes, and that an idle editor
// costs the page nothing. It prints its figures and writes a screenshot.
//
//   node web_test.mjs --kalmo BIN --site DIR --out DIR [--convert BIN] [--fonts DIR] [--docs FILE]
// (KALMO_WEB_SITE in the environment overrides --site; --docs also writes the
// screenshot there, e.g. docs/browser.png.)
//
// Exit status 0 passed, 1 failed, 77 skipped (no Chromium, no page built;
// under ./dev test those fail instead).
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

import { HEIGHT, WIDTH, capture, coloursOfSnap, compareScreens, findChromium, findIgnoringCase, launch,
         loadPuppeteer, openPage, openScript, pngChunk, runNative, serve,
         skipWithoutTool } from './browser.mjs';

const HERE = path.dirname(fileURLToPath(import.meta.url));
const IDLE_MS = 5000;              // the idle check's span
const IDLE_TASK_SLACK_S = 0.05;    // renderer task time beyond about:blank's
const STEP_TIMEOUT_MS = 20000;     // one script line to idle
const DOWNLOAD_TIMEOUT_MS = 120000; // a download to its end, on a busy machine
const VIEWPORT = { width: 1400, height: 900 };

// ---- Arguments and set-up -------------------------------------------------------
function parseArgs(argv) {
  const args = { fonts: path.join(HERE, '..', 'data', 'fonts') };
  for (let i = 0; i < argv.length; i += 2) args[argv[i].replace(/^--/, '')] = argv[i + 1];
  if (process.env.KALMO_WEB_SITE) args.site = process.env.KALMO_WEB_SITE;  // ./dev's own build folder
  for (const need of ['kalmo', 'site', 'out'])
    if (!args[need]) throw new Error(`web_test: --${need} is needed`);
  return args;
}

let failures = 0;
function fail(message) {
  failures += 1;
  console.log(`FAIL ${message}`);
}
function check(ok, message) {
  if (!ok) fail(message);
}

// ---- Screens --------------------------------------------------------------------
// A screen as an RGB PNG (for a look at a failure).
function writePng(file, colours) {
  const raw = Buffer.alloc((WIDTH * 3 + 1) * HEIGHT);
  for (let y = 0; y < HEIGHT; y++) {
    raw[y * (WIDTH * 3 + 1)] = 0;
    for (let x = 0; x < WIDTH; x++) {
      const c = colours[y * WIDTH + x];
      const at = y * (WIDTH * 3 + 1) + 1 + x * 3;
      raw[at] = c & 4 ? 255 : 0;
      raw[at + 1] = c & 2 ? 255 : 0;
      raw[at + 2] = c & 1 ? 255 : 0;
    }
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(WIDTH, 0);
  header.writeUInt32BE(HEIGHT, 4);
  header[8] = 8;  // bit depth
  header[9] = 2;  // RGB
  fs.writeFileSync(file, Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), pngChunk('IHDR', header),
                                        pngChunk('IDAT', zlib.deflateSync(raw)), pngChunk('IEND', Buffer.alloc(0))]));
}

// ---- Script lines to page input --------------------------------------------------
const MODIFIERS = { 'shift+': 'Shift', 'ctrl+': 'Control' };
const HOLD_NAMES = { shift: 'Shift', ctrl: 'Control', left: 'left', right: 'right' };

// One line of the script language as tokens: words and quoted texts.
function tokens(line) {
  const out = [];
  let i = 0;
  while (i < line.length) {
    const c = line[i];
    if (c === '#') break;
    if (/\s/.test(c)) { i++; continue; }
    if (c === '"') {
      let text = '';
      for (i++; i < line.length && line[i] !== '"'; i++) text += line[i] === '\\' ? line[++i] : line[i];
      out.push({ quoted: true, text });
      i++;
      continue;
    }
    let word = '';
    while (i < line.length && !/[\s"#]/.test(line[i])) word += line[i++];
    out.push({ quoted: false, text: word });
  }
  return out;
}

class Replayer {
  constructor(page, box) {
    this.page = page;
    this.x = Math.round(box.x + box.width / 2);
    this.y = Math.round(box.y + box.height / 2);
    this.snaps = new Map();
    this.keys = null;  // the script's names of keys as the page's KeyboardEvent.key names (from the page)
  }

  async waitIdle() {
    await this.page.waitForFunction(() => window.kalmo.idle(), { polling: 5, timeout: STEP_TIMEOUT_MS });
  }

  async screen() {
    const text = await this.page.evaluate(() => window.kalmo.screenColours());
    return Uint8Array.from(Buffer.from(text, 'base64'));
  }

  async line(text) {
    if (!this.keys) this.keys = await this.page.evaluate(() => window.kalmo.scriptKeys);
    const t = tokens(text);
    const batch = [];  // modifiers held from the batch's start until idle
    for (const tok of t) {
      if (tok.quoted) continue;
      for (const [prefix, key] of Object.entries(MODIFIERS))
        if (tok.text.startsWith(prefix) && !batch.includes(key)) batch.push(key);
    }
    for (const key of batch) await this.page.keyboard.down(key);
    for (let i = 0; i < t.length; i++) {
      const tok = t[i];
      if (tok.quoted) {
        for (const c of tok.text) await this.page.keyboard.press(c);
        continue;
      }
      const word = tok.text;
      if (this.keys[word]) {
        await this.page.keyboard.press(this.keys[word]);
      } else if (Object.keys(MODIFIERS).some((p) => word.startsWith(p))) {
        const rest = word.slice(word.indexOf('+') + 1);
        await this.page.keyboard.press(this.keys[rest] || rest.toLowerCase());
      } else if (word === 'hold' || word === 'release') {
        while (i + 1 < t.length && !t[i + 1].quoted && HOLD_NAMES[t[i + 1].text]) {
          const name = HOLD_NAMES[t[++i].text];
          if (name === 'left' || name === 'right') {
            if (word === 'hold') await this.page.mouse.down({ button: name });
            else await this.page.mouse.up({ button: name });
          } else if (word === 'hold') {
            await this.page.keyboard.down(name);
          } else {
            await this.page.keyboard.up(name);
          }
        }
      } else if (word === 'move') {
        this.x += Number(t[++i].text);
        this.y += Number(t[++i].text);
        if (this.x < 0 || this.y < 0 || this.x >= VIEWPORT.width || this.y >= VIEWPORT.height)
          throw new Error(`the mouse left the page at ${this.x}, ${this.y}: keep the script's moves smaller`);
        await this.page.mouse.move(this.x, this.y);
      } else if (word === 'idle') {
        i++;  // the page is waited on until idle after every line anyway
      } else if (word === 'snap') {
        const name = t[++i].text;
        await this.waitIdle();
        this.snaps.set(name, await this.screen());
      } else {
        throw new Error(`the web test can not replay "${word}"`);
      }
    }
    await this.waitIdle();
    for (const key of batch.reverse()) await this.page.keyboard.up(key);
  }

  async script(text) {
    for (const line of text.split('\n')) if (tokens(line).length) await this.line(line);
  }
}

// ---- The real tools on what the page wrote ------------------------------------------
const DEBIAN_PYTHON = '/usr/bin/python3';  // the one with python3-pil
const STORED = 0;                          // the DEFLATE block type of bytes not compressed

// The type of the first DEFLATE block of a gzip member (after its header's fields).
function gzipFirstBlock(bytes) {
  const FEXTRA = 4, FNAME = 8, FCOMMENT = 16, FHCRC = 2;
  const flags = bytes[3];
  let at = 10;
  if (flags & FEXTRA) at += 2 + bytes.readUInt16LE(at);
  for (const field of [FNAME, FCOMMENT]) if (flags & field) at = bytes.indexOf(0, at) + 1;
  if (flags & FHCRC) at += 2;
  return (bytes[at] >> 1) & 3;
}

// The type of the first DEFLATE block of a PNG's image data (after the zlib header).
function pngFirstBlock(bytes) {
  for (let at = 8; at + 8 <= bytes.length; at += 12 + bytes.readUInt32BE(at))
    if (bytes.toString('latin1', at + 4, at + 8) === 'IDAT') return (bytes[at + 10] >> 1) & 3;
  return -1;
}

function tool(command, args, input) {
  const run = spawnSync(command, args, { encoding: 'latin1', input });
  return { ok: run.status === 0, out: run.stdout || '', err: (run.stderr || '') + (run.error ? run.error.message : '') };
}

// [what, whether it holds, detail] for the page's file against the native
// Save's: gzip -t, psfgettable's table and the font inside for a .psf.gz; Pillow's
// pixels for a .png; and the data compressed.
function realToolsAgree(pageFile, nativeFile) {
  const bytes = fs.readFileSync(pageFile);
  if (pageFile.endsWith('.png')) {
    const pillow = (file) => tool(DEBIAN_PYTHON, ['-c', 'import sys, hashlib\nfrom PIL import Image\n' +
      'im = Image.open(sys.argv[1]).convert("L")\nprint(im.size, hashlib.sha1(im.tobytes()).hexdigest())', file]);
    const ours = pillow(pageFile), theirs = pillow(nativeFile);
    return [['Pillow reads it as the native sheet', ours.ok && ours.out === theirs.out, `${ours.out}${ours.err} against ${theirs.out}`],
            ['its image data is compressed', pngFirstBlock(bytes) > STORED, `block type ${pngFirstBlock(bytes)}`]];
  }
  const test = tool('gzip', ['-t', pageFile]);
  // psfgettable reads the font gzip -dc gives (it reads no gzip itself).
  const tableOf = (file) => tool('psfgettable', ['-'], Buffer.from(tool('gzip', ['-dc', file]).out, 'latin1'));
  const table = tableOf(pageFile), nativeTable = tableOf(nativeFile);
  let same = false;
  try {
    same = zlib.gunzipSync(bytes).equals(zlib.gunzipSync(fs.readFileSync(nativeFile)));
  } catch { /* not gzip: gzip -t says so */ }
  return [['gzip -t passes', test.ok, test.err.trim()],
          ['psfgettable reads the native table', table.ok && table.out.includes('U+') && table.out === nativeTable.out,
           table.err.trim()],
          ['it holds the font the native Save writes', same, ''],
          ['it is compressed', gzipFirstBlock(bytes) > STORED, `block type ${gzipFirstBlock(bytes)}`]];
}

async function main() {
  const args = parseArgs(process.argv.slice(2));
  const chromium = findChromium();
  if (!chromium) skipWithoutTool('no chromium on PATH (or KALMO_CHROMIUM)');
  if (!fs.existsSync(path.join(args.site, 'index.html')) || !fs.existsSync(path.join(args.site, 'kalmo.wasm')))
    skipWithoutTool(`the page is not built in ${args.site} (./dev web --no-serve)`);
  const puppeteer = await loadPuppeteer();
  if (!puppeteer) skipWithoutTool('puppeteer-core is not installed in tests/web');
  fs.mkdirSync(args.out, { recursive: true });
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'kalmo-web-'));
  const session = fs.readFileSync(path.join(HERE, 'session.kms'), 'utf8');
  // The fonts to open on the page: the editor's own file, a PNG sheet made
  // from it (by libpng, at scale 3), a console font as shipped
  // (gzip-compressed) and a BDF font made from it.
  const uploads = [path.join(args.fonts, 'Lat7-VGA8.fnt')];
  if (args.convert) {
    const sheet = path.join(work, 'Lat7-VGA8.png');
    execFileSync(args.convert, ['--scale', '3', uploads[0], sheet]);
    uploads.push(sheet);
  }
  const consoleFont = path.join(args.fonts, '..', 'consolefonts', 'Lat2-VGA8.psf.gz');
  if (fs.existsSync(consoleFont)) {
    uploads.push(consoleFont);
    if (args.convert) {
      const bdf = path.join(work, 'Lat2-VGA8.bdf');
      execFileSync(args.convert, [consoleFont, bdf]);
      uploads.push(bdf);
    }
  }

  // The native host's screens for the same scripts.
  const native = path.join(work, 'native');
  fs.mkdirSync(native);
  runNative(args.kalmo, native, session);
  const nativeSaved = fs.readFileSync(findIgnoringCase(native, 'WEB.FNT'));
  // A run in a folder of its own that holds WEB.FNT (and `extra`); the folder.
  const nativeIn = (scriptText, fontArg, extra) => {
    const dir = fs.mkdtempSync(path.join(work, 'start-'));
    fs.writeFileSync(path.join(dir, 'WEB.FNT'), nativeSaved);
    if (extra) fs.copyFileSync(extra, path.join(dir, path.basename(extra)));
    runNative(args.kalmo, dir, scriptText, fontArg ? ['--', fontArg] : []);
    return dir;
  };
  const nativeStart = (name, scriptText, fontArg, extra) =>
    coloursOfSnap(fs.readFileSync(path.join(nativeIn(scriptText, fontArg, extra), name)));

  const server = await serve(args.site);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await launch(puppeteer, chromium, path.join(work, 'profile'), VIEWPORT);
  const figures = [];
  const sizes = ['kalmo.wasm', 'kalmo.js', 'kalmo-page.js', 'index.html'].map((name) => {
    const bytes = fs.readFileSync(path.join(args.site, name));
    const gzipped = zlib.gzipSync(bytes, { level: 9 }).length;
    return `${name} ${(bytes.length / 1024).toFixed(1)} KB (${(gzipped / 1024).toFixed(1)} KB gzipped)`;
  });
  figures.push(`page files: ${sizes.join(', ')}`);
  try {
    const page = await browser.newPage();
    page.on('pageerror', (e) => fail(`page error: ${e.message}`));
    const cold = await openPage(page, url, STEP_TIMEOUT_MS);
    figures.push(`first frame (banner) ${cold[0].toFixed(0)} ms, main screen ${cold[1].toFixed(0)} ms ` +
                 'after navigation, cold');
    const screen = await page.$('#screen');
    const box = await screen.boundingBox();
    const geometry = await page.evaluate(() => {
      const c = document.getElementById('screen');
      const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      let opaque = true;
      for (let i = 3; i < d.length; i += 4) if (d[i] !== 255) opaque = false;
      return { width: c.width, height: c.height, opaque };
    });
    check(geometry.width === WIDTH && geometry.height === HEIGHT && geometry.opaque,
          `the canvas is ${geometry.width} x ${geometry.height}, opaque ${geometry.opaque}`);

    // The session, snap point by snap point.
    await capture(page, box);
    const replay = new Replayer(page, box);
    const started = Date.now();
    await replay.script(session);
    const took = (Date.now() - started) / 1000;
    figures.push(`session of ${replay.snaps.size} snap points replayed in ${took.toFixed(1)} s`);
    for (const [name, got] of replay.snaps) {
      const want = coloursOfSnap(fs.readFileSync(path.join(native, name)));
      const { count, first } = compareScreens(want, got);
      if (count) {
        writePng(path.join(args.out, `${name}-page.png`), got);
        writePng(path.join(args.out, `${name}-native.png`), want);
        fail(`snap ${name}: ${count} pixels differ, ${first}`);
      }
    }
    check(replay.snaps.size > 0, 'the session has snap points');
    // The window title is the page's title.
    const titles = fs.readFileSync(path.join(native, 'log.txt'), 'utf8').split('\n')
      .filter((l) => l.startsWith('title ')).map((l) => l.slice('title '.length));
    const pageTitle = await page.title();
    check(titles.length > 0 && pageTitle === titles[titles.length - 1],
          `the page's title "${pageTitle}", the native host's last "${titles[titles.length - 1]}"`);

    // Download gives what the native Save wrote (WEB.FNT, the file last loaded).
    const downloads = path.join(work, 'downloads');
    fs.mkdirSync(downloads);
    const cdp = await browser.target().createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads, eventsEnabled: true });
    // Clicks Download and waits until Chromium has finished the file (it
    // writes NAME.crdownload first, which a busy machine may hold for long),
    // then for NAME itself; null when it never came.
    const download = async (name) => {
      const finished = new Promise((resolve) => {
        const progress = (e) => {
          if (e.state === 'inProgress') return;
          cdp.off('Browser.downloadProgress', progress);
          resolve(e.state);
        };
        cdp.on('Browser.downloadProgress', progress);
      });
      await page.click('#download');
      await Promise.race([finished, new Promise((r) => setTimeout(r, DOWNLOAD_TIMEOUT_MS))]);
      const until = Date.now() + STEP_TIMEOUT_MS;
      let file = null;
      while (!(file = findIgnoringCase(downloads, name)) && Date.now() < until)
        await new Promise((r) => setTimeout(r, 50));
      return file;
    };
    // The user takes the mouse back from the screen (Pointer Lock ends) to click the button.
    await page.evaluate(() => document.exitPointerLock());
    const downloaded = await download('WEB.FNT');
    check(downloaded && fs.readFileSync(downloaded).equals(nativeSaved),
          `Download gives the bytes of the native Save (the folder holds: ${fs.readdirSync(downloads).join(', ')})`);

    // Save of a compressed console font or a PNG sheet just opened (in the
    // File menu) over itself: the page shows what the native host shows, and
    // Download gives a file the real tools read as the native Save's, with
    // its data compressed (Kalmo's own codecs), not stored.
    const saveOpened = async (name, upload) => {
      const script = '"f" "s" return\n"y"\nsnap saved\n';
      const r = new Replayer(page, box);
      await r.script(script);
      const dir = nativeIn(openScript(name) + script, null, upload);
      const { count, first } = compareScreens(coloursOfSnap(fs.readFileSync(path.join(dir, 'saved'))),
                                              r.snaps.get('saved'));
      check(!count, `${name} saved on the page: ${count} pixels differ, ${first}`);
      await page.evaluate(() => document.exitPointerLock());
      fs.rmSync(path.join(downloads, name), { force: true });
      const file = await download(name);
      await capture(page, box);
      if (!file) return fail(`${name} saved on the page can not be downloaded`);
      check(!fs.readFileSync(file).equals(fs.readFileSync(upload)),
            `${name} downloaded after Save is the file the page wrote, not the one opened`);
      const nativeFile = findIgnoringCase(dir, name);
      for (const [what, ok, detail] of realToolsAgree(file, nativeFile))
        check(ok, `${name} saved on the page: ${what} (${detail})`);
    };

    // Idle: no paint and no wake-up, and no more renderer task time than about:blank.
    const idle = async (p) => {
      const before = await p.metrics();
      const state = await p.evaluate(() => window.kalmo ? [window.kalmo.frames.length, window.kalmo.wakeups] : []);
      await new Promise((r) => setTimeout(r, IDLE_MS));
      const after = await p.metrics();
      const later = await p.evaluate(() => window.kalmo ? [window.kalmo.frames.length, window.kalmo.wakeups] : []);
      return { task: after.TaskDuration - before.TaskDuration, same: JSON.stringify(state) === JSON.stringify(later) };
    };
    const blankPage = await browser.newPage();
    await blankPage.goto('about:blank');
    const [kalmoIdle, blankIdle] = await Promise.all([idle(page), idle(blankPage)]);
    await blankPage.close();
    check(kalmoIdle.same, 'an idle editor neither paints nor wakes up');
    check(kalmoIdle.task <= blankIdle.task + IDLE_TASK_SLACK_S,
          `idle renderer task time ${kalmoIdle.task.toFixed(3)} s, about:blank ${blankIdle.task.toFixed(3)} s`);
    figures.push(`idle ${IDLE_MS / 1000} s: renderer task time ${kalmoIdle.task.toFixed(3)} s ` +
                 `(about:blank ${blankIdle.task.toFixed(3)} s)`);

    // A saved font survives a reload: ?font= loads it at start, as on the command line.
    const warm = await openPage(page, url + '?font=WEB.FNT', STEP_TIMEOUT_MS);
    figures.push(`first frame (banner) ${warm[0].toFixed(0)} ms, main screen ${warm[1].toFixed(0)} ms ` +
                 'after navigation, warm');
    {
      const r = new Replayer(page, box);
      await r.script('snap reloaded');
      const want = nativeStart('reloaded', 'snap reloaded\n', 'WEB.FNT');
      const { count, first } = compareScreens(want, r.snaps.get('reloaded'));
      check(!count, `the saved font after a reload: ${count} pixels differ, ${first}`);
    }

    // A reload right after Save returns keeps the file.
    await capture(page, box);
    {
      const r = new Replayer(page, box);
      await r.line('"f" "s" bs bs bs bs bs bs bs "again.fnt" return');
      await page.waitForFunction(() => window.kalmo.lastFile.toUpperCase() === 'AGAIN.FNT',
                                 { polling: 5, timeout: STEP_TIMEOUT_MS });
      await openPage(page, url + '?font=AGAIN.FNT', STEP_TIMEOUT_MS);
      await r.script('snap again');
      const want = nativeStart('reloaded', 'snap reloaded\n', 'WEB.FNT');
      const { count, first } = compareScreens(want, r.snaps.get('again'));
      check(!count, `a font saved just before the reload: ${count} pixels differ, ${first}`);
    }

    // Open: the file goes into the working folder and loads at once, as
    // File -> Load would, in each format Load reads.
    await capture(page, box);
    for (const upload of uploads) {
      const input = await page.$('#open');
      await input.uploadFile(upload);
      const name = path.basename(upload);
      await page.waitForFunction((n) => window.kalmo.lastFile.toUpperCase() === n.toUpperCase(),
                                 { polling: 5, timeout: STEP_TIMEOUT_MS }, name);
      const r = new Replayer(page, box);
      await r.script('snap opened');
      const want = nativeStart('opened', `${openScript(name)}snap opened\n`, null, upload);
      const { count, first } = compareScreens(want, r.snaps.get('opened'));
      check(!count, `${name} opened on the page: ${count} pixels differ, ${first}`);
      if (name.endsWith('.gz') || name.endsWith('.png')) await saveOpened(name, upload);
    }
    await new Replayer(page, box).script('esc');

    // The README's picture: the page with the opened font and the Help panel beside it.
    const shot = path.join(args.out, 'browser.png');
    await page.setViewport({ width: 1920, height: 1080 });
    await page.evaluate(() => window.dispatchEvent(new Event('resize')));
    await page.screenshot({ path: shot });
    if (args.docs) fs.copyFileSync(shot, args.docs);

    // A start-up failure is shown on the page: settings with an unknown
    // keyword, then a reload; the editor starts with its defaults.
    {
      await page.evaluate(() => localStorage.setItem('kalmo.settings', 'BOGUS\n'));
      await openPage(page, url, STEP_TIMEOUT_MS);
      const shown = await page.evaluate(() => [window.kalmo.ended, document.getElementById('status').textContent]);
      check(shown[0] === null && shown[1].startsWith('Unknown keyword : BOGUS'),
            `a start-up failure on the page: status ${shown[0]}, "${shown[1]}"`);
      await page.evaluate(() => localStorage.removeItem('kalmo.settings'));
    }
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
  for (const f of figures) console.log(`figure: ${f}`);
  console.log(failures ? `${failures} failed` : 'passed');
  process.exit(failures ? 1 : 0);
}

main().catch((error) => {
  console.log(`FAIL ${error.stack || error}`);
  process.exit(1);
});
