// Makes the served site from the staged one: every file but index.html gets
// its content's hash in its name (page.js -> page.1a2b3c4d5e6f.js), and
// index.html names them so. A changed file is a new name, so the servers can
// let browsers keep every file but index.html for a year without asking
// again (web/serve.mjs, urok-lab), and a warm first screen asks only for
// index.html. Files are rewritten only when they change, and stale ones are
// removed, so an unchanged build leaves the folder as it was.
//
//   node hash_site.mjs STAGE_DIR SITE_DIR
import fs from 'node:fs';
import path from 'node:path';
import crypto from 'node:crypto';

const [stage, site] = process.argv.slice(2);
fs.mkdirSync(site, { recursive: true });
let html = fs.readFileSync(path.join(stage, 'index.html'), 'utf8');
const wanted = new Map();  // name in site -> bytes
for (const name of fs.readdirSync(stage).sort()) {
  if (name === 'index.html' || !fs.statSync(path.join(stage, name)).isFile()) continue;
  const body = fs.readFileSync(path.join(stage, name));
  const hash = crypto.createHash('sha256').update(body).digest('hex').slice(0, 12);
  const ext = path.extname(name);
  const hashed = `${name.slice(0, name.length - ext.length)}.${hash}${ext}`;
  // Quoted as the page names it: "page.js" or 'urok.wasm'.
  const quoted = new RegExp(`(["'])${name.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}\\1`, 'g');
  if (!quoted.test(html)) {
    console.error(`hash_site: index.html does not name ${name}`);
    process.exit(1);
  }
  html = html.replace(quoted, `$1${hashed}$1`);
  wanted.set(hashed, body);
}
wanted.set('index.html', Buffer.from(html));
for (const name of fs.readdirSync(site)) {
  if (!wanted.has(name)) fs.rmSync(path.join(site, name), { recursive: true, force: true });
}
for (const [name, body] of wanted) {
  const file = path.join(site, name);
  if (fs.existsSync(file) && fs.readFileSync(file).equals(body)) continue;
  fs.writeFileSync(file, body);
}
