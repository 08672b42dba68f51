// The site of the shipped library in a real browser: headless Chromium from
// the system, driven over its DevTools protocol by puppeteer-core. The site
// is read from file:// and from a web server on the loopback address.
//
//   node site_test.mjs --hdxbuild HDXBUILD --first-screen FIRST_SCREEN
//                      (--library LIB.cfg | --import KIND [--from PATH] [--sections S])
//                      --out FOLDER [--search WORDS --finds ENTRY --hides ENTRY]
//
// --import makes the library first with hdxbuild import KIND: of the
// documents under PATH (markdown, text), or of this machine's manual pages
// of sections S (man).
//
// The search page, given WORDS, must show an entry that holds ENTRY of
// --finds and none that holds the one of --hides (by default "search",
// "Searching" and "Colours", for the shipped library).
//
// Exit status 0 when every check passes, 1 when one fails or the npm
// packages are missing, 77 (skipped) when Chromium cannot be found or run.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath, pathToFileURL } from 'node:url';

const SKIP = 77;
const here = path.dirname(fileURLToPath(import.meta.url));

function option(name, fallback) {
  const i = process.argv.indexOf(name);
  if (i >= 0 && i + 1 < process.argv.length) return process.argv[i + 1];
  if (fallback !== undefined) return fallback;
  throw new Error(`missing ${name}`);
}

function onPath(names) {
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of names) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {}
    }
  }
  return null;
}

function skip(why) {
  console.log(`SKIPPED: ${why}`);
  process.exit(SKIP);
}

const chromium = onPath(['chromium', 'chromium-browser']);
if (!chromium) skip('no chromium on PATH (scripts/install-deps.sh installs Debian\'s chromium)');
let puppeteer;
try {
  puppeteer = createRequire(path.join(here, 'package.json'))('puppeteer-core');
} catch {
  console.log(`FAILED: puppeteer-core is not installed: run "npm ci" in ${here} (scripts/install-deps.sh does)`);
  process.exit(1);
}

const out = option('--out');
const site = path.join(out, 'site');
const home = path.join(out, 'home');  // the reader's and the browser's own folders
fs.rmSync(out, { recursive: true, force: true });
fs.mkdirSync(home, { recursive: true });
const env = { ...process.env, HOME: home, XDG_CONFIG_HOME: path.join(home, 'config'),
  XDG_STATE_HOME: path.join(home, 'state'), XDG_DATA_HOME: path.join(home, 'data') };

let library = option('--library', '');
if (!library) {
  const kind = option('--import');
  const from = option('--from', '');
  const sections = option('--sections', '');
  const args = ['import', kind, ...(from ? [from] : []), ...(sections ? ['--sections', sections] : [])];
  execFileSync(option('--hdxbuild'), [...args, '-o', path.join(out, 'library')], { env, stdio: ['ignore', 'ignore', 'inherit'] });
  library = path.join(out, 'library', `${kind}.cfg`);
}
// The site, as an author makes it.
execFileSync(option('--hdxbuild'), ['html', library, '-o', site], { env, stdio: ['ignore', 'inherit', 'inherit'] });
// The reader's own first screen of the same library.
const firstScreen = execFileSync(option('--first-screen'), [path.dirname(library), path.basename(library, '.cfg')],
  { env, encoding: 'utf8' });
const search = { words: option('--search', 'search'), finds: option('--finds', 'Searching'), hides: option('--hides', 'Colours') };

let passed = 0;
let failed = 0;
function check(name, ok, detail = '') {
  if (ok) {
    passed++;
    console.log(`ok - ${name}`);
  } else {
    failed++;
    console.log(`not ok - ${name}${detail ? `\n  ${detail.split('\n').join('\n  ')}` : ''}`);
  }
}

function trimmedLines(text) {
  const lines = text.split('\n').map((l) => l.replace(/[ \u00a0]+$/u, ''));
  while (lines.length && lines[lines.length - 1] === '') lines.pop();
  return lines;
}

