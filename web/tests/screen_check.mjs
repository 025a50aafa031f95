// The screen's size and sharpness in headless Chromium: it fills the space
// it has (full screen on a 1366x768 display covers nearly all its height),
// every glyph stroke is the same whole number of device pixels wide at any
// pixel ratio, the header steps aside during a run, and the blink and cursor
// layers keep the desktop's phases and stop on `steady`.
//
//   node screen_check.mjs CONFIG.json      (the config browser_test.sh writes)
import { config, check, launchChromium, runChecks } from './harness.mjs';


const browser = await launchChromium('browser tests', { profile: false });
const problems = [];

// A page; leaving a running program asks first, and the answer is leave.
async function newPage() {
  const page = await browser.newPage();
  page.on('dialog', (d) => d.accept());
  return page;
}

// infotest_a's title page, waiting for Enter with its blinking line.
async function titlePage(width, height, deviceScaleFactor) {
  const page = await newPage();
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('console', (m) => { if (m.type() === 'error') problems.push(`console error: ${m.text()}`); });
  await page.setViewport({ width, height, deviceScaleFactor });
  await page.goto(`${config.url}?program=infotest_a`, { waitUntil: 'load' });
  await page.waitForFunction(() => document.getElementById('mirror').textContent.includes('ПРIЗВИЩЕ'), { timeout: 20000 });
  await page.keyboard.type('Ivanenko');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.getElementById('mirror').textContent.includes('Для продовження'),
    { timeout: 20000 });
  return page;
}

// The canvas's device pixels: each cell's runs of one colour that end inside
// the cell (a run reaching the cell's right edge takes in the gap column).
// Every such run must be a whole number of one stroke width k, the widest a
// cell of that width allows for eight glyph columns with a gap.
function strokes(page) {
  return page.evaluate(() => {
    const c = document.getElementById('screen');
    const d = new Uint32Array(c.getContext('2d').getImageData(0, 0, c.width, c.height).data.buffer);
    const cw = c.width / 80, rh = c.height / 25;
    const k = Math.min(Math.round(cw / 9), Math.floor(cw / 8));
    let runs = 0, uneven = 0;
    const lengths = new Set();
    for (let y = 0; y < c.height; ++y) {
      for (let cell = 0; cell < 80; ++cell) {
        const left = y * c.width + cell * cw;
        let start = 0;
        for (let x = 1; x < cw; ++x) {
          if (d[left + x] === d[left + x - 1]) continue;
          ++runs;
          lengths.add(x - start);
          if ((x - start) % k !== 0) ++uneven;
          start = x;
        }
      }
    }
    const rect = c.getBoundingClientRect();
    return { width: c.width, height: c.height, css: rect.width, cw, rh, k, runs, uneven, lengths: [...lengths].sort((a, b) => a - b) };
  });
}

