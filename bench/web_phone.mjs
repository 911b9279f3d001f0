// What a new player meets on a phone, measured in headless Chromium on the built page
// (scripts/build-web.sh):   node bench/web_phone.mjs
// On an emulated phone (390 x 844 CSS pixels, held upright and on its side): the taps from
// opening the page to the first level in play (a new player taps the picture as the title asks,
// and taps the pad's OK and arrows only when a tap on the picture does nothing), and the
// picture's share of the screen in play.
import { missing, launch, openGame } from '../tests/web/browser.mjs';
import { serve } from '../platform/web/serve.mjs';

const why = await missing();
if (why) {
  console.error(`web_phone: ${why}`);
  process.exit(1);
}
const server = await serve((await import('../tests/web/browser.mjs')).webDir, 0);
const url = `http://127.0.0.1:${server.address().port}/`;
const chromium = await launch();
const phone = (landscape) => ({
  viewport: { width: landscape ? 844 : 390, height: landscape ? 390 : 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: landscape },
  userAgent: 'Mozilla/5.0 (Linux; Android 14) Mobile',
});
const playing = (page) => page.evaluate(() => window.barrowdeep.state().phase === 0);
const settle = () => new Promise((r) => setTimeout(r, 400));

try {
  for (const landscape of [false, true]) {
    const context = await chromium.browser.createBrowserContext();
    const page = await context.newPage();
    await page.emulate(phone(landscape));
    await openGame(page, url);
    let taps = 0;
    const tapAt = async (x, y) => {
      await page.touchscreen.tap(x, y);
      taps += 1;
      await settle();
    };
    const tapButton = async (selector) => {
      const box = await page.$eval(selector, (b) => {
        const r = b.getBoundingClientRect();
        return r.width > 0 ? [r.left + r.width / 2, r.top + r.height / 2] : null;
      }).catch(() => null);
      if (box) await tapAt(...box);
      return !!box;
    };
    const middle = async () => page.$eval('#screen', (c) => {
      const r = c.getBoundingClientRect();
      return [r.left + r.width / 2, r.top + r.height / 2];
    });
    // The picture first; then what the pad offers, as a player looking for a way in would.
    await tapAt(...(await middle()));
    for (const label of ['OK', 'up', 'OK']) {
      if (await playing(page)) break;
      await tapButton(`#pad button[aria-label^="${label}"]`);
    }
    if (!(await playing(page))) throw new Error('no level in play after the taps tried');
    await settle();
    const share = await page.evaluate(() => {
      const r = document.getElementById('screen').getBoundingClientRect();
      return (r.width * r.height) / (window.innerWidth * window.innerHeight);
    });
    const size = await page.$eval('#screen', (c) => [c.getBoundingClientRect().width, c.getBoundingClientRect().height].map(Math.round));
    console.log(`${landscape ? 'landscape' : 'portrait '}: ${taps} taps to the first level; the picture ${size[0]} x ${size[1]} CSS px,` +
      ` ${(100 * share).toFixed(1)} % of the screen`);
    await context.close();
  }
} finally {
  await chromium.close();
  server.close();
}