// A static server for the site folder, on 127.0.0.1 only.
function serve(root) {
  const types = { '.html': 'text/html; charset=utf-8', '.css': 'text/css', '.js': 'text/javascript', '.png': 'image/png' };
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname).replace(/^\/+/, '') || 'index.html';
    const file = path.resolve(root, name);
    if (!file.startsWith(path.resolve(root) + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    res.end(fs.readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

const pages = fs.readdirSync(site).filter((f) => f.endsWith('.html')).sort();
const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', `--user-data-dir=${fs.mkdtempSync(path.join(os.tmpdir(), 'lumo-chromium-'))}`];
if (process.getuid?.() === 0) args.push('--no-sandbox');

let browser;
try {
  browser = await puppeteer.launch({ executablePath: chromium, ignoreDefaultArgs: true, args, pipe: true, env });
} catch (e) {
  skip(`${chromium} cannot be run here: ${e.message.split('\n')[0]}`);
}
try {
  const server = await serve(site);
  const origins = [
    { name: 'file://', url: (p) => pathToFileURL(path.join(site, p)).href,
      page: (u) => u.startsWith('file://') ? path.relative(site, fileURLToPath(u.split('#')[0])) : null },
    { name: 'http://127.0.0.1', url: (p) => `http://127.0.0.1:${server.address().port}/${p}`,
      page: (u) => u.startsWith(`http://127.0.0.1:${server.address().port}/`) ? new URL(u).pathname.slice(1) : null },
  ];
  const tab = await browser.newPage();
  await tab.setViewport({ width: 1000, height: 800 });
  let errors = [];
  tab.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  tab.on('pageerror', (e) => errors.push(String(e)));
  tab.on('requestfailed', (r) => errors.push(`request failed: ${r.url()}`));

  for (const origin of origins) {
    const bad = [];
    const broken = [];
    const unlabelled = [];
    for (const p of pages) {
      errors = [];
      const response = await tab.goto(origin.url(p), { waitUntil: 'load' });
      if (response && !response.ok() && origin.name !== 'file://') bad.push(`${p}: status ${response.status()}`);
      if (errors.length) bad.push(`${p}: ${errors.join('; ')}`);
      // What a screen reader moves by: the language, one main landmark, one top heading.
      const outline = await tab.evaluate(() => ({
        lang: document.documentElement.lang, main: document.querySelectorAll('main').length,
        h1: document.querySelectorAll('h1').length, nav: document.querySelectorAll('nav[aria-label]').length }));
      if (outline.lang !== 'en' || outline.main !== 1 || outline.h1 !== 1 || outline.nav !== 1)
        unlabelled.push(`${p}: ${JSON.stringify(outline)}`);
      for (const href of await tab.$$eval('a[href]', (as) => as.map((a) => a.href))) {
        const target = origin.page(href);
        if (target === null || !target.endsWith('.html') || !pages.includes(target)) broken.push(`${p} -> ${href}`);
      }
    }
    check(`${origin.name}: all ${pages.length} pages load without a console error`, bad.length === 0, bad.join('\n'));
    check(`${origin.name}: every <a href> of every page leads to a page of the site`, broken.length === 0, broken.join('\n'));
    check(`${origin.name}: every page has its language, a main landmark, one h1 and a labelled navigation`,
      unlabelled.length === 0, unlabelled.join('\n'));

    await tab.goto(origin.url('index.html'), { waitUntil: 'load' });
    // The screen holds the first 24 lines of a longer document.
    const shown = trimmedLines(trimmedLines(await tab.$eval('.screen', (e) => e.innerText)).slice(0, 24).join('\n'));
    const screen = trimmedLines(firstScreen);
    check(`${origin.name}: the entry page shows the reader's first screen`,
      JSON.stringify(shown) === JSON.stringify(screen), `page:\n${shown.join('\n')}\nreader:\n${screen.join('\n')}`);

    await tab.goto(origin.url('search.html'), { waitUntil: 'load' });
    const visible = () => tab.$$eval('a.entry', (as) => as.filter((a) => a.offsetParent !== null).map((a) => a.textContent));
    const before = await visible();
    await tab.type('#q', search.words);
    const after = await visible();
    check(`${origin.name}: typing "${search.words}" on the search page finds ${search.finds} and hides ${search.hides}`,
      after.some((t) => t.includes(search.finds)) && !after.some((t) => t.includes(search.hides)) &&
        after.length < before.length, `shown: ${JSON.stringify(after.slice(0, 40))}`);
    check(`${origin.name}: the search page says where it found the words`,
      (await tab.$eval('#status', (e) => e.textContent)).startsWith('Found in'));
  }

  await tab.goto(origins[0].url('index.html'), { waitUntil: 'load' });
  const shot = path.join(out, 'entry-page.png');
  await tab.screenshot({ path: shot, fullPage: true });
  check(`a screenshot of the entry page is kept: ${shot}`, fs.statSync(shot).size > 0);
  server.close();
} finally {
  await browser.close();
}

console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
