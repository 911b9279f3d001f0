// The editor's live verdicts on the page, measured in headless Chromium on the built page
// (scripts/build-web.sh):   node bench/web_editor.mjs [FIRST [LAST]]
// Each shipped level (FIRST..LAST, 0..50) is pasted into the editor by its code; once its
// verdicts are in, one edit (the map a column narrower) and its undo follow at once (as a player's quick edits come), and
// the time from the undo to the first stage of the verdicts (finishable, the shortest way) and
// to the last (late keys, every object's need) is taken on the page. Meanwhile the page's
// animation frames are timed: their interval while a verdict is being worked out shows whether
// the page ever waits for the solver (at 60 Hz a frame comes every 16.7 ms).
import { execFileSync } from 'node:child_process';
import { readdirSync } from 'node:fs';
import { join } from 'node:path';
import { repo, webDir, missing, launch, openGame } from '../tests/web/browser.mjs';
import { serve } from '../platform/web/serve.mjs';

const why = await missing();
if (why) {
  console.error(`web_editor: ${why}`);
  process.exit(1);
}
const first = Number(process.argv[2] ?? 0);
const last = Number(process.argv[3] ?? 50);
const sources = readdirSync(join(repo, 'data/levels')).filter((f) => /^\d\d-.*\.txt$/.test(f)).sort()
  .filter((f) => Number(f.slice(0, 2)) >= first && Number(f.slice(0, 2)) <= last);
const tool = join(repo, 'build/default/barrowdeep-tool');
const quantile = (v, q) => [...v].sort((a, b) => a - b)[Math.min(v.length - 1, Math.floor(q * v.length))];

const chromium = await launch();
const server = await serve(webDir, 0, () => false);
try {
  const page = await chromium.browser.newPage();
  await openGame(page, `http://127.0.0.1:${server.address().port}/`);
  await page.click('#editor');
  await page.waitForFunction(() => window.barrowdeep.editor().open);
  await page.keyboard.press('Enter');
  // The animation frames' intervals, each marked with whether a verdict was being worked out.
  await page.evaluate(() => {
    window.bdFrames = [];
    let before = performance.now();
    const tick = (now) => {
      window.bdFrames.push([now - before, window.barrowdeep.verdicts().busy]);
      before = now;
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
  const rows = [];
  for (const source of sources) {
    const code = execFileSync(tool, ['code', join(repo, 'data/levels', source)], { encoding: 'utf8' }).trim();
    const before = (await page.evaluate(() => window.barrowdeep.editor())).source;
    // A second paste when the first only warned of changes not saved.
    for (let i = 0; i < 2 && (await page.evaluate(() => window.barrowdeep.editor())).source === before; ++i) {
      await page.evaluate((t) => {
        const data = new DataTransfer();
        data.setData('text/plain', t);
        document.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true }));
      }, code);
      await new Promise((done) => setTimeout(done, 50));
    }
    const done = () => page.waitForFunction(() => {
      const e = window.barrowdeep.editor();
      return e.verdictRevision === e.revision && e.stage === 3;
    }, { timeout: 300000, polling: 20 });
    await done();
    const counted = await page.evaluate(() => window.barrowdeep.stats.verdicts.length);
    // The map a column narrower (an edit every map takes), and that undone: the level as it was.
    const revision = (await page.evaluate(() => window.barrowdeep.editor())).revision;
    await page.keyboard.down('Control');
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('KeyZ');
    await page.keyboard.up('Control');
    await page.waitForFunction((r) => window.barrowdeep.editor().revision >= r + 2, { timeout: 5000 }, revision);
    await done();
    await page.waitForFunction((n) => window.barrowdeep.stats.verdicts.length > n, { timeout: 5000 }, counted);
    const v = await page.evaluate(() => window.barrowdeep.stats.verdicts.at(-1));
    const finish = (await page.evaluate(() => window.barrowdeep.editor())).finish;
    rows.push({ source, first: v.first, whole: v.whole, finish });
    console.log(`${source.padEnd(28)} first ${v.first.toFixed(0).padStart(6)} ms  whole ${v.whole.toFixed(0).padStart(7)} ms  ${finish === 1 ? 'finishable' : 'finish ' + finish}`);
  }
  const frames = await page.evaluate(() => window.bdFrames);
  const busy = frames.filter(([, b]) => b).map(([ms]) => ms);
  const idle = frames.filter(([, b]) => !b).map(([ms]) => ms);
  const restarts = (await page.evaluate(() => window.barrowdeep.verdicts())).restarts;
  const firsts = rows.map((r) => r.first), wholes = rows.map((r) => r.whole);
  console.log(`${rows.length} levels, ${rows.filter((r) => r.finish === 1).length} finishable; first stage median ${quantile(firsts, 0.5).toFixed(0)} ms, ` +
    `slowest ${Math.max(...firsts).toFixed(0)} ms; whole verdict median ${quantile(wholes, 0.5).toFixed(0)} ms, slowest ${Math.max(...wholes).toFixed(0)} ms`);
  console.log(`animation frames while a verdict ran: ${busy.length}, median ${quantile(busy, 0.5).toFixed(1)} ms, ` +
    `99th percentile ${quantile(busy, 0.99).toFixed(1)} ms, longest ${Math.max(...busy).toFixed(1)} ms ` +
    `(otherwise: median ${quantile(idle, 0.5).toFixed(1)} ms, longest ${Math.max(...idle).toFixed(1)} ms); worker restarts ${restarts}`);
} finally {
  server.close();
  await chromium.close();
}
