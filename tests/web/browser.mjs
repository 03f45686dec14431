// What the browser test and the browser benchmark share: Chromium found on
// PATH (or KALMO_CHROMIUM), the page served on 127.0.0.1, Chromium started
// headless with a fresh profile and nothing of its own on the network, the
// script language's key names and the screen of a snap.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

export const WIDTH = 640;
export const HEIGHT = 400;
const PLANE_BYTES = 32000;
const ROW_BYTES = 80;

// A snap (three planes) as one colour number a pixel.
export function coloursOfSnap(bytes) {
  const out = new Uint8Array(WIDTH * HEIGHT);
  for (let y = 0; y < HEIGHT; y++)
    for (let x = 0; x < WIDTH; x++) {
      const at = y * ROW_BYTES + (x >> 3);
      const bit = 0x80 >> (x & 7);
      let c = 0;
      for (let k = 0; k < 3; k++) if (bytes[k * PLANE_BYTES + at] & bit) c |= 1 << k;
      out[y * WIDTH + x] = c;
    }
  return out;
}

// A PNG chunk: length, type, data and the CRC-32 of type and data (written
// here: zlib.crc32 is not in every Node.js the tests run on).
const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
export function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
export function pngChunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

// Ends a test whose tool is missing (Chromium, puppeteer-core, the built
// page): skipped (status 77) with the reason, but failed under ./dev test
// (KALMO_REQUIRE_TOOLS=1), which installs and builds them all.
const SKIP = 77;
export function skipWithoutTool(reason) {
  if (process.env.KALMO_REQUIRE_TOOLS === '1') {
    console.log(`FAIL ${reason} (./dev test installs it)`);
    process.exit(1);
  }
  console.log(`SKIP ${reason}`);
  process.exit(SKIP);
}

export const CHROMIUM_FLAGS = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                               '--disable-background-networking', '--disable-component-update',
                               '--disable-sync'];

// Chromium: KALMO_CHROMIUM, else the first chromium on PATH; null when there is none.
export function findChromium() {
  if (process.env.KALMO_CHROMIUM) return process.env.KALMO_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir || '.', name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch { /* not here */ }
    }
  }
  return null;
}

// puppeteer-core from this folder's node_modules; null when it is not installed.
export async function loadPuppeteer() {
  try {
    return (await import('puppeteer-core')).default;
  } catch {
    return null;
  }
}

// Serves the static files of `root` on 127.0.0.1 at a free port.
export function serve(root) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.png': 'image/png',
                  '.webmanifest': 'application/manifest+json', '.txt': 'text/plain; charset=utf-8' };
  const server = http.createServer((request, response) => {
    let file = path.join(root, path.normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname)));
    if (file.endsWith('/')) file += 'index.html';
    fs.readFile(file, (error, data) => {
      if (error) {
        response.writeHead(404);
        response.end();
        return;
      }
      response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
      response.end(data);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// Starts Chromium headless with a fresh profile in `profile` (--no-sandbox
// only when running as root, where its sandbox can not start), in a UTF-8
// locale: in another (a bare C locale, as a fresh machine or CI has) it can
// not take the files of non-ASCII names that the tests hand it.
// `protocolTimeoutMs` bounds the longest single call into the page.
export function launch(puppeteer, chromium, profile, viewport, protocolTimeoutMs = 180000) {
  const args = [...CHROMIUM_FLAGS, `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const locale = process.env.LC_ALL || process.env.LC_CTYPE || process.env.LANG || '';
  const env = /utf-?8/i.test(locale) ? process.env : { ...process.env, LC_ALL: 'C.UTF-8' };
  return puppeteer.launch({ executablePath: chromium, headless: true, args, env, defaultViewport: viewport,
                            userDataDir: profile, protocolTimeout: protocolTimeoutMs });
}

// Opens the page and waits until the editor is idle on its main screen; the
// times of its first frames (the banner, the main screen) in ms from navigation.
export async function openPage(page, url, timeoutMs) {
  await page.goto(url);
  await page.waitForFunction(() => window.kalmo && window.kalmo.ready && window.kalmo.frames.length >= 2 &&
                                   window.kalmo.idle(), { polling: 5, timeout: timeoutMs });
  return page.evaluate(() => window.kalmo.frames.slice(0, 2).map((f) => f[0]));
}

// The first click on the screen only gives the page the mouse.
export async function capture(page, box) {
  await page.mouse.move(Math.round(box.x + box.width / 2), Math.round(box.y + box.height / 2));
  await page.mouse.down();
  await page.mouse.up();
}

// Differences between two screens: their count and the first, as text.
export function compareScreens(want, got) {
  let count = 0;
  let first = '';
  for (let i = 0; i < want.length; i++)
    if (want[i] !== got[i]) {
      if (!count) first = `first at x ${i % WIDTH}, y ${Math.floor(i / WIDTH)}: want ${want[i]}, got ${got[i]}`;
      count += 1;
    }
  return { count, first };
}

// The file in `dir` that `name` names without regard to case (as the editor
// finds it), or null.
export function findIgnoringCase(dir, name) {
  const found = fs.readdirSync(dir).filter((entry) => entry.toLowerCase() === name.toLowerCase()).sort()[0];
  return found ? path.join(dir, found) : null;
}

// ---- The native headless host ----------------------------------------------------
// The script of what the page's Open of `name` types: up to the main menu
// (twice, past a help page or a message), File, Load, the name, and back to
// the main menu; `loaded` false: Load gave a message, which stays.
export function openScript(name, loaded = true) {
  return `shift+esc shift+esc\n"f" "l" "${name}" return\n${loaded ? 'shift+esc\n' : ''}`;
}

// Runs a script in `dir`, which then holds its snaps and its log (log.txt).
// The command interpreter that Ms-dos runs ends at once.
export function runNative(kalmo, dir, scriptText, args = []) {
  const script = path.join(dir, 'script.kms');
  fs.writeFileSync(script, scriptText);
  const run = spawnSync(kalmo, ['--headless', '--script', script, '--log', path.join(dir, 'log.txt'), ...args],
                        { cwd: dir, encoding: 'utf8', env: { ...process.env, SHELL: '/bin/true' } });
  if (run.status !== 0) throw new Error(`native kalmo ended with ${run.status}: ${run.stderr}`);
}
