// The page as an installable, offline web app in headless Chromium: its manifest and worker,
// a reload with the network cut, a new build taking over the cache, the server's validators, the
// page opened from disk, and the player's files exported and imported into another browser.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { repo, webDir, missing, launch, openGame, enterLevel, playScript, levelFacts } from './browser.mjs';
import { serve } from '../../platform/web/serve.mjs';

const skip = (await missing()) || false;
if (skip) console.log(`# offline tests skipped: ${skip}`);

let chromium, tmp;
before(async () => {
  if (skip) return;
  tmp = mkdtempSync(join(tmpdir(), 'bd-offline-test-'));
  chromium = await launch();
});
after(async () => {
  if (chromium) await chromium.close();
  if (tmp) rmSync(tmp, { recursive: true, force: true });
});

// A copy of the built page served at an address of its own (so its storage, worker and cache
// are its own), in a browser context of its own; both ended after use. `profile` uses the
// browser's own profile instead, where an app can be installed (an incognito one cannot). A
// script error on the page fails the test.
async function withSite(use, { profile = false } = {}) {
  const dir = mkdtempSync(join(tmp, 'site-'));
  cpSync(webDir, dir, { recursive: true });
  const server = await serve(dir);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const context = profile ? chromium.browser.defaultBrowserContext() : await chromium.browser.createBrowserContext();
  const errors = [];
  const page = await context.newPage();
  try {
    page.on('pageerror', (e) => errors.push(e.message));
    const result = await use({ page, url, dir });
    assert.deepEqual(errors, []);
    return result;
  } finally {
    if (profile) await page.close();
    else await context.close();
    server.close();
  }
}

const workerActive = (page) => page.waitForFunction(
  () => navigator.serviceWorker.controller !== null && navigator.serviceWorker.controller.state === 'activated',
  { timeout: 20000 });
const cacheNames = (page) => page.evaluate(() => caches.keys());
const buildOf = (dir) => /const BUILD = '([0-9a-f]+)'/.exec(readFileSync(join(dir, 'sw.js'), 'utf8'))[1];

test('installable: the manifest parses with our icons and the worker keeps every file', { skip }, async () => {
  await withSite(async ({ page, url, dir }) => {
    await openGame(page, url);
    await page.reload();  // the worker controls the page from its second load
    await workerActive(page);
    const client = await page.createCDPSession();
    const manifest = await client.send('Page.getAppManifest');
    assert.deepEqual(manifest.errors, [], JSON.stringify(manifest.errors));
    const parsed = JSON.parse(manifest.data);
    assert.equal(parsed.name, 'Barrowdeep');
    assert.ok(parsed.icons.some((i) => i.sizes === '256x256'));
    const { installabilityErrors } = await client.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    assert.deepEqual(await cacheNames(page), ['barrowdeep-' + buildOf(dir)]);
    const kept = await page.evaluate(async (name) => (await (await caches.open(name)).keys()).length, 'barrowdeep-' + buildOf(dir));
    const files = JSON.parse(/const FILES = (\[.*\]);/.exec(readFileSync(join(dir, 'sw.js'), 'utf8'))[1]);
    assert.equal(kept, files.length);
  }, { profile: true });
});

test('after the first visit, a reload with the network cut plays', { skip }, async () => {
  const level0 = levelFacts(0);
  await withSite(async ({ page, url }) => {
    await openGame(page, url);
    await page.reload();
    await workerActive(page);
    await page.setOfflineMode(true);
    await page.reload();
    await page.waitForFunction(() => window.barrowdeep?.state()?.frames >= 1, { timeout: 10000 });
    await enterLevel(page, 0, level0.hero);
    const before = await page.evaluate(() => window.barrowdeep.state());
    await page.keyboard.press(level0.way.key);
    await page.waitForFunction(([x, y]) => {
      const s = window.barrowdeep.state();
      return s.heroX !== x || s.heroY !== y;
    }, { timeout: 10000 }, [before.heroX, before.heroY]);
    await page.setOfflineMode(false);
  });
});

test('a new build replaces the old cache at the next visit and the page reloads on it', { skip }, async () => {
  await withSite(async ({ page, url, dir }) => {
    await openGame(page, url);
    await page.reload();
    await workerActive(page);
    const old = buildOf(dir);
    // The next build: another page.js, so another build name in its worker.
    writeFileSync(join(dir, 'page.js'), readFileSync(join(dir, 'page.js'), 'utf8') + '\nwindow.bdNewBuild = true;\n');
    const next = old.split('').reverse().join('');
    writeFileSync(join(dir, 'sw.js'), readFileSync(join(dir, 'sw.js'), 'utf8').replace(old, next));
    await page.goto(url);
    // The new worker takes over and the page reloads once, now on the new build.
    await page.waitForFunction(() => window.bdNewBuild === true, { timeout: 20000 });
    await page.waitForFunction(() => window.barrowdeep?.state()?.frames >= 1, { timeout: 10000 });
    assert.deepEqual(await cacheNames(page), ['barrowdeep-' + next]);
  });
});

