// The browser host's figures beside the native headless host's, in one run:
// a long headless script replayed in the page (each line's input dispatched
// to the page's own handlers, the next line once the editor is idle again)
// against the same script on the native headless host, and the page's load
// to its first frames, cold and warm.
//
//   node bench/web_replay.mjs --site DIR --kalmo BIN --script FILE
//
// Writes "key value" lines on standard output (bench/report.py reads them).
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

import { capture, coloursOfSnap, findChromium, launch, loadPuppeteer, openPage,
         serve } from '../tests/web/browser.mjs';

const VIEWPORT = { width: 1400, height: 900 };
const LOAD_TIMEOUT_MS = 20000;
const REPLAY_TIMEOUT_MS = 30 * 60 * 1000;

function parseArgs(argv) {
  const args = {};
  for (let i = 0; i < argv.length; i += 2) args[argv[i].replace(/^--/, '')] = argv[i + 1];
  for (const need of ['site', 'kalmo', 'script'])
    if (!args[need]) throw new Error(`web_replay: --${need} is needed`);
  return args;
}

// In the page: replays the lines and returns the milliseconds it took. Input
// goes through the page's own event handlers, as the page's user makes it;
// `named` maps the script's names of keys to KeyboardEvent.key, as the page
// itself keeps them.
async function replayInPage(lines) {
  const named = window.kalmo.scriptKeys;
  const canvas = document.getElementById('screen');
  const channel = new MessageChannel();
  let resume = null;
  channel.port1.onmessage = () => resume();
  const turn = () => new Promise((r) => { resume = r; channel.port2.postMessage(0); });
  const idle = async () => { await null; while (!window.kalmo.idle()) await turn(); };
  const state = { shift: false, ctrl: false, buttons: 0 };
  const keyEvent = (type, key) => canvas.dispatchEvent(new KeyboardEvent(type, {
    key, shiftKey: state.shift, ctrlKey: state.ctrl, bubbles: true }));
  const press = (key) => { keyEvent('keydown', key); keyEvent('keyup', key); };
  const modifier = (name, down) => {
    state[name === 'Shift' ? 'shift' : 'ctrl'] = down;
    keyEvent(down ? 'keydown' : 'keyup', name);
  };
  const button = (bit, down) => {
    state.buttons = down ? state.buttons | bit : state.buttons & ~bit;
    const init = { buttons: state.buttons, button: bit === 1 ? 0 : 2, bubbles: true };
    if (down) canvas.dispatchEvent(new MouseEvent('mousedown', init));
    else window.dispatchEvent(new MouseEvent('mouseup', init));
  };
  const started = performance.now();
  for (const line of lines) {
    const words = line.match(/"(?:[^"\\]|\\.)*"|\S+/g) || [];
    const batch = [];
    for (let i = 0; i < words.length; i++) {
      const w = words[i];
      if (w.startsWith('#')) break;
      if (w.startsWith('"')) {
        for (const c of w.slice(1, -1).replace(/\\(.)/g, '$1')) press(c);
      } else if (named[w]) {
        press(named[w]);
      } else if (w.startsWith('shift+') || w.startsWith('ctrl+')) {
        const mod = w.startsWith('shift+') ? 'Shift' : 'Control';
        if (!batch.includes(mod)) { modifier(mod, true); batch.push(mod); }
        const rest = w.slice(w.indexOf('+') + 1);
        press(named[rest] || rest.toLowerCase());
      } else if (w === 'hold' || w === 'release') {
        const down = w === 'hold';
        while (i + 1 < words.length && ['shift', 'ctrl', 'left', 'right'].includes(words[i + 1])) {
          const n = words[++i];
          if (n === 'left' || n === 'right') button(n === 'left' ? 1 : 2, down);
          else modifier(n === 'shift' ? 'Shift' : 'Control', down);
        }
      } else if (w === 'move') {
        const dx = Number(words[++i]), dy = Number(words[++i]);
        canvas.dispatchEvent(new MouseEvent('mousemove', { movementX: dx, movementY: dy, bubbles: true }));
      } else if (w === 'idle') {
        i++;
      }
    }
    await idle();
    for (const mod of batch) modifier(mod, false);
  }
  await idle();
  return performance.now() - started;
}

async function main() {
  const args = parseArgs(process.argv.slice(2));
  const chromium = findChromium();
  const puppeteer = await loadPuppeteer();
  if (!chromium || !puppeteer) {
    console.error('web_replay: no chromium or no puppeteer-core: no browser figures');
    return;
  }
  const lines = fs.readFileSync(args.script, 'utf8').split('\n').filter((l) => l.trim() && !l.trim().startsWith('#'));
  console.log(`web_lines ${lines.length}`);
  for (const name of ['kalmo.wasm', 'kalmo.js']) {
    const bytes = fs.readFileSync(path.join(args.site, name));
    const key = name.replace('.', '_');
    console.log(`web_${key}_bytes ${bytes.length}`);
    console.log(`web_${key}_gzip_bytes ${zlib.gzipSync(bytes, { level: 9 }).length}`);
  }

  // The native headless host on the same script, in the same run.
  // The native run ends with a snap of its last screen, which the page's
  // last screen must equal.
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'kalmo-web-bench-'));
  const script = path.join(work, 'session.kms');
  fs.writeFileSync(script, lines.join('\n') + '\nsnap end.bin\n');
  const start = process.hrtime.bigint();
  const run = spawnSync(path.resolve(args.kalmo), ['--headless', '--script', script], { cwd: work, stdio: 'ignore' });
  const nativeS = Number(process.hrtime.bigint() - start) / 1e9;
  if (run.status !== 0) throw new Error(`native kalmo ended with ${run.status}`);
  console.log(`native_wall_s ${nativeS.toFixed(6)}`);

  const server = await serve(args.site);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await launch(puppeteer, chromium, path.join(work, 'profile'), VIEWPORT, REPLAY_TIMEOUT_MS);
  try {
    const page = await browser.newPage();
    const cold = await openPage(page, url, LOAD_TIMEOUT_MS);
    const warm = await openPage(page, url, LOAD_TIMEOUT_MS);
    console.log(`web_cold_banner_ms ${cold[0].toFixed(1)}`);
    console.log(`web_cold_main_ms ${cold[1].toFixed(1)}`);
    console.log(`web_warm_banner_ms ${warm[0].toFixed(1)}`);
    console.log(`web_warm_main_ms ${warm[1].toFixed(1)}`);
    await capture(page, await (await page.$('#screen')).boundingBox());
    const ms = await page.evaluate(replayInPage, lines);
    console.log(`web_replay_s ${(ms / 1000).toFixed(6)}`);
    const got = Buffer.from(await page.evaluate(() => window.kalmo.screenColours()), 'base64');
    const want = coloursOfSnap(fs.readFileSync(path.join(work, 'end.bin')));
    let differ = 0;
    for (let i = 0; i < got.length; i++) if (want[i] !== got[i]) differ += 1;
    console.log(`web_replay_pixels_differing ${differ}`);
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(`web_replay: ${error.stack || error}`);
  process.exit(1);
});
