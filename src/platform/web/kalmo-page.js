// The page around the browser host: it turns the page's keyboard, mouse and
// file events into the events the backend takes (Module.page.events), draws
// the rows the backend hands over into the canvas (fitted to the window),
// sounds the buzzer, offers Open and Download, shows the Help panel and the
// editor's messages, keeps the settings, asks before leaving unsaved work and registers the
// service worker that keeps the site offline. Loaded before kalmo.js, which
// reads Module.
'use strict';

(function () {
  const RGBA_BYTES = 4;
  const BUZZER_HZ = 2000;
  const BUZZER_GAIN = 0.05;
  const BUTTON_LEFT = 1;   // MouseEvent.buttons: primary
  const BUTTON_RIGHT = 2;  // MouseEvent.buttons: secondary
  const FIRST_NAME_CHAR = 0x21;  // a name has no blanks
  const LAST_NAME_CHAR = 0x7e;
  const LETTER_A = 0x41;
  const LETTER_Z = 0x5a;

  const HINT = 'Click the screen to give it the mouse.';
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const status = document.getElementById('status');
  const download = document.getElementById('download');
  const record = document.getElementById('record');
  const open = document.getElementById('open');

  const page = {
    events: [],            // [kind, a, b], oldest first; the backend shifts them
    frames: [],            // [time in ms since navigation, first row, rows] of each picture drawn
    lastFile: '',          // the file last loaded or saved, as the editor named it
    storedAs: '',          // the name the file last opened on the page is stored under
    nameMax: 0,            // the longest file name the editor holds (from the backend)
    font: null,            // the font ?font=NAME names (null: none)
    ended: null,           // the exit status once the editor has ended
    ready: false,          // the editor has started (the files are there)
    wakeups: 0,            // times the backend has waited for an event or a turn
    message: '',           // the message the editor showed since the last Open
    storageKept: null,     // whether the browser agreed to keep the site's storage
    recording: false,      // the editor writes the session (?record=1) and the switch is on
  };
  let waiter = null;       // runs the program on at the next event (it waits for one)
  let fs = null;           // emscripten's file system, once the working folder is mounted
  let numbers = null;      // event kinds and shift bits, from the backend
  const keys = new Map();  // KeyboardEvent.key -> { event, used }
  let characters = null;   // { ctrlA, first, last }
  let shiftSent = 0;
  let buttonsSent = 0;
  let captured = false;    // the mouse belongs to the editor (after a first click)
  let locked = false;      // ... through Pointer Lock
  let audio = null;
  let tone = null;

  // The program runs on (its loop paused for an event, a turn or time):
  // at an event as soon as the handler that sent it is done; after a turn
  // in a task of its own, a message to the page itself, which comes after
  // everything the browser has queued already (rendering, input).
  let resumeSent = false;
  function resume() {
    resumeSent = false;
    window.Module._kalmo_resume();
  }
  function resumeSoon() {
    if (resumeSent) return;
    resumeSent = true;
    queueMicrotask(resume);
  }
  const channel = new MessageChannel();
  channel.port1.onmessage = resume;
  function resumeAfterTurn() {
    if (resumeSent) return;
    resumeSent = true;
    channel.port2.postMessage(0);
  }

  // The user's input; held back while an Open types its own keys.
  let opening = false;
  let held = [];
  function queue(kind, a, b) {
    if (opening) held.push([kind, a, b]);
    else send(kind, a, b);
  }

  function send(kind, a, b) {
    page.events.push([kind, a, b || 0]);
    if (waiter) {
      const w = waiter;
      waiter = null;
      w();
    }
  }

  function sendShift(shift, ctrl) {
    const state = (shift ? numbers.shiftBit : 0) | (ctrl ? numbers.ctrlBit : 0);
    if (state === shiftSent) return;
    shiftSent = state;
    queue(numbers.shift, state);
  }

  function sendButtons(buttons) {
    const state = (buttons & BUTTON_LEFT ? numbers.left : 0) | (buttons & BUTTON_RIGHT ? numbers.right : 0);
    if (state === buttonsSent) return;
    buttonsSent = state;
    queue(numbers.buttons, state);
  }

  function releaseAll() {
    if (!numbers) return;
    sendShift(false, false);
    sendButtons(0);
  }

  // ---- The backend's side -------------------------------------------------------
  // The screen's size comes from the backend, with the other numbers.
  page.numbers = (n) => {
    numbers = n;
    page.nameMax = n.nameMax;
    canvas.width = n.width;
    canvas.height = n.height;
    fit();
  };
  // The keys the page sends, by KeyboardEvent.key; and the same by the
  // script's name of each (for tests that type a script on the page).
  page.scriptKeys = {};
  page.defineKey = (script, name, event, used) => {
    keys.set(name, { event, used });
    page.scriptKeys[script] = name;
  };
  page.characters = (ctrlA, first, last) => { characters = { ctrlA, first, last }; };
  // Resolves when the editor has taken every event and waits for the next.
  let idleWaiters = [];
  const editorIdle = () => new Promise((resolve) => idleWaiters.push(resolve));
  page.waitEvent = () => {
    page.wakeups += 1;
    if (page.events.length) {
      resumeSoon();
      return;
    }
    waiter = resumeSoon;
    if (idleWaiters.length) {
      const waiting = idleWaiters;
      idleWaiters = [];
      for (const done of waiting) done();
    }
  };
  page.giveTurn = () => {
    page.wakeups += 1;
    resumeAfterTurn();
  };
  // A save is written back to IndexedDB; the editor waits for it at its
  // next poll, and only then is it the file Download gives.
  let persisting = false;
  let persistWaiter = null;
  page.persist = (name) => {
    persisting = true;
    fs.syncfs(false, (error) => {
      persisting = false;
      if (error) {
        console.error('kalmo: the saved file could not be kept in this browser:', error);
        status.textContent = name + ' could not be kept in this browser: Download it to keep it.';
      }
      page.fileUsed(name);
      const w = persistWaiter;
      persistWaiter = null;
      if (w) w();
    });
  };
  page.waitPersisted = () => {
    page.wakeups += 1;
    if (persisting) persistWaiter = resumeSoon;
    else resumeSoon();
  };
  page.sleep = (ms) => {
    page.wakeups += 1;
    setTimeout(() => window.Module._kalmo_resume(), ms);
  };
  // The editor waits for the page's next event with nothing left to take.
  page.idle = () => waiter !== null && page.events.length === 0;
  // The picture the editor has drawn goes to the canvas at the next frame
  // (or before the canvas is read): at most once a frame, however fast the
  // editor runs.
  let presentPending = false;
  page.requestPresent = () => {
    if (presentPending) return;
    presentPending = true;
    requestAnimationFrame(page.presentNow);
  };
  page.presentNow = () => {
    if (!presentPending) return;
    presentPending = false;
    window.Module._kalmo_present();
  };
  // The canvas as one colour number a pixel (blue 1, green 2, red 4), base64.
  page.screenColours = () => {
    page.presentNow();
    const rgba = context.getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < rgba.length; i += RGBA_BYTES)
      text += String.fromCharCode((rgba[i] ? 4 : 0) | (rgba[i + 1] ? 2 : 0) | (rgba[i + 2] ? 1 : 0));
    return btoa(text);
  };
  page.putRows = (bytes, y) => {
    const rows = bytes.length / (canvas.width * RGBA_BYTES);
    context.putImageData(new ImageData(new Uint8ClampedArray(bytes), canvas.width, rows), 0, y);
    page.frames.push([performance.now(), y, rows]);
  };
  page.buzzer = (on) => {
    if (!audio) return;  // no sound before the user has touched the page
    if (on && !tone) {
      const gain = audio.createGain();
      gain.gain.value = BUZZER_GAIN;
      gain.connect(audio.destination);
      tone = audio.createOscillator();
      tone.type = 'square';
      tone.frequency.value = BUZZER_HZ;
      tone.connect(gain);
      tone.start();
    } else if (!on && tone) {
      tone.stop();
      tone = null;
    }
  };
  page.setTitle = (text) => { document.title = text; };
  // A message of the editor's message box (a failed Open, say), beside the
  // note of the file being opened when it comes from that Open.
  let openNote = '';
  let messageShown = false;
  page.showMessage = (text) => {
    messageShown = true;
    page.message = text;
    status.textContent = (opening ? openNote + ' ' : '') + text;
  };
  let printed = '';  // what the editor wrote (its start-up failures)
  page.print = (text) => {
    printed += text;
    status.textContent = printed.trim();
  };
  page.fileUsed = (name) => {
    page.lastFile = name;
    download.disabled = false;
    download.title = 'Download ' + name;
  };
  // The recording has ended: it is the file Download gives.
  page.recordingEnded = () => {
    page.recording = false;
    showRecording();
  };
  page.finished = (code) => {
    if (!page.frames.length && settingsInUse && !settingsRefused) {
      // The program ended before its screen came on: the settings are
      // what it could not use. It starts again with its defaults.
      settingsRefused = true;
      page.settingsRefused = printed.trim();
      status.textContent = printed.trim() + ' ' + SETTINGS_REFUSED;
      printed = '';
      setTimeout(() => window.Module.callMain(startArguments), 0);
      return;
    }
    page.ended = code;
    status.textContent = (printed ? printed.trim() + ' ' : '') + 'Kalmo has ended. Reload the page to start it again.';
  };
  // The settings into the folder the program reads its configuration from
  // (the current directory, a folder of its own): none after they were refused.
  page.writeSettings = (files) => {
    const text = settingsInUse && !settingsRefused ? settingsText() : '';
    if (text) files.writeFile(CONFIG_FILE, text);
    else if (files.analyzePath(CONFIG_FILE).exists) files.unlink(CONFIG_FILE);
  };
  page.useFiles = (files) => {
    fs = files;
    page.ready = true;
  };

  // ---- Keyboard -------------------------------------------------------------------
  function ensureAudio() {
    if (audio || !window.AudioContext) return;
    audio = new AudioContext();
  }

  canvas.addEventListener('keydown', (e) => {
    ensureAudio();
    if (!numbers || e.isComposing) return;
    sendShift(e.shiftKey, e.ctrlKey);
    const named = keys.get(e.key);
    if (named) {
      if (named.used) e.preventDefault();
      queue(numbers.key, named.event);
      return;
    }
    if (e.key.length !== 1 || e.altKey || e.metaKey) return;
    const code = e.key.charCodeAt(0);
    if (e.ctrlKey) {
      const letter = e.key.toUpperCase().charCodeAt(0);
      if (letter < LETTER_A || letter > LETTER_Z) return;
      e.preventDefault();
      queue(numbers.key, characters.ctrlA + letter - LETTER_A);
      return;
    }
    if (code < characters.first || code > characters.last) return;
    e.preventDefault();
    queue(numbers.key, code);
  });
  canvas.addEventListener('keyup', (e) => {
    if (numbers) sendShift(e.shiftKey, e.ctrlKey);
  });
  window.addEventListener('blur', releaseAll);

  // ---- Mouse ----------------------------------------------------------------------
  // The first click only captures the mouse (with Pointer Lock where the
  // browser grants it); then motion and buttons go to the editor.
  canvas.addEventListener('mousedown', (e) => {
    ensureAudio();
    e.preventDefault();
    canvas.focus();
    if (!numbers) return;
    if (!captured) {
      captured = true;
      if (status.textContent === HINT) status.textContent = '';
      if (canvas.requestPointerLock) {
        const asked = canvas.requestPointerLock();
        if (asked && asked.catch) asked.catch(() => {});
      }
      return;
    }
    sendButtons(e.buttons);
  });
  window.addEventListener('mouseup', (e) => {
    if (captured && numbers) sendButtons(e.buttons);
  });
  document.addEventListener('mousemove', (e) => {
    if (!captured || !numbers) return;
    if (!locked && e.target !== canvas) return;
    if (e.movementX || e.movementY) queue(numbers.motion, e.movementX, e.movementY);
  });
  document.addEventListener('pointerlockchange', () => {
    if (document.pointerLockElement === canvas) {
      locked = true;
    } else if (locked) {
      locked = false;
      captured = false;  // the browser took the mouse back: the next click captures again
      releaseAll();
    }
  });
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());

  // ---- Screen size -------------------------------------------------------------------
  // The largest whole factor that fits the window below the bar (the Help
  // panel goes beside or below and the page scrolls to it); where even the
  // screen's own size does not fit, shrunk to fit, keeping its 16:10, in
  // whole steps of 8 CSS pixels across (5 down).
  const SHRINK_STEP = 8;
  function fit() {
    if (!canvas.width) return;
    const bar = document.getElementById('bar').offsetHeight;
    const room = Math.min(document.documentElement.clientWidth / canvas.width,
                          (window.innerHeight - bar) / canvas.height);
    let width = canvas.width * Math.floor(room);
    if (room < 1) width = Math.max(SHRINK_STEP, Math.floor(canvas.width * room / SHRINK_STEP) * SHRINK_STEP);
    canvas.style.width = width + 'px';
    canvas.style.height = width * canvas.height / canvas.width + 'px';
  }
  window.addEventListener('resize', fit);
  // A scroll bar that comes or goes changes the room too.
  new ResizeObserver(fit).observe(document.documentElement);

  // ---- Help panel: open on the first visit, closed once the user closes it ---------
  const HELP_CLOSED = 'kalmo.helpClosed';  // localStorage: the user closed the panel
  const help = document.getElementById('help');
  function showHelp(open) {
    help.hidden = !open;
    try {
      if (open) localStorage.removeItem(HELP_CLOSED);
      else localStorage.setItem(HELP_CLOSED, '1');
    } catch { /* no storage: the panel is open on each visit */ }
    fit();
  }
  help.hidden = (() => {
    try { return localStorage.getItem(HELP_CLOSED) === '1'; } catch { return false; }
  })();
  document.getElementById('helpclose').addEventListener('click', () => { showHelp(false); canvas.focus(); });
  document.getElementById('helpbutton').addEventListener('click', () => {
    showHelp(help.hidden);
    canvas.focus();
  });
  // The keys (the editor's F1 pages, every place) and the formats, from the
  // program's texts, as rows of cells that wrap at any width: a cell that
  // has no room beside the one before it goes below it.
  function helpRow(list, cells) {
    const row = document.createElement('div');
    row.className = 'row';
    for (const text of cells) {
      const cell = document.createElement('span');
      cell.textContent = text;
      row.appendChild(cell);
    }
    list.appendChild(row);
  }
  function fillHelp() {
    // Each place's title, then its lines: two blanks, the keys, two or more blanks, what they do.
    const keys = document.getElementById('helpkeys');
    keys.replaceChildren();
    let list = null;
    for (const line of Module.UTF8ToString(Module._kalmo_help_text()).split('\n')) {
      const entry = /^ {2}(\S.*?) {2,}(\S.*)$/.exec(line);
      if (entry && list) {
        helpRow(list, [entry[1], entry[2]]);
      } else if (line.trim()) {
        const title = document.createElement('h3');
        title.textContent = line.trim();
        list = document.createElement('div');
        list.className = 'keys';
        keys.append(title, list);
      }
    }
    // A line a format: its name, its extensions, "read" and "write" as it can, what it is.
    const formats = document.getElementById('helpformats');
    formats.replaceChildren();
    for (const line of Module.UTF8ToString(Module._kalmo_formats_text()).split('\n')) {
      const words = line.trim().split(/ +/);
      if (!words[0]) continue;
      const name = words.shift();
      const extensions = [];
      while (words.length && words[0].startsWith('.')) extensions.push(words.shift());
      const can = [];
      for (const word of ['read', 'write']) if (words[0] === word) can.push(words.shift());
      helpRow(formats, [name, extensions.join(' '), can.join(', '), words.join(' ')]);
    }
  }

  // ---- Settings: the configuration, kept in localStorage, apart from the files ----------
  // The program reads them as its configuration file at start; no file
  // opened or saved on the page is ever read as them. Settings the program
  // can not use are reported and it starts with its defaults.
  const SETTINGS = 'kalmo.settings';   // localStorage: the text of the configuration
  const CONFIG_FILE = 'KALMO.CFG';     // the name the program reads its configuration under
  const SETTINGS_REFUSED = 'The settings (Help, Settings) are not used: Kalmo starts with its defaults.';
  const settingsText = () => {
    try { return localStorage.getItem(SETTINGS) || ''; } catch { return ''; }
  };
  const settingsInUse = settingsText() !== '';  // as at this start
  let settingsRefused = false;
  page.settingsRefused = null;  // the program's words when it could not use them
  const settingsBox = document.getElementById('settings');
  const settingsNote = document.getElementById('settingsnote');
  settingsBox.value = settingsText();
  document.getElementById('settingskeep').addEventListener('click', () => {
    try {
      if (settingsBox.value.trim()) localStorage.setItem(SETTINGS, settingsBox.value);
      else localStorage.removeItem(SETTINGS);
      settingsNote.textContent = 'Kept: they are read at the next start (reload the page).';
    } catch {
      settingsNote.textContent = 'This browser keeps no settings for this page.';
    }
  });

  // ---- Keeping work --------------------------------------------------------------------
  // The browser is asked to keep the site's storage; the Help panel says
  // whether it agreed.
  const storageNote = document.getElementById('helpstorage');
  async function askToKeepFiles() {
    let kept = false;
    try {
      kept = await navigator.storage.persisted() || await navigator.storage.persist();
    } catch { /* no storage manager */ }
    page.storageKept = kept;
    storageNote.textContent = kept ? 'This browser has agreed to keep them.'
                                   : 'This browser has not promised to keep them: Download what you want to keep.';
  }
  askToKeepFiles();
  // Closing or reloading the page asks first while it would lose an edit:
  // the font is modified (the title's "*"), or the undo history holds an
  // edit no Save has written (of a font loaded over since, or undone).
  function unsavedWork() {
    if (document.title.includes('*')) return true;
    try {
      return page.ended === null && numbers !== null && Module._kalmo_unsaved_work() !== 0;
    } catch {
      return false;  // the program is not there (it stopped)
    }
  }
  window.addEventListener('beforeunload', (e) => {
    if (!unsavedWork()) return;
    e.preventDefault();
    e.returnValue = '';
  });
  // The site works offline once visited (kalmo-sw.js keeps its files).
  if ('serviceWorker' in navigator)
    navigator.serviceWorker.register('kalmo-sw.js').catch((e) => console.warn('kalmo: no offline copy:', e));

  // ---- Files ----------------------------------------------------------------------
  // Where a name leads in the working folder, one component at a time, an
  // exact match first, else the first entry in byte order that matches
  // without regard to case (as the editor looks names up).
  function findFile(name) {
    let path = name.startsWith('/') ? '' : fs.cwd();
    for (const part of name.split('/')) {
      if (part === '' || part === '.') continue;
      const exact = path + '/' + part;
      if (fs.analyzePath(exact).exists) {
        path = exact;
        continue;
      }
      const lower = part.toLowerCase();
      const match = fs.readdir(path || '/').filter((entry) => entry.toLowerCase() === lower).sort()[0];
      if (!match) return null;
      path = path + '/' + match;
    }
    return path;
  }

  // The bytes of a file of the working folder, base64 (for tests); null when there is none.
  page.storedBytes = (name) => {
    const path = fs ? findFile(name) : null;
    if (!path) return null;
    let text = '';
    for (const byte of fs.readFile(path)) text += String.fromCharCode(byte);
    return btoa(text);
  };

  // The file last loaded or saved: a Save still being written (kept in
  // IndexedDB while the editor waits) ends first, so that Download gives the
  // file it writes, not the one before it.
  download.addEventListener('click', async () => {
    if (!page.idle()) await editorIdle();
    const path = fs && page.lastFile ? findFile(page.lastFile) : null;
    if (!path) {
      status.textContent = 'There is no file to download yet.';
      return;
    }
    const blob = new Blob([fs.readFile(path)], { type: 'application/octet-stream' });
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = path.slice(path.lastIndexOf('/') + 1);
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 0);
    canvas.focus();
  });

  // ---- Record: the session as a script that the headless host replays ----------------
  // Switched on, the page starts again with the editor recording from the
  // start (?record=1), so that the recording replays from the same font;
  // switched off, the recording ends and Download gives it.
  const RECORDING = '/kalmo/recording.kms';
  const recordArguments = () => (page.recording ? ['--record', RECORDING] : []);
  function showRecording() {
    record.setAttribute('aria-pressed', page.recording ? 'true' : 'false');
    record.title = page.recording ? 'Recording: switch off to end it; Download then gives it'
                                  : 'Record the session from the start (the page starts again)';
  }
  record.addEventListener('click', () => {
    if (page.recording) {
      if (numbers) send(numbers.recordOff, 0);
      const url = new URL(window.location.href);
      url.searchParams.delete('record');
      window.history.replaceState(null, '', url);
      canvas.focus();
      return;
    }
    const url = new URL(window.location.href);
    url.searchParams.set('record', '1');
    window.location.assign(url);
  });

  // The name a file is stored under: its own when the editor's name prompt
  // can take it (typeable characters, at most the editor's longest name).
  // Else each character it can not type becomes "_", the stem is shortened
  // so that the extension (".psf.gz", ".png") stays, and a mark of the whole
  // name goes before the extension ("~" and 8 hex digits), so that names
  // that differ only where they were changed stay apart.
  const EXTENSION = /(\.[A-Za-z0-9]{1,8}){1,2}$/;
  const FNV_OFFSET = 0x811c9dc5;
  const FNV_PRIME = 0x01000193;
  const HEX_DIGITS = 8;
  const typeable = (c) => c.codePointAt(0) >= FIRST_NAME_CHAR && c.codePointAt(0) <= LAST_NAME_CHAR;
  function storedName(name) {
    const chars = [...name];
    if (chars.every(typeable) && chars.length <= numbers.nameMax) return name;
    let hash = FNV_OFFSET;
    for (const byte of new TextEncoder().encode(name)) hash = Math.imul(hash ^ byte, FNV_PRIME) >>> 0;
    const mark = '~' + hash.toString(16).padStart(HEX_DIGITS, '0');
    const cleaned = chars.map((c) => (typeable(c) ? c : '_')).join('');
    const found = cleaned.match(EXTENSION);
    const extension = found ? found[0] : '';
    const stem = cleaned.slice(0, cleaned.length - extension.length);
    return stem.slice(0, numbers.nameMax - extension.length - mark.length) + mark + extension;
  }

  // A name of the working folder that holds no file, for a second file of
  // the name `name`: "-2", "-3", ... before the extension, the stem
  // shortened so that it fits the editor's longest name.
  function freeName(name) {
    const found = name.match(EXTENSION);
    const extension = found ? found[0] : '';
    const stem = name.slice(0, name.length - extension.length);
    for (let n = 2; ; n++) {
      const suffix = '-' + n;
      const candidate = stem.slice(0, numbers.nameMax - extension.length - suffix.length) + suffix + extension;
      if (!fs.analyzePath(candidate).exists) return candidate;
    }
  }

  const sameBytes = (a, b) => a.length === b.length && a.every((byte, i) => byte === b[i]);

  // Where an opened file is stored: its name, unless a file of that name
  // with other bytes is stored already and the user does not want it
  // replaced; then both are kept, the new one under a free name.
  function placeFor(name, bytes) {
    if (!fs.analyzePath(name).exists || sameBytes(fs.readFile(name), bytes)) return name;
    if (window.confirm(name + ' is stored here already: replace it?')) return name;
    return freeName(name);
  }

  function typeKey(event) { send(numbers.key, event); }
  // Shift+Esc: up to the main menu. `times` 2 where a help page or a
  // message may be up, which takes the first key for itself.
  function closeAll(times = 1) {
    send(numbers.shift, shiftSent | numbers.shiftBit);
    for (let i = 0; i < times; i++) typeKey(keys.get('Escape').event);
    send(numbers.shift, shiftSent);
  }

  // Stores the file in the working folder (asking before it replaces a
  // stored file of the same name) and loads it as the File menu's Load
  // does: up to the main menu, File, Load, the name; then, unless Load
  // shows a message, back to the main menu with the font loaded, so that the
  // next keys edit it. The user's input meanwhile waits until then.
  async function openFile(file) {
    if (!fs || !numbers || opening) return;
    opening = true;
    try {
      const bytes = new Uint8Array(await file.arrayBuffer());
      const name = placeFor(storedName(file.name), bytes);
      fs.writeFile(name, bytes);
      await new Promise((done) => fs.syncfs(false, () => done()));
      openNote = 'Stored in this browser as ' + name + '.';
      status.textContent = openNote;
      messageShown = false;
      page.message = '';
      closeAll(2);
      for (const c of 'fl' + name) typeKey(c.charCodeAt(0));
      typeKey(keys.get('Enter').event);
      await editorIdle();
      if (!messageShown) closeAll();
      page.storedAs = name;
    } finally {
      opening = false;
      const waiting = held;
      held = [];
      for (const e of waiting) send(...e);
    }
    canvas.focus();
  }

  open.addEventListener('change', () => {
    if (open.files.length) openFile(open.files[0]);
    open.value = '';
  });
  document.addEventListener('dragover', (e) => e.preventDefault());
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    if (e.dataTransfer.files.length) openFile(e.dataTransfer.files[0]);
  });

  // ---- Start: ?font=NAME is loaded at start, as a name on the command line ---------
  // A name the program refuses before the editor starts (one too long): its
  // words go on the page and the editor starts again without it.
  const search = new URLSearchParams(window.location.search);
  page.font = search.get('font');
  page.recording = search.get('record') === '1';
  showRecording();
  const startArguments = recordArguments().concat(page.font !== null ? ['--', page.font] : []);
  let errors = '';  // what the program wrote to standard error
  window.Module = {
    page,
    arguments: [...startArguments],
    print: (text) => console.log(text),
    printErr: (text) => {
      console.error(text);
      errors += text + '\n';
    },
    onRuntimeInitialized: fillHelp,
    postRun: () => {
      if (numbers || !page.font) return;  // the editor started, or nothing was refused
      status.textContent = errors.trim();
      window.Module.callMain(recordArguments());
    },
    // The program can not go on (it ran out of memory, say): the page says so.
    onAbort: (what) => {
      page.ended = 'aborted';
      status.textContent = 'Kalmo has stopped (' + what + '). Reload the page to start it again; ' +
                           'your saved files are kept.';
    },
  };
  window.kalmo = page;  // for tests and the curious
  canvas.focus();
})();
