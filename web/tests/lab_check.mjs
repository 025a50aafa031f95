// A lab sitting in headless Chromium: urok-lab on 127.0.0.1 serving its
// built-in page, pupils' pages typing real key events, and the teacher's
// requests made as the teacher's page makes them. Every journal line the
// sitting writes is compared, column for column (but time, host and
// record_id), with the line the native program writes for the same typed
// lines. The sitting goes through:
//   - three pupils at once (two informatics tests and pedtest, whose surname
//     the page asks) through whole tests;
//   - urok-lab killed (SIGKILL) mid-test and started again on the same state:
//     the page keeps the answers given meanwhile, says under the screen that
//     the teacher's computer cannot be reached, and sends them once it can;
//   - a page offline with answers kept, then closed; a new page sends what it
//     kept, the same pupil starts the same test, the teacher lets it go on and
//     the page types the earlier words again without sending them;
//   - pause and resume: an overlay over the screen, keys typed meanwhile lost;
//   - requests claiming a mark of 12, which the sitting does not take;
//   - the same test again after a finished one: refused, or a fresh attempt;
//   - the sitting ended by the teacher mid-test.
//
//   node lab_check.mjs CONFIG.json
// CONFIG: { chromium, site, bin, work }
import puppeteer from 'puppeteer-core';
import fs from 'node:fs';
import path from 'node:path';
import { spawn, spawnSync } from 'node:child_process';

const config = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const failures = [];
const check = (ok, what) => {
  if (!ok) failures.push(what);
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
};
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const stateDir = path.join(config.work, 'state');
const journalFile = path.join(config.work, 'journal.csv');

// ---- the journal: CSV as the journal writes it ----
function parseCsv(text) {
  const rows = [];
  let row = [];
  let field = '';
  let quoted = false;
  for (let i = 0; i < text.length; ++i) {
    const c = text[i];
    if (quoted) {
      if (c === '"' && text[i + 1] === '"') { field += '"'; ++i; } else if (c === '"') quoted = false;
      else field += c;
    } else if (c === '"') quoted = true;
    else if (c === ',') { row.push(field); field = ''; }
    else if (c === '\n') { row.push(field.replace(/\r$/, '')); rows.push(row); row = []; field = ''; }
    else field += c;
  }
  if (field !== '' || row.length) { row.push(field); rows.push(row); }
  return rows;
}
function readJournal(file) {
  if (!fs.existsSync(file)) return [];
  const rows = parseCsv(fs.readFileSync(file, 'utf8').replace(/^\uFEFF/, ''));
  const [header, ...lines] = rows;
  return lines.filter((l) => l.length > 1).map((l) => Object.fromEntries(header.map((name, i) => [name, l[i] ?? ''])));
}
const compared = ['program', 'school_year', 'surname', 'status', 'asked', 'correct', 'percent', 'mark', 'didactics',
  'methodology', 'technology', 'answers', 'ticket'];
const differences = (got, want) => compared.filter((c) => got[c] !== want[c]).map((c) => `${c}: "${got[c]}", native "${want[c]}"`);

// ---- what the pupils type: one word a question, some with blanks around,
// some no number, now and then an empty line first ----
function linesFor(seed, questions = 60) {
  const choices = ['1', '2', '3', '4', ' 2 ', 'abc', '7', '03', '0', '12', '3', '1'];
  let x = seed;
  const out = [];
  for (let q = 1; q <= questions; ++q) {
    x = (x * 1103515245 + 12345) % 2147483648;
    out.push({ before: q % 7 === 3 ? 1 : 0, word: choices[x % choices.length] });
  }
  return out;
}
const typedLines = (answers) => answers.flatMap((a) => [...Array(a.before).fill(''), a.word]);

