// The web build in headless Chromium: the picture, the keys, a whole level, the player's files
// kept in the browser (and refused when damaged), a failed download, and the sound.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { repo, webDir, missing, launch, openGame, enterLevel, playScript, levelFacts } from './browser.mjs';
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

// A page in a context of its own (its own browser storage), closed after use. A script error
// on the page fails the test.
async function withPage(use) {
  const context = await chromium.browser.createBrowserContext();
  const errors = [];
  context.on('targetcreated', async (target) => {
    const page = await target.page();
    if (page) page.on('pageerror', (e) => errors.push(e.message));
  });
  try {
    const page = await context.newPage();
    page.on('pageerror', (e) => errors.push(e.message));
    const result = await use(page);
    assert.deepEqual(errors, []);
    return result;
  } finally {
    await context.close();
  }
}

const level0 = levelFacts(0);
const [heroX, heroY] = level0.hero;
const { way, back } = level0;
// The hero stands on the cell of level 0 that `steps` walks of `way` lead to.
const heroAfter = (page, steps) => until(page, ([x, y]) => {
  const s = window.barrowdeep.state();
  return s.heroX === x && s.heroY === y;
}, [heroX + steps * way.dx, heroY + steps * way.dy]);
const atLevel0Start = (page) => until(page, ([x, y]) => {
  const s = window.barrowdeep.state();
  return s.phase === 0 && s.level === 0 && s.heroX === x && s.heroY === y;
}, level0.hero);

const state = (page) => page.evaluate(() => window.barrowdeep.state());
// A wait for the page to get somewhere; generous, since a loaded machine (or a small one) starts a
// page slowly: a stuck page still fails.
const until = (page, fn, arg) => page.waitForFunction(fn, { timeout: 30000 }, arg);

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

test('the picture keeps its shape, whole multiples of its pixels or as large as fits (a setting kept over a reload), and goes full screen', { skip }, async () => {
  await withPage(async (page) => {
    await page.setViewport({ width: 800, height: 700, deviceScaleFactor: 1 });
    await openGame(page, url);
    const shown = () => page.$eval('#screen', (c) => [c.width, c.height, c.getBoundingClientRect().width,
      c.getBoundingClientRect().height, getComputedStyle(c).imageRendering]);
    const [w, h, cssW, cssH, rendering] = await shown();
    assert.deepEqual([w, h], [240, 320]);
    assert.equal(rendering, 'pixelated');
    const stage = await page.$eval('#stage', (s) => [s.clientWidth, s.clientHeight]);
    const whole = Math.floor(Math.min(stage[0] / 240, stage[1] / 320));
    assert.deepEqual([cssW, cssH], [240 * whole, 320 * whole]);
    await page.click('#scaling');
    const [, , fitW, fitH] = await shown();
    assert.ok(Math.abs(fitH - stage[1]) < 1 || Math.abs(fitW - stage[0]) < 1, `${fitW} x ${fitH} in ${stage}`);
    assert.ok(Math.abs(fitW / fitH - 240 / 320) < 0.01);
    assert.ok(fitH > cssH);
    // The fit is a setting: kept in the browser, it holds after a reload.
    for (let i = 0; i < 100 && !(await storedNames(page)).includes('settings.txt'); ++i) await new Promise((r) => setTimeout(r, 50));
    await page.reload();
    await until(page, () => window.barrowdeep?.state()?.frames >= 1);
    assert.deepEqual((await shown()).slice(2, 4), [fitW, fitH]);
    // Full screen on request shows the game alone.
    await page.click('#full');
    await until(page, () => document.fullscreenElement?.id === 'stage');
  });
});

test('quick key presses move the hero', { skip }, async () => {
  await withPage(async (page) => {
    await openGame(page, url);
    await enterLevel(page, 0, level0.hero);
    // Each press is released at once, before the loop's next pass: it must still count.
    await page.keyboard.press(way.key);
    await heroAfter(page, 1);
    await page.keyboard.press(back.key);
    await heroAfter(page, 0);
    // A press and its release that reach the page together, before the loop runs at all.
    await page.evaluate((key) => {
      for (const type of ['keydown', 'keyup']) window.dispatchEvent(new KeyboardEvent(type, { key, code: key }));
    }, way.key);
    await heroAfter(page, 1);
  });
});

