// The web build in headless Chromium: the picture, the keys, a whole level, the player's files
// kept in the browser (and refused when damaged), a failed download, and the sound.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { repo, webDir, missing, launch, openGame } from './browser.mjs';
import { serve } from '../../platform/web/serve.mjs';

const skip = (await missing()) || false;
if (skip) console.log(`# browser tests skipped: ${skip}`);

const failing = new Set();  // file names the server answers with 404
let chromium, server, url, tmp;

before(async () => {
  if (skip) return;
  tmp = mkdtempSync(join(tmpdir(), 'bd-web-test-'));
  server = await serve(webDir, 0, (name) => failing.has(name));
  url = `http://127.0.0.1:${server.address().port}/`;
  chromium = await launch();
});

after(async () => {
  if (chromium) await chromium.close();
  if (server) server.close();
  if (tmp) rmSync(tmp, { recursive: true, force: true });
});

// A page in a context of its own (its own browser storage), closed after use.
async function withPage(use) {
  const context = await chromium.browser.createBrowserContext();
  try {
    const page = await context.newPage();
    page.on('pageerror', (e) => console.log(`# page error: ${e.message}`));
    return await use(page);
  } finally {
    await context.close();
  }
}

const state = (page) => page.evaluate(() => window.barrowdeep.state());
const until = (page, fn, arg) => page.waitForFunction(fn, { timeout: 10000 }, arg);

// From the title through the controls screen into level 0.
async function enterLevel0(page) {
  await page.keyboard.press('ArrowUp');
  await until(page, () => window.barrowdeep.state().picture === 1);
  await page.keyboard.press('Enter');
  // The hero of level 0 stands at (1, 3) once the level has started.
  await until(page, () => { const s = window.barrowdeep.state(); return s.phase === 0 && s.level === 0 && s.heroX === 1 && s.heroY === 3; });
}