await runChecks(browser, 'screen', async () => {
  // ---- even strokes at any pixel ratio, the space filled ----
  for (const [width, height, dpr] of [[1024, 768, 1.25], [1366, 768, 1], [800, 600, 1.5], [1280, 800, 2]]) {
    const page = await titlePage(width, height, dpr);
    const s = await strokes(page);
    const name = `${width}x${height} at ${dpr}`;
    check(Math.abs(s.css * dpr - s.width) <= 1, `${name}: the canvas is drawn in device pixels (${s.width} for ${s.css} CSS px)`);
    check(Number.isInteger(s.cw) && Number.isInteger(s.rh), `${name}: every cell ${s.cw}x${s.rh} device pixels`);
    check(s.runs > 1000 && s.uneven === 0,
      `${name}: every stroke is a whole number of ${s.k} device pixels (${s.uneven} of ${s.runs} not; widths ${s.lengths.slice(0, 8).join(' ')})`);
    check(s.width >= 0.9 * Math.min(width * dpr, ((height - 60) * dpr * 720) / 400),
      `${name}: the screen fills the width it has (${s.width} device px)`);
    await page.close();
  }

  // ---- full screen on 1366x768, header hidden ----
  {
    const page = await titlePage(1366, 768, 1);
    const header = await page.$eval('header', (h) => h.getBoundingClientRect().right);
    check(header <= 0, `the page header takes no room during a run (its right edge at ${header} px)`);
    await page.click('#fullscreen');
    await page.waitForFunction(() => document.fullscreenElement !== null);
    await page.waitForFunction(() => document.getElementById('screen').getBoundingClientRect().height > 700, { timeout: 5000 })
      .catch(() => {});
    const r = await page.$eval('#screen', (c) => c.getBoundingClientRect().toJSON());
    check(r.height >= 0.9 * 768 && r.width <= 1366,
      `full screen on 1366x768 the screen is ${Math.round(r.width)}x${Math.round(r.height)}, ${Math.round((r.height / 768) * 100)} % of the height`);
    const s = await strokes(page);
    check(s.uneven === 0 && s.k === 2, `full screen, every stroke is ${s.k} device pixels wide (${s.uneven} not)`);
    await page.close();

    const list = await browser.newPage();
    await list.goto(config.url, { waitUntil: 'load' });
    const shown = await list.$eval('header', (h) => h.getBoundingClientRect().height);
    check(shown > 0, `the list shows the page header (${shown} px)`);
    await list.close();
  }

  // ---- the blink and the cursor: CSS layers in the desktop's phases ----
  {
    const page = await titlePage(1024, 768, 1);
    const layers = await page.evaluate(() => [...document.querySelectorAll('.screen-stack .layer')].map((l) => {
      const a = l.getAnimations()[0];
      return { id: l.id, start: a && a.startTime, duration: a && a.effect.getTiming().duration };
    }));
    check(layers.length === 2 && layers.every((l) => l.start === 0),
      `the blink and cursor layers run on the page's clock (start ${layers.map((l) => l.start).join(', ')})`);
    const durations = Object.fromEntries(layers.map((l) => [l.id, l.duration]));
    check(durations.blink === 457 && durations.cursor === 228,
      `the blink every 457 ms, the cursor every 228 ms, as at 70 Hz (${durations.blink}, ${durations.cursor})`);
    // The blinking line's red pixels are on the blink layer; the canvas has
    // them off (blue).
    const red = await page.evaluate(() => {
      const count = (id) => {
        const c = document.getElementById(id);
        const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        let n = 0;
        for (let i = 0; i < d.length; i += 4) if (d[i] === 0xAA && d[i + 1] === 0 && d[i + 2] === 0 && d[i + 3] === 255) ++n;
        return n;
      };
      return { screen: count('screen'), blink: count('blink') };
    });
    check(red.blink > 100 && red.screen < red.blink,
      `the blinking text is on its layer (${red.blink} red pixels there, ${red.screen} on the canvas)`);
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.getElementById('mirror').textContent.includes('Введiть номер вiдповiдi'),
      { timeout: 20000 });
    const mark = await page.waitForFunction(() => {
      const c = document.getElementById('cursor');
      const screen = document.getElementById('screen').getBoundingClientRect();
      const r = c.getBoundingClientRect();
      return !c.hidden && r.width > 0 && r.height > 0 && r.left >= screen.left && r.right <= screen.right + 0.5 &&
        r.top >= screen.top && r.bottom <= screen.bottom + 0.5 && { width: r.width, height: r.height, cell: screen.width / 80 };
    }, { timeout: 5000 }).then((h) => h.jsonValue()).catch(() => null);
    check(mark && Math.abs(mark.width - mark.cell) < 0.5 && mark.height < mark.cell,
      `a question waiting for its answer shows the cursor, a cell wide, low (${JSON.stringify(mark)})`);
    // `steady` stops both, shown, and taking it away brings back the phases.
    const steady = await page.evaluate(async () => {
      const box = document.getElementById('screen-box');
      box.classList.add('steady');
      const shown = [...document.querySelectorAll('.layer')].filter((l) => !l.hidden);
      const on = shown.map((l) => l.getAnimations().length + ':' + getComputedStyle(l).opacity);
      box.classList.remove('steady');
      await new Promise((r) => setTimeout(r, 0));
      const back = shown.map((l) => l.getAnimations().map((a) => a.startTime).join());
      return { on, back };
    });
    check(steady.on.length > 0 && steady.on.every((v) => v === '0:1'), `"steady" on the screen box shows both layers without blinking (${steady.on})`);
    check(steady.back.every((v) => v === '0'), `without it they blink again in phase (${steady.back})`);
    await page.close();
  }
  // ---- a warm first screen asks the server about index.html only ----
  {
    const page = await newPage();
    await page.goto(`${config.url}?program=infotest_a`, { waitUntil: 'load' });
    await page.waitForFunction(() => window.urok.firstPaint !== undefined, { timeout: 20000 });
    const headers = {};
    const asked = [];
    page.on('response', (r) => {
      const name = new URL(r.url()).pathname.replace(/^\//, '') || 'index.html';
      headers[name] = r.headers()['cache-control'];
      if (!r.fromCache()) asked.push(`${name} ${r.status()}`);
    });
    await page.goto(`${config.url}?program=infotest_a`, { waitUntil: 'load' });
    await page.waitForFunction(() => window.urok.firstPaint !== undefined, { timeout: 20000 });
    const files = Object.keys(headers).filter((n) => /\.[0-9a-f]{12}\.[a-z]+$/.test(n));
    check(files.length >= 5 && files.every((n) => headers[n] === 'public, max-age=31536000, immutable'),
      `the page's ${files.length} files are named by their content and kept a year`);
    check(headers['index.html'] === 'no-cache', `index.html is asked about each time (${headers['index.html']})`);
    check(asked.every((a) => a === 'index.html 304' || a.startsWith('api/')),
      `the second visit asks the server about index.html alone (${asked.join(', ')})`);
    await page.close();
  }
  check(problems.length === 0, `no console errors (${problems.join('; ')})`);
});