test('a game controller walks and changes pictures with the desktop\'s buttons', { skip }, async () => {
  await withPage(async (page) => {
    // A stand-in controller with the standard mapping, set by the test.
    await page.evaluateOnNewDocument(() => {
      window.pad = { connected: true, mapping: 'standard', axes: [0, 0, 0, 0],
        buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })) };
      navigator.getGamepads = () => [window.pad];
    });
    await openGame(page, url);
    await page.evaluate(() => window.dispatchEvent(new Event('gamepadconnected')));
    // Holds a button down until `done` has seen its effect.
    const press = async (button, done) => {
      await page.evaluate((b) => { window.pad.buttons[b].pressed = true; }, button);
      await done();
      await page.evaluate((b) => { window.pad.buttons[b].pressed = false; }, button);
      await new Promise((r) => setTimeout(r, 50));
    };
    const dpad = { up: 12, down: 13, left: 14, right: 15 };
    const stick = { right: [0, 0.9], left: [0, -0.9], down: [1, 0.9], up: [1, -0.9] };
    await press(dpad.up, () => until(page, () => window.barrowdeep.state().picture === 1));
    await press(0, () => atLevel0Start(page));  // A leaves the picture
    await press(dpad[way.name], () => heroAfter(page, 1));
    await press(dpad[back.name], () => heroAfter(page, 0));
    await page.evaluate(([axis, v]) => { window.pad.axes[axis] = v; }, stick[way.name]);  // the left stick
    await heroAfter(page, 1);
    await page.evaluate(() => { window.pad.axes = [0, 0, 0, 0]; });
  });
});

test('on a phone, taps are the stylus (the touch menu works) and the on-screen pad walks', { skip }, async () => {
  await withPage(async (page) => {
    await page.emulate({ viewport: { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: false },
      userAgent: 'Mozilla/5.0 (Linux; Android 14) Mobile' });
    await openGame(page, url);
    // The picture's pixel (x, y) as the player sees it, on the page.
    const at = async (x, y) => page.evaluate(([px, py]) => {
      const c = document.getElementById('screen');
      const r = c.getBoundingClientRect();
      return [r.left + ((px + 0.5) * r.width) / c.width, r.top + ((py + 0.5) * r.height) / c.height];
    }, [x, y]);
    const pad = async (label) => {
      const [x, y] = await page.$eval(`#pad button[aria-label^="${label}"]`, (b) => {
        const r = b.getBoundingClientRect();
        return [r.left + r.width / 2, r.top + r.height / 2];
      });
      await page.touchscreen.tap(x, y);
    };
    await until(page, () => !document.getElementById('pad').hidden);
    await pad('up');
    await until(page, () => window.barrowdeep.state().picture === 1);
    await pad('OK');
    await atLevel0Start(page);
    await pad(way.name);
    await heroAfter(page, 1);

    const passes = await page.evaluate(() => window.barrowdeep.passes());
    await page.touchscreen.tap(...(await at(20, 20)));
    await until(page, () => window.barrowdeep.state().menuShown === 1);
    // While the tap waits for its frame the loop rests as usual: a few passes per frame.
    await new Promise((r) => setTimeout(r, 300));
    const spent = (await page.evaluate(() => window.barrowdeep.passes())) - passes;
    assert.ok(spent < 200, `${spent} passes of the loop in 300 ms`);
    // "Reverse Screen": the third button, 96..224 across and 150..182 down the landscape picture.
    await page.touchscreen.tap(...(await at(160, 166)));
    await until(page, () => window.barrowdeep.state().screenFlipped === 1);
    assert.equal((await state(page)).menuShown, 0);
  });
});

