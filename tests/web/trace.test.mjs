// The game's libraries built to WebAssembly give, under node, the same barrowdeep-tool trace as
// the native build, byte for byte, for every shipped solution.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { existsSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { createHash } from 'node:crypto';
import { availableParallelism } from 'node:os';
import { repo } from './browser.mjs';

const run = promisify(execFile);
const native = join(repo, 'build/default/barrowdeep-tool');
const wasm = join(repo, 'build/web-build/barrowdeep-tool.js');
const levels = join(repo, 'build/default/data/Barrowdeep/MapData.dat');
const skip = !existsSync(wasm) ? 'the WebAssembly tool is not built (scripts/build-web.sh)'
  : !existsSync(native) || !existsSync(levels) ? 'the native build is missing (cmake --build --preset default)' : false;
if (skip) console.log(`# trace comparison skipped: ${skip}`);

const solutions = existsSync(join(repo, 'data/levels'))
  ? readdirSync(join(repo, 'data/levels')).filter((f) => f.endsWith('.solution')).sort() : [];

async function digest(command, args) {
  const { stdout } = await run(command, args, { encoding: 'buffer', maxBuffer: 1 << 30 });
  return { bytes: stdout.length, sha: createHash('sha256').update(stdout).digest('hex') };
}

test('WebAssembly and native traces agree for every shipped solution', { skip }, async () => {
  assert.ok(solutions.length > 0);
  const queue = [...solutions];
  const differing = [];
  const worker = async () => {
    for (let name; (name = queue.shift()) !== undefined;) {
      const level = String(Number(name.slice(0, 2)));
      const args = ['trace', '--levels', levels, '--level', level, '--script', join(repo, 'data/levels', name)];
      const [a, b] = await Promise.all([digest(native, args), digest(process.execPath, [wasm, ...args])]);
      assert.ok(a.bytes > 0, `${name}: no native trace`);
      if (a.sha !== b.sha || a.bytes !== b.bytes) differing.push(`${name} (${a.bytes} native bytes, ${b.bytes} WebAssembly)`);
    }
  };
  await Promise.all(Array.from({ length: Math.min(4, availableParallelism()) }, worker));
  assert.deepEqual(differing, []);
});
