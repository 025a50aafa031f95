// Opens the urok-results HTML page in headless Chromium and checks what a
// teacher sees: the three tables and the two charts are there, journal texts
// show as text (never as markup), nothing is fetched, the console stays clean,
// nothing runs off the side of the page. Saves a screenshot and an A4 PDF.
//
// The item analysis: one table per program with every item, hardest first,
// flagged rows marked and named, one scatter plot per program and one option
// chart per flagged item.
//
//   node html_check.mjs PAGE.html OUT_DIR EXPECTED_PUPILS EXPECTED_ITEMS ANALYSED_ITEMS FLAGGED_ITEMS PROGRAMS
import puppeteer from 'puppeteer-core';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const [page_file, out_dir, expected_pupils, expected_items, analysed_items, flagged_items, programs] = process.argv.slice(2);
const failures = [];
const check = (ok, what) => { if (!ok) failures.push(what); };

const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-dev-shm-usage'],
});
try {
  const page = await browser.newPage();
  const problems = [];
  page.on('console', (m) => { if (m.type() === 'error' || m.type() === 'warn') problems.push(`console ${m.type()}: ${m.text()}`); });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('requestfailed', (r) => problems.push(`request failed: ${r.url()}`));
  const requests = [];
  page.on('request', (r) => requests.push(r.url()));

  await page.setViewport({ width: 1100, height: 900 });
  const url = pathToFileURL(path.resolve(page_file)).href;
  await page.goto(url, { waitUntil: 'load' });

  const facts = await page.evaluate(() => {
    const rows = (sel) => document.querySelectorAll(`${sel} tbody tr`).length;
    const marks = document.querySelector('svg.marks-chart');
    const items = document.querySelector('svg.items-chart');
    const itemCharts = document.querySelectorAll('svg.items-chart');
    const box = (el) => { const r = el.getBoundingClientRect(); return { w: r.width, h: r.height }; };
    return {
      title: document.title,
      pupils: rows('table.pupils'),
      markRows: rows('table.marks'),
      itemRows: rows('table.items'),
      markBars: marks ? marks.querySelectorAll('rect').length : -1,
      itemBars: document.querySelectorAll('svg.items-chart rect').length,
      itemCharts: itemCharts.length,
      marksBox: marks ? box(marks) : null,
      itemsBox: items ? box(items) : null,
      scripts: document.querySelectorAll('script').length,
      boldInTables: document.querySelectorAll('table b').length,
      surnames: [...document.querySelectorAll('table.pupils tbody tr td:nth-child(2)')].map((td) => td.textContent),
      overflow: document.documentElement.scrollWidth - window.innerWidth,
      analysis: [...document.querySelectorAll('section.item-analysis table.item-analysis')].map((t) => {
        const head = [...t.querySelectorAll('thead th')].map((th) => th.textContent);
        const col = (name) => head.indexOf(name);
        return [...t.querySelectorAll('tbody tr')].map((tr) => {
          const cells = [...tr.querySelectorAll('td')].map((td) => td.textContent);
          return {
            flaggedClass: tr.classList.contains('flagged'),
            flags: cells[col('Позначки')],
            facility: Number(cells[col('Легкість')]),
            discrimination: cells[col('Розрізн.')],
            shares: ['1', '2', '3', '4', 'інше'].map((n) => Number(cells[col(n)])),
            flagColour: getComputedStyle(tr.querySelector('td.flags')).color,
          };
        });
      }),
      scatters: document.querySelectorAll('section.item-analysis svg.items-scatter').length,
      scatterBox: (() => { const s = document.querySelector('svg.items-scatter'); return s ? box(s) : null; })(),
      optionCharts: document.querySelectorAll('section.item-analysis svg.options-chart').length,
      testTables: document.querySelectorAll('section.item-analysis table.test-figures').length,
      warnings: [...document.querySelectorAll('section.item-analysis p.warning')].map((p) => p.textContent),
      analysisText: document.querySelector('section.item-analysis')?.textContent ?? '',
    };
  });
  check(facts.title === 'Результати тестування', `title: ${facts.title}`);
  check(facts.pupils === Number(expected_pupils), `pupil rows: ${facts.pupils}, expected ${expected_pupils}`);
  check(facts.markRows === 13, `mark rows: ${facts.markRows}`);
  check(facts.itemRows === Number(expected_items), `item rows: ${facts.itemRows}, expected ${expected_items}`);
  check(facts.markBars === 13, `mark chart bars: ${facts.markBars}`);
  check(facts.itemBars === Number(expected_items), `item chart bars: ${facts.itemBars}`);
  check(facts.itemCharts === Math.ceil(Number(expected_items) / 30), `item charts: ${facts.itemCharts}`);
  check(facts.marksBox && facts.marksBox.w > 300 && facts.marksBox.h > 100, `mark chart size: ${JSON.stringify(facts.marksBox)}`);
  check(facts.itemsBox && facts.itemsBox.w > 300 && facts.itemsBox.h > 100, `item chart size: ${JSON.stringify(facts.itemsBox)}`);
  check(facts.scripts === 0, 'the page holds a script');
  const rows = facts.analysis.flat();
  check(facts.analysis.length === Number(programs), `item analysis tables: ${facts.analysis.length}, expected ${programs}`);
  check(rows.length === Number(analysed_items), `item analysis rows: ${rows.length}, expected ${analysed_items}`);
  check(rows.filter((r) => r.flaggedClass).length === Number(flagged_items), `flagged rows: ${rows.filter((r) => r.flaggedClass).length}, expected ${flagged_items}`);
  check(rows.every((r) => r.flaggedClass === (r.flags.trim() !== '')), 'a row is marked flagged without flags, or the other way round');
  check(rows.filter((r) => r.flaggedClass).every((r) => r.flagColour !== rows.find((x) => !x.flaggedClass)?.flagColour),
        'flagged rows do not stand out');
  check(facts.analysis.every((t) => t.every((r, i) => i === 0 || t[i - 1].facility <= r.facility)), 'items are not hardest first');
  check(rows.every((r) => Math.abs(r.shares.reduce((a, b) => a + b, 0) - 100) < 0.05), 'option shares do not add up to 100 %');
  check(rows.every((r) => r.discrimination === '' || (Number(r.discrimination) >= -1 && Number(r.discrimination) <= 1)),
        'a discrimination outside -1..1');
  check(!/nan|undefined/i.test(facts.analysisText), 'the item analysis shows nan or undefined');
  check(facts.scatters === Number(programs), `scatter plots: ${facts.scatters}, expected ${programs}`);
  check(facts.scatterBox && facts.scatterBox.w > 300 && facts.scatterBox.h > 100, `scatter size: ${JSON.stringify(facts.scatterBox)}`);
  check(facts.optionCharts === Number(flagged_items), `option charts: ${facts.optionCharts}, expected ${flagged_items}`);
  check(facts.testTables === Number(programs), `test figure tables: ${facts.testTables}`);
  check(facts.warnings.length > 0 && facts.warnings.every((w) => w.includes('показники ще не показові')),
        `few-attempt warnings: ${facts.warnings}`);
  check(facts.boldInTables === 0, 'a surname became markup');
  check(facts.surnames.includes("<b>Ткач</b> & 'Syn'"), `escaped surname not shown as text: ${facts.surnames}`);
  check(facts.surnames.includes('Мельник "Мала", Ганна'), 'surname with quotes and comma not shown');
  check(facts.overflow <= 0, `page wider than the window by ${facts.overflow}px`);
  check(requests.every((u) => u === url), `requests besides the page: ${requests.filter((u) => u !== url)}`);
  check(problems.length === 0, problems.join('; '));

  await page.screenshot({ path: path.join(out_dir, 'report.png'), fullPage: true });

  // Print: A4, the print styles in force, nothing wider than the paper.
  await page.emulateMediaType('print');
  const printOverflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
  await page.setViewport({ width: 703, height: 1000 });  // A4 less the page margins, at 96 dpi
  const a4Overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
  check(printOverflow <= 0 && a4Overflow <= 0, `print layout wider than A4 by ${a4Overflow}px`);
  await page.pdf({ path: path.join(out_dir, 'report.pdf'), format: 'A4', preferCSSPageSize: true, printBackground: true });
} finally {
  await browser.close();
}

if (failures.length) {
  for (const f of failures) console.error(`FAIL: ${f}`);
  process.exit(1);
}
console.log('the HTML report renders in Chromium with its tables and charts and a clean console');