test('on a phone held upright and on its side: the picture fits beside the pad, a tap on the title starts, the pad\'s buttons undo, redo and restart, the menu closes', { skip }, async () => {
  for (const landscape of [false, true]) {
    await withPage(async (page) => {
      await page.emulate({ viewport: { width: landscape ? 844 : 390, height: landscape ? 390 : 844, deviceScaleFactor: 3, isMobile: true,
        hasTouch: true, isLandscape: landscape }, userAgent: 'Mozilla/5.0 (Linux; Android 14) Mobile' });
      await openGame(page, url);
      await until(page, () => !document.getElementById('pad').hidden);
      const box = (selector) => page.$eval(selector, (e) => {
        const r = e.getBoundingClientRect();
        return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
      });
      const tapOn = async (selector) => {
        const b = await box(selector);
        await page.touchscreen.tap((b.left + b.right) / 2, (b.top + b.bottom) / 2);
      };
      // The picture's pixel (x, y) as the player sees it, on the page.
      const at = (x, y) => page.evaluate(([px, py]) => {
        const c = document.getElementById('screen');
        const r = c.getBoundingClientRect();
        return [r.left + ((px + 0.5) * r.width) / c.width, r.top + ((py + 0.5) * r.height) / c.height];
      }, [x, y]);
      // Fit by default: the picture takes the whole width upright, the whole height on its side;
      // no button of the pad lies over it, and upright they are all below it.
      const checkLayout = async () => {
        const [view, picture] = [await box('#view'), await box('#screen')];
        if (landscape) assert.ok(Math.abs(picture.bottom - picture.top - (view.bottom - view.top)) < 1.5, JSON.stringify([view, picture]));
        else assert.ok(Math.abs(picture.right - picture.left - (view.right - view.left)) < 1.5, JSON.stringify([view, picture]));
        const buttons = await page.$$eval('#pad button', (all) => all.map((b) => {
          const r = b.getBoundingClientRect();
          return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
        }));
        assert.equal(buttons.length, 8);
        for (const b of buttons) {
          const apart = b.right <= picture.left || b.left >= picture.right || b.bottom <= picture.top || b.top >= picture.bottom;
          assert.ok(apart, `a button at ${JSON.stringify(b)} over the picture at ${JSON.stringify(picture)}`);
          if (!landscape) assert.ok(b.top >= picture.bottom, 'upright, the pad is below the picture');
          assert.ok(b.bottom <= (landscape ? 390 : 844) && b.right <= (landscape ? 844 : 390), 'the pad is on the screen');
        }
      };
      await checkLayout();
      await page.touchscreen.tap(...(await at(120, 160)));  // the title, upright in its picture
      await atLevel0Start(page);
      await checkLayout();  // the landscape picture of play fits as well
      await tapOn(`#pad button[aria-label^="${way.name}"]`);
      await heroAfter(page, 1);
      await tapOn('#pad button[aria-label^="undo"]');
      await heroAfter(page, 0);
      await tapOn('#pad button[aria-label^="redo"]');
      await heroAfter(page, 1);
      await tapOn('#pad button[aria-label^="restart"]');
      await heroAfter(page, 0);
      // The restart shows the level's note again: a tap puts it away, the next opens the touch
      // menu, and its close button closes it.
      const passes = await page.evaluate(() => window.barrowdeep.state().frames);
      await page.touchscreen.tap(...(await at(20, 200)));
      await until(page, (f) => window.barrowdeep.state().frames > f + 1, passes);
      assert.equal((await state(page)).menuShown, 0);
      await page.touchscreen.tap(...(await at(20, 200)));
      await until(page, () => window.barrowdeep.state().menuShown === 1);
      await until(page, () => /^Menu: Restart Level/.test(document.getElementById('spoken').textContent));
      await page.touchscreen.tap(...(await at(297, 29)));
      await until(page, () => window.barrowdeep.state().menuShown === 0);
      assert.equal((await state(page)).level, 0);
    });
  }
});

test('a screen reader hears the note, the menu\'s entries and the hint through the page\'s live region', { skip }, async () => {
  const note = /^note:\s*(.*)$/m.exec(readFileSync(join(repo, 'data/levels', level0.source), 'utf8'))[1].trim();
  await withPage(async (page) => {
    await openGame(page, url);
    assert.equal(await page.$eval('#spoken', (r) => r.getAttribute('aria-live')), 'polite');
    const heard = (pattern) => until(page, (p) => new RegExp(p).test(document.getElementById('spoken').textContent), pattern);
    await enterLevel(page, 0, level0.hero);
    await heard('^Level 0: ');
    assert.ok((await page.$eval('#spoken', (r) => r.textContent)).includes(note.slice(0, 30)), 'the note is read');
    await page.keyboard.press('Escape');  // the note goes
    await page.keyboard.press('Escape');  // the pause menu
    await heard('^Paused: Go on playing, 1 of 7$');
    await page.keyboard.press('ArrowDown');
    await heard('^Paused: Level list, 2 of 7$');
    await page.keyboard.press('Escape');
    await page.keyboard.press('h');
    await heard('^Hint: ');
    // Only text: whatever the game says never becomes markup.
    assert.equal(await page.$eval('#spoken', (r) => r.children.length), 0);
  });
});

