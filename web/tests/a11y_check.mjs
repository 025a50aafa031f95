// The browser edition for every pupil, in headless Chromium: words composed
// on a phone's keyboard, Tab among the page's controls, the focus ring and the
// notice when the screen has lost the keyboard, the loading line with the keys
// typed meanwhile, the question before leaving a test half done, contrast and
// landmarks checked by axe-core, and a steady screen for reduced motion or by
// the page's switch.
//
//   node a11y_check.mjs CONFIG.json     (the config browser_test.sh writes)
import { config, check, axe, launchChromium, runChecks } from './harness.mjs';


const browser = await launchChromium('accessibility checks');
const problems = [];

async function openPage(width = 1024, height = 768) {
  const page = await browser.newPage();
  page.on('console', (m) => { if (m.type() === 'error') problems.push(`console error: ${m.text()}`); });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  // Leaving a run in progress asks first: the tests always leave.
  page.dialogs = [];
  page.on('dialog', (d) => { page.dialogs.push(d.type()); d.accept(); });
  await page.setViewport({ width, height });
  const cdp = await page.createCDPSession();
  return { page, cdp };
}
const run = (program, extra = '') => `${config.url}?program=${program}&fast=1${extra}`;
const mirror = (page) => page.$eval('#mirror', (m) => [...m.children].map((d) => d.textContent).join('\n'));
const waitMirror = (page, text, timeout = 20000) =>
  page.waitForFunction((t) => document.getElementById('mirror').textContent.includes(t), { timeout }, text);
const waitEnd = (page) => page.waitForFunction(() => window.urok.phase === 'ended', { timeout: 20000 })
  .then(() => page.evaluate(() => window.urok.code));
const surnameRow = async (page) => (await mirror(page)).split('\n').find((l) => l.includes('ВАШЕ ПРIЗВИЩЕ')) || '';
const active = (page) => page.evaluate(() => document.activeElement && document.activeElement.id);

// The screen as it is seen, blink and cursor layers included: a screenshot
// of the canvas's box, as PNG in base64.
const seenScreen = async (page) => {
  const clip = await page.$eval('#screen', (c) => {
    const r = c.getBoundingClientRect();
    return { x: r.left, y: r.top, width: r.width, height: r.height };
  });
  return page.screenshot({ clip, encoding: 'base64', captureBeyondViewport: false });
};
// How many different pictures the screen shows in `shots` looks 120 ms apart
// (the blink period is about 457 ms, the cursor's half that).
async function distinctFrames(page, shots = 9) {
  const seen = new Set();
  for (let i = 0; i < shots; ++i) {
    seen.add(await seenScreen(page));
    await new Promise((r) => setTimeout(r, 120));
  }
  return seen.size;
}
// Red pixels seen (the title page's blinking line in its shown phase).
const redPixels = async (page) => page.evaluate(async (b64) => {
  const img = new Image();
  img.src = 'data:image/png;base64,' + b64;
  await img.decode();
  const c = document.createElement('canvas');
  c.width = img.width;
  c.height = img.height;
  const x = c.getContext('2d');
  x.drawImage(img, 0, 0);
  const d = x.getImageData(0, 0, c.width, c.height).data;
  let n = 0;
  for (let i = 0; i < d.length; i += 4) if (d[i] === 0xAA && d[i + 1] === 0 && d[i + 2] === 0) ++n;
  return n;
}, await seenScreen(page));

