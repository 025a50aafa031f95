// The browser edition's first screen and its main-thread CPU while a question
// waits, in headless Chromium, each next to a blank page served the same way
// and measured by the same harness in the same round (interleaved: urok, then
// blank, round after round).
//
//   node web_first_screen.mjs CHROMIUM BASE_URL ROUNDS [IDLE_SECONDS]
// BASE_URL serves the site and blank.html. Prints one line per figure with
// lowest-highest over the rounds, and the ratios.
import puppeteer from 'puppeteer-core';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const [chromium, base, roundsArg, idleArg] = process.argv.slice(2);
const rounds = Number(roundsArg || 5);
const idleMs = Number(idleArg || 10) * 1000;
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'urok-bench-'));
const browser = await puppeteer.launch({
  executablePath: chromium, headless: true, userDataDir: profile,
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--disable-dev-shm-usage'],
});
const page = await browser.newPage();
page.on('dialog', (d) => d.accept());  // leaving a test half done asks first
await page.setViewport({ width: 1024, height: 768 });
const cdp = await page.createCDPSession();
await cdp.send('Performance.enable');
const program = `${base}index.html?program=infotest_a`;
const blank = `${base}blank.html`;
const firstScreen = () => window.urok && window.urok.firstPaint !== undefined;
const loaded = () => document.readyState === 'complete';

// Wall time from the start of navigation until `ready` holds, in ms.
async function timed(url, ready) {
  const start = process.hrtime.bigint();
  await page.goto(url, { waitUntil: 'domcontentloaded' });
  await page.waitForFunction(ready, { polling: 'raf', timeout: 10000 });
  return Number(process.hrtime.bigint() - start) / 1e6;
}
// CPU the page's main thread spent over `ms` of waiting, in ms.
async function idleCpu(ms) {
  await new Promise((r) => setTimeout(r, 3000));  // let start-up work (compiling the module's tiers) settle
  const metric = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
  const before = await metric();
  await new Promise((r) => setTimeout(r, ms));
  return (await metric() - before) * 1000;
}
// infotest_a's first question, waiting for its answer: the cursor blinks.
async function question() {
  await page.waitForFunction(() => document.getElementById('mirror').textContent.includes('ПРIЗВИЩЕ'), { timeout: 10000 });
  await page.keyboard.type('Ivanenko');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.getElementById('mirror').textContent.includes('Для продовження'), { timeout: 10000 });
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.getElementById('mirror').textContent.includes('Введiть номер'), { timeout: 10000 });
}

// Warm the cache.
await timed(program, firstScreen);
await timed(blank, loaded);
const fig = { urok: [], blank: [], ratio: [], inPage: [], idleUrok: [], idleBlank: [], idleRatio: [] };
for (let i = 0; i < rounds; ++i) {
  const u = await timed(program, firstScreen);
  fig.inPage.push(await page.evaluate(() => window.urok.firstPaint));
  await question();
  const iu = await idleCpu(idleMs);
  const b = await timed(blank, loaded);
  const ib = await idleCpu(idleMs);
  fig.urok.push(u);
  fig.blank.push(b);
  fig.ratio.push(u / b);
  fig.idleUrok.push(iu);
  fig.idleBlank.push(ib);
  fig.idleRatio.push(iu / Math.max(ib, 0.1));
}
await browser.close();
fs.rmSync(profile, { recursive: true, force: true });
const median = (a) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)];
const range = (a, d = 0) => `${Math.min(...a).toFixed(d)}–${Math.max(...a).toFixed(d)} (median ${median(a).toFixed(d)})`;
console.log(`first screen of infotest_a, warm cache, navigation to first paint: ${range(fig.urok)} ms ` +
  `(in the page: ${range(fig.inPage)} ms); blank page to load: ${range(fig.blank)} ms; ratio ${range(fig.ratio, 2)}x; ${rounds} rounds`);
console.log(`main-thread CPU over ${idleMs / 1000} s while infotest_a's first question waits (the cursor blinking): ` +
  `${range(fig.idleUrok, 1)} ms; blank page: ${range(fig.idleBlank, 1)} ms; ratio ${range(fig.idleRatio, 1)}x; ${rounds} rounds`);
