// The web page's budgets, measured in headless Chromium on the built page (scripts/build-web.sh):
//   node bench/web_bench.mjs [LEVEL [OTHER_WEB_DIR...]]
// (LEVEL 0..50, the level played for the frame times; 50): the bytes of build/web (page, code
// and data, before compression); from the start of loading to the title on the canvas; and the
// script time of each frame while LEVEL's shipped solution is played (the loop's pass that ran
// the frame, the picture put on the canvas included). Other builds of the page (another
// version's build/web) are measured side by side in the same run, in turns, under the same load.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { repo, webDir, missing, launch, openGame, enterLevel, playScript, levelFacts } from '../tests/web/browser.mjs';
import { serve } from '../platform/web/serve.mjs';

const why = await missing();
if (why) {
  console.error(`web_bench: ${why}`);
  process.exit(1);
}
const level = Number(process.argv[2] ?? 50);
const facts = levelFacts(level);
const solution = readFileSync(join(repo, 'data/levels', facts.solution), 'utf8');

// The 128 bytes of a progress file holding `n` (the game's own format, as the game writes it).
function progressBytes(n) {
  const words = new Uint32Array(32);
  let sum = 0;
  for (let i = 0; i < 31; ++i) {
    words[i] = i < 16 && (n >> i) & 1 ? 1 << 9 : 0;
    sum = (sum + words[i]) >>> 0;
  }
  words[31] = Math.imul(sum, 0x9e3779b1) >>> 0;
  return Array.from(new Uint8Array(words.buffer));
}

const quantile = (v, q) => [...v].sort((a, b) => a - b)[Math.min(v.length - 1, Math.floor(q * v.length))];

const dirs = [webDir, ...process.argv.slice(3)];
const chromium = await launch();
const servers = [];
try {
  const runs = [];
  for (const dir of dirs) {
    const server = await serve(dir, 0);
    servers.push(server);
    runs.push({ dir, url: `http://127.0.0.1:${server.address().port}/`, loads: [], frames: [], shows: [],
      bytes: readdirSync(dir).reduce((n, f) => n + statSync(join(dir, f)).size, 0) });
  }
  // Turns: a load, then a play of the level, of each build, three times over.
  for (let round = 0; round < 3; ++round) {
    for (const run of runs) {
      for (let i = 0; i < (round === 0 ? 3 : 2); ++i) {
        const context = await chromium.browser.createBrowserContext();
        const page = await context.newPage();
        await openGame(page, run.url);
        run.loads.push(await page.evaluate(() => window.barrowdeep.stats.titleShownAt));
        await context.close();
      }
      const context = await chromium.browser.createBrowserContext();
      const page = await context.newPage();
      await openGame(page, run.url);
      await page.evaluate((file) => new Promise((done) => {
        const open = indexedDB.open('barrowdeep', 1);
        open.onsuccess = () => {
          const tx = open.result.transaction('files', 'readwrite');
          tx.objectStore('files').put(new Uint8Array(file), 'LevelInfo.dat');
          tx.oncomplete = () => { open.result.close(); done(); };
        };
      }), progressBytes(level));
      await page.reload();
      await page.waitForFunction(() => window.barrowdeep?.state()?.frames >= 1);
      await enterLevel(page, level, facts.hero);
      const before = await page.evaluate(() => [window.barrowdeep.stats.frameTimes.length, window.barrowdeep.stats.showTimes.length]);
      await playScript(page, solution);
      const [frames, shows] = await page.evaluate(([f, sh]) =>
        [window.barrowdeep.stats.frameTimes.slice(f), window.barrowdeep.stats.showTimes.slice(sh)], before);
      run.frames.push(...frames);
      run.shows.push(...shows);
      await context.close();
    }
  }
  const ms = (v) => v.toFixed(2);
  for (const run of runs) {
    if (runs.length > 1) console.log(`== ${run.dir}`);
    console.log(`page and data: ${run.bytes} bytes (budget 2000000)`);
    console.log(`load to title: median ${ms(quantile(run.loads, 0.5))} ms, slowest ${ms(Math.max(...run.loads))} ms of ${run.loads.length} loads (budget 1000)`);
    console.log(`frame script time, level ${level}, ${run.frames.length} frames (3 plays): median ${ms(quantile(run.frames, 0.5))} ms, ` +
      `95% ${ms(quantile(run.frames, 0.95))} ms, 99% ${ms(quantile(run.frames, 0.99))} ms, slowest ${ms(Math.max(...run.frames))} ms (budget 2); ` +
      `of it putImageData: median ${ms(quantile(run.shows, 0.5))} ms`);
  }
} finally {
  await chromium.close();
  for (const server of servers) server.close();
}
