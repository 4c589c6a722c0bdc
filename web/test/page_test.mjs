// The page in a real browser: Debian's Chromium, headless, driven over the
// DevTools protocol. The intro starts on a click; a few seconds later the
// canvas shows scene 1, equal to the native runner's screenshot at an
// instant the test runs virtual time to; Escape (a real key event) ends the
// scene, and the picture after it equals the native run with the same key;
// the audio node receives sound; a tab in the background stands still and goes
// on without a burst. The end screen, started with a key, leaves
// its credit line on the final text screen. Prints the page's sizes,
// start-up time, CPU share and audio latency, then "N passed, N failed".
//
//   node page_test.mjs PAGE_DIR NATIVE_BIN_DIR
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const [pageDir, nativeBin] = process.argv.slice(2).map((p) => p && path.resolve(p));
if (!pageDir || !nativeBin) {
  console.error('usage: node page_test.mjs PAGE_DIR NATIVE_BIN_DIR');
  process.exit(2);
}
const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
const CREDIT_LINE = 'Graphx & Coding By Pembrivox';
// The scene-1 instant compared, and Escape's: the native run gets the same key.
const SCENE1_S = 6, ESCAPE_S = 6.5, KEY_HOLD_S = 0.1, AFTER_S = 10;

const results = [];
function check(name, ok, detail = '') {
  results.push(ok);
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${detail ? `: ${detail}` : ''}`);
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// ---- the page, served from this machine only ---------------------------------
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm' };
const server = http.createServer((req, res) => {
  const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
  const file = path.resolve(pageDir, `.${name === '/' ? '/index.html' : name}`);
  if (!file.startsWith(pageDir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    res.writeHead(404).end();
    return;
  }
  res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
  fs.createReadStream(file).pipe(res);
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const base = `http://127.0.0.1:${server.address().port}/`;

// ---- the native reference -------------------------------------------------
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'xp-page-test-'));
// Powered off by --max-seconds after the last screenshot: status 124.
const native = spawnSync(path.join(nativeBin, 'intro'), [
  '--headless', '--max-seconds', String(AFTER_S + 1), '--keys', `${ESCAPE_S}:esc`,
  '--screenshot', `${SCENE1_S}:${work}/scene1.png`, '--screenshot', `${AFTER_S}:${work}/after.png`,
], { cwd: work, encoding: 'utf8' });
if (native.status !== 124) {
  console.error(`the native reference run failed (status ${native.status}): ${native.stderr || native.error}`);
  process.exit(1);
}
const nativeShot = (name) => `data:image/png;base64,${fs.readFileSync(path.join(work, name)).toString('base64')}`;

// ---- the browser ------------------------------------------------------------
const flags = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', `--user-data-dir=${path.join(work, 'profile')}`,
  '--remote-debugging-pipe', 'about:blank'];
if (process.getuid && process.getuid() === 0) flags.unshift('--no-sandbox');  // Chromium's sandbox refuses root
const browser = await puppeteer.launch({ executablePath: CHROMIUM, ignoreDefaultArgs: true, args: flags, pipe: true });
const errors = [];

async function openPage(query) {
  const page = await browser.newPage();
  page.on('pageerror', (e) => errors.push(e.message));
  await page.setViewport({ width: 1024, height: 900 });
  await page.goto(base + query, { waitUntil: 'load' });
  await page.waitForFunction(() => window.xpPage && xpPage.state() === 'ready', { timeout: 30000 });
  return page;
}

// Share of the visible canvas that is not black.
const litShare = (page) => page.evaluate(() => {
  const c = document.getElementById('display');
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  let lit = 0;
  for (let i = 0; i < d.length; i += 4) if (d[i] + d[i + 1] + d[i + 2] > 30) ++lit;
  return lit / (d.length / 4);
});

