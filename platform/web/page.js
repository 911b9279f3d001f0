// The page around the game: loading with a progress bar, the canvas, the keyboard, the mouse and
// touch as the stylus, the on-screen pad, game controllers, the sound, and the player's files
// kept in the browser. Nothing from the page's address is read; every message is set as text.
'use strict';

(() => {
  const $ = (id) => document.getElementById(id);
  const DATA_ROOT = '/game';
  const SAMPLE_RATE = 11025;
  // The on-screen pad's and the game controllers' buttons (keyboard keys go by their key codes).
  const Control = { Left: 0, Up: 1, Right: 2, Down: 3, Leave: 4, Prev: 5, Next: 6, Restart: 7, Exit: 8, Undo: 9, LevelList: 10, Redo: 11, Hint: 12 };
  // Input sources (the layer remembers the code each went down with): keyboard keys 0..63,
  // controller buttons 64..95, stick directions 96..99, on-screen pad buttons 100..127.
  const SOURCE_PAD_BUTTON = 64, SOURCE_STICK = 96, SOURCE_TOUCH = 100;
  // The player's files, the only names kept in the browser or put back from it (those of a level
  // shared by its code in a folder of their own, named by a digest of the code; the levels the
  // player made in the editor, and their solutions, in levels/).
  const PLAYER_FILE = new RegExp('^((sets/[0-9a-f]{16}/)?(LevelInfo\\.dat|resume\\.txt|settings\\.txt|replays/[0-9]{2}-(best|latest)\\.txt)' +
    '|levels/[A-Za-z0-9][A-Za-z0-9._-]{0,63}\\.(txt|solution))$');
  const MAX_STORED_BYTES = 1 << 20;

  let mod = null;          // the game's WebAssembly module once started
  let userFolder = '';     // the game's per-user folder in the module's file system
  let ended = false;
  // copied: the last code the editor copied (or showed to be copied by hand); verdicts: each
  // question's milliseconds from the edit to its first and to its last stage.
  const stats = { titleShownAt: 0, frameTimes: [], showTimes: [], spoken: [], copied: null, verdicts: [] };

  // ---- messages ------------------------------------------------------------------------

  function notice(text) {
    const div = document.createElement('div');
    div.textContent = text;
    $('notices').appendChild(div);
    console.warn('Barrowdeep: ' + text);
  }

  function failure(text) {
    const box = $('failure');
    box.textContent = text + ' ';
    const again = document.createElement('button');
    again.type = 'button';
    again.textContent = 'Reload';
    again.addEventListener('click', () => location.reload());
    box.appendChild(again);
    box.hidden = false;
    $('loading').hidden = true;
    $('screen').hidden = true;
    $('pad').hidden = true;
    document.body.classList.remove('touch');
    console.error('Barrowdeep: ' + text);
  }

  // Something printable and short for a message about stored data of unknown shape.
  function describeKey(key) {
    const text = typeof key === 'string' ? key : String(key);
    return text.replace(/[^\x20-\x7e]/g, '?').slice(0, 40);
  }

  // ---- loading ---------------------------------------------------------------------------

  class LoadError extends Error {}

  async function download(name, onBytes) {
    let response;
    try {
      response = await fetch(name);
    } catch (e) {
      throw new LoadError(`${name} could not be downloaded (${e.message || 'network error'})`);
    }
    if (!response.ok) throw new LoadError(`${name} could not be downloaded (HTTP ${response.status} ${response.statusText})`.trim());
    if (!response.body || !response.body.getReader) {
      const bytes = new Uint8Array(await response.arrayBuffer());
      onBytes(bytes.length);
      return bytes;
    }
    const reader = response.body.getReader();
    const chunks = [];
    let total = 0;
    for (;;) {
      let part;
      try {
        part = await reader.read();
      } catch (e) {
        throw new LoadError(`${name} could not be downloaded (the connection broke off)`);
      }
      if (part.done) break;
      chunks.push(part.value);
      total += part.value.length;
      onBytes(part.value.length);
    }
    const bytes = new Uint8Array(total);
    let at = 0;
    for (const c of chunks) {
      bytes.set(c, at);
      at += c.length;
    }
    return bytes;
  }

  // files.json: the wasm and the data files with their sizes, written by the build.
  function checkManifest(m) {
    const okFile = (f) => f && typeof f.name === 'string' && /^(locale\/)?[A-Za-z0-9._-]{1,64}$/.test(f.name) &&
      Number.isInteger(f.size) && f.size >= 0;
    if (!m || !okFile(m.wasm) || !Array.isArray(m.data) || !m.data.every(okFile)) {
      throw new LoadError('files.json is not the list of files this page expects');
    }
    return m;
  }

  async function loadAll() {
    const meter = $('meter').firstElementChild;
    const manifestBytes = await download('files.json', () => {});
    let manifest;
    try {
      manifest = checkManifest(JSON.parse(new TextDecoder().decode(manifestBytes)));
    } catch (e) {
      throw e instanceof LoadError ? e : new LoadError('files.json could not be read');
    }
    const files = [manifest.wasm, ...manifest.data];
    const total = files.reduce((n, f) => n + f.size, 0) || 1;
    let loaded = 0;
    const progress = (n) => {
      loaded += n;
      meter.style.width = Math.min(100, (100 * loaded) / total).toFixed(1) + '%';
    };
    const bytes = await Promise.all(files.map((f) => download(f.name, progress)));
    return { wasm: bytes[0], data: manifest.data.map((f, i) => ({ name: f.name, bytes: bytes[i + 1] })) };
  }

  // ---- the player's files in the browser -------------------------------------------------

  const store = {
    db: null,

    open() {
      return new Promise((resolve) => {
        let request;
        try {
          request = indexedDB.open('barrowdeep', 1);
        } catch (e) {
          resolve(null);
          return;
        }
        request.onupgradeneeded = () => request.result.createObjectStore('files');
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => resolve(null);
        request.onblocked = () => resolve(null);
      }).then((db) => {
        this.db = db;
        if (!db) notice('This browser does not let the page keep data: progress will be lost when the page closes.');
      });
    },

    // Every stored entry as [key, value], unchecked.
    readAll() {
      if (!this.db) return Promise.resolve([]);
      return new Promise((resolve) => {
        const entries = [];
        let request;
        try {
          request = this.db.transaction('files', 'readonly').objectStore('files').openCursor();
        } catch (e) {
          notice('The data this page keeps in the browser could not be read; the game starts afresh.');
          resolve([]);
          return;
        }
        request.onsuccess = () => {
          const cursor = request.result;
          if (!cursor) {
            resolve(entries);
            return;
          }
          entries.push([cursor.key, cursor.value]);
          cursor.continue();
        };
        request.onerror = () => {
          notice('The data this page keeps in the browser could not be read; the game starts afresh.');
          resolve(entries);
        };
      });
    },

    writes: [],

    change(name, bytes) {
      if (!this.db) return;
      try {
        const tx = this.db.transaction('files', 'readwrite');
        const files = tx.objectStore('files');
        if (bytes) files.put(bytes, name);
        else files.delete(name);
        this.writes.push(new Promise((done) => {
          tx.oncomplete = done;
          tx.onabort = done;
          tx.onerror = () => {
            notice(`${name} could not be kept in the browser (its storage may be full).`);
            done();
          };
        }));
      } catch (e) {
        notice(`${name} could not be kept in the browser (${e.message}).`);
      }
    },

    // Once every change asked for so far is kept.
    settled() {
      const writes = this.writes;
      this.writes = [];
      return Promise.all(writes);
    },
  };

  // The stored entries that are sound, written into the game's per-user folder; their names.
  async function restorePlayerFiles(FS) {
    const restored = new Set();
    FS.mkdirTree(userFolder + 'replays');
    for (const [key, value] of await store.readAll()) {
      const bytes = value instanceof Uint8Array ? value : value instanceof ArrayBuffer ? new Uint8Array(value) : null;
      if (typeof key !== 'string' || !PLAYER_FILE.test(key) || !bytes || bytes.length > MAX_STORED_BYTES) {
        notice(`A damaged entry (${describeKey(key)}) in this browser's saved data is ignored.`);
        continue;
      }
      if (key.endsWith('LevelInfo.dat') && !progressIntact(bytes)) {
        notice('The saved progress in this browser is damaged and is ignored: the game starts from the first level.');
        continue;
      }
      if (key.includes('/')) FS.mkdirTree(userFolder + key.slice(0, key.lastIndexOf('/')));
      FS.writeFile(userFolder + key, bytes);
      restored.add(key);
    }
    return restored;
  }

  function progressIntact(bytes) {
    const at = mod._malloc(bytes.length || 1);
    mod.HEAPU8.set(bytes, at);
    const level = mod._bd_web_progress_level(at, bytes.length);
    mod._free(at);
    return level > 0;  // the game never saves level 0
  }

  // Every finished write, rename or removal of a player's file goes to the browser's store.
  function watchPlayerFiles(FS) {
    const nameOf = (path) => {
      if (typeof path !== 'string' || !path.startsWith(userFolder)) return null;
      const name = path.slice(userFolder.length);
      return PLAYER_FILE.test(name) ? name : null;
    };
    const keep = (path) => {
      const name = nameOf(path);
      if (!name) return;
      try {
        store.change(name, FS.readFile(path));
      } catch (e) {
        // The file is gone again: nothing to keep.
      }
    };
    const { close, rename, unlink } = FS;
    FS.close = function (stream) {
      const result = close.apply(this, arguments);
      if (stream && (stream.flags & 3) !== 0) keep(stream.path);
      return result;
    };
    FS.rename = function (from, to) {
      const result = rename.apply(this, arguments);
      const gone = nameOf(from);
      if (gone) store.change(gone, null);
      keep(to);
      return result;
    };
    FS.unlink = function (path) {
      const result = unlink.apply(this, arguments);
      const gone = nameOf(path);
      if (gone) store.change(gone, null);
      return result;
    };
  }

  // ---- sound -----------------------------------------------------------------------------

  const audio = {
    ctx: null,
    gain: null,
    analyser: null,
    none: false,      // no WebAudio: blocks are only paced, not heard
    playing: false,
    pending: [],      // blocks written, not yet handed to WebAudio
    live: [],         // blocks handed over and not yet played
    nextTime: 0,

    openOutput() {},

    queue(samples) {
      const block = new Float32Array(samples.length);
      for (let i = 0; i < samples.length; ++i) block[i] = samples[i] / 32768;
      this.pending.push(block);
      this.pump();
    },

    start() {
      this.playing = true;
      this.pump();
    },

    stop() {
      this.playing = false;
      this.pending = [];
      for (const s of this.live) {
        if (this.none) {
          clearTimeout(s);
          continue;
        }
        s.onended = null;
        try { s.stop(); } catch (e) { /* never started */ }
      }
      this.live = [];
      this.nextTime = 0;
    },

    // The first key or tap: browsers start sound only after a gesture.
    unlock() {
      if (this.ctx) {
        if (this.ctx.state === 'suspended') this.ctx.resume();
        return;
      }
      if (this.none) return;
      const AC = window.AudioContext || window.webkitAudioContext;
      if (!AC) {
        this.none = true;
        this.pump();
        return;
      }
      try {
        this.ctx = new AC({ sampleRate: SAMPLE_RATE });
      } catch (e) {
        this.ctx = new AC();  // the blocks keep their own rate; WebAudio converts
      }
      this.gain = this.ctx.createGain();
      this.analyser = this.ctx.createAnalyser();
      this.analyser.fftSize = 2048;
      this.gain.connect(this.analyser);
      this.analyser.connect(this.ctx.destination);
      this.ctx.onstatechange = () => this.pump();
      if (this.ctx.state === 'suspended') this.ctx.resume();
      this.pump();
    },

    played(handle) {
      const i = this.live.indexOf(handle);
      if (i >= 0) this.live.splice(i, 1);
      if (mod && this.playing) mod._bd_web_wave_played();
    },

    pump() {
      if (!this.playing) return;
      if (this.none) {
        // Without sound the blocks still come back at the pace they would play.
        while (this.pending.length) {
          const block = this.pending.shift();
          const wait = Math.max(0, this.nextTime - performance.now());
          this.nextTime = performance.now() + wait + (1000 * block.length) / SAMPLE_RATE;
          const handle = setTimeout(() => this.played(handle), this.nextTime - performance.now());
          this.live.push(handle);
        }
        return;
      }
      if (!this.ctx || this.ctx.state !== 'running') return;
      while (this.pending.length) {
        const block = this.pending.shift();
        const buffer = this.ctx.createBuffer(1, block.length, SAMPLE_RATE);
        buffer.copyToChannel(block, 0);
        const source = this.ctx.createBufferSource();
        source.buffer = buffer;
        source.connect(this.gain);
        const at = Math.max(this.nextTime, this.ctx.currentTime + 0.03);
        source.start(at);
        this.nextTime = at + block.length / SAMPLE_RATE;
        source.onended = () => this.played(source);
        this.live.push(source);
      }
    },

    // The loudest sample now passing through the sound graph (0 when silent or not started).
    peak() {
      if (!this.analyser) return 0;
      const data = new Float32Array(this.analyser.fftSize);
      this.analyser.getFloatTimeDomainData(data);
      let most = 0;
      for (const v of data) most = Math.max(most, Math.abs(v));
      return most;
    },
  };

  // ---- the picture -----------------------------------------------------------------------

  const canvas = $('screen');
  const context = canvas.getContext('2d', { alpha: false });

  // Whole multiples of the picture (in device pixels) when it fits once, else shrunk to fit;
  // or as large as fits. The shape is always kept. The picture has the stage but for the pad.
  function layout() {
    const scaling = mod && mod._bd_web_scaling() === 1 ? 'fit' : 'whole';
    const stage = $('view');
    const ratio = window.devicePixelRatio || 1;
    const w = canvas.width, h = canvas.height;
    let scale = Math.min((stage.clientWidth * ratio) / w, (stage.clientHeight * ratio) / h);
    if (scaling === 'whole' && scale >= 1) scale = Math.floor(scale);
    if (!(scale > 0)) scale = 1;
    canvas.style.width = (w * scale) / ratio + 'px';
    canvas.style.height = (h * scale) / ratio + 'px';
    $('scaling').textContent = scaling === 'whole' ? 'Whole multiples' : 'Fit';
  }

  // ---- the hints' worker ----------------------------------------------------------------
  // A second instance of the game's module (hint-worker.js) works the hints out, so that the page
  // keeps drawing while it searches. It gets one message at a time: the levels in the order they
  // came, then the latest question of each service (an older one the game has dropped already).
  const hints = { worker: null, busy: false, levels: [], asks: new Map(), asked: 0, answered: 0, searchingSince: 0 };

  function startHintWorker(wasm) {
    try {
      const worker = new Worker('hint-worker.js');
      worker.onmessage = (e) => {
        const m = e.data;
        if (m.kind === 'answer' && mod && !ended) {
          withInts(m.answer, (at) => mod._bd_web_hint_deliver(m.service, at));
          hints.answered += 1;
          schedule();  // the answer shows in the next frame, not after the loop's rest
        }
        hints.busy = false;
        hints.searchingSince = 0;
        sendHint();
      };
      worker.onerror = () => {
        // No more answers from there: the questions still open come back without a way.
        hints.worker = null;
        for (const [service, q] of hints.asks) withInts([q.question, 4, 0, 0, 0, -1, -1], (at) => mod && mod._bd_web_hint_deliver(service, at));
        hints.asks.clear();
      };
      worker.postMessage({ kind: 'start', wasm: wasm.slice(0) });
      hints.worker = worker;
    } catch {
      hints.worker = null;  // the hints are worked out on the page's thread
    }
  }

  function withBytes(bytes, use) {
    const at = mod._malloc(bytes.length || 1);
    mod.HEAPU8.set(bytes, at);
    try {
      return use(at);
    } finally {
      mod._free(at);
    }
  }

  function withInts(values, use) {
    const at = mod._malloc(4 * values.length);
    new Int32Array(mod.HEAPU8.buffer, at, values.length).set(values);
    try {
      return use(at);
    } finally {
      mod._free(at);
    }
  }

  function sendHint() {
    if (!hints.worker || hints.busy) return;
    let m = hints.levels.shift();
    if (!m) {
      const next = hints.asks.entries().next();
      if (next.done) return;
      hints.asks.delete(next.value[0]);
      m = next.value[1];
      hints.asked += 1;
      hints.searchingSince = performance.now();
    }
    hints.busy = true;
    hints.worker.postMessage(m);
  }

  // ---- the editor's verdict worker ------------------------------------------------------
  // Another instance of the module (the same hint-worker.js) works out the editor's verdicts
  // after every edit, stage by stage, while the page goes on drawing. A worker's search cannot be
  // stopped from outside: a newer edit while it searches ends that worker and starts another
  // (from the code compiled once), which takes the latest question when it is ready; questions
  // that come meanwhile replace each other.
  const verdicts = { module: null, worker: null, ready: false, busy: false, pending: null, asked: 0, answered: 0, restarts: 0, current: null };

  function startVerdictWorker() {
    let worker;
    try {
      worker = new Worker('hint-worker.js');
    } catch {
      return false;
    }
    verdicts.worker = worker;
    verdicts.ready = false;
    verdicts.busy = false;
    worker.onmessage = (e) => {
      if (worker !== verdicts.worker) return;
      const m = e.data;
      if (m.kind === 'ready') {
        verdicts.ready = true;
      } else if (m.kind === 'stage' && mod && !ended) {
        const stage = withBytes(m.bytes, (at) => mod._bd_web_verdict_deliver(at, m.bytes.length));
        const q = verdicts.current;
        if (stage >= 0 && q) {
          const now = performance.now() - q.at;
          if (q.first === null) q.first = now;
          if (stage === 3) {
            q.whole = now;
            stats.verdicts.push({ first: q.first, whole: q.whole });
            if (stats.verdicts.length > 2000) stats.verdicts.splice(0, 1000);
            verdicts.answered += 1;
          }
        }
        schedule();
        return;
      } else if (m.kind === 'idle') {
        verdicts.busy = false;
      }
      sendVerdict();
    };
    worker.onerror = () => {
      if (worker !== verdicts.worker) return;
      verdicts.worker = null;
      verdicts.busy = false;
    };
    worker.postMessage(verdicts.module ? { kind: 'start', module: verdicts.module, announce: true } : { kind: 'start', wasm: verdicts.wasm, announce: true });
    return true;
  }

  function sendVerdict() {
    if (!verdicts.worker || !verdicts.ready || verdicts.busy || !verdicts.pending) return;
    const q = verdicts.pending;
    verdicts.pending = null;
    verdicts.busy = true;
    verdicts.current = q;
    verdicts.asked += 1;
    verdicts.worker.postMessage({ kind: 'verdict', source: q.source, revision: q.revision, shortestStates: q.shortestStates, checkStates: q.checkStates });
  }

  function askVerdict(source, revision, shortestStates, checkStates) {
    if (!verdicts.wasm) return 0;
    verdicts.pending = { source, revision, shortestStates, checkStates, at: performance.now(), first: null, whole: null };
    if (verdicts.busy) {
      // The search for an older edit is no longer wanted.
      verdicts.worker.terminate();
      verdicts.worker = null;
      verdicts.restarts += 1;
    }
    if (!verdicts.worker && !startVerdictWorker()) return 0;
    sendVerdict();
    return 1;
  }

  // The editor's copy: onto the browser's clipboard in the key's own gesture; where the browser
  // does not allow it, the code is shown in a field of its own to copy by hand.
  function copyCode(text) {
    stats.copied = String(text);
    const byHand = () => {
      $('codetext').value = stats.copied;
      $('codebox').hidden = false;
      $('codetext').focus();
      $('codetext').select();
    };
    if (navigator.clipboard && navigator.clipboard.writeText) navigator.clipboard.writeText(stats.copied).then(() => { $('codebox').hidden = true; }, byHand);
    else byHand();
    return true;
  }
  $('codeclose').addEventListener('click', () => {
    $('codebox').hidden = true;
    $('codeclose').blur();
  });

  // A line the game says for a screen reader, into the page's live region (as text). The region
  // is emptied first, so that a line said twice is read twice.
  function speak(text) {
    const region = $('spoken');
    region.textContent = '';
    region.textContent = String(text);
    stats.spoken.push(String(text));
    if (stats.spoken.length > 200) stats.spoken.splice(0, 100);
  }

  const page = {
    notice,
    speak,
    settingsChanged: () => layout(),
    copy: copyCode,
    verdictAsk: askVerdict,
    hintLevel(service, starts, scripts) {
      if (!hints.worker) return 0;
      hints.asks.delete(service);
      hints.levels.push({ kind: 'level', service, starts, scripts });
      sendHint();
      return 1;
    },
    hintAsk(service, question, game, maxStates, memoryLimit) {
      if (!hints.worker) return 0;
      hints.asks.set(service, { kind: 'ask', service, question, game, maxStates, memoryLimit });
      sendHint();
      return 1;
    },
    show(at, width, height) {
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
        layout();
      }
      const t0 = performance.now();
      const pixels = new Uint8ClampedArray(mod.HEAPU8.buffer, at, width * height * 4);
      context.putImageData(new ImageData(pixels, width, height), 0, 0);
      stats.showTimes.push(performance.now() - t0);
      if (stats.showTimes.length > 2000) stats.showTimes.splice(0, 1000);
      if (!stats.titleShownAt) stats.titleShownAt = performance.now();
    },
  };

  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if ($('stage').requestFullscreen) $('stage').requestFullscreen().catch(() => {});
  }

  // ---- the loop --------------------------------------------------------------------------

  let timer = 0;

  function run() {
    timer = 0;
    if (!mod || ended) return;
    const before = mod._bd_web_frames();
    const t0 = performance.now();
    let wait;
    try {
      wait = mod._bd_web_pass();
    } catch (e) {
      ended = true;
      audio.stop();
      failure(`The game stopped because of an error (${e && e.message ? e.message : e}). Reload the page to play again.`);
      return;
    }
    const spent = performance.now() - t0;
    if (mod._bd_web_frames() !== before) {
      stats.frameTimes.push(spent);
      if (stats.frameTimes.length > 2000) stats.frameTimes.splice(0, 1000);
    }
    if (wait < 0) {
      end();
      return;
    }
    timer = setTimeout(run, wait);
  }

  // Input arrived: the loop runs as soon as the event's handling is over, rather than at the end
  // of its rest. Events that come together (a press and its release in one go) reach the loop
  // together; the layer keeps such a press for the loop to see.
  let soon = false;
  function schedule() {
    if (!mod || ended || soon) return;
    soon = true;
    queueMicrotask(() => {
      soon = false;
      if (timer) clearTimeout(timer);
      run();
    });
  }

  function end() {
    ended = true;
    audio.stop();
    $('pad').hidden = true;
    failure('The game has ended. Reload the page to play again.');
    $('failure').style.background = '#1d1a14';
    $('failure').style.color = '#ddd';
  }

  function control(source, which, down) {
    if (!mod || ended) return;
    mod._bd_web_control(source, which, down ? 1 : 0);
    schedule();
  }

  // ---- keyboard --------------------------------------------------------------------------

  // The desktop's key codes (those of the Windows keyboard, by which the settings name keys):
  // letters as the keyboard's layout gives them, the other keys by their place.
  const CODES = {
    ArrowLeft: 37, ArrowUp: 38, ArrowRight: 39, ArrowDown: 40, Enter: 13, NumpadEnter: 13, Space: 32,
    Backspace: 8, Tab: 9, Escape: 27, Pause: 19, PageUp: 33, PageDown: 34, End: 35, Home: 36, Insert: 45,
    Delete: 46, Semicolon: 186, Equal: 187, Comma: 188, Minus: 189, Period: 190, Slash: 191, Backquote: 192,
    BracketLeft: 219, Backslash: 220, BracketRight: 221, Quote: 222, Numpad0: 96, NumpadDecimal: 110,
  };
  function keyCode(e) {
    if (/^[a-z]$/i.test(e.key)) return e.key.toUpperCase().charCodeAt(0);
    const code = e.code || '';
    let m;
    if ((m = /^Digit([0-9])$/.exec(code))) return 48 + Number(m[1]);
    if ((m = /^Numpad([1-9])$/.exec(code))) return 96 + Number(m[1]);
    if ((m = /^F([1-9]|1[0-2])$/.exec(code))) return 111 + Number(m[1]);
    return CODES[code] || CODES[e.key] || 0;
  }
  const keySources = new Map();  // physical key -> source number
  const keysDown = new Set();

  function keySource(code) {
    if (!keySources.has(code)) {
      if (keySources.size >= SOURCE_PAD_BUTTON) return -1;
      keySources.set(code, keySources.size);
    }
    return keySources.get(code);
  }

  window.addEventListener('keydown', (e) => {
    audio.unlock();
    if (e.target === $('codetext')) return;  // the code shown for copying by hand: the browser's
    if (e.key === 'F11') {
      e.preventDefault();
      if (!e.repeat) toggleFullScreen();
      return;
    }
    // With Alt or the system key, and Ctrl but for Ctrl+Z and Ctrl+Y, keys stay the browser's;
    // in the editor Ctrl+C (copy the code), Ctrl+S (save) and Ctrl with an arrow (the map's size)
    // are the game's too. Ctrl+V stays the browser's, whose paste event hands the text over.
    if (e.ctrlKey && /^v$/i.test(e.key)) pasteShift = e.shiftKey;
    const editing = mod && !ended && mod._bd_web_editing() === 1;
    const ctrlTaken = editing ? /^([zycs]|Arrow(Left|Right|Up|Down))$/i : /^[zy]$/i;
    if (e.altKey || e.metaKey || (e.ctrlKey && !ctrlTaken.test(e.key))) return;
    const vk = keyCode(e);
    const source = vk ? keySource(e.code || e.key) : -1;
    if (source < 0 || !mod || ended) return;
    if (mod._bd_web_key(source, vk, e.repeat ? 2 : 1, (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0))) {
      e.preventDefault();
      keysDown.add(source);
      schedule();
    }
  });

  window.addEventListener('keyup', (e) => {
    const source = keySources.get(e.code || e.key);
    if (source === undefined || !keysDown.has(source) || !mod || ended) return;
    e.preventDefault();
    keysDown.delete(source);
    mod._bd_web_key(source, 0, 0, 0);
    schedule();
  });

  // Keys held while the page loses the focus would never come up.
  window.addEventListener('blur', () => {
    if (!mod || ended) return;
    for (const source of keysDown) mod._bd_web_key(source, 0, 0, 0);
    keysDown.clear();
    mod._bd_web_focus_lost();  // a level in play pauses, as on the desktop
    schedule();
  });

  // ---- mouse and touch as the stylus ----------------------------------------------------

  function penAt(e) {
    const r = canvas.getBoundingClientRect();
    return [Math.floor(((e.clientX - r.left) * canvas.width) / r.width), Math.floor(((e.clientY - r.top) * canvas.height) / r.height)];
  }

  // One pointer at a time is the pen: the mouse (its left button taps and paints, its right
  // button is the editor's, which clears), or the first finger on the picture.
  let penPointer = null;  // { id, right }
  canvas.addEventListener('pointerdown', (e) => {
    audio.unlock();
    // Where the finger touched, before the pad (shown at the first touch) moves the picture.
    const [x, y] = penAt(e);
    if (document.activeElement === $('codetext')) $('codetext').blur();  // the keys are the game's again
    if (e.pointerType === 'touch') showPad();
    if ((e.button !== 0 && e.button !== 2) || penPointer || !mod || ended) return;
    e.preventDefault();
    canvas.setPointerCapture(e.pointerId);
    penPointer = { id: e.pointerId, right: e.button === 2 };
    if (penPointer.right) mod._bd_web_pen_right(1, x, y);
    else mod._bd_web_pen(1, x, y);
    schedule();
  });
  // A drag: the editor paints (or clears) every cell on the way; elsewhere the layer drops it.
  canvas.addEventListener('pointermove', (e) => {
    if (!penPointer || e.pointerId !== penPointer.id || !mod || ended) return;
    const [x, y] = penAt(e);
    mod._bd_web_pen_move(penPointer.right ? 1 : 0, x, y);
    schedule();
  });
  const penUp = (e) => {
    if (!penPointer || e.pointerId !== penPointer.id) return;
    const right = penPointer.right;
    penPointer = null;
    if (!mod || ended) return;
    if (right) mod._bd_web_pen_right(0, 0, 0);
    else mod._bd_web_pen(0, 0, 0);
    schedule();
  };
  canvas.addEventListener('pointerup', penUp);
  canvas.addEventListener('pointercancel', penUp);
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());

  // ---- the on-screen pad (touch screens) ------------------------------------------------

  // The pad takes its place beside the picture, which is laid out anew in what is left.
  function showPad() {
    if (!mod || ended || !$('pad').hidden) return;
    $('pad').hidden = false;
    document.body.classList.add('touch');
    layout();
  }

  document.querySelectorAll('#pad button').forEach((button, i) => {
    const which = Number(button.dataset.control);
    const source = SOURCE_TOUCH + i;
    button.addEventListener('pointerdown', (e) => {
      audio.unlock();
      e.preventDefault();
      button.setPointerCapture(e.pointerId);
      control(source, which, true);
    });
    const up = () => control(source, which, false);
    button.addEventListener('pointerup', up);
    button.addEventListener('pointercancel', up);
    button.addEventListener('contextmenu', (e) => e.preventDefault());
  });

  // ---- game controllers ------------------------------------------------------------------

  // Standard mapping, as on the desktop: A leaves a picture, B restarts, X undoes, Y redoes, the
  // shoulders change the level, Start shows the level list, Back quits, the right stick pressed
  // in asks for a hint, the d-pad and the left stick walk.
  const PAD_BUTTONS = { 0: Control.Leave, 1: Control.Restart, 2: Control.Undo, 3: Control.Redo, 4: Control.Prev, 5: Control.Next,
    8: Control.Exit, 9: Control.LevelList, 11: Control.Hint, 12: Control.Up, 13: Control.Down, 14: Control.Left, 15: Control.Right };
  const STICK_PRESS = 0.5, STICK_RELEASE = 0.25;
  const padHeld = new Set();
  let padTimer = 0;

  function pollPads() {
    const pads = navigator.getGamepads ? Array.from(navigator.getGamepads()).filter(Boolean) : [];
    if (!pads.length) {
      clearInterval(padTimer);
      padTimer = 0;
      for (const source of padHeld) control(source, 0, false);
      padHeld.clear();
      return;
    }
    const want = new Map();
    for (const pad of pads) {
      for (const [index, which] of Object.entries(PAD_BUTTONS)) {
        const b = pad.buttons[index];
        if (b && b.pressed) want.set(SOURCE_PAD_BUTTON + Number(index), which);
      }
      const sticks = [[Control.Left, -pad.axes[0]], [Control.Up, -pad.axes[1]], [Control.Right, pad.axes[0]], [Control.Down, pad.axes[1]]];
      sticks.forEach(([which, along], i) => {
        const source = SOURCE_STICK + i;
        if (along > STICK_PRESS || (padHeld.has(source) && along > STICK_RELEASE)) want.set(source, which);
      });
    }
    for (const source of [...padHeld]) {
      if (!want.has(source)) {
        padHeld.delete(source);
        control(source, 0, false);
      }
    }
    for (const [source, which] of want) {
      if (!padHeld.has(source)) {
        padHeld.add(source);
        control(source, which, true);
      }
    }
  }

  window.addEventListener('gamepadconnected', () => {
    if (!padTimer) padTimer = setInterval(pollPads, 16);
  });

  // ---- start -----------------------------------------------------------------------------

  function withString(text, use) {
    const size = mod.lengthBytesUTF8(text) + 1;
    const at = mod._malloc(size);
    mod.stringToUTF8(text, at, size);
    try {
      return use(at);
    } finally {
      mod._free(at);
    }
  }

  // Only one copy runs, as on the desktop: two tabs would each keep their own highest level and
  // the later save would overwrite the further one. The lock is held while the page lives.
  function claimSingleCopy() {
    if (!navigator.locks || !navigator.locks.request) return Promise.resolve(true);  // cannot tell
    return new Promise((answer) => {
      navigator.locks.request('barrowdeep-game', { ifAvailable: true }, (lock) => {
        answer(lock !== null);
        return lock ? new Promise(() => {}) : undefined;
      }).catch(() => answer(true));
    });
  }

  // Opened from disk (file://) the browser lets the page load neither its code nor its data.
  function openedFromDisk() {
    if (location.protocol !== 'file:') return false;
    failure('Barrowdeep must be served by a web server: a browser does not let a page opened from a file ' +
      'load its code and data. From the game\'s folder run ./scripts/serve-web.sh (or any static web server ' +
      'in build/web) and open the address it prints.');
    return true;
  }

  // The service worker (sw.js) keeps the page, code and data for playing offline. When a new
  // build's worker takes over from an older one, the page reloads once, on the new build.
  function keepForOffline() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    const hadWorker = !!navigator.serviceWorker.controller;
    let reloaded = false;
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      if (!hadWorker || reloaded) return;
      reloaded = true;
      location.reload();
    });
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn('Barrowdeep: no offline copy: ' + e.message));
  }

  async function start() {
    if (openedFromDisk()) return;
    keepForOffline();
    if (!(await claimSingleCopy())) {
      failure('Barrowdeep is already running in another tab or window of this browser: play there, or close it and reload this page.');
      return;
    }
    if (typeof createBarrowdeep !== 'function') throw new LoadError('barrowdeep.js could not be downloaded');
    const loaded = await loadAll();
    $('loadtext').textContent = 'Starting…';
    await store.open();
    startHintWorker(loaded.wasm);
    verdicts.wasm = loaded.wasm;
    WebAssembly.compile(loaded.wasm).then((m) => { verdicts.module = m; }, () => {});
    mod = await createBarrowdeep({
      wasmBinary: loaded.wasm,
      bdPage: page,
      bdAudio: audio,
      print: (text) => console.log(text),
      // The game's one-line messages (a damaged file set aside, a file that cannot be written)
      // are for the player.
      printErr: (text) => notice(String(text).replace(/^barrowdeep: /, '')),
    });
    // The player's language: the browser's list, as LANGUAGE lists languages on Linux
    // ("fr-CA" is "fr_CA"); the game takes the first one it has a catalog for.
    const languages = (navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language || ''])
      .filter((l) => /^[A-Za-z]{2,3}([-_][A-Za-z0-9]{2,8})?$/.test(l)).map((l) => l.replace('-', '_'));
    if (languages.length) {
      mod.ENV.LANGUAGE = languages.join(':');
      mod.ENV.LANG = languages[0] + '.UTF-8';
    }
    const FS = mod.FS;
    FS.mkdirTree(DATA_ROOT + '/Barrowdeep/locale');
    for (const f of loaded.data) FS.writeFile(DATA_ROOT + '/Barrowdeep/' + f.name, f.bytes);
    userFolder = mod.UTF8ToString(withString(DATA_ROOT, (root) => mod._bd_web_user_folder(root)));
    let restored = new Set();
    if (userFolder.startsWith('/')) {
      restored = await restorePlayerFiles(FS);
      watchPlayerFiles(FS);
    } else {
      notice('The game found no folder for the player\'s files: progress will not be kept.');
    }
    // A level shared by its code, after '#' in the address: the game plays it instead of its own.
    const code = location.hash.slice(1, 1 + MAX_CODE_TEXT);
    if (code) {
      const why = readShareCode(code, true);
      if (why === null) {
        $('ownlevels').hidden = false;
        notice('This page plays a level shared by its code (the part of the address after "#"): tap the title or press Enter ' +
          'to play it. Its progress is kept apart from your own; "Our levels" goes back to the game\'s levels.');
      } else {
        notice(`The level code in the address was refused (${why}); the game's own levels are played.`);
      }
    }
    $('loading').hidden = true;
    canvas.hidden = false;
    layout();
    if (!withString(DATA_ROOT, (root) => mod._bd_web_start(root))) {
      const why = mod.UTF8ToString(mod._bd_web_failure());
      mod = null;
      throw new LoadError(why || 'the game could not start');
    }
    layout();  // as the settings say
    if (typeof Worker === 'function') mod._bd_web_use_verdict_worker();
    if (matchMedia('(pointer: coarse)').matches) {
      // A touch screen: the texts speak of taps, the pad shows, and the picture fits the
      // screen unless the player's settings say otherwise.
      mod._bd_web_touch_screen();
      if (!restored.has('settings.txt')) mod._bd_web_set_scaling(1);
      showPad();
    }
    run();
  }

  // The bar's buttons give the focus back, so that Enter and Space go to the game only.
  $('full').addEventListener('click', () => {
    $('full').blur();
    toggleFullScreen();
  });
  // The level editor, on the list of the player's own levels (as "My levels" in the level list).
  $('editor').addEventListener('click', () => {
    $('editor').blur();
    if (!mod || ended) return;
    mod._bd_web_open_editor();
    schedule();
  });
  // The fit is one of the game's settings (kept in settings.txt): the button changes it there.
  $('scaling').addEventListener('click', () => {
    $('scaling').blur();
    if (!mod || ended) return;
    mod._bd_web_set_scaling(mod._bd_web_scaling() === 1 ? 0 : 1);
    layout();
  });
  // Export: the player's files as one file, downloaded (the level in play saved first).
  const MAX_ARCHIVE = 8 << 20;
  const EXPORT_NAME = 'barrowdeep-player-files.bdsave';
  $('export').addEventListener('click', () => {
    $('export').blur();
    if (!mod) return;
    if (!ended) mod._bd_web_save_resume();
    const count = mod._bd_web_export_files();
    if (count < 0) {
      notice('Your files could not be exported: ' + mod.UTF8ToString(mod._bd_web_archive_error()));
      return;
    }
    const at = mod._bd_web_export_data();
    const bytes = mod.HEAPU8.slice(at, at + mod._bd_web_export_size());
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    link.download = EXPORT_NAME;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    notice(`${count} of your files were exported as ${EXPORT_NAME}.`);
  });
  // Import: such a file's files replace those of the same names; the page then starts again on
  // them. A file that is damaged or of another kind is refused whole, and nothing changes.
  let importing = false;
  $('import').addEventListener('click', () => {
    $('import').blur();
    $('importfile').click();
  });
  $('importfile').addEventListener('change', async () => {
    const file = $('importfile').files[0];
    $('importfile').value = '';
    if (!file || !mod) return;
    if (file.size > MAX_ARCHIVE) {
      notice(`${describeKey(file.name)} is not a file of your files: it is larger than ${MAX_ARCHIVE} bytes.`);
      return;
    }
    const bytes = new Uint8Array(await file.arrayBuffer());
    const at = mod._malloc(bytes.length || 1);
    mod.HEAPU8.set(bytes, at);
    const count = mod._bd_web_import_files(at, bytes.length);
    mod._free(at);
    if (count < 0) {
      notice(`${describeKey(file.name)} could not be imported: ${mod.UTF8ToString(mod._bd_web_archive_error())}.`);
      return;
    }
    // The game in play would write its own files over them as it ends: it ends here.
    importing = true;
    ended = true;
    await store.settled();
    location.reload();
  });
  // ---- levels shared by their codes ------------------------------------------------------
  // What the game's strict decoder is handed at most: it refuses any code longer than 8000
  // characters itself, so a longer text is cut, never read whole.
  const MAX_CODE_TEXT = 9000;

  // Hands text to the game's decoder (and, with `play`, has the game play the level before it
  // starts). null when it reads; else why not, in the game's words.
  function readShareCode(text, play) {
    const bytes = new TextEncoder().encode(String(text).slice(0, MAX_CODE_TEXT));
    const ok = withBytes(bytes, (at) => mod._bd_web_share_code(at, bytes.length, play ? 1 : 0));
    return ok ? null : mod.UTF8ToString(mod._bd_web_share_refusal());
  }

  // The page starts again on another address (the level in play kept first).
  async function restartOn(change) {
    if (ended && !mod) return;
    keepResume();
    ended = true;
    await store.settled();
    change();
    location.reload();
  }

  // Pasted onto the page in the editor: the editor's paste, as Ctrl+V on the desktop (the code
  // opens in the editor; with Ctrl+Shift+V it plays), read by the same strict decoder. Elsewhere
  // a level code that reads is played (the page starts again with it in its address); any other
  // text is refused once, in one line.
  let pasteShift = false;  // the paste came with Ctrl+Shift+V
  document.addEventListener('paste', (e) => {
    if (!mod || ended) return;
    const text = (e.clipboardData && e.clipboardData.getData('text')) || '';
    e.preventDefault();
    if (mod._bd_web_editing()) {
      const bytes = new TextEncoder().encode(String(text).slice(0, MAX_CODE_TEXT));
      withBytes(bytes, (at) => mod._bd_web_paste(at, bytes.length, pasteShift ? 1 : 0));
      pasteShift = false;
      schedule();
      return;
    }
    const why = readShareCode(text, false);
    if (why !== null) {
      notice(`The pasted text is not a level code this game can play: ${why}.`);
      return;
    }
    const code = text.trim();
    restartOn(() => history.replaceState(null, '', location.pathname + location.search + '#' + code));
  });
  // An address with another code (a link followed on the page): the page starts again on it.
  window.addEventListener('hashchange', () => {
    if (mod && !ended && !importing) restartOn(() => {});
  });
  $('ownlevels').addEventListener('click', () => {
    $('ownlevels').blur();
    restartOn(() => history.replaceState(null, '', location.pathname + location.search));
  });

  window.addEventListener('resize', layout);
  // Hidden or closing, the page may not come back: the level in play is kept as it is now.
  function keepResume() {
    if (mod && !ended && !importing) mod._bd_web_save_resume();
  }
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') keepResume();
  });
  window.addEventListener('pagehide', keepResume);
  document.addEventListener('fullscreenchange', layout);

  // What the tests and the benchmark read.
  window.barrowdeep = {
    state() {
      if (!mod) return null;
      const at = mod._malloc(40);
      mod._bd_web_state(at);
      const v = Array.from(new Int32Array(mod.HEAPU8.buffer, at, 10));
      mod._free(at);
      const [phase, picture, level, highestLevel, heroX, heroY, frames, menuShown, screenFlipped, over] = v;
      return { phase, picture, level, highestLevel, heroX, heroY, frames, menuShown, screenFlipped, ended: over };
    },
    stats,
    hints: () => ({ worker: !!hints.worker, asked: hints.asked, answered: hints.answered, searching: hints.busy && hints.searchingSince > 0 }),
    passes: () => (mod ? mod._bd_web_passes() : 0),
    // The level in the editor as its source and where its verdicts stand.
    editor() {
      if (!mod) return null;
      const at = mod._malloc(16);
      const source = mod.UTF8ToString(mod._bd_web_editor_source(at));
      const [revision, verdictRevision, stage, finish] = Array.from(new Int32Array(mod.HEAPU8.buffer, at, 4));
      mod._free(at);
      return { open: mod._bd_web_editing() === 1, source, revision, verdictRevision, stage, finish };
    },
    verdicts: () => ({ asked: verdicts.asked, answered: verdicts.answered, restarts: verdicts.restarts, busy: verdicts.busy }),
    audioPeak: () => audio.peak(),
    audioState: () => (audio.ctx ? `${audio.ctx.state} at ${audio.ctx.sampleRate} Hz` : audio.none ? 'none' : 'not started'),
  };

  start().catch((e) => {
    const why = e instanceof LoadError ? e.message : `an unexpected error (${e && e.message ? e.message : e})`;
    failure(`Barrowdeep could not start: ${why}. Check the connection and reload the page.`);
  });
})();
