// The level editor on the page, in headless Chromium: opened from the page's button, painted by
// a mouse drag, cleared by a right-button drag, painted by a finger (a tap, a drag), copied onto
// the browser's clipboard (or shown to copy by hand), a pasted code opened and played and back to
// editing, the verdicts from the page's worker, and the player's levels kept in the browser.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { repo, webDir, missing, launch, openGame, levelFacts } from './browser.mjs';
import { serve } from '../../platform/web/serve.mjs';

const skip = (await missing()) || false;
if (skip) console.log(`# browser tests skipped: ${skip}`);

let chromium, server, url;

before(async () => {
  if (skip) return;
  server = await serve(webDir, 0, () => false);
  url = `http://127.0.0.1:${server.address().port}/`;
  chromium = await launch();
});

after(async () => {
  if (chromium) await chromium.close();
  if (server) server.close();
});

const until = (page, fn, arg, timeout = 10000) => page.waitForFunction(fn, { timeout }, arg);
const editor = (page) => page.evaluate(() => window.barrowdeep.editor());

// The middle layer of a level source, as rows of characters, the top row first.
function middleRows(source) {
  const lines = source.split('\n');
  const at = lines.indexOf('middle:');
  const rows = [];
  for (let i = at + 1; i < lines.length && lines[i] !== '' && !/^[a-z]+:/.test(lines[i]); ++i) rows.push(lines[i]);
  return rows;
}

// The page's pixel for the middle of cell (x, row) of a map of the given size, as the editor
// draws it (11 pixels a cell, centred in the room of an 18 x 13 map at (4, 16)).
async function cellAt(page, [x, row], [width, height]) {
  const px = 4 + Math.floor(((18 - width) * 11) / 2) + x * 11 + 5;
  const py = 16 + Math.floor(((13 - height) * 11) / 2) + row * 11 + 5;
  return page.$eval('#screen', (c, [cx, cy]) => {
    const r = c.getBoundingClientRect();
    return [r.left + ((cx + 0.5) * r.width) / c.width, r.top + ((cy + 0.5) * r.height) / c.height];
  }, [px, py]);
}

const NEW = [12, 9];  // a new level's size

async function drag(page, from, to, button) {
  const [x0, y0] = await cellAt(page, from, NEW);
  const [x1, y1] = await cellAt(page, to, NEW);
  await page.mouse.move(x0, y0);
  await page.mouse.down({ button });
  await page.mouse.move(x1, y1, { steps: 4 });
  await page.mouse.up({ button });
}

// Waits until the editor's level has row `row` of its middle layer as `want`.
const rowIs = (page, row, want) => until(page, ([r, w]) => {
  const e = window.barrowdeep.editor();
  const lines = e.source.split('\n');
  return lines[lines.indexOf('middle:') + 1 + r] === w;
}, [row, want]);

// Ctrl+V (with `shift`, Ctrl+Shift+V) with `text` on the browser's clipboard.
async function pasteKeys(page, text, shift) {
  await page.evaluate((t) => navigator.clipboard.writeText(t), text);
  await page.keyboard.down('Control');
  if (shift) await page.keyboard.down('Shift');
  await page.keyboard.press('KeyV');
  if (shift) await page.keyboard.up('Shift');
  await page.keyboard.up('Control');
}

// A paste event with `text`, as a phone's paste or a paste by the browser's menu sends it.
const paste = (page, text) => page.evaluate((t) => {
  const data = new DataTransfer();
  data.setData('text/plain', t);
  document.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true }));
}, text);

// The verdicts of the level as it stands in the editor are all in.
const verdictDone = (page) => until(page, () => {
  const e = window.barrowdeep.editor();
  return e.verdictRevision === e.revision && e.stage === 3;
}, undefined, 60000);

