// The page's workers: a second instance of the game's module, which never starts the game.
// The hints' worker: the page hands it each hint service's level (its first states and the ways
// known to finish it) and then questions, one message at a time; each question gets its answer
// back, worked out here with the budget of the desktop's one hint thread while the page goes on
// drawing. The editor's verdict worker (the same file, another worker): the page hands it a
// level's source and gets every stage of its verdicts back as it comes, then "idle".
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
    const options = { print: () => {}, printErr: () => {}, bdVerdictOut: (bytes) => postMessage({ kind: 'stage', bytes }, [bytes.buffer]) };
    if (m.module) {
      // The page compiled the code once: a worker started anew only instantiates it.
      options.instantiateWasm = (imports, done) => {
        WebAssembly.instantiate(m.module, imports).then((instance) => done(instance, m.module));
        return {};
      };
    } else {
      options.wasmBinary = m.wasm;
    }
    ready = createBarrowdeep(options);
    if (m.announce) {
      await ready;
      postMessage({ kind: 'ready' });
    }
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
  } else if (m.kind === 'verdict') {
    const text = new TextEncoder().encode(m.source);
    withBytes(mod, text, (at) => mod._bd_web_verdict_work(at, text.length, m.revision, m.shortestStates, m.checkStates));
    postMessage({ kind: 'idle' });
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
    else if (m.kind === 'verdict') postMessage({ kind: 'idle', failed: true });
  });
};
