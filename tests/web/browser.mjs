// Headless Chromium for the browser tests and the page benchmark: the installed browser (never
// a downloaded one), a fresh profile each time, the built page served on 127.0.0.1 at a free port.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, existsSync, readdirSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

export const repo = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const webDir = join(repo, 'build/web');

// The browser: $BD_CHROMIUM, else chromium (or chromium-browser, google-chrome) on PATH; null
// when there is none.
export function findChromium() {
  if (process.env.BD_CHROMIUM) return existsSync(process.env.BD_CHROMIUM) ? process.env.BD_CHROMIUM : null;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim() || null;
    } catch {
      // not this one
    }
  }
  return null;
}

// What is missing for the browser tests, or null when they can run.
export async function missing() {
  if (!findChromium()) return 'no Chromium found (install chromium, or set BD_CHROMIUM)';
  if (!existsSync(join(webDir, 'index.html'))) return 'build/web is not built (scripts/build-web.sh)';
  try {
    await import('puppeteer-core');
  } catch {
    return 'puppeteer-core is not installed (npm ci in tests/web)';
  }
  return null;
}

// A browser with a fresh profile; close() ends it and removes the profile.
export async function launch() {
  const { default: puppeteer } = await import('puppeteer-core');
  const profile = mkdtempSync(join(tmpdir(), 'bd-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
  // Chromium refuses to run as root inside its sandbox.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  let browser;
  try {
    browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args, userDataDir: profile });
  } catch (e) {
    rmSync(profile, { recursive: true, force: true });
    throw e;
  }
  return {
    browser,
    async close() {
      try {
        await browser.close();
      } finally {
        rmSync(profile, { recursive: true, force: true });
      }
    },
  };
}

// The page's game state once the first picture is on the canvas.
export async function openGame(page, url) {
  await page.goto(url);
  await page.waitForFunction(() => window.barrowdeep?.state()?.frames >= 1, { timeout: 10000 });
}

const state = (page) => page.evaluate(() => window.barrowdeep.state());
const until = (page, fn, arg) => page.waitForFunction(fn, { timeout: 10000 }, arg);

// From the title through the controls screen into the highest level reached, `level`, until
// its hero stands at `hero` (x, y): the level has started.
export async function enterLevel(page, level, hero) {
  await page.keyboard.press('ArrowUp');
  await until(page, () => window.barrowdeep.state().picture === 1);
  await page.keyboard.press('Enter');
  await until(page, ([n, x, y]) => {
    const s = window.barrowdeep.state();
    return s.phase === 0 && s.level === n && s.heroX === x && s.heroY === y;
  }, [level, ...hero]);
}

// Plays a solution script as a player would: each direction key press runs its frame at once,
// each '.' waits for the next timed frame.
export async function playScript(page, text) {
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

// What the tests need of level n's source (data/levels/NN-*.txt): its file names, where the hero
// starts, and a way he can walk from there (a free floor cell beside him) with its way back.
const WAYS = [
  { name: 'right', key: 'ArrowRight', dx: 1, dy: 0 }, { name: 'left', key: 'ArrowLeft', dx: -1, dy: 0 },
  { name: 'up', key: 'ArrowUp', dx: 0, dy: 1 }, { name: 'down', key: 'ArrowDown', dx: 0, dy: -1 },
];
export function levelFacts(n) {
  const dir = join(repo, 'data/levels');
  const source = readdirSync(dir).find((f) => f.startsWith(String(n).padStart(2, '0') + '-') && f.endsWith('.txt'));
  const text = readFileSync(join(dir, source), 'utf8');
  // The middle grid; its top line is the top row of the map (y grows upwards).
  const grid = text.split('middle:')[1].split(/\n\s*\n|\n[a-z]+:/)[0].trim().split('\n');
  const at = (x, y) => (grid[grid.length - 1 - y] || '')[x];
  let hero = null;
  grid.forEach((line, row) => {
    const x = line.search(/[<>]/);
    if (x >= 0) hero = [x, grid.length - 1 - row];
  });
  if (!hero) throw new Error(`no hero in ${source}`);
  const way = WAYS.find((w) => at(hero[0] + w.dx, hero[1] + w.dy) === '.');
  const back = way && WAYS.find((w) => w.dx === -way.dx && w.dy === -way.dy);
  return { source, solution: source.replace(/\.txt$/, '.solution'), hero, way, back };
}