test('a level code after "#" in the address, or pasted onto the page, plays that level; a refused one is said once and changes nothing', { skip }, async () => {
  const shared = levelFacts(5);
  const code = execFileSync(join(repo, 'build/default/barrowdeep-tool'),
    ['code', join(repo, 'data/levels', shared.source), join(repo, 'data/levels', shared.solution)], { encoding: 'utf8' }).trim();
  const notices = (page) => page.$$eval('#notices div', (all) => all.map((d) => d.textContent));
  await withPage(async (page) => {
    // From a link: the shared level is the first (and only) level; the player's own progress waits.
    await openGame(page, `${url}#${code}`);
    assert.match((await notices(page)).join(' '), /a level shared by its code/);
    await enterLevel(page, 0, shared.hero);
    assert.equal((await state(page)).highestLevel, 0);
    // "Our levels" goes back to the game's own.
    await page.click('#ownlevels');
    await until(page, () => window.barrowdeep?.state()?.frames >= 1 && !location.hash);
    await enterLevel(page, 0, level0.hero);

    // Pasted: a code that does not read is refused in one plain line, and the game plays on.
    const paste = (text) => page.evaluate((t) => {
      const data = new DataTransfer();
      data.setData('text/plain', t);
      document.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true }));
    }, text);
    await paste('<img src=x onerror="window.hacked=1">' + code);
    await paste(code.slice(0, -3));
    const refused = (await notices(page)).filter((n) => /pasted text is not a level code/.test(n));
    assert.equal(refused.length, 2, refused.join(' | '));
    assert.match(refused[1], /character \d+/);
    assert.equal(await page.$$eval('#notices *', (all) => all.length), (await notices(page)).length);
    assert.equal(await page.evaluate(() => window.hacked === 1), false);
    assert.equal((await state(page)).level, 0);
    // A code that reads: the page starts again on it.
    await paste(`  ${code}\n`);
    await until(page, (c) => location.hash === '#' + c && window.barrowdeep?.state()?.frames >= 1, code);
    await enterLevel(page, 0, shared.hero);
  });
  await withPage(async (page) => {
    // A damaged code in a link: said once; the game's own levels are played.
    await openGame(page, `${url}#${code.slice(0, 40)}x${code.slice(41)}`);
    const said = (await notices(page)).filter((n) => /level code in the address was refused/.test(n));
    assert.equal(said.length, 1);
    await enterLevel(page, 0, level0.hero);
  });
});

test('level 0\'s solution finishes it with sound, and the progress survives a reload', { skip }, async () => {
  await withPage(async (page) => {
    await openGame(page, url);
    await page.evaluate(() => {
      window.loudest = 0;
      setInterval(() => { window.loudest = Math.max(window.loudest, window.barrowdeep.audioPeak()); }, 5);
    });
    await enterLevel(page, 0, level0.hero);
    await playScript(page, readFileSync(join(repo, 'data/levels', level0.solution), 'utf8'));
    await until(page, () => window.barrowdeep.state().level === 1);
    assert.equal((await state(page)).highestLevel, 1);

    // The pushed box and the door were heard: samples that are not silence reached the graph.
    await until(page, () => window.loudest > 0.001);
    assert.equal(await page.evaluate(() => window.barrowdeep.audioState()), 'running at 11025 Hz');

    // The progress and the level's replays are kept in the browser as the game writes them.
    const kept = ['LevelInfo.dat', 'replays/00-best.txt', 'replays/00-latest.txt'];
    let names = [];
    for (let i = 0; i < 100; ++i) {
      names = await storedNames(page);
      if (kept.every((n) => names.includes(n))) break;
      await new Promise((r) => setTimeout(r, 50));
    }
    for (const name of kept) assert.ok(names.includes(name), `${name} is not kept: ${names}`);
    await page.reload();
    await until(page, () => window.barrowdeep?.state()?.frames >= 1);
    assert.equal((await state(page)).highestLevel, 1);
    await page.keyboard.press('ArrowUp');
    await until(page, () => window.barrowdeep.state().picture === 1);
    await page.keyboard.press('Enter');
    await until(page, () => { const s = window.barrowdeep.state(); return s.phase === 0 && s.level === 1; });
  });
});

