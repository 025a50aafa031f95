// The screen's twin in headless Chromium, on a phone-sized touch screen: a
// whole infotest_a run answered by tapping the twin (the surname and Enter in
// its line, each answer a tap on an option) ending on the native program's
// last screen; readable Ukrainian in the twin (Cyrillic і, headings closed
// up, question 19 numbered); a live region that speaks each question and the
// result once and nothing for each key; pedtest's notions; ticketdraw's
// ticket spoken once, not each rolling number; the pictures described.
//
//   node twin_check.mjs CONFIG.json   (the config browser_test.sh writes)
import { config, check, trimScreen, axe, launchChromium, runChecks } from './harness.mjs';


const browser = await launchChromium('browser tests');
const problems = [];

// A phone: 375x667, touch, twice the pixels.
async function openPhone(url) {
  const page = await browser.newPage();
  page.on('console', (m) => { if (m.type() === 'error') problems.push(`console error: ${m.text()}`); });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  await page.setViewport({ width: 375, height: 667, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  // Every text the live region is given, as it is given.
  await page.evaluateOnNewDocument(() => {
    window.spoken = [];
    document.addEventListener('DOMContentLoaded', () => {
      const news = document.getElementById('twin-news');
      new MutationObserver(() => {
        if (news.textContent) window.spoken.push(news.textContent);
      }).observe(news, { childList: true, subtree: true, characterData: true });
    });
  });
  await page.goto(url, { waitUntil: 'load' });
  return page;
}

const mirror = (page) => page.$eval('#mirror', (m) => [...m.children].map((d) => d.textContent).join('\n'));
const twinText = (page) => page.$eval('#twin', (t) => t.innerText);
const heading = (page) => page.$eval('#twin-heading', (h) => h.textContent);
const spoken = (page) => page.evaluate(() => window.spoken.slice());
const waitEnd = (page, timeout = 20000) =>
  page.waitForFunction(() => window.urok.phase === 'ended', { timeout }).then(() => page.evaluate(() => window.urok.code));
async function waitHeading(page, text, timeout = 20000) {
  await page.waitForFunction((t) => document.getElementById('twin-heading')?.textContent === t, { timeout }, text);
}
async function waitTwin(page, text, timeout = 20000) {
  await page.waitForFunction((t) => document.getElementById('twin')?.innerText.includes(t), { timeout }, text);
}
// Letters used as the Ukrainian і: a Latin i or I beside a Cyrillic letter.
const latinI = (text) => /[\u0400-\u04ff][iI]|[iI][\u0400-\u04ff]/.test(text);
// A letter-spaced word as the old screens write them.
const spaced = (text) => /(?:^|\s)(?:[\p{L}] {1,2}){3,}[\p{L}](?:\s|$)/u.test(text);

await runChecks(browser, 'twin', async () => {
  // ---- infotest_a answered by tapping the twin ----
  {
    const page = await openPhone(`${config.url}?program=infotest_a&fast=1`);
    await waitTwin(page, 'ВАШЕ ПРІЗВИЩЕ');
    check(await page.$eval('#mirror', (m) => m.getAttribute('aria-hidden') === 'true' && !m.hasAttribute('aria-live')),
      'during a test the plain screen copy is hidden from screen readers and not live');
    await page.tap('#twin-field');
    await page.keyboard.type('Шевченко');
    await page.tap('.twin-line button');
    await waitHeading(page, 'Контрольний тест I семестр 2004-2005 н/р ІНФОРМАТИКА');
    check(true, 'the surname typed in the twin\'s line leads on to the title, read as Ukrainian');
    await waitTwin(page, 'Для продовження натисніть <Enter>');
    await page.tap('.twin-line button');

    const seen = [];
    for (let n = 1; n <= config.answers.length; ++n) {
      await waitHeading(page, `Питання ${n} з 36`);
      // The options are the new question's once its buttons are there.
      await page.waitForSelector('.twin-options button:not([disabled])');
      const shown = await page.evaluate(() => ({
        text: document.querySelector('.twin-text').textContent,
        options: [...document.querySelectorAll('.twin-options button')].map((b) => [b.dataset.number, b.textContent]),
      }));
      seen.push({ n, ...shown });
      if (n === 1) {
        // Layout on the phone: the canvas above the twin, nothing wider than
        // the screen, letters of 16 CSS px or more, options big enough to tap.
        const layout = await page.evaluate(() => {
          const canvas = document.getElementById('screen').getBoundingClientRect();
          const twin = document.getElementById('twin').getBoundingClientRect();
          const sizes = [...document.querySelectorAll('#twin p, #twin button, #twin h2, #twin input')]
            .filter((e) => e.offsetParent).map((e) => parseFloat(getComputedStyle(e).fontSize));
          const buttons = [...document.querySelectorAll('.twin-options button')].map((b) => b.getBoundingClientRect());
          return {
            above: canvas.bottom <= twin.top + 1, overflow: document.documentElement.scrollWidth - window.innerWidth,
            smallest: Math.min(...sizes), lowest: Math.min(...buttons.map((b) => b.height)),
            narrowest: Math.min(...buttons.map((b) => b.width)),
          };
        });
        check(layout.above, 'the canvas stands above the twin');
        check(layout.overflow <= 0, `the twin's text reflows to the phone's width (overflow ${layout.overflow} px)`);
        check(layout.smallest >= 16, `the twin's letters are 16 CSS px or more (smallest ${layout.smallest})`);
        check(layout.lowest >= 44 && layout.narrowest > 300,
          `the options are buttons big enough to tap (${Math.round(layout.narrowest)}x${Math.round(layout.lowest)} px)`);
        // Keys typed on the screen and erased again: the prompt is not
        // spoken again for each of them, and the twin shows the line typed.
        await page.waitForFunction(() => window.spoken.some((t) => t.startsWith('Питання 1 з 36')));
        const before = (await spoken(page)).length;
        await page.focus('#keys');
        await page.keyboard.press('3');
        await page.keyboard.press('2');
        const echo = await page.$eval('#twin-typed-value', (e) => e.textContent);
        await page.keyboard.press('Backspace');
        await page.keyboard.press('Backspace');
        await new Promise((r) => setTimeout(r, 300));
        const after = await spoken(page);
        check(after.length === before, `four keys at the answer prompt are not announced (${after.slice(before).join(' | ')})`);
        check(echo === '32', `the twin shows the line typed so far (${echo})`);
        const found = await axe(page);
        check(found.length === 0, `axe: no violations on a question in the twin${found.length ? ': ' + found.join('; ') : ''}`);
      }
      if (n === 19) {
        const screen = await mirror(page);
        check(/П  и  т  а  н  н  я/.test(screen) || !/Питання/.test(screen),
          'the canvas keeps the old letter-spaced screen (its text copy unchanged)');
      }
      if (n === 2) {
        // The focus on the twin (where the last tap left it): no notice over
        // the screen, and keys typed there go to the program.
        await page.focus('#twin-heading');
        check(await page.$eval('#focus-notice', (e) => e.hidden), 'no focus notice over the screen while the focus is in the twin');
        await page.keyboard.press(String(config.answers[n - 1]));
        await page.keyboard.press('Enter');
        continue;
      }
      await page.tap(`.twin-options button[data-number="${config.answers[n - 1]}"]`);
    }
    check(seen.length === 36 && seen[18].n === 19, 'question 19 has its number in the twin: "Питання 19 з 36"');
    const allText = seen.map((q) => [q.text, ...q.options.map((o) => o[1])].join('\n')).join('\n');
    check(!latinI(allText), 'the questions and options have the Cyrillic і, no Latin i beside Cyrillic letters');
    check(!spaced(allText), 'no letter-spaced words in the questions and options');
    check(seen.every((q) => q.text.trim() !== '' && q.options.length === 4 &&
        q.options.every(([num, text], k) => num === String(k + 1) && text.trim().startsWith(`${k + 1}.`))),
      'every question has its text and four numbered options');

    await page.waitForSelector('.twin-result:not([hidden])', { timeout: 30000 });
    const table = await page.$$eval('.twin-result tr', (rows) => rows.map((r) => [r.cells[0].textContent, r.cells[1].textContent]));
    const foundOnResult = await axe(page);
    check(foundOnResult.length === 0,
      `axe: no violations on the twin's result${foundOnResult.length ? ': ' + foundOnResult.join('; ') : ''}`);
    const cell = (label) => (table.find(([l]) => l === label) || [])[1];
    const native = config.infotest;
    const nativeScore = /Правильних вiдповiдей\s+-\s+(\d+)\s+([\d.]+) %/.exec(native) || [];
    const nativeMark = (/Оцiнка -\s+(.+?)\s*$/m.exec(native) || [])[1];
    check(cell('Всього запитань') === '36', `the result table: 36 questions asked (${cell('Всього запитань')})`);
    check(cell('Правильних відповідей') === nativeScore[1] && cell('Відсоток') === `${nativeScore[2]} %`,
      `the result table as the native program: ${cell('Правильних відповідей')}, ${cell('Відсоток')} ` +
      `(native ${nativeScore[1]}, ${nativeScore[2]} %)`);
    check(nativeMark !== undefined && cell('Оцінка') === nativeMark.replace(/i/g, 'і').replace(/\s+/g, ' '),
      `the mark as the native program's: ${cell('Оцінка')} (native ${nativeMark})`);
    await page.tap('.twin-line button');
    check(await waitEnd(page) === 0, 'the last Enter from the twin ends infotest_a with 0');
    check(trimScreen(await mirror(page)) === trimScreen(native),
      'tapping the twin leaves the native program\'s last screen, character for character');

    const said = await spoken(page);
    const questions = said.filter((s) => /^Питання \d+ з 36\. /.test(s));
    check(questions.length === 36 && questions[18].startsWith('Питання 19 з 36. '),
      `the live region speaks each of the 36 questions once (${questions.length})`);
    check(said.filter((s) => s.startsWith('Результат')).length === 1 &&
        said.some((s) => s.includes(`правильних відповідей ${nativeScore[1]} з 36`)),
      `the live region speaks the result once (${said.filter((s) => s.startsWith('Результат')).join(' | ')})`);
    check(said.filter((s) => s === 'ВАШЕ ПРІЗВИЩЕ').length === 1, 'the surname prompt is spoken once');
    check(said.includes('Контрольний тест I семестр 2004-2005 н/р ІНФОРМАТИКА. Для продовження натисніть <Enter>'),
      'the title page is spoken as its title and its prompt together');
    check(!said.some((s) => latinI(s) || spaced(s)), 'nothing spoken has a Latin i or a letter-spaced word');
    await page.close();
  }

  // ---- pedtest: options from its free option areas, the notions' table ----
  {
    const page = await openPhone(`${config.url}?program=pedtest&fast=1`);
    await waitHeading(page, 'Порівняльний аналіз понять');
    await page.tap('.twin-line button');
    for (let n = 1; n <= 21; ++n) {
      await waitHeading(page, `Питання ${n} з 21`);
      await page.waitForSelector('.twin-options button:not([disabled])');
      const numbers = await page.$$eval('.twin-options button', (bs) => bs.map((b) => b.dataset.number).join(' '));
      if (numbers.split(' ').length < 3 || !numbers.startsWith('1 2 3')) check(false, `pedtest question ${n} options ${numbers}`);
      await page.tap('.twin-options button[data-number="1"]');
    }
    await page.waitForSelector('.twin-result:not([hidden])', { timeout: 30000 });
    const labels = await page.$$eval('.twin-result th', (ths) => ths.map((t) => t.textContent));
    check(['Дидактика', 'Методика', 'Технологія'].every((l) => labels.includes(l)),
      `pedtest's result table has its three notions (${labels.join(', ')})`);
    check(await page.$eval('.twin-result', (t) => /Всього запитань\s*21/.test(t.innerText)), 'pedtest asks 21 questions');
    await page.tap('.twin-line button');
    check(await waitEnd(page) === 0, 'pedtest answered in the twin ends with 0');
    await page.close();
  }

  // ---- ticketdraw: the ticket spoken once; the pictures described ----
  {
    const page = await openPhone(`${config.url}?program=ticketdraw&fast=1&seed=${config.seed}`);
    check(await waitTwin(page, 'Жеребкування').then(() => true, () => false), 'ticketdraw is described in the twin');
    await page.waitForFunction(() => window.urok.source.width === 640, { timeout: 20000 });
    await page.focus('#keys');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.urok.source.width === 720, { timeout: 20000 });
    await page.keyboard.type('Petrenko');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.spoken.some((s) => s.includes('номер білета')), { timeout: 20000 });
    await new Promise((r) => setTimeout(r, 300));
    const ticket = (/Ваш номер бiлета\s+(\d+)/.exec(config.ticket) || [])[1];
    const said = (await spoken(page)).filter((s) => /білета/.test(s));
    check(said.length === 1 && said[0] === `Petrenko: ваш номер білета ${ticket}`,
      `the drawn ticket is spoken once, the native program's number (${said.join(' | ')}; native ${ticket})`);
    await page.keyboard.press('Enter');
    await page.keyboard.press('n');
    await page.keyboard.press('Enter');
    check(await waitEnd(page) === 0, 'ticketdraw ends with 0');
    await page.close();

    for (const [program, words] of [['pcpicture', 'монітор'], ['rings', 'кіл']]) {
      const p = await openPhone(`${config.url}?program=${program}`);
      await waitTwin(p, words).catch(() => {});
      const text = await twinText(p);
      check(text.includes(words), `${program} is described in the twin (${text.split('\n').slice(-1)[0].slice(0, 60)}…)`);
      await p.close();
    }
  }

  check(problems.length === 0, `no console errors (${problems.join('; ')})`);
});