// Contrast ratio of two CSS colours as the page computes them.
function luminance(css) {
  const [r, g, b] = css.match(/[\d.]+/g).slice(0, 3).map(Number).map((v) => {
    const c = v / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}
const contrast = (a, b) => {
  const [x, y] = [luminance(a), luminance(b)].sort((p, q) => q - p);
  return (x + 0.05) / (y + 0.05);
};


await runChecks(browser, 'accessibility', async () => {
  // ---- words composed on a phone's keyboard, and a computer's keys, each
  // reaching the program once ----
  {
    const ime = (cdp, text) => cdp.send('Input.imeSetComposition', { text, selectionStart: text.length, selectionEnd: text.length });
    const cases = [
      { what: 'a word composed in pieces, then committed', want: 'Шевченко',
        steps: async (page, cdp) => { await ime(cdp, 'Ше'); await ime(cdp, 'Шевче'); await cdp.send('Input.insertText', { text: 'Шевченко' }); } },
      { what: 'a letter taken back during composing', want: 'Шев',
        steps: async (page, cdp) => { await ime(cdp, 'Шевч'); await ime(cdp, 'Шев'); await cdp.send('Input.insertText', { text: 'Шев' }); } },
      { what: 'two words, each composed and committed', want: 'Олег Панченко',
        steps: async (page, cdp) => {
          await ime(cdp, 'Оле'); await cdp.send('Input.insertText', { text: 'Олег ' });
          await ime(cdp, 'Пан'); await cdp.send('Input.insertText', { text: 'Панченко' });
        } },
      { what: 'a keyboard that only reports input events', want: 'Бондар',
        steps: async (page) => page.evaluate(() => {
          const field = document.getElementById('keys');
          field.value = 'Бондар';
          field.dispatchEvent(new InputEvent('input', { inputType: 'insertText', data: 'Бондар', bubbles: true }));
        }) },
      { what: 'a computer\'s keys', want: 'Koval',
        steps: async (page) => page.keyboard.type('Koval') },
    ];
    const { page, cdp } = await openPage();
    for (const c of cases) {
      await page.goto(run('infotest_a'), { waitUntil: 'load' });
      await waitMirror(page, 'ВАШЕ ПРIЗВИЩЕ');
      await page.focus('#keys');
      await c.steps(page, cdp);
      const got = await page.waitForFunction((w) => document.getElementById('mirror').textContent.includes(w),
        { timeout: 5000 }, c.want).then(() => true, () => false);
      await new Promise((r) => setTimeout(r, 200));  // a second send would show by now
      const row = (await surnameRow(page)).replace(/\s+$/, '');
      const field = await page.$eval('#keys', (f) => f.value);
      check(got && row.endsWith(` ${c.want}`) && !row.includes(c.want + c.want) && field === '',
        `${c.what}: the program gets "${c.want}" once (row "${row.trim()}", field "${field}")`);
    }
    // The composed surname goes on through the test to its result screen.
    await page.goto(run('infotest_a'), { waitUntil: 'load' });
    await waitMirror(page, 'ВАШЕ ПРIЗВИЩЕ');
    await page.focus('#keys');
    await ime(cdp, 'Шевч');
    await cdp.send('Input.insertText', { text: 'Шевченко' });
    await page.keyboard.press('Enter');
    await waitMirror(page, 'Для продовження');
    await page.keyboard.press('Enter');
    await waitMirror(page, 'Введiть номер вiдповiдi');
    await cdp.send('Input.insertText', { text: '1 '.repeat(36) });
    await page.keyboard.press('Enter');
    await waitMirror(page, 'Результат тестування');
    check((await mirror(page)).split('\n').some((l) => l.trim() === 'Шевченко'), 'the composed surname reaches the result screen');
    await page.close();
  }

  // ---- Tab and Shift+Tab move among the controls, during and after a run ----
  {
    const { page } = await openPage();
    await page.goto(run('infotest_a'), { waitUntil: 'load' });
    await waitMirror(page, 'ВАШЕ ПРIЗВИЩЕ');
    const walk = async (key, n) => {
      const ids = [];
      for (let i = 0; i < n; ++i) {
        if (key === 'Shift+Tab') {
          await page.keyboard.down('Shift');
          await page.keyboard.press('Tab');
          await page.keyboard.up('Shift');
        } else {
          await page.keyboard.press('Tab');
        }
        ids.push(await active(page));
      }
      return ids;
    };
    await page.focus('#keys');
    const back = await walk('Shift+Tab', 3);
    check(String(back) === 'steady,fullscreen,stop', `Shift+Tab from the screen: ${back}`);
    const forth = await walk('Tab', 2);
    check(String(forth) === 'fullscreen,steady', `Tab from Stop: ${forth}`);
    check((await walk('Tab', 1))[0] === 'keys', 'Tab reaches the screen again');
    check(!(await surnameRow(page)).includes('\t') && (await page.evaluate(() => window.urok.phase)) === 'running',
      'Tab is not typed into the program');
    await walk('Shift+Tab', 3);
    await page.keyboard.press('Enter');
    check(await waitEnd(page) === 255, 'Stop reached by keyboard and pressed with Enter ends the run (255)');
    await page.focus('#keys');
    const after = await walk('Shift+Tab', 3);
    check(String(after) === 'steady,fullscreen,back', `after the run, Shift+Tab reaches Back: ${after}`);
    await Promise.all([page.waitForNavigation(), page.keyboard.press('Enter')]);
    check(!page.url().includes('program='), 'Back pressed with Enter leads to the list');
    await page.close();
  }

  // ---- the focus ring, the notice without focus, a key or a click to go on ----
  {
    const { page } = await openPage();
    await page.goto(run('infotest_a'), { waitUntil: 'load' });
    await waitMirror(page, 'ВАШЕ ПРIЗВИЩЕ');
    await page.focus('#keys');
    await page.keyboard.type('Koval');
    await page.keyboard.press('Enter');
    await waitMirror(page, 'Для продовження натиснiть');
    const ring = await page.evaluate(() => {
      const s = getComputedStyle(document.getElementById('screen'));
      return { style: s.outlineStyle, width: parseFloat(s.outlineWidth), color: s.outlineColor,
        around: getComputedStyle(document.getElementById('screen-box')).backgroundColor,
        page: getComputedStyle(document.body).backgroundColor };
    });
    const around = ring.around === 'rgba(0, 0, 0, 0)' ? ring.page : ring.around;
    const ratio = contrast(ring.color, around);
    check(ring.style !== 'none' && ring.width >= 2 && ratio >= 3,
      `a focus ring on the focused screen: ${ring.width}px ${ring.style} ${ring.color}, ${ratio.toFixed(1)}:1 against ${around}`);
    check(await page.$eval('#focus-notice', (n) => n.hidden), 'no notice while the screen has the keyboard');
    check(await distinctFrames(page) > 1, 'the focused screen blinks');

    await page.evaluate(() => document.activeElement.blur());
    const notice = await page.$eval('#focus-notice', (n) => ({ shown: !n.hidden && n.getBoundingClientRect().height > 0,
      text: n.textContent, en: n.querySelector('[lang=en]')?.textContent }));
    check(notice.shown && notice.text.includes('Клацніть або натисніть клавішу, щоб друкувати далі') && /Click or press a key/.test(notice.en),
      `the notice over the screen without focus: "${notice.text.trim()}"`);
    const ringGone = await page.$eval('#screen', (c) => getComputedStyle(c).outlineStyle);
    check(ringGone === 'none', 'no focus ring without focus');
    check(await distinctFrames(page) === 1, 'the cursor and the blinking stop without focus');
    await page.keyboard.press('Enter');
    await waitMirror(page, 'Введiть номер вiдповiдi', 5000).catch(() => {});
    check(await active(page) === 'keys' && (await mirror(page)).includes('Введiть номер вiдповiдi'),
      'a key gives the screen its focus back and goes to the program');
    check(await page.$eval('#focus-notice', (n) => n.hidden), 'the notice goes with the focus back');

    await page.evaluate(() => document.activeElement.blur());
    const box = await page.$eval('#screen', (c) => { const r = c.getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; });
    await page.mouse.click(box[0], box[1]);
    check(await active(page) === 'keys' && await page.$eval('#focus-notice', (n) => n.hidden),
      'a click on the screen (through the notice) gives the focus back');
    await page.close();
  }

  // ---- the loading line, and keys typed meanwhile kept for the program ----
  {
    const { page } = await openPage();
    await page.setRequestInterception(true);
    let held = null;
    let release;
    const released = new Promise((r) => { release = r; });
    page.on('request', (r) => {
      if (/\/urok\.[0-9a-f]{12}\.wasm$/.test(r.url())) {  // the module, named by its content
        held = r;
        released.then(() => r.continue());
      } else {
        r.continue();
      }
    });
    await page.goto(run('infotest_a'), { waitUntil: 'domcontentloaded' });
    await page.waitForFunction(() => window.urok && window.urok.phase === 'loading', { timeout: 10000 });
    const line = await page.$eval('#loading', (l) => ({ shown: !l.hidden && l.getBoundingClientRect().height > 0,
      text: l.textContent, role: l.getAttribute('role') }));
    check(held !== null && line.shown && /завантажується/.test(line.text) && /loading/.test(line.text) && line.role === 'status',
      `a loading line while the module loads: "${line.text.trim()}"`);
    check(await page.$eval('#focus-notice', (n) => n.hidden), 'no focus notice over the loading line');
    await page.keyboard.type('Koval');
    await page.keyboard.press('Enter');
    release();
    const on = await waitMirror(page, 'Для продовження', 20000).then(() => true, () => false);
    check(on && await page.$eval('#loading', (l) => l.hidden),
      'the surname and Enter typed while loading reach the program once it runs, and the line goes');
    await page.close();
  }

  // ---- a question before leaving a run in progress, and only then ----
  {
    const cases = [
      { what: 'the list', open: (page) => page.goto(config.url, { waitUntil: 'load' }),
        act: (page) => page.mouse.click(5, 5), asks: false },
      { what: 'a test in progress', open: (page) => page.goto(run('infotest_a'), { waitUntil: 'load' }),
        act: async (page) => { await waitMirror(page, 'ВАШЕ ПРIЗВИЩЕ'); await page.keyboard.type('Ko'); }, asks: true },
      { what: 'a test whose run has ended', open: (page) => page.goto(run('infotest_a'), { waitUntil: 'load' }),
        act: async (page) => { await waitMirror(page, 'ВАШЕ ПРIЗВИЩЕ'); await page.click('#stop'); await waitEnd(page); }, asks: false },
      { what: 'a picture that has ended', open: (page) => page.goto(`${config.url}?program=pcpicture`, { waitUntil: 'load' }),
        act: async (page) => { await waitEnd(page); await page.mouse.click(5, 5); }, asks: false },
    ];
    for (const c of cases) {
      const { page } = await openPage();
      const dialogs = page.dialogs;
      await c.open(page);
      await c.act(page);
      await page.goto('about:blank', { timeout: 10000 });
      const asked = dialogs.includes('beforeunload');
      check(asked === c.asks, `leaving ${c.what} ${c.asks ? 'asks first' : 'asks nothing'} (${dialogs.join(' ') || 'no dialog'})`);
      await page.close();
    }
  }

  // ---- contrast, landmarks, languages: axe-core finds nothing ----
  {
    const { page, cdp } = await openPage();
    const axeOn = async (what) => {
      const v = await axe(page);
      check(v.length === 0, `axe: no violations on ${what}${v.length ? ': ' + v.join('; ') : ''}`);
    };
    await page.goto(config.url, { waitUntil: 'load' });
    await page.waitForSelector('a[data-program]', { visible: true });
    await axeOn('the list');

    await page.goto(run('infotest_a'), { waitUntil: 'load' });
    await waitMirror(page, 'ВАШЕ ПРIЗВИЩЕ');
    const facts = await page.evaluate(() => {
      const main = document.querySelector('main');
      const halves = [...document.querySelectorAll('.toolbar button [lang=en], .switch [lang=en]')];
      return {
        holds: !!main && main.contains(document.getElementById('screen')) && main.contains(document.getElementById('keys')),
        english: ['back', 'stop', 'fullscreen'].every((id) => document.querySelector(`#${id} [lang=en]`)),
        halves: halves.filter((e) => e.closest('button')).map((e) => [e.closest('button').id,
          getComputedStyle(e).color, getComputedStyle(e.closest('button')).backgroundColor]),
      };
    });
    check(facts.holds, 'a main landmark holds the screen and the keys field');
    check(facts.english, 'the English halves of the buttons say lang="en"');
    for (const [id, fg, bg] of facts.halves) {
      const ratio = contrast(fg, bg);
      check(ratio >= 4.5, `the English half of #${id} has ${ratio.toFixed(1)}:1 (${fg} on ${bg})`);
    }
    await axeOn('a running test');

    await page.focus('#keys');
    await page.keyboard.type('Koval');
    await page.keyboard.press('Enter');
    await waitMirror(page, 'Для продовження');
    await page.keyboard.press('Enter');
    await waitMirror(page, 'Введiть номер вiдповiдi');
    await cdp.send('Input.insertText', { text: '1 '.repeat(36) });
    await page.keyboard.press('Enter');
    await waitMirror(page, 'Результат тестування');
    await axeOn('a result screen');

    await page.goto(`${config.url}?program=pcpicture`, { waitUntil: 'load' });
    await waitEnd(page);
    await axeOn('a picture');
    await page.close();
  }

  // ---- steady blinking: reduced motion, and the page's switch ----
  {
    const { page } = await openPage();
    const titlePage = async () => {
      await page.goto(run('infotest_a'), { waitUntil: 'load' });
      await waitMirror(page, 'ВАШЕ ПРIЗВИЩЕ');
      await page.focus('#keys');
      await page.keyboard.type('Koval');
      await page.keyboard.press('Enter');
      await waitMirror(page, 'Для продовження натиснiть');
      await page.focus('#keys');
    };
    await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
    await titlePage();
    const frames = await distinctFrames(page);
    const red = await redPixels(page);
    check(frames === 1 && red > 50,
      `with reduced motion the blinking line is shown steadily (${frames} different pictures, ${red} red pixels)`);
    await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'no-preference' }]);
    check(await distinctFrames(page) > 1, 'without it the screen blinks again');

    await page.click('#steady');
    await page.focus('#keys');
    check(await distinctFrames(page) === 1, 'the "No blinking" switch holds the screen steady');
    await titlePage();
    check(await page.$eval('#steady', (s) => s.checked) && await distinctFrames(page) === 1,
      'the switch is remembered on the next visit');
    await page.click('#steady');
    await page.focus('#keys');
    check(await distinctFrames(page) > 1, 'switched off, the screen blinks again');
    await page.close();
  }

  check(problems.length === 0, `no console errors (${problems.join('; ')})`);
});