test('a level left in the middle comes back after the page is closed and opened again', { skip }, async () => {
  await withPage(async (page) => {
    await openGame(page, url);
    await enterLevel(page, 0, level0.hero);
    await page.keyboard.press(way.key);
    await heroAfter(page, 1);
    // The page being hidden (a tab switched away from, a phone's app put aside) keeps the
    // level in play at once.
    await page.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    let names = [];
    for (let i = 0; i < 20 && !names.includes('resume.txt'); ++i) {
      await new Promise((r) => setTimeout(r, 50));
      names = await storedNames(page);
    }
    assert.ok(names.includes('resume.txt'), `no resume.txt kept: ${names}`);
    const again = await page.browserContext().newPage();
    await page.close();
    await openGame(again, url);
    await again.keyboard.press('ArrowUp');
    await until(again, () => window.barrowdeep.state().picture === 1);
    await again.keyboard.press('Enter');
    await heroAfter(again, 1);
    assert.equal((await state(again)).level, 0);
  });
});

test('damaged data in the browser is ignored with a notice; nothing of the address reaches the page as markup', { skip }, async () => {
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
    // The address's part after '#' is read only as a level code, and refused as one.
    assert.equal(seen.notices.length, 4, seen.notices.join(' | '));
    assert.match(seen.notices.join(' '), /saved progress in this browser is damaged/);
    assert.match(seen.notices.join(' '), /level code in the address was refused/);
    assert.equal(seen.elements, 4);  // the notices are plain text
    assert.equal(seen.hacked, false);
    assert.equal(seen.canvasShown, true);
    assert.equal((await state(page)).highestLevel, 0);
  });
});

test('quitting from the pause menu ends the game and the page says so', { skip }, async () => {
  await withPage(async (page) => {
    await openGame(page, url);
    await enterLevel(page, 0, level0.hero);
    // Escape puts the level's note away, then pauses; the last entry quits.
    await page.keyboard.press('Escape');
    await page.keyboard.press('Escape');
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('Enter');
    await until(page, () => !document.getElementById('failure').hidden);
    assert.match(await page.$eval('#failure', (f) => f.textContent), /The game has ended/);
    assert.equal((await state(page)).ended, 1);
  });
});

