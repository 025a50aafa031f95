// What the page's checks share: their settings (the JSON file named first on
// the command line), the ok/FAIL lines, Chromium started as this machine
// allows, axe-core's findings, and the last line with the exit code.
import puppeteer from 'puppeteer-core';
import fs from 'node:fs';
import { createRequire } from 'node:module';

export const config = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
export const failures = [];
export const check = (ok, what) => {
  if (!ok) failures.push(what);
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
};
// The text of a screen without blanks at line ends or empty lines at its end.
export const trimScreen = (text) => text.split('\n').map((l) => l.replace(/\s+$/, '')).join('\n').replace(/\n+$/, '');

// Headless Chromium, in the settings' profile unless `profile` is false (a
// new empty one); exit 77 (skipped) when it cannot start here.
export async function launchChromium(what, { profile = true } = {}) {
  try {
    return await puppeteer.launch({
      executablePath: config.chromium,
      headless: true,
      ...(profile && config.userDataDir ? { userDataDir: config.userDataDir } : {}),
      args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
        '--disable-component-update', '--disable-sync', '--disable-dev-shm-usage'],
    });
  } catch (err) {
    console.log(`Chromium cannot start here (${err.message.split('\n')[0]}): ${what} skipped`);
    process.exit(77);
  }
}

let axeSource = null;
// What axe-core finds wrong on the page as it stands.
export async function axe(page) {
  if (!(await page.evaluate(() => typeof window.axe === 'object'))) {
    axeSource ??= fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
    await page.evaluate(axeSource);
  }
  return page.evaluate(async () => {
    const result = await window.axe.run(document, {
      runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa', 'best-practice'] },
    });
    return result.violations.map((v) => `${v.id} (${v.nodes.map((n) => n.target.join(' ')).join(', ')})`);
  });
}

// Runs the checks in `body`, counts an exception as a failure, closes the
// browser and ends the process: 0 when every check passed, 1 otherwise.
export async function runChecks(browser, name, body) {
  try {
    await body();
  } catch (err) {
    failures.push(`exception: ${err.stack || err}`);
    console.log(`FAIL exception: ${err.stack || err}`);
  } finally {
    await browser.close();
  }
  if (failures.length) {
    console.log(`${failures.length} ${name} checks failed`);
    process.exit(1);
  }
  console.log(`all ${name} checks passed`);
}