// The native program's journal line for the same typed lines (its dump
// display reads them from standard input); `ends` leaves the input at the
// last answer, which interrupts the test there.
let nativeRuns = 0;
function native(program, surname, answers, ends = false) {
  const results = path.join(config.work, `native-${++nativeRuns}.csv`);
  const opening = program === 'pedtest' ? [''] : [surname, ''];
  const input = [...opening, ...typedLines(answers), ...(ends ? [] : ['', ''])].join('\n') + '\n';
  spawnSync(path.join(config.bin, program), [], {
    input, env: { ...process.env, UROK_TEXT: 'dump', UROK_FAST: '1', UROK_RESULTS: results }, stdio: ['pipe', 'ignore', 'pipe'],
  });
  const [record] = readJournal(results);
  return record;
}

// ---- urok-lab ----
let server = null;
let port = 0;
async function startServer() {
  const env = { ...process.env };
  delete env.DISPLAY;  // no browser opened for the teacher
  delete env.WAYLAND_DISPLAY;
  const child = spawn(path.join(config.bin, 'urok-lab'),
    ['--bind', '127.0.0.1', '--port', String(port), '--state', stateDir, '--journal', journalFile],
    { env, stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '';
  child.stdout.on('data', (d) => { out += d; });
  child.stderr.on('data', (d) => { out += d; });
  child.ended = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  for (let i = 0; i < 100; ++i) {
    const m = /listening on 127\.0\.0\.1:(\d+)/.exec(out);
    if (m) {
      port = Number(m[1]);
      server = child;
      return;
    }
    if (child.exitCode !== null) break;
    await sleep(100);
  }
  child.kill('SIGKILL');
  throw new Error(`urok-lab did not start: ${out}`);
}
const url = () => `http://127.0.0.1:${port}/`;
const token = () => fs.readFileSync(path.join(stateDir, 'token'), 'utf8').trim();
async function teacher(route) {
  const r = await fetch(url() + route, { method: 'POST', headers: { 'X-Urok-Token': token() } });
  return r.status;
}
async function waitJournal(id, timeout = 15000) {
  for (let waited = 0; waited < timeout; waited += 200) {
    const record = readJournal(journalFile).find((r) => r.record_id === id);
    if (record) return record;
    await sleep(200);
  }
  return null;
}

// ---- the pupils' pages, each in a browser context of its own (a computer
// of its own: its own storage) ----
let browser;
const pageErrors = [];
async function newPupil(context) {
  const page = await context.newPage();
  page.on('pageerror', (e) => pageErrors.push(`page error: ${e.message}`));
  await page.setViewport({ width: 1024, height: 768 });
  return page;
}
const mirror = (page) => page.$eval('#mirror', (m) => [...m.children].map((d) => d.textContent).join('\n'));
const waitMirror = (page, text, timeout = 20000) =>
  page.waitForFunction((t) => document.getElementById('mirror').textContent.includes(t), { timeout }, text);
const lab = (page) => page.evaluate(() => window.urok.lab);
// Waits until `test` holds of the page's lab state; on a timeout the error
// says what the page showed.
async function waitLab(page, test, arg, timeout = 20000) {
  try {
    await page.waitForFunction(new Function('arg', `const lab = window.urok.lab; return !!lab && (${test});`),
      { timeout, polling: 50 }, arg);
  } catch (err) {
    const shown = await page.evaluate(() => JSON.stringify(window.urok.lab)).catch(() => '?');
    const screen = await mirror(page).catch(() => '?');
    throw new Error(`waiting for ${test}: ${err.message}\nlab: ${shown}\nscreen:\n${screen}`);
  }
}
const questionShown = (text) => Number((/П  и  т  а  н  н  я   - (\d+)/.exec(text) || [])[1] || 0);

// Opens `program` in the page, gives the surname and, once the sitting has
// given a fresh attempt, passes the title page with Enter.
async function begin(page, program, surname) {
  await page.goto(`${url()}?program=${program}&fast=1`, { waitUntil: 'load' });
  if (program === 'pedtest') {
    await page.waitForSelector('#surname', { visible: true });
    await page.type('#surname', surname);
    await page.keyboard.press('Enter');
  } else {
    await waitMirror(page, 'ВАШЕ ПРIЗВИЩЕ');
    await page.keyboard.type(surname);
    await page.keyboard.press('Enter');
  }
  await waitLab(page, '!lab.deciding');
  await waitMirror(page, 'Для продовження');
  await page.keyboard.press('Enter');
}
async function typeAnswers(page, answers) {
  for (const a of answers) {
    for (let i = 0; i < a.before; ++i) await page.keyboard.press('Enter');
    await page.keyboard.type(a.word);
    await page.keyboard.press('Enter');
  }
}
// The result screen, then Enter: the program's end.
async function finish(page) {
  await waitLab(page, 'lab.finished && lab.completed');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.urok.phase === 'ended', { timeout: 20000 });
}
// The question count a test asks, from the native program's line.
const asked = (record) => Number(record.asked);

async function sameAsNative(name, attempt, program, surname, answers, ends = false) {
  const want = native(program, program === 'pedtest' ? '' : surname, answers, ends);
  if (program === 'pedtest') want.surname = surname;  // the page asked it
  const got = await waitJournal(attempt);
  check(got !== null, `${name}: the journal has the attempt, its record_id the attempt's id`);
  if (!got) return;
  const diff = differences(got, want);
  check(diff.length === 0, `${name}: the journal line is the native program's (${diff.join('; ') || `${got.asked} asked, mark ${got.mark || '-'}`})`);
}

try {
  try {
    browser = await puppeteer.launch({
      executablePath: config.chromium,
      headless: true,
      userDataDir: path.join(config.work, 'profile'),
      args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
        '--disable-component-update', '--disable-sync', '--disable-dev-shm-usage'],
    });
  } catch (err) {
    console.log(`Chromium cannot start here (${err.message.split('\n')[0]}): lab browser tests skipped`);
    process.exit(77);
  }
  await startServer();
  // The page urok-lab serves is the site built next to it, its files named
  // by their content and kept by the browser; index.html asked about each
  // time, 304 while unchanged.
  const labScript = fs.readdirSync(config.site).find((f) => /^lab\.[0-9a-f]{12}\.js$/.test(f));
  const servedScript = await fetch(url() + labScript).catch(() => null);
  const served = servedScript ? await servedScript.text() : '';
  check(served === fs.readFileSync(path.join(config.site, labScript), 'utf8'),
    'urok-lab serves the site that was built (configure with -DUROK_WEB_SITE=<site>)');
  check(servedScript && servedScript.headers.get('cache-control') === 'public, max-age=31536000, immutable',
    `a file named by its content is kept a year (${servedScript && servedScript.headers.get('cache-control')})`);
  const index = await fetch(url());
  const tag = index.headers.get('etag');
  check(index.headers.get('cache-control') === 'no-cache' && tag, `index.html is asked about each time (${index.headers.get('cache-control')}, ${tag})`);
  const again = await fetch(url(), { headers: { 'If-None-Match': tag } });
  check(again.status === 304, `unchanged, index.html is not sent again (${again.status})`);

  // ---- the landing page: only the sitting's programs ----
  {
    const context = await browser.createBrowserContext();
    const page = await newPupil(context);
    await page.goto(url(), { waitUntil: 'load' });
    await page.waitForFunction(() => window.urok.lab_mode !== undefined);
    const listed = await page.$$eval('a[data-program]', (as) => as.map((a) => a.dataset.program));
    const given = (await (await fetch(url() + 'api/lab')).json()).programs.map((p) => p.name);
    check(await page.evaluate(() => window.urok.lab_mode === true), 'the page served by urok-lab is in lab mode');
    check(listed.join(' ') === given.join(' ') && !listed.includes('ticketdraw'),
      `the list shows the sitting's programs only (${listed.join(' ')})`);
    await context.close();
  }

  // ---- three pupils at once, whole tests ----
  {
    const pupils = [
      { program: 'infotest_a', surname: 'Коваленко', answers: linesFor(11) },
      { program: 'infotest_b', surname: 'Шевчук', answers: linesFor(22) },
      { program: 'pedtest', surname: 'Бондар', answers: linesFor(33) },
    ];
    for (const p of pupils) p.count = asked(native(p.program, p.surname, p.answers));
    await Promise.all(pupils.map(async (p) => {
      const context = await browser.createBrowserContext();
      const page = await newPupil(context);
      await begin(page, p.program, p.surname);
      p.attempt = (await lab(page)).attempt;
      await typeAnswers(page, p.answers.slice(0, p.count));
      await finish(page);
      p.acknowledged = await page.waitForFunction(() => window.urok.lab.pending === 0).then(() => lab(page));
      await context.close();
    }));
    for (const p of pupils) {
      check(p.acknowledged.acknowledged === p.count && p.acknowledged.rejected.length === 0,
        `${p.program}: all ${p.count} answers acknowledged (${p.acknowledged.acknowledged}), none refused`);
      await sameAsNative(`${p.program} with others at once`, p.attempt, p.program, p.surname, p.answers);
    }
  }

  // ---- urok-lab killed mid-test and started again ----
  {
    const answers = linesFor(44);
    const count = asked(native('infotest_a', 'Ткаченко', answers));
    const context = await browser.createBrowserContext();
    const page = await newPupil(context);
    await begin(page, 'infotest_a', 'Ткаченко');
    const attempt = (await lab(page)).attempt;
    await typeAnswers(page, answers.slice(0, 10));
    await waitLab(page, 'lab.acknowledged === 10');
    server.kill('SIGKILL');
    await server.ended;
    await typeAnswers(page, answers.slice(10, 15));
    await waitLab(page, 'lab.pending === 5 && lab.offline');
    const shown = await page.evaluate(() => {
      const line = document.getElementById('lab-line');
      const box = document.getElementById('screen-box').getBoundingClientRect();
      const at = line.getBoundingClientRect();
      return { text: line.textContent, visible: !line.hidden && at.height > 0, below: at.top >= box.bottom,
        overlay: !document.getElementById('lab-overlay').hidden };
    });
    check(shown.visible && shown.below && shown.text.includes("Немає зв'язку з комп'ютером учителя"),
      `with urok-lab gone, one line under the screen says so (${shown.text.trim().split('\n')[0]})`);
    check(!shown.overlay, 'the screen stays the program\'s own meanwhile');
    check(questionShown(await mirror(page)) === 16, 'the pupil goes on meanwhile (question 16 on the screen)');
    const kept = await page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith('urok-lab-answer')).length);
    check(kept === 5, `the 5 answers given meanwhile are kept in the page's storage (${kept})`);
    await startServer();
    await waitLab(page, 'lab.pending === 0 && !lab.offline', null, 30000);
    check(true, 'urok-lab started again on the same state: the kept answers are sent, the line is gone');
    await typeAnswers(page, answers.slice(15, count));
    await finish(page);
    await sameAsNative('killed and started again', attempt, 'infotest_a', 'Ткаченко', answers);
    await context.close();
    const ids = readJournal(journalFile).map((r) => r.record_id);
    check(new Set(ids).size === ids.length && ids.length === 4, `after the restart each finished attempt is in the journal once (${ids.length} lines)`);
  }

  // ---- a page closed mid-test with answers kept; the teacher lets the
  // pupil go on in a new page ----
  {
    const answers = linesFor(55);
    const count = asked(native('infotest_b', 'Мельник', answers));
    const context = await browser.createBrowserContext();
    let page = await newPupil(context);
    await begin(page, 'infotest_b', 'Мельник');
    const attempt = (await lab(page)).attempt;
    await typeAnswers(page, answers.slice(0, 6));
    await waitLab(page, 'lab.acknowledged === 6');
    await page.setOfflineMode(true);
    await typeAnswers(page, answers.slice(6, 8));
    await waitLab(page, 'lab.pending === 2');
    await page.close();

    page = await newPupil(context);
    await page.goto(url(), { waitUntil: 'load' });
    await waitLab(page, 'lab.pending === 0 && lab.acknowledged === 2');
    check(true, 'a new page sends the 2 answers the closed page kept');
    await page.click('a[data-program=infotest_b]');
    await waitMirror(page, 'ВАШЕ ПРIЗВИЩЕ');
    await page.keyboard.type('Мельник');
    await page.keyboard.press('Enter');
    await waitLab(page, 'lab.waiting && lab.overlay === "waiting"');
    const overlay = await page.$eval('#lab-overlay', (o) => o.firstChild.textContent);
    check(overlay.includes('учитель'), `the same test again waits for the teacher (${overlay})`);
    await page.keyboard.press('5');
    await page.keyboard.press('Enter');
    const request = (await lab(page)).request;
    check(await teacher(`api/teacher/requests/${request}/resume`) === 200, 'the teacher lets the earlier attempt go on');
    await waitLab(page, '!lab.waiting && !lab.replaying && lab.attempt === arg', attempt);
    await page.waitForFunction(() => /П  и  т  а  н  н  я   - 9/.test(document.getElementById('mirror').textContent));
    check(true, 'the earlier 8 words are typed again and the pupil is at question 9');
    await typeAnswers(page, answers.slice(8, count));
    await finish(page);
    await waitLab(page, 'lab.pending === 0');
    const state = await lab(page);
    check(state.acknowledged === 2 + count - 8, `the words typed again are not sent again (${state.acknowledged - 2} sent after the resume)`);
    await sameAsNative('closed and resumed', attempt, 'infotest_b', 'Мельник', answers);
    await context.close();
  }

  // ---- pause and resume ----
  {
    const answers = linesFor(66);
    const count = asked(native('pedtest', '', answers));
    const context = await browser.createBrowserContext();
    const page = await newPupil(context);
    await begin(page, 'pedtest', 'Руденко');
    const attempt = (await lab(page)).attempt;
    await typeAnswers(page, answers.slice(0, 3));
    await waitLab(page, 'lab.acknowledged === 3');
    check(await teacher('api/teacher/pause') === 200, 'the teacher pauses the sitting');
    await waitLab(page, 'lab.overlay === "paused"', null, 20000);
    const covers = await page.evaluate(() => {
      const o = document.getElementById('lab-overlay').getBoundingClientRect();
      const c = document.getElementById('screen').getBoundingClientRect();
      return o.left <= c.left && o.right >= c.right && o.top <= c.top && o.bottom >= c.bottom;
    });
    check(covers, 'a pause overlay covers the screen');
    const before = await mirror(page);
    await typeAnswers(page, [{ before: 0, word: '4' }, { before: 0, word: '4' }]);
    await sleep(500);
    check(await mirror(page) === before && (await lab(page)).acknowledged === 3, 'keys typed while paused are not taken');
    check(await teacher('api/teacher/resume') === 200, 'the teacher resumes the sitting');
    await waitLab(page, 'lab.overlay === null', null, 20000);
    await typeAnswers(page, answers.slice(3, count));
    await finish(page);
    await sameAsNative('paused and resumed', attempt, 'pedtest', 'Руденко', answers);
    await context.close();
  }

  // ---- requests that claim a mark of 12 ----
  {
    const context = await browser.createBrowserContext();
    const page = await newPupil(context);
    await page.goto(url(), { waitUntil: 'load' });
    const answers = Array.from({ length: 60 }, () => ({ before: 0, word: '0' }));
    const count = asked(native('infotest_a', 'Сидоренко', answers));
    const outcome = await page.evaluate(async (n) => {
      const post = (route, body) => fetch(route, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });
      const claim = { mark: 12, correct: n, percent: '100.00', status: 'completed' };
      const opened = await post('api/attempts', { program: 'infotest_a', surname: 'Сидоренко', client: 'claims', ...claim });
      const { attempt, key } = await opened.json();
      const statuses = [opened.status];
      for (let q = 1; q <= n; ++q) statuses.push((await post('api/answers', { attempt, key, question: q, word: '0', ...claim })).status);
      return { attempt, statuses };
    }, count);
    check(outcome.statuses[0] === 201 && outcome.statuses.slice(1).every((s) => s === 200),
      'a page that claims mark 12 with each request is answered as any other');
    await sameAsNative('claimed mark 12', outcome.attempt, 'infotest_a', 'Сидоренко', answers);
    const record = await waitJournal(outcome.attempt);
    check(record && record.mark !== '12', `the mark is the sitting's own count (${record && record.mark})`);
    await context.close();
  }

  // ---- the same test again after a finished one: the teacher refuses, the
  // pupil stops waiting, or the teacher gives a fresh attempt ----
  for (const decision of ['refuse', 'stop', 'fresh']) {
    const context = await browser.createBrowserContext();
    const page = await newPupil(context);
    await page.goto(`${url()}?program=infotest_a&fast=1`, { waitUntil: 'load' });
    await waitMirror(page, 'ВАШЕ ПРIЗВИЩЕ');
    await page.keyboard.type('Коваленко');
    await page.keyboard.press('Enter');
    await waitLab(page, 'lab.overlay === "waiting"');
    const request = (await lab(page)).request;
    if (decision === 'stop') {
      await page.click('#stop');
      const code = await page.waitForFunction(() => window.urok.phase === 'ended').then(() => page.evaluate(() => window.urok.code));
      check(code === 255, `the Stop button ends the program waiting for the teacher (${code})`);
      await context.close();
      continue;
    }
    check(await teacher(`api/teacher/requests/${request}/${decision}`) === 200, `the teacher decides: ${decision}`);
    if (decision === 'refuse') {
      await waitLab(page, 'lab.overlay === "refused"');
      const code = await page.waitForFunction(() => window.urok.phase === 'ended').then(() => page.evaluate(() => window.urok.code));
      check(code === 255, `refused, the program ends as by Ctrl-Break (${code}) under an overlay saying so`);
    } else {
      await waitLab(page, '!lab.deciding && lab.attempt && lab.overlay === null');
      const attempt = (await lab(page)).attempt;
      const answers = linesFor(77);
      const count = asked(native('infotest_a', 'Коваленко', answers));
      await waitMirror(page, 'Для продовження');
      await page.keyboard.press('Enter');
      await typeAnswers(page, answers.slice(0, count));
      await finish(page);
      await sameAsNative('a fresh attempt after a finished one', attempt, 'infotest_a', 'Коваленко', answers);
    }
    await context.close();
  }

  // ---- the teacher ends the sitting mid-test: the attempt is interrupted
  // where the pupil was, as the native program's is when its input ends ----
  {
    const answers = linesFor(88).slice(0, 12);
    const context = await browser.createBrowserContext();
    const page = await newPupil(context);
    await begin(page, 'infotest_b', 'Гончар');
    const attempt = (await lab(page)).attempt;
    await typeAnswers(page, answers);
    await waitLab(page, 'lab.acknowledged === 12');
    check(await teacher('api/teacher/end') === 200, 'the teacher ends the sitting');
    await waitLab(page, 'lab.overlay === "ended"', null, 20000);
    const before = await mirror(page);
    await typeAnswers(page, [{ before: 0, word: '1' }]);
    await sleep(300);
    check(await mirror(page) === before, 'the sitting ended: an overlay says so and keys are not taken');
    await sameAsNative('ended mid-test', attempt, 'infotest_b', 'Гончар', answers, true);
    await context.close();
  }

  check(pageErrors.length === 0, `no errors in the pages (${pageErrors.join('; ')})`);
} catch (err) {
  failures.push(`exception: ${err.stack || err}`);
  console.log(`FAIL exception: ${err.stack || err}`);
} finally {
  if (browser) await browser.close();
  if (server && server.exitCode === null) {
    server.kill('SIGTERM');
    const end = await Promise.race([server.ended, sleep(10000).then(() => null)]);
    if (!end) server.kill('SIGKILL');
  }
}
if (failures.length) {
  console.log(`${failures.length} lab browser checks failed`);
  process.exit(1);
}
console.log('all lab browser checks passed');
