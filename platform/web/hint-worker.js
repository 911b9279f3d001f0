// The hints' worker: a second instance of the game's module, which never starts the game. The
// page hands it each hint service's level (its first states and the ways known to finish it)
// and then questions, one message at a time; each question gets its answer back, worked out
// here with the budget of the desktop's one hint thread while the page goes on drawing.
/* global importScripts, createBarrowdeep */
importScripts('barrowdeep.js');

let ready = null;

function withBytes(mod, bytes, use) {
  const at = mod._malloc(Math.max(1, bytes.length));
  mod.HEAPU8.set(bytes, at);
  try {
    return use(at);
  } finally {
    mod._free(at);
  }
}

async function handle(m) {
  if (m.kind === 'start') {
    ready = createBarrowdeep({ wasmBinary: m.wasm, print: () => {}, printErr: () => {} });
    return;
  }
  const mod = await ready;
  if (m.kind === 'level') {
    withBytes(mod, m.starts, (starts) =>
      withBytes(mod, m.scripts, (scripts) => mod._bd_web_hint_level(m.service, starts, m.starts.length, scripts, m.scripts.length)));
    postMessage({ kind: 'level', service: m.service });
  } else if (m.kind === 'ask') {
    const out = mod._malloc(28);
    withBytes(mod, m.game, (game) => mod._bd_web_hint_answer(m.service, m.question, game, m.game.length, m.maxStates, m.memoryLimit, out));
    const answer = Array.from(new Int32Array(mod.HEAPU8.buffer, out, 7));
    mod._free(out);
    postMessage({ kind: 'answer', service: m.service, answer });
  }
}

// One at a time, in order (a message that waits for the module waits its turn).
let queue = Promise.resolve();
onmessage = (e) => {
  const m = e.data;
  queue = queue.then(() => handle(m)).catch(() => {
    // The page waits for every message's reply: a question that failed comes back without a way.
    if (m.kind === 'ask') postMessage({ kind: 'answer', service: m.service, answer: [m.question, 4, 0, 0, 0, -1, -1] });
    else if (m.kind === 'level') postMessage({ kind: 'level', service: m.service });
  });
};
