// Headless Chromium for the browser tests and the page benchmark: the installed browser (never
// a downloaded one), a fresh profile each time, the built page served on 127.0.0.1 at a free port.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, existsSync } from 'node:fs';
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