test('a second tab of the page does not start a second game', { skip }, async () => {
  await withPage(async (page) => {
    await openGame(page, url);
    const second = await page.browserContext().newPage();
    await second.goto(url);
    await until(second, () => !document.getElementById('failure').hidden);
    assert.match(await second.$eval('#failure', (f) => f.textContent), /already running in another tab/);
    assert.equal(await second.evaluate(() => window.barrowdeep.state()), null);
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

// The progress file of a player whose highest level is `level`, as the game writes it (its words
// with the level's bits in their carrier bit, the last one their sum times the multiplier).
function progressBytes(level) {
  const words = new Uint32Array(32);
  let sum = 0;
  for (let i = 0; i < 31; ++i) {
    words[i] = i < 16 && (level >> i) & 1 ? 1 << 9 : 0;
    sum = (sum + words[i]) >>> 0;
  }
  words[31] = Math.imul(sum, 0x9e3779b1) >>> 0;
  return new Uint8Array(words.buffer);
}

test('a hint is worked out beside the page: the frames keep coming while it searches', { skip }, async () => {
  await withPage(async (page) => {
    await openGame(page, url);
    const bytes = Array.from(progressBytes(12));
    await page.evaluate((b) => new Promise((done) => {
      const open = indexedDB.open('barrowdeep', 1);
      open.onsuccess = () => {
        const tx = open.result.transaction('files', 'readwrite');
        tx.objectStore('files').put(new Uint8Array(b), 'LevelInfo.dat');
        tx.oncomplete = () => { open.result.close(); done(); };
      };
    }), bytes);
    await page.reload();
    await until(page, () => window.barrowdeep?.state()?.frames >= 1);
    await enterLevel(page, 12, levelFacts(12).hero);
    // Two steps right and one back left lose level 12: the hint has to search every state left
    // to say so, which takes a while.
    for (const key of ['ArrowRight', 'ArrowRight', 'ArrowLeft']) {
      const frames = (await state(page)).frames;
      await page.keyboard.press(key);
      await until(page, (f) => window.barrowdeep.state().frames > f, frames);
    }
    assert.equal((await page.evaluate(() => window.barrowdeep.hints())).worker, true);
    // The time between the page's animation frames, and the game's frames, while it searches.
    await page.evaluate(() => {
      window.gaps = [];
      let last = performance.now();
      const tick = (t) => {
        if (window.barrowdeep.hints().searching) window.gaps.push(t - last);
        last = t;
        if (!window.gapsDone) requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    });
    const framesAsked = (await state(page)).frames;
    const askedAt = Date.now();
    await page.keyboard.press('h');
    await page.waitForFunction(() => window.barrowdeep.hints().answered >= 1, { timeout: 60000 });
    const searched = Date.now() - askedAt;
    const seen = await page.evaluate(() => {
      window.gapsDone = true;
      const gaps = window.gaps.slice().sort((a, b) => a - b);
      return { count: gaps.length, longest: gaps[gaps.length - 1] || 0, median: gaps[gaps.length >> 1] || 0 };
    });
    const framesDuring = (await state(page)).frames - framesAsked;
    console.log(`# hint searched ${searched} ms; ${seen.count} animation frames meanwhile, median ${seen.median.toFixed(1)} ms apart,` +
      ` longest ${seen.longest.toFixed(1)} ms; ${framesDuring} frames of play`);
    // The search is long enough to tell (a page that waited for it would miss every frame).
    assert.ok(searched >= 200, `the hint took only ${searched} ms`);
    assert.ok(seen.count >= 5, `only ${seen.count} animation frames while the hint searched`);
    assert.ok(seen.longest < Math.max(150, searched / 3), `a ${seen.longest} ms pause while the hint searched ${searched} ms`);
    assert.ok(framesDuring >= 2, `${framesDuring} frames of play in ${searched} ms`);
  });
});

test('in a German browser the game speaks German, on its screens and in the lines it tells', { skip }, async () => {
  // The pause menu's picture and the line its export entry tells, in a browser of the given
  // languages.
  const pauseIn = (languages) => withPage(async (page) => {
    await page.evaluateOnNewDocument((list) => {
      Object.defineProperty(navigator, 'languages', { get: () => list });
      Object.defineProperty(navigator, 'language', { get: () => list[0] });
    }, languages);
    await openGame(page, url);
    await enterLevel(page, 0, level0.hero);
    await page.keyboard.press('Escape');  // the level's note goes
    await page.keyboard.press('Escape');  // the pause menu
    await new Promise((done) => setTimeout(done, 300));
    const picture = await page.evaluate(() => {
      const canvas = document.getElementById('screen');
      return Array.from(canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data).join(',');
    });
    for (let i = 0; i < 4; ++i) await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');  // "Export my files": on the page, its own buttons do that
    await until(page, () => document.querySelectorAll('#notices div').length > 0);
    const told = await page.evaluate(() => [...document.querySelectorAll('#notices div')].map((d) => d.textContent).join(' | '));
    return { picture, told };
  });
  const german = await pauseIn(['de-DE', 'de', 'en']);
  assert.match(german.told, /die Knöpfe Exportieren und Importieren über dem Spiel bringen deine Dateien hinaus und herein/);
  const english = await pauseIn(['en-GB', 'en']);
  assert.match(english.told, /the Export and Import buttons above the game take your files out and in/);
  // The menu's words are drawn in German: the picture is not the English one.
  assert.notEqual(german.picture, english.picture);
});