test('the server answers HEAD and sends validators, and a file the browser has costs no bytes', { skip }, async () => {
  const server = await serve(webDir);
  try {
    const url = `http://127.0.0.1:${server.address().port}/barrowdeep.wasm`;
    const head = await fetch(url, { method: 'HEAD' });
    assert.equal(head.status, 200);
    assert.equal(Number(head.headers.get('content-length')), readFileSync(join(webDir, 'barrowdeep.wasm')).length);
    const etag = head.headers.get('etag');
    assert.ok(etag && head.headers.get('last-modified'));
    const again = await fetch(url, { headers: { 'If-None-Match': etag } });
    assert.equal(again.status, 304);
    assert.equal((await again.arrayBuffer()).byteLength, 0);
    const since = await fetch(url, { headers: { 'If-Modified-Since': head.headers.get('last-modified') } });
    assert.equal(since.status, 304);
    assert.equal((await fetch(url, { method: 'POST' })).status, 405);
  } finally {
    server.close();
  }
});

test('opened from disk, the page says it must be served and how', { skip }, async () => {
  const context = await chromium.browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.goto(pathToFileURL(join(webDir, 'index.html')).href);
    await page.waitForFunction(() => !document.getElementById('failure').hidden, { timeout: 10000 });
    const text = await page.$eval('#failure', (e) => e.textContent);
    assert.match(text, /must be served by a web server/);
    assert.match(text, /scripts\/serve-web\.sh/);
    assert.doesNotMatch(text, /connection/);
  } finally {
    await context.close();
  }
});

// Every player's file kept in the page's browser store, by name.
const storedFiles = (page) => page.evaluate(() => new Promise((done) => {
  const open = indexedDB.open('barrowdeep', 1);
  open.onsuccess = () => {
    const out = {};
    const req = open.result.transaction('files').objectStore('files').openCursor();
    req.onsuccess = () => {
      const c = req.result;
      if (!c) {
        done(out);
        open.result.close();
        return;
      }
      out[c.key] = Array.from(new Uint8Array(c.value));
      c.continue();
    };
  };
}));

test('the player\'s files exported as one file and imported into a fresh browser restore everything', { skip }, async () => {
  const level0 = levelFacts(0);
  const downloads = mkdtempSync(join(tmp, 'downloads-'));
  let exported;
  await withSite(async ({ page, url }) => {
    await openGame(page, url);
    // Progress and replays (level 0 played), a setting (the scaling), a level left in the middle.
    await enterLevel(page, 0, level0.hero);
    await playScript(page, readFileSync(join(repo, 'data/levels', level0.solution), 'utf8'));
    await page.waitForFunction(() => window.barrowdeep.state().level === 1, { timeout: 10000 });
    await page.click('#scaling');
    await page.keyboard.press('ArrowRight');
    const client = await chromium.browser.target().createCDPSession();
    await client.send('Browser.setDownloadBehavior',
      { behavior: 'allow', downloadPath: downloads, browserContextId: page.browserContext().id });
    await page.click('#export');
    const file = join(downloads, 'barrowdeep-player-files.bdsave');
    for (let i = 0; i < 100 && !existsSync(file); ++i) await new Promise((r) => setTimeout(r, 50));
    exported = await storedFiles(page);
    for (const name of ['LevelInfo.dat', 'settings.txt', 'resume.txt', 'replays/00-best.txt', 'replays/00-latest.txt'])
      assert.ok(name in exported, `${name} was not kept before the export`);
    assert.ok(existsSync(file), 'nothing was downloaded');
  });
  await withSite(async ({ page, url }) => {
    await openGame(page, url);
    assert.equal((await page.evaluate(() => window.barrowdeep.state())).highestLevel, 0);
    // A file of another kind is refused, with the reason, and changes nothing.
    const wrong = join(downloads, 'wrong.bdsave');
    writeFileSync(wrong, 'barrowdeep-player-files 1\nfile ../x 1\nx\nend\n');
    const input = await page.$('#importfile');
    await input.uploadFile(wrong);
    await page.waitForFunction(() => document.getElementById('notices').textContent.includes('could not be imported'),
      { timeout: 10000 });
    assert.match(await page.$eval('#notices', (e) => e.textContent), /not one of the player's files/);
    // The export: the page starts again on it, with everything as it was.
    const reloaded = page.waitForNavigation();
    await input.uploadFile(join(downloads, 'barrowdeep-player-files.bdsave'));
    await reloaded;
    await page.waitForFunction(() => window.barrowdeep?.state()?.frames >= 1, { timeout: 10000 });
    assert.equal((await page.evaluate(() => window.barrowdeep.state())).highestLevel, 1);
    assert.deepEqual(await storedFiles(page), exported);
  });
});