// The page's picture at this instant against a native screenshot (1280 x 960,
// each dot a block): the dots that differ.
const compareWithNative = (page, dataUrl) => page.evaluate(async (url) => {
  const blob = await (await fetch(url)).blob();
  const img = await createImageBitmap(blob, { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
  const c = new OffscreenCanvas(img.width, img.height);
  const ctx = c.getContext('2d');
  ctx.drawImage(img, 0, 0);
  const native = ctx.getImageData(0, 0, img.width, img.height).data;
  const f = xpPage.frame(true);
  let differ = 0;
  for (let y = 0; y < f.height; ++y) {
    const ny = Math.floor((y + 0.5) * img.height / f.height);
    for (let x = 0; x < f.width; ++x) {
      const nx = Math.floor((x + 0.5) * img.width / f.width);
      const a = 4 * (y * f.width + x), b = 4 * (ny * img.width + nx);
      if (f.data[a] !== native[b] || f.data[a + 1] !== native[b + 1] || f.data[a + 2] !== native[b + 2]) ++differ;
    }
  }
  return { differ, dots: f.width * f.height, size: `${f.width}x${f.height}` };
}, dataUrl);

// CPU time of every process of the browser (its own tree), in seconds.
function browserCpuSeconds() {
  const tick = 100;  // USER_HZ
  const root = browser.process().pid;
  const stats = fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d)).map((pid) => {
    try {
      const s = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const f = s.slice(s.lastIndexOf(')') + 2).split(' ');
      return { pid: Number(pid), ppid: Number(f[1]), cpu: (Number(f[11]) + Number(f[12])) / tick };
    } catch { return null; }
  }).filter(Boolean);
  const tree = new Set([root]);
  for (let grew = true; grew;) {
    grew = false;
    for (const s of stats) if (!tree.has(s.pid) && tree.has(s.ppid)) { tree.add(s.pid); grew = true; }
  }
  return stats.filter((s) => tree.has(s.pid)).reduce((sum, s) => sum + s.cpu, 0);
}

const figures = {};
try {
  // ---- the intro ------------------------------------------------------------
  const page = await openPage('?program=intro');
  const loadMs = await page.evaluate(() => xpPage.timings.moduleReadyMs);
  await page.click('#overlay');
  await page.waitForFunction(() => xpPage.state() === 'running' && xpPage.seconds() >= 3, { timeout: 30000 });
  figures.moduleReadyMs = loadMs;
  figures.firstFrameMs = await page.evaluate(() => xpPage.timings.firstFrameMs);
  const lit = await litShare(page);
  check('a click starts the intro and the canvas shows a picture', lit > 0.5, `${(100 * lit).toFixed(0)}% lit`);

  await page.evaluate(() => xpPage.holdClock(true));
  const heldAt = await page.evaluate(() => xpPage.seconds());
  check('the page\'s clock is still before the compared instant', heldAt < SCENE1_S, `${heldAt.toFixed(2)} s`);
  await page.evaluate((s) => xpPage.runTo(s), SCENE1_S);
  const scene1 = await compareWithNative(page, nativeShot('scene1.png'));
  check(`scene 1 at ${SCENE1_S} s equals the native screenshot`, scene1.differ === 0 && scene1.size === '320x200',
    `${scene1.differ} of ${scene1.dots} dots differ (${scene1.size})`);

  await page.evaluate((s) => xpPage.runTo(s), ESCAPE_S);
  await page.keyboard.down('Escape');
  await page.evaluate((s) => xpPage.runTo(s), ESCAPE_S + KEY_HOLD_S);
  await page.keyboard.up('Escape');
  await page.evaluate((s) => xpPage.runTo(s), AFTER_S);
  const after = await compareWithNative(page, nativeShot('after.png'));
  check(`Escape ends scene 1: at ${AFTER_S} s the picture equals the native run's`, after.differ === 0,
    `${after.differ} of ${after.dots} dots differ`);

  // The page's own clock again: measure while the intro plays.
  await page.evaluate(() => xpPage.holdClock(false));
  await sleep(1000);
  const cdp = await page.createCDPSession();
  await cdp.send('Performance.enable');
  const taskDuration = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
  const t0 = process.hrtime.bigint(), task0 = await taskDuration(), cpu0 = browserCpuSeconds();
  const v0 = await page.evaluate(() => xpPage.seconds());
  const p0 = await page.evaluate(() => ({ ...xpPage.timings, underruns: xpPage.audio().underruns }));
  const latencies = [];
  for (let i = 0; i < 10; ++i) {
    await sleep(500);
    latencies.push(await page.evaluate(() => xpPage.audio().latencySeconds));
  }
  const wall = Number(process.hrtime.bigint() - t0) / 1e9;
  const v1 = await page.evaluate(() => xpPage.seconds());
  const p1 = await page.evaluate(() => ({ ...xpPage.timings, underruns: xpPage.audio().underruns }));
  figures.runShare = (p1.runMs - p0.runMs) / 1000 / wall;
  figures.drawShare = (p1.drawMs - p0.drawMs) / 1000 / wall;
  figures.underruns = p1.underruns - p0.underruns;
  figures.mainThreadShare = (await taskDuration() - task0) / wall;
  figures.browserCpuShare = (browserCpuSeconds() - cpu0) / wall;
  figures.virtualPerWall = (v1 - v0) / wall;
  const sound = await page.evaluate(() => xpPage.audio());
  figures.audio = sound;
  figures.meanLatencyMs = 1000 * latencies.reduce((a, b) => a + b, 0) / latencies.length;
  check('the audio node receives non-silent samples', sound.received > 49716 && sound.peak > 0.05,
    `${sound.received} samples, peak ${sound.peak.toFixed(3)}`);
  check('virtual time keeps pace with the page\'s clock', Math.abs(figures.virtualPerWall - 1) < 0.1,
    `${figures.virtualPerWall.toFixed(3)} virtual s per s`);

  // A tab in the background (the page told so as the browser would) stands
  // still, and goes on afterwards from where it stood, without catching up.
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await setHidden(true);
  const h0 = await page.evaluate(() => xpPage.seconds());
  await sleep(1500);
  const h1 = await page.evaluate(() => xpPage.seconds());
  await setHidden(false);
  await sleep(500);
  const h2 = await page.evaluate(() => xpPage.seconds());
  check('a background tab pauses and resumes without a burst', h1 - h0 < 0.05 && h2 - h1 > 0.2 && h2 - h1 < 0.8,
    `${(h1 - h0).toFixed(3)} s while hidden for 1.5 s, ${(h2 - h1).toFixed(3)} s in the 0.5 s after`);
  await page.close();

  // ---- the end screen ---------------------------------------------------------
  const end = await openPage('?program=endpic');
  await end.keyboard.press('Enter');  // a key starts it, too
  await end.waitForFunction(() => xpPage.state() === 'running' && xpPage.seconds() >= 1.5, { timeout: 30000 });
  await end.keyboard.press('Space');  // ends the picture
  await end.waitForFunction((line) => xpPage.textScreen().includes(line) && /C:\\>\s*$/m.test(xpPage.textScreen()),
    { timeout: 30000 }, CREDIT_LINE).catch(() => {});
  const text = await end.evaluate(() => xpPage.textScreen());
  check('the end screen\'s final text screen shows the credit line', text.includes(CREDIT_LINE),
    text.split('\n').find((l) => l.includes(CREDIT_LINE))?.trim() || 'not found');
  await end.keyboard.press('Space');  // closes the prompt, as in the window
  await end.waitForFunction(() => xpPage.state() === 'over', { timeout: 10000 }).catch(() => {});
  const overlay = await end.$eval('#overlay', (o) => (o.hidden ? '' : o.textContent));
  check('after the prompt\'s key the page says the program has ended', /has ended \(exit status 0\)/.test(overlay), overlay);
  await end.close();
  check('no script errors on the page', errors.length === 0, errors.join('; '));
} catch (e) {
  check('the test ran to its end', false, e.stack || String(e));
} finally {
  await browser.close();
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
}

