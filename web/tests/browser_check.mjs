// The browser edition in headless Chromium, as a pupil and a teacher use it:
// the list, a whole infotest_a run typed through real key events (a Cyrillic
// surname, 36 answers) with its result read from the text mirror, the canvas
// colours and blinking, ticketdraw with a fixed seed, pcpicture's and rings'
// pictures against the native programs' shots, Ctrl-Break, the page from a
// local server and as a file, and a clean console.
//
//   node browser_check.mjs CONFIG.json
// CONFIG: { chromium, site, url, userDataDir, answers: [36 numbers],
//           infotest: native last screen, ticket: native last screen, seed,
//           pcpicture_png, rings_png }
import { config, check, trimScreen, launchChromium, runChecks } from './harness.mjs';
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const fileUrl = (query) => pathToFileURL(path.join(config.site, 'index.html')).href + query;

const browser = await launchChromium('browser tests');
const problems = [];
const foreign = [];

async function openPage(width = 1024, height = 768) {
  const page = await browser.newPage();
  page.on('console', (m) => { if (m.type() === 'error') problems.push(`console error: ${m.text()}`); });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('requestfailed', (r) => problems.push(`request failed: ${r.url()}`));
  page.on('request', (r) => {
    const u = r.url();
    if (!u.startsWith(config.url) && !u.startsWith('file:') && !u.startsWith('data:')) foreign.push(u);
  });
  await page.setViewport({ width, height });
  const cdp = await page.createCDPSession();
  return { page, cdp };
}

const mirror = (page) => page.$eval('#mirror', (m) => [...m.children].map((d) => d.textContent).join('\n'));
async function waitMirror(page, text, timeout = 20000) {
  await page.waitForFunction((t) => document.getElementById('mirror').textContent.includes(t), { timeout }, text);
}
const waitEnd = (page, timeout = 20000) =>
  page.waitForFunction(() => window.urok.phase === 'ended', { timeout }).then(() => page.evaluate(() => window.urok.code));

// A character typed on a Ukrainian layout: a real key-down with the key's
// place on the keyboard and its character.
const ukrainianKeys = { Ш: 'KeyI', е: 'KeyT', в: 'KeyD', ч: 'KeyX', н: 'KeyY', к: 'KeyR', о: 'KeyJ', П: 'KeyG', т: 'KeyN', р: 'KeyH' };
async function typeUkrainian(cdp, text) {
  for (const ch of text) {
    const code = ukrainianKeys[ch];
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', key: ch, code, text: ch, unmodifiedText: ch });
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: ch, code });
  }
}

// The module's picture at its own size (the canvas shows it scaled) as
// [r, g, b] at some points, or its size.
const pixel = (page, x, y) => page.evaluate((px, py) => {
  const c = window.urok.source;
  return [...c.getContext('2d').getImageData(px, py, 1, 1).data.slice(0, 3)];
}, x, y);
const canvasSize = (page) => page.evaluate(() => [window.urok.source.width, window.urok.source.height]);

// What a pupil sees of the screen over `count` moments `apart` ms apart
// (screenshots, so the blink and cursor layers are in): how many pixels show
// red (the blinking text) at one moment and blue at another.
async function seenPhases(page, count, apart) {
  const clip = await page.$eval('#screen', (c) => {
    const r = c.getBoundingClientRect();
    return { x: r.left, y: r.top, width: r.width, height: r.height };
  });
  const shots = [];
  for (let i = 0; i < count; ++i) {
    shots.push((await page.screenshot({ clip, encoding: 'base64', captureBeyondViewport: false })));
    await new Promise((r) => setTimeout(r, apart));
  }
  return page.evaluate(async (list) => {
    const seen = [];
    for (const b64 of list) {
      const img = new Image();
      img.src = 'data:image/png;base64,' + b64;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.width;
      c.height = img.height;
      const x = c.getContext('2d');
      x.drawImage(img, 0, 0);
      seen.push(x.getImageData(0, 0, c.width, c.height).data);
    }
    let both = 0;
    for (let p = 0; p < seen[0].length; p += 4) {
      let wasRed = false, wasBlue = false;
      for (const s of seen) {
        if (s[p] === 0xAA && s[p + 1] === 0 && s[p + 2] === 0) wasRed = true;
        if (s[p] === 0 && s[p + 1] === 0 && s[p + 2] === 0xAA) wasBlue = true;
      }
      if (wasRed && wasBlue) ++both;
    }
    return { both };
  }, shots);
}