async function withPage(use) {
  const context = await chromium.browser.createBrowserContext();
  const errors = [];
  try {
    await context.overridePermissions(url, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
    const page = await context.newPage();
    page.on('pageerror', (e) => errors.push(e.message));
    await use(page);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
}

test('the editor on the page: mouse and finger paint, the right button clears, codes copy and paste, a pasted level plays and comes back, saved levels stay', { skip }, async () => {
  const shared = levelFacts(3);
  const code = execFileSync(join(repo, 'build/default/barrowdeep-tool'),
    ['code', join(repo, 'data/levels', shared.source)], { encoding: 'utf8' }).trim();
  await withPage(async (page) => {
    await openGame(page, url);
    // The page's button opens the list of the player's levels; its first row is a new level.
    await page.click('#editor');
    await until(page, () => window.barrowdeep.editor().open);
    await page.keyboard.press('Enter');
    await until(page, () => window.barrowdeep.editor().source.includes('My level'));
    const blank = middleRows((await editor(page)).source);
    assert.equal(blank.length, NEW[1]);
    assert.equal(blank[2], '#' + '.'.repeat(NEW[0] - 2) + '#');

    // A drag with the left button paints walls on every cell on the way; one with the right
    // button clears them again.
    await drag(page, [3, 2], [8, 2], 'left');
    await rowIs(page, 2, '#..######..#');
    await drag(page, [4, 2], [6, 2], 'right');
    await rowIs(page, 2, '#..#...##..#');
    // A finger: a tap places one, a drag paints along.
    const [tx, ty] = await cellAt(page, [2, 6], NEW);
    await page.touchscreen.tap(tx, ty);
    await rowIs(page, 6, '#.#........#');
    const [ax, ay] = await cellAt(page, [5, 6], NEW);
    const [bx, by] = await cellAt(page, [8, 6], NEW);
    await page.touchscreen.touchStart(ax, ay);
    await page.touchscreen.touchMove((ax + bx) / 2, ay);
    await page.touchscreen.touchMove(bx, by);
    await page.touchscreen.touchEnd();
    await rowIs(page, 6, '#.#..####..#');
    // Keyboard editing as on the desktop: Ctrl+arrow makes the map a column wider; Ctrl+Z undoes it.
    await page.keyboard.down('Control');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.up('Control');
    await until(page, () => window.barrowdeep.editor().source.split('\n').some((l) => l.length === 13));
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyZ');
    await page.keyboard.up('Control');
    await until(page, () => !window.barrowdeep.editor().source.split('\n').some((l) => l.length === 13));

    // The verdicts come from the page's worker, and the page keeps drawing meanwhile.
    await verdictDone(page);
    assert.ok((await page.evaluate(() => window.barrowdeep.verdicts())).asked > 0);
    assert.equal((await editor(page)).finish, 1);

    // Ctrl+C: the code goes onto the browser's clipboard; where the browser refuses, it shows.
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyC');
    await page.keyboard.up('Control');
    await until(page, () => window.barrowdeep.stats.copied !== null);
    const copied = await page.evaluate(() => window.barrowdeep.stats.copied);
    await until(page, (c) => navigator.clipboard.readText().then((t) => t === c), copied);
    await page.evaluate(() => { navigator.clipboard.writeText = () => Promise.reject(new Error('not allowed')); });
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyC');
    await page.keyboard.up('Control');
    await until(page, () => !document.getElementById('codebox').hidden);
    assert.equal(await page.$eval('#codetext', (i) => i.value), copied);
    await page.click('#codeclose');
    await page.evaluate(() => { delete navigator.clipboard.writeText; });

    // Ctrl+S keeps the level in the browser's storage, among the player's files.
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyS');
    await page.keyboard.up('Control');
    await until(page, () => new Promise((done) => {
      const open = indexedDB.open('barrowdeep', 1);
      open.onsuccess = () => {
        const req = open.result.transaction('files').objectStore('files').getAllKeys();
        req.onsuccess = () => { done(req.result.includes('levels/level-01.txt')); open.result.close(); };
      };
    }));
    const saved = (await editor(page)).source;

    // A pasted text that is no code leaves the level alone; a code opens in the editor.
    await paste(page, '<b>not a code</b>');
    await paste(page, code.slice(0, -2));
    assert.equal((await editor(page)).source, saved);
    await pasteKeys(page, `  ${code}\n`, false);
    await until(page, () => !window.barrowdeep.editor().source.includes('My level'));
    const opened = (await editor(page)).source;
    const trimmed = (text) => middleRows(text.replace(/\r/g, '')).map((r) => r.trimEnd());
    assert.deepEqual(trimmed(opened), trimmed(readFileSync(join(repo, 'data/levels', shared.source), 'utf8')));
    // P plays it in the real frame loop; Escape comes back to the editor with the map as it was.
    await page.keyboard.press('KeyP');
    await until(page, () => !window.barrowdeep.editor().open && window.barrowdeep.state().phase === 0);
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('Escape');
    await until(page, () => window.barrowdeep.editor().open);
    assert.equal((await editor(page)).source, opened);
    // Ctrl+Shift+V plays a pasted code at once: the level from the first code is not saved, so
    // the first paste only warns, as on the desktop, and the second one plays.
    await pasteKeys(page, code, true);
    await page.evaluate(() => new Promise((done) => setTimeout(done, 300)));
    assert.equal((await editor(page)).open, true);
    await pasteKeys(page, code, true);
    await until(page, () => !window.barrowdeep.editor().open && window.barrowdeep.state().phase === 0);
    // A paste while it plays is the editor's still: the page does not start again on it.
    await paste(page, code);
    await page.evaluate(() => new Promise((done) => setTimeout(done, 300)));
    assert.equal(await page.evaluate(() => location.hash), '');
    await page.keyboard.press('Escape');
    await until(page, () => window.barrowdeep.editor().open);

    // After a reload the saved level is in the list of the player's levels.
    await page.reload();
    await until(page, () => window.barrowdeep?.state()?.frames >= 1);
    await page.click('#editor');
    await until(page, () => window.barrowdeep.editor().open);
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    await until(page, (s) => window.barrowdeep.editor().source === s, saved);
  });
});