// ---- figures ----------------------------------------------------------------
const sizes = fs.readdirSync(pageDir).filter((f) => fs.statSync(path.join(pageDir, f)).isFile())
  .map((f) => [f, fs.statSync(path.join(pageDir, f)).size]);
const total = sizes.reduce((sum, [, s]) => sum + s, 0);
console.log(`\npage files: ${sizes.map(([f, s]) => `${f} ${(s / 1024).toFixed(1)} KiB`).join(', ')}; total ${(total / 1024).toFixed(1)} KiB`);
if (figures.firstFrameMs !== undefined) {
  console.log(`start-up: module ready ${figures.moduleReadyMs.toFixed(0)} ms after navigation; first frame ${figures.firstFrameMs.toFixed(0)} ms after the click`);
}
if (figures.mainThreadShare !== undefined) {
  console.log(`CPU while the intro plays: page main thread ${(100 * figures.mainThreadShare).toFixed(1)}% (virtual PC ${(100 * figures.runShare).toFixed(1)}%, drawing ${(100 * figures.drawShare).toFixed(1)}%), all browser processes ${(100 * figures.browserCpuShare).toFixed(1)}% of one core`);
  const a = figures.audio;
  console.log(`audio: context ${a.sampleRate} Hz; latency ${figures.meanLatencyMs.toFixed(1)} ms mean (worklet queue + one quantum ${(1000 * (figures.meanLatencyMs / 1000 - (a.baseLatency || 0) - (a.outputLatency || 0))).toFixed(1)} ms, base ${(1000 * (a.baseLatency || 0)).toFixed(1)} ms, output ${(1000 * (a.outputLatency || 0)).toFixed(1)} ms); underruns while measured ${figures.underruns}`);
}
const passed = results.filter(Boolean).length;
console.log(`\n${passed} passed, ${results.length - passed} failed`);
process.exit(results.length > 0 && passed === results.length ? 0 : 1);