// The canvas against a native PNG shot, pixel for pixel.
async function sameAsPng(page, pngFile) {
  const data = fs.readFileSync(pngFile).toString('base64');
  return page.evaluate(async (b64) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const off = document.createElement('canvas');
    off.width = img.width;
    off.height = img.height;
    const octx = off.getContext('2d');
    octx.drawImage(img, 0, 0);
    const want = octx.getImageData(0, 0, img.width, img.height).data;
    const c = window.urok.source;
    if (c.width !== img.width || c.height !== img.height) return `size ${c.width}x${c.height}, shot ${img.width}x${img.height}`;
    const got = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let differ = 0;
    for (let i = 0; i < got.length; i += 4) {
      if (got[i] !== want[i] || got[i + 1] !== want[i + 1] || got[i + 2] !== want[i + 2]) ++differ;
    }
    return differ === 0 ? 'same' : `${differ} pixels differ`;
  }, data);
}

await runChecks(browser, 'browser', async () => {
  // ---- the list from the local server, with what it transferred ----
  {
    const { page, cdp } = await openPage();
    await cdp.send('Network.enable');
    let transferred = 0;
    cdp.on('Network.loadingFinished', (e) => { transferred += e.encodedDataLength; });
    await page.goto(config.url, { waitUntil: 'load' });
    const facts = await page.evaluate(() => ({
      lang: document.documentElement.lang,
      title: document.title,
      icon: document.querySelector('link[rel=icon]')?.getAttribute('href'),
      programs: [...document.querySelectorAll('a[data-program]')].map((a) => ({
        name: a.dataset.program, uk: a.querySelector('span:not([lang])')?.textContent, en: a.querySelector('span[lang=en]')?.textContent,
      })),
    }));
    check(facts.lang === 'uk', `the page's language is uk (${facts.lang})`);
    check(facts.title.includes('urok'), `the page has a title (${facts.title})`);
    check(/^urok\.[0-9a-f]{12}\.svg$/.test(facts.icon), `the page has the urok icon, named by its content (${facts.icon})`);
    check(facts.programs.length === 10 && facts.programs.every((p) => p.uk && p.en),
      `ten programs, each described in Ukrainian and English (${facts.programs.map((p) => p.name).join(' ')})`);
    await page.waitForFunction(() => typeof window.urok === 'object');
    check(transferred > 0 && transferred <= 1024 * 1024, `the page and all ten programs transfer ${transferred} bytes, at most 1 MB`);

    // ---- infotest_a, started from the list, at real speed ----
    await page.click('a[data-program=infotest_a]');
    await waitMirror(page, 'ВАШЕ ПРIЗВИЩЕ');
    check(page.url().includes('program=infotest_a'), 'the address names the program started');
    check(await page.evaluate(() => document.activeElement.id === 'keys'), 'the screen has the keyboard focus');
    await typeUkrainian(cdp, 'Шевченкоо');
    await page.keyboard.press('Backspace');
    await waitMirror(page, 'Шевченко');
    const typed = await mirror(page);
    check(/ВАШЕ ПРIЗВИЩЕ\s+Шевченко\s*$/m.test(typed), 'the Cyrillic surname is typed and Backspace erases');
    await page.keyboard.press('Enter');
    await waitMirror(page, '2004-2005');

    // The blue title page, and a blinking cell in both phases: some pixel
    // shows red (the blinking text) at one moment and blue at another.
    const [w, h] = await canvasSize(page);
    check(w === 720 && h === 400, `the text screen is 720x400 (${w}x${h})`);
    const blue = await page.evaluate(() => {
      const d = window.urok.source.getContext('2d').getImageData(0, 0, 720, 400).data;
      let n = 0;
      for (let i = 0; i < d.length; i += 4) if (d[i] === 0 && d[i + 1] === 0 && d[i + 2] === 0xAA) ++n;
      return n / (d.length / 4);
    });
    check(blue > 0.5, `the title page is blue (${(blue * 100).toFixed(0)} % of the pixels)`);
    // The blinking line is written just before the page waits for Enter.
    await waitMirror(page, 'Для продовження натиснiть');
    const resumesBefore = await page.evaluate(() => window.urok.resumes);
    const paintsBefore = await page.evaluate(() => window.urok.paints);
    const phases = await seenPhases(page, 10, 120);
    check(phases.both > 50, `blinking red text shows in both phases (${phases.both} pixels red, then blue)`);
    // The page draws the blink and the cursor itself: the program, waiting for
    // a key, stays suspended through several changes of phase.
    const resumed = await page.evaluate(() => window.urok.resumes) - resumesBefore;
    check(resumed === 0, `the program waiting for a key is not resumed for the blink and the cursor (${resumed} times)`);
    const painted = await page.evaluate(() => window.urok.paints) - paintsBefore;
    check(painted === 0, `nor is the canvas drawn again for them (${painted} times)`);

    await page.keyboard.press('Enter');
    await waitMirror(page, 'Введiть номер вiдповiдi');
    for (const a of config.answers) {
      await page.keyboard.press(String(a));
      await page.keyboard.press('Enter');
    }
    await waitMirror(page, 'Результат тестування', 30000);
    const result = await mirror(page);
    const score = (t) => (/Правильних вiдповiдей\s+-\s+(\d+)\s+([\d.]+) %/.exec(t) || []).slice(1).join(' ');
    const mark = (t) => (/Оцiнка -\s+(\d+)/.exec(t) || [])[1];
    const native = config.infotest;
    check(score(result) !== '' && score(result) === score(native), `score as the native program: ${score(result)} (native ${score(native)})`);
    check(mark(result) !== undefined && mark(result) === mark(native), `mark as the native program: ${mark(result)} (native ${mark(native)})`);
    await page.keyboard.press('Enter');
    const code = await waitEnd(page);
    check(code === 0, `infotest_a ends with 0 (${code})`);
    check(trimScreen(await mirror(page)) === trimScreen(native), 'the last screen is the native program\'s, character for character');
    check(await page.$eval('#back', (b) => !b.hidden), 'a button leads back to the list');
    await page.click('#back');
    await page.waitForSelector('a[data-program=pedtest]', { visible: true });
    check(!page.url().includes('program='), 'back at the list');
    await page.close();
  }

  // ---- long text at once: a pasted 40-letter surname with its Enter, and
  // all 36 answers on one line inserted as a phone's keyboard does ----
  {
    const { page, cdp } = await openPage();
    await page.goto(`${config.url}?program=infotest_a&fast=1`, { waitUntil: 'load' });
    await waitMirror(page, 'ВАШЕ ПРIЗВИЩЕ');
    await page.focus('#keys');
    const surname = 'ШевченкоКоваленкоБондаренкоТкаченкоМельн';
    await page.evaluate((text) => {
      const data = new DataTransfer();
      data.setData('text/plain', text);
      document.getElementById('keys').dispatchEvent(
          new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    }, surname + '\n');
    const bytes = Buffer.byteLength(surname + '\n');
    const title = await waitMirror(page, 'Для продовження', 10000).then(() => true, () => false);
    check(title, `a pasted ${[...surname].length}-letter surname with its Enter (${bytes} bytes) leads on to the title page`);
    if (title) {
      await page.keyboard.press('Enter');
      await waitMirror(page, 'Введiть номер вiдповiдi');
      const answers = '1 '.repeat(36);
      await cdp.send('Input.insertText', { text: answers });
      await page.keyboard.press('Enter');
      const result = await waitMirror(page, 'Результат тестування', 10000).then(() => true, () => false);
      check(result, `all 36 answers inserted on one line (${answers.length} bytes) reach the result screen`);
      const screen = await mirror(page);
      check(result && screen.split('\n').some((row) => row.trim() === surname),
          'the result screen shows the whole pasted surname');
      check(/Всього запитань\s+-\s+36/.test(screen), 'the result counts 36 questions');
    }
    await page.close();
  }

  // ---- ticketdraw as a file, with a fixed seed ----
  {
    const { page, cdp } = await openPage();
    await page.goto(fileUrl(`?program=ticketdraw&fast=1&seed=${config.seed}`), { waitUntil: 'load' });
    await page.waitForFunction(() => window.urok.source.width === 640, { timeout: 20000 });
    const [w, h] = await canvasSize(page);
    check(w === 640 && h === 480, `ticketdraw's title screen is graphics, 640x480 (${w}x${h})`);
    await page.keyboard.press('Enter');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.urok.source.width === 720, { timeout: 20000 });
    check(true, 'back to the 720x400 text screen after the title screens');
    await typeUkrainian(cdp, 'Петренко');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Enter');
    await waitMirror(page, 'Ваш номер');
    await page.keyboard.press('Enter');
    await page.keyboard.press('n');
    await page.keyboard.press('Enter');
    const code = await waitEnd(page);
    const ticket = (t) => (/Ваш номер бiлета\s+(\d+)/.exec(t) || [])[1];
    const screen = await mirror(page);
    check(ticket(screen) !== undefined && ticket(screen) === ticket(config.ticket),
      `seed ${config.seed} draws ticket ${ticket(screen)} as the native program does (${ticket(config.ticket)})`);
    check(code === 0 && trimScreen(screen) === trimScreen(config.ticket), `ticketdraw ends with 0 (${code}) on the native last screen`);
    await page.close();
  }

  // ---- pcpicture and rings, their pictures against the native shots ----
  {
    const { page } = await openPage();
    await page.goto(fileUrl('?program=pcpicture'), { waitUntil: 'load' });
    const code = await waitEnd(page);
    check(code === 0, `pcpicture ends with 0 (${code})`);
    check(await sameAsPng(page, config.pcpicture_png) === 'same', 'pcpicture\'s picture stays, pixel for pixel the native shot');
    check(String(await pixel(page, 150, 200)) === '255,255,85', 'the monitor\'s yellow edge is there');

    await page.goto(fileUrl('?program=rings'), { waitUntil: 'load' });
    await page.waitForFunction(() => window.urok.source.width === 640, { timeout: 20000 });
    check(await sameAsPng(page, config.rings_png) === 'same', 'rings\' circles, pixel for pixel the native shot');
    check(await page.evaluate(() => window.urok.phase) === 'running', 'rings waits for Enter');
    await page.keyboard.press('Enter');
    check(await waitEnd(page) === 0, 'rings ends on Enter');
    await page.close();
  }

  // ---- Ctrl-Break: the Stop button and Ctrl+C; a phone-sized screen ----
  {
    const { page } = await openPage(375, 667);
    await page.goto(`${config.url}?program=infotest_b`, { waitUntil: 'load' });
    await waitMirror(page, 'ВАШЕ ПРIЗВИЩЕ');
    const fits = await page.evaluate(() => ({
      canvas: document.getElementById('screen').getBoundingClientRect().width,
      overflow: document.documentElement.scrollWidth - window.innerWidth,
    }));
    check(fits.canvas <= 375 && fits.canvas > 300 && fits.overflow <= 0, `the screen scales down to a phone (${fits.canvas} px wide)`);
    await page.click('#stop');
    check(await waitEnd(page) === 255, 'the Stop button is Ctrl-Break: exit code 255');
    check((await mirror(page)).includes('^C'), 'Ctrl-Break shows ^C');

    await page.goto(`${config.url}?program=pedtest`, { waitUntil: 'load' });
    await page.waitForFunction(() => window.urok.phase === 'running');
    await page.focus('#keys');
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyC');
    await page.keyboard.up('Control');
    check(await waitEnd(page) === 255, 'Ctrl+C on the screen is Ctrl-Break');
    await page.close();
  }

  check(problems.length === 0, `no console errors (${problems.join('; ')})`);
  check(foreign.length === 0, `nothing fetched from elsewhere (${foreign.join(' ')})`);
});