// Plays a solution script as a player would: each direction key press runs its frame at once,
// each '.' waits for the next timed frame.
async function playScript(page, text) {
  const keys = { R: 'ArrowRight', L: 'ArrowLeft', U: 'ArrowUp', D: 'ArrowDown' };
  const tokens = text.replace(/#.*$/gm, '').split(/\s+/).filter(Boolean);
  for (const token of tokens) {
    const [, count, letter] = /^(\d*)([RLUD.])$/.exec(token);
    for (let i = 0; i < (count ? Number(count) : 1); ++i) {
      const frames = (await state(page)).frames;
      if (letter !== '.') await page.keyboard.press(keys[letter]);
      await until(page, (f) => window.barrowdeep.state().frames > f, frames);
    }
  }
}

const storedNames = (page) => page.evaluate(() => new Promise((done) => {
  const open = indexedDB.open('barrowdeep', 1);
  open.onsuccess = () => {
    const req = open.result.transaction('files').objectStore('files').getAllKeys();
    req.onsuccess = () => { done(req.result); open.result.close(); };
  };
}));

test('the title on the canvas is the native game\'s title, pixel for pixel', { skip }, async () => {
  const png = join(tmp, 'title.png');
  execFileSync(join(repo, 'build/default/barrowdeep-tool'),
    ['picture', '--data', join(repo, 'build/default/data/Barrowdeep'), '--picture', 'title', '--out', png]);
  await withPage(async (page) => {
    await openGame(page, url);
    const result = await page.evaluate(async (b64) => {
      const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
      const image = await createImageBitmap(new Blob([bytes], { type: 'image/png' }),
        { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
      const native = new OffscreenCanvas(image.width, image.height).getContext('2d');
      native.drawImage(image, 0, 0);
      const want = native.getImageData(0, 0, image.width, image.height).data;
      const canvas = document.getElementById('screen');
      const got = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      let differing = 0;
      for (let i = 0; i < want.length && i < got.length; i += 4)
        if (want[i] !== got[i] || want[i + 1] !== got[i + 1] || want[i + 2] !== got[i + 2]) differing += 1;
      return { size: [canvas.width, canvas.height], nativeSize: [image.width, image.height], differing };
    }, readFileSync(png).toString('base64'));
    assert.deepEqual(result.size, [240, 320]);
    assert.deepEqual(result.nativeSize, [240, 320]);
    assert.equal(result.differing, 0);
  });
});

test('quick key presses move the hero', { skip }, async () => {
  await withPage(async (page) => {
    await openGame(page, url);
    await enterLevel0(page);
    // Each press is released at once, before the loop's next pass: it must still count.
    await page.keyboard.press('ArrowDown');
    await until(page, () => window.barrowdeep.state().heroY === 2);
    await page.keyboard.press('ArrowRight');
    await until(page, () => window.barrowdeep.state().heroX === 2);
  });
});

test('level 0\'s solution finishes it with sound, and the progress survives a reload', { skip }, async () => {
  await withPage(async (page) => {
    await openGame(page, url);
    await page.evaluate(() => {
      window.loudest = 0;
      setInterval(() => { window.loudest = Math.max(window.loudest, window.barrowdeep.audioPeak()); }, 5);
    });
    await enterLevel0(page);
    await playScript(page, readFileSync(join(repo, 'data/levels/00-first-steps.solution'), 'utf8'));
    await until(page, () => window.barrowdeep.state().level === 1);
    assert.equal((await state(page)).highestLevel, 1);

    // The pushed box and the door were heard: samples that are not silence reached the graph.
    await until(page, () => window.loudest > 0.001);
    assert.equal(await page.evaluate(() => window.barrowdeep.audioState()), 'running');

    for (let i = 0; i < 100 && !(await storedNames(page)).includes('LevelInfo.dat'); ++i) await new Promise((r) => setTimeout(r, 50));
    assert.deepEqual(await storedNames(page), ['LevelInfo.dat']);
    await page.reload();
    await until(page, () => window.barrowdeep?.state()?.frames >= 1);
    assert.equal((await state(page)).highestLevel, 1);
    await page.keyboard.press('ArrowUp');
    await until(page, () => window.barrowdeep.state().picture === 1);
    await page.keyboard.press('Enter');
    await until(page, () => { const s = window.barrowdeep.state(); return s.phase === 0 && s.level === 1; });
  });
});

test('damaged data in the browser is ignored with a notice; nothing of the address reaches the page', { skip }, async () => {
  await withPage(async (page) => {
    await openGame(page, url);
    await page.evaluate(() => new Promise((done) => {
      const open = indexedDB.open('barrowdeep', 1);
      open.onsuccess = () => {
        const tx = open.result.transaction('files', 'readwrite');
        const files = tx.objectStore('files');
        files.put(new Uint8Array(128).fill(7), 'LevelInfo.dat');        // does not add up
        files.put('<img src=x onerror="window.hacked=1">', 'settings.txt');  // not bytes
        files.put(new Uint8Array(4), '../MapData.dat');                  // not a player's file
        tx.oncomplete = () => { open.result.close(); done(); };
      };
    }));
    await page.goto(`${url}?level=<script>window.hacked=1</script>#<img src=x onerror="window.hacked=1">`);
    await until(page, () => window.barrowdeep?.state()?.frames >= 1);
    const seen = await page.evaluate(() => ({
      notices: [...document.querySelectorAll('#notices div')].map((d) => d.textContent),
      elements: document.querySelectorAll('#notices *').length,
      hacked: window.hacked === 1,
      canvasShown: !document.getElementById('screen').hidden,
    }));
    assert.equal(seen.notices.length, 3, seen.notices.join(' | '));
    assert.match(seen.notices.join(' '), /saved progress in this browser is damaged/);
    assert.equal(seen.elements, 3);  // the notices are plain text
    assert.equal(seen.hacked, false);
    assert.equal(seen.canvasShown, true);
    assert.equal((await state(page)).highestLevel, 0);
  });
});

test('a failed download says so on the page instead of a blank canvas', { skip }, async () => {
  failing.add('GrDataC.dat');
  try {
    await withPage(async (page) => {
      await page.goto(url);
      await until(page, () => !document.getElementById('failure').hidden);
      const seen = await page.evaluate(() => ({
        text: document.getElementById('failure').textContent,
        canvasShown: !document.getElementById('screen').hidden,
      }));
      assert.match(seen.text, /GrDataC\.dat could not be downloaded \(HTTP 404/);
      assert.equal(seen.canvasShown, false);
    });
  } finally {
    failing.clear();
  }
});
