// The page in a real browser: Debian's Chromium, headless, driven over the
// DevTools protocol. The intro starts on a click; a few seconds later the
// canvas shows scene 1, equal to the native runner's screenshot at an
// instant the test runs virtual time to; Escape (a real key event) ends the
// scene, and the picture after it equals the native run with the same key;
// the audio node receives sound; a tab in the background stands still and goes
// on without a burst. The end screen, started with a key, leaves
// its credit line on the final text screen. The sound the worklet receives
// equals the native WAV of the same run (aligned by cross-correlation). The
// end message prints the numbers the native run prints; URLs the page cannot
// honour are refused at load and nothing starts; Tab starts nothing; the page
// passes axe-core; with captions on, the caption line shows the intro's
// scroll-line words as a native --captions run's cues; on a phone (portrait and landscape, touch) the on-screen
// keys end the intro and the end screen. Prints the page's sizes, start-up
// time, CPU share and audio latency, then "N passed, N failed". With
// XP_SHOTS=DIR it saves screenshots of the phone layouts there.
//
//   node page_test.mjs PAGE_DIR NATIVE_BIN_DIR
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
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
const SOUND_S = 5.5;  // the intro's music compared with the native WAV
const CAPTIONS_S = 20, CAPTION_STEP_S = 0.01;  // the intro's captions compared, sampled this often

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
  '--headless', '--max-seconds', String(AFTER_S + 1), '--keys', `${ESCAPE_S}:esc`, '--wav', `${work}/intro.wav`,
  '--screenshot', `${SCENE1_S}:${work}/scene1.png`, '--screenshot', `${AFTER_S}:${work}/after.png`,
], { cwd: work, encoding: 'utf8' });
if (native.status !== 124) {
  console.error(`the native reference run failed (status ${native.status}): ${native.stderr || native.error}`);
  process.exit(1);
}
// The authoring tool: in bin/ or, in a build tree, tools/.
const xpScroller = [path.join(nativeBin, 'xp_scroller'), path.join(nativeBin, '../tools/xp_scroller')].find((f) => fs.existsSync(f));
const nativeShot = (name) => `data:image/png;base64,${fs.readFileSync(path.join(work, name)).toString('base64')}`;

// ---- the browser ------------------------------------------------------------
const flags = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', `--user-data-dir=${path.join(work, 'profile')}`,
  '--remote-debugging-pipe', 'about:blank'];
if (process.getuid && process.getuid() === 0) flags.unshift('--no-sandbox');  // Chromium's sandbox refuses root
const browser = await puppeteer.launch({ executablePath: CHROMIUM, ignoreDefaultArgs: true, args: flags, pipe: true });
const errors = [];

const DESKTOP = { width: 1024, height: 900 };
async function openPage(query, viewport = DESKTOP, wanted = 'ready') {
  const page = await browser.newPage();
  page.on('pageerror', (e) => errors.push(e.message));
  await page.setViewport(viewport);
  await page.goto(base + query, { waitUntil: 'load' });
  await page.waitForFunction((w) => window.xpPage && xpPage.state() === w, { timeout: 30000 }, wanted);
  return page;
}

// The cues of a WebVTT file: { start, end, text, line } (line: the text page's row, or null).
function parseVtt(vtt) {
  const unescape = (t) => t.replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&amp;/g, '&');
  const seconds = (ts) => ts.split(':').reduce((sum, part) => sum * 60 + Number(part), 0);
  return vtt.trimEnd().split(/\n\n+/).slice(1).filter((b) => b.includes('-->')).map((block) => {
    const [timing, ...lines] = block.split('\n');
    const [, start, end, line] = timing.match(/^(\S+) --> (\S+)(?: line:(\d+))?/);
    return { start: seconds(start), end: seconds(end), text: unescape(lines.join('\n')), line: line === undefined ? null : Number(line) };
  });
}
// The texts in turn, each once while it stays.
const distinctInTurn = (texts) => texts.filter((t, i) => i === 0 || t !== texts[i - 1]);

// ---- sound: the samples of a WAV, and two signals compared --------------------
function wavSamples(file) {
  const b = fs.readFileSync(file);
  let at = 12, rate = 0, channels = 0, bits = 0;
  while (at + 8 <= b.length) {
    const id = b.toString('latin1', at, at + 4), size = b.readUInt32LE(at + 4);
    if (id === 'fmt ') { channels = b.readUInt16LE(at + 10); rate = b.readUInt32LE(at + 12); bits = b.readUInt16LE(at + 22); }
    if (id === 'data') {
      if (bits !== 16 || channels !== 1) throw new Error(`${file}: ${channels} channels of ${bits} bits`);
      const n = Math.min(size, b.length - at - 8) >> 1;
      const out = new Float32Array(n);
      for (let i = 0; i < n; ++i) out[i] = b.readInt16LE(at + 8 + 2 * i) / 32768;
      return { rate, samples: out };
    }
    at += 8 + size + (size & 1);
  }
  throw new Error(`${file}: no data chunk`);
}

// Normalised correlation of a with b shifted by `lag` over `n` samples from `from`.
function correlation(a, b, lag, from, n, step = 1) {
  let ab = 0, aa = 0, bb = 0;
  for (let i = from; i < from + n; i += step) {
    const x = a[i], y = b[i + lag];
    if (y === undefined) continue;
    ab += x * y; aa += x * x; bb += y * y;
  }
  return aa > 0 && bb > 0 ? ab / Math.sqrt(aa * bb) : 0;
}

// b aligned to a by cross-correlation (coarse, then to the sample): the lag,
// the correlation there and b's level against a's in dB.
function compareSound(a, b, maxLag) {
  const from = maxLag, n = Math.min(a.length, b.length) - 2 * maxLag;
  let best = { lag: 0, r: -2 };
  for (let lag = -maxLag; lag <= maxLag; lag += 4) {
    const r = correlation(a, b, lag, from, n, 16);
    if (r > best.r) best = { lag, r };
  }
  for (let lag = best.lag - 4; lag <= best.lag + 4; ++lag) {
    const r = correlation(a, b, lag, from, n);
    if (lag === best.lag - 4 || r > best.r) best = { lag, r };
  }
  let ea = 0, eb = 0;
  for (let i = from; i < from + n; ++i) { ea += a[i] * a[i]; eb += b[i + best.lag] ** 2; }
  return { ...best, levelDb: 10 * Math.log10(eb / ea) };
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
const crc32 = (b) => { let c = 0xffffffff; for (const x of b) c = crcTable[(c ^ x) & 255] ^ (c >>> 8); return (c ^ 0xffffffff) >>> 0; };

// A .zip of stored (uncompressed) files.
function storedZip(files) {
  const locals = [], central = [];
  let offset = 0;
  for (const [name, data] of Object.entries(files)) {
    const n = Buffer.from(name), crc = crc32(data);
    const head = Buffer.alloc(30);
    head.writeUInt32LE(0x04034b50, 0); head.writeUInt16LE(20, 4); head.writeUInt32LE(crc, 14);
    head.writeUInt32LE(data.length, 18); head.writeUInt32LE(data.length, 22); head.writeUInt16LE(n.length, 26);
    const dir = Buffer.alloc(46);
    dir.writeUInt32LE(0x02014b50, 0); dir.writeUInt16LE(20, 4); dir.writeUInt16LE(20, 6); dir.writeUInt32LE(crc, 16);
    dir.writeUInt32LE(data.length, 20); dir.writeUInt32LE(data.length, 24); dir.writeUInt16LE(n.length, 28);
    dir.writeUInt32LE(offset, 42);
    locals.push(head, n, data);
    central.push(dir, n);
    offset += 30 + n.length + data.length;
  }
  const size = central.reduce((s, b) => s + b.length, 0);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0); end.writeUInt16LE(Object.keys(files).length, 8);
  end.writeUInt16LE(Object.keys(files).length, 10); end.writeUInt32LE(size, 12); end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, ...central, end]);
}

// A PNG of `pixels` (one value a pixel, row-major) packed `depth` bits each,
// Adam7-interlaced or not, each row under another of the five filters.
function encodePng({ width, height, depth = 8, colourType = 3, palette, pixels, interlace = false }) {
  const passes = interlace ? [[0, 0, 8, 8], [4, 0, 8, 8], [0, 4, 4, 8], [2, 0, 4, 4], [0, 2, 2, 4], [1, 0, 2, 2], [0, 1, 1, 2]]
    : [[0, 0, 1, 1]];
  const lines = [];
  for (const [x0, y0, dx, dy] of passes) {
    const columns = Math.ceil((width - x0) / dx), rows = Math.ceil((height - y0) / dy);
    if (columns <= 0 || rows <= 0) continue;
    const rowBytes = Math.ceil(columns * depth / 8);
    let previous = Buffer.alloc(rowBytes);
    for (let r = 0; r < rows; ++r) {
      const row = Buffer.alloc(rowBytes);
      for (let c = 0; c < columns; ++c) row[(c * depth) >> 3] |= pixels[(y0 + r * dy) * width + x0 + c * dx] << (8 - depth - ((c * depth) & 7));
      const filter = (r + lines.length) % 5, line = Buffer.alloc(rowBytes + 1);
      line[0] = filter;
      for (let i = 0; i < rowBytes; ++i) {
        const a = i > 0 ? row[i - 1] : 0, b = previous[i], c = i > 0 ? previous[i - 1] : 0;
        const pa = Math.abs(b - c), pb = Math.abs(a - c), pc = Math.abs(a + b - 2 * c);
        const predicted = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
        line[i + 1] = (row[i] - predicted) & 0xff;
      }
      lines.push(line);
      previous = row;
    }
  }
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type, 'latin1'), data]), out = Buffer.alloc(12 + data.length);
    out.writeUInt32BE(data.length, 0);
    body.copy(out, 4);
    out.writeUInt32BE(crc32(body), 8 + data.length);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0); header.writeUInt32BE(height, 4);
  header[8] = depth; header[9] = colourType; header[12] = interlace ? 1 : 0;
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', header),
    ...(palette ? [chunk('PLTE', Buffer.from(palette.flat()))] : []), chunk('IDAT', zlib.deflateSync(Buffer.concat(lines))),
    chunk('IEND', Buffer.alloc(0))]);
}
// A palette of `n` entries whose components are 6-bit values in their 8-bit form.
const sixBitPalette = (n) => Array.from({ length: n }, (_, i) => [i * 4 % 64, i * 9 % 64, 63 - i * 5 % 64].map((v) => (v << 2) | (v >> 4)));

// An element's size in CSS pixels.
const boxOf = (page, selector) => page.$$eval(selector, (els) => els.map((e) => {
  const r = e.getBoundingClientRect();
  return { width: r.width, height: r.height, top: r.top, left: r.left, visible: r.width > 0 && r.height > 0 };
}));

const AXE = fs.readFileSync(path.join(path.dirname(new URL(import.meta.url).pathname), 'node_modules/axe-core/axe.min.js'), 'utf8');
async function axeProblems(page) {
  await page.addScriptTag({ content: AXE });
  const result = await page.evaluate(async () => (await axe.run(document)).violations
    .filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`));
  return result;
}

// A tap on an element's middle, as a finger does.
async function tap(page, selector) {
  const [b] = await boxOf(page, selector);
  await page.touchscreen.tap(b.left + b.width / 2, b.top + b.height / 2);
}

const shotsDir = process.env.XP_SHOTS;
async function shot(page, name) {
  if (!shotsDir) return;
  fs.mkdirSync(shotsDir, { recursive: true });
  await page.screenshot({ path: path.join(shotsDir, name) });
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
  await page.evaluate((s) => xpPage.armAudioCapture(s), SOUND_S);
  await page.click('#overlay');
  await page.waitForFunction(() => xpPage.state() === 'running' && xpPage.seconds() >= 3, { timeout: 30000 });
  figures.moduleReadyMs = loadMs;
  figures.firstFrameMs = await page.evaluate(() => xpPage.timings.firstFrameMs);
  const lit = await litShare(page);
  check('a click starts the intro and the canvas shows a picture', lit > 0.5, `${(100 * lit).toFixed(0)}% lit`);

  await page.evaluate(() => xpPage.holdClock(true));
  const heldAt = await page.evaluate(() => xpPage.seconds());
  check('the page\'s clock is still before the compared instant', heldAt < SCENE1_S, `${heldAt.toFixed(2)} s`);
  // In steps as the page's clock takes them (the module keeps at most 1 s of sound the page has not taken).
  await page.evaluate((s) => { for (let t = xpPage.seconds(); t < s; t = Math.min(s, t + 0.05)) xpPage.runTo(t); xpPage.runTo(s); }, SCENE1_S);
  const scene1 = await compareWithNative(page, nativeShot('scene1.png'));
  const received = Float32Array.from(await page.evaluate(() => Promise.race([xpPage.audioCapture(),
    new Promise((r) => setTimeout(() => r(null), 10000))])) || []);
  const wav = wavSamples(path.join(work, 'intro.wav'));
  const rate = await page.evaluate(() => xpPage.audioRate());
  const sound = received.length > 0 ? compareSound(wav.samples, received, 2000) : { r: 0, levelDb: NaN, lag: NaN };
  check(`the first ${SOUND_S} s of sound the worklet receives equal the native WAV's`,
    wav.rate === rate && received.length === Math.round(SOUND_S * rate) && sound.r >= 0.95 && Math.abs(sound.levelDb) <= 1.5,
    `${received.length} samples at ${wav.rate} Hz; correlation ${sound.r.toFixed(4)} at lag ${sound.lag}, level ${sound.levelDb.toFixed(2)} dB`);
  figures.soundCorrelation = sound;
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
  const captionOff = await page.$eval('#caption', (e) => ({ text: e.textContent, hidden: e.hidden }));
  check('with captions off the caption line stays empty', captionOff.text === '' && captionOff.hidden, JSON.stringify(captionOff));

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
  const playing = await page.evaluate(() => xpPage.audio());
  figures.audio = playing;
  figures.meanLatencyMs = 1000 * latencies.reduce((a, b) => a + b, 0) / latencies.length;
  check('the audio node receives non-silent samples', playing.received > 49716 && playing.peak > 0.05,
    `${playing.received} samples, peak ${playing.peak.toFixed(3)}`);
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
  await end.focus('#overlay');
  await end.keyboard.press('Enter');  // Enter on the start button starts it, too
  await end.waitForFunction(() => xpPage.state() === 'running' && xpPage.seconds() >= 1.5, { timeout: 30000 });
  await end.keyboard.press('Space');  // ends the picture
  await end.waitForFunction((line) => xpPage.textScreen().includes(line) && /C:\\>\s*$/m.test(xpPage.textScreen()),
    { timeout: 30000 }, CREDIT_LINE).catch(() => {});
  const text = await end.evaluate(() => xpPage.textScreen());
  check('the end screen\'s final text screen shows the credit line', text.includes(CREDIT_LINE),
    text.split('\n').find((l) => l.includes(CREDIT_LINE))?.trim() || 'not found');
  // Captions of a text page: its lines that are not blank, top to bottom (the button clicked without taking focus).
  const textCaption = await end.evaluate(() => {
    const button = document.getElementById('captions');
    button.click();
    const caption = document.getElementById('caption').textContent;
    button.click();
    return caption;
  });
  const textLines = text.split('\n').slice(4, 29).map((l) => l.trim()).filter((l) => l !== '');
  check('with captions on, a text page\'s caption is its lines that are not blank', textLines.includes(CREDIT_LINE) &&
    textCaption === textLines.join('\n'), JSON.stringify(textCaption));
  await end.keyboard.press('Space');  // closes the prompt, as in the window
  await end.waitForFunction(() => xpPage.state() === 'over', { timeout: 10000 }).catch(() => {});
  const overlay = await end.$eval('#overlay', (o) => (o.hidden ? '' : o.textContent));
  check('after the prompt\'s key the page says the program has ended', /has ended \(exit status 0\)/.test(overlay), overlay);
  await end.close();

  // ---- the end message's numbers, as the native run prints them --------------
  for (const seconds of ['0.5', '0.001', '1e-6', '2.25', '0.0001234', '3']) {
    const run = spawnSync(path.join(nativeBin, 'endpic'), ['--headless', '--max-seconds', seconds], { cwd: work, encoding: 'utf8' });
    const nativeNumber = /powered off at (\S+) s/.exec(run.stderr)?.[1];
    const p = await openPage(`?program=endpic&max-seconds=${seconds}`);
    await p.click('#overlay');
    await p.waitForFunction(() => xpPage.state() === 'over', { timeout: 30000 }).catch(() => {});
    const status = await p.$eval('#status', (e) => e.textContent);
    const pageNumber = /powered off at (\S+) s/.exec(status)?.[1];
    check(`max-seconds=${seconds}: the end message's number is the native run's`,
      nativeNumber !== undefined && pageNumber === nativeNumber, `page "${pageNumber}", native "${nativeNumber}"`);
    await p.close();
  }

  // ---- what the page refuses at load, with one line; nothing starts ---------
  const refusals = [
    ['?program=intro&video=x.mkv', /--video is not available in the browser/],
    ['?program=intro&trace=t.trace', /--trace is not available in the browser/],
    ['?program=intro&from=1', /--from is not available in the browser/],
    ['?program=intro&audio-latency=50', /--audio-latency is not available in the browser/],
    ['?program=nope', /unknown program 'nope'/],
    ['?program=intro&machine=8088&machine=486dx2-66', /'machine' is given twice/],
    ['?program=intro&program=endpic', /'program' is given twice/],
    ['?program=intro&machine=8088%0A--no-sb', /a control character/],
    ['?program=intro&machine=8088%00x', /a control character/],
  ];
  for (const [query, why] of refusals) {
    const p = await openPage(query, DESKTOP, 'failed');
    const status = await p.$eval('#status', (e) => e.textContent);
    await p.click('#overlay').catch(() => {});
    await p.click('#start').catch(() => {});
    await sleep(200);
    const after = await p.evaluate(() => ({ state: xpPage.state(), seconds: xpPage.seconds() }));
    check(`${query} is refused at load with one line, and a click starts nothing`,
      why.test(status) && !status.includes('\n') && after.state === 'failed' && after.seconds === 0, `"${status}"; ${after.state}`);
    await p.close();
  }
  // ?fullscreen starts in fullscreen without an exception; Ctrl+M mutes, and the page remembers it.
  const full = await openPage('?program=endpic&fullscreen');
  await full.click('#overlay');
  await full.waitForFunction(() => xpPage.state() === 'running', { timeout: 30000 }).catch(() => {});
  await sleep(300);
  const fullState = await full.evaluate(() => ({ full: document.fullscreenElement?.id, exit: !document.getElementById('exit-fullscreen').hidden }));
  check('?fullscreen starts the program in fullscreen, with a way out on it', fullState.full === 'screen' && fullState.exit,
    JSON.stringify(fullState));
  await full.focus('#screen');
  await full.keyboard.down('Control');
  await full.keyboard.press('F10');
  await full.keyboard.up('Control');
  await full.waitForFunction(() => document.activeElement.id !== 'screen', { timeout: 5000 }).catch(() => {});
  const released = await full.evaluate(() => document.activeElement.id);
  await full.keyboard.press('Tab');
  const next = await full.evaluate(() => ({ focus: document.activeElement.id, state: xpPage.state() }));
  check('Ctrl+F10 gives the keyboard back to the page and Tab then moves on', released === 'start' && next.focus === 'pause' &&
    next.state === 'running', `focus on ${released}, then ${next.focus}; ${next.state}`);
  await full.keyboard.down('Control');
  await full.keyboard.press('KeyM');
  await full.keyboard.up('Control');
  const mutedState = await full.evaluate(() => ({ pressed: document.getElementById('mute').getAttribute('aria-pressed'),
    state: xpPage.state(), held: xpPage.textScreen().length }));
  await full.reload({ waitUntil: 'load' });
  await full.waitForFunction(() => window.xpPage && xpPage.state() === 'ready', { timeout: 30000 });
  const remembered = await full.$eval('#mute', (e) => e.getAttribute('aria-pressed'));
  await full.click('#mute');
  check('Ctrl+M mutes without stopping the program, and the page remembers it', mutedState.pressed === 'true' &&
    mutedState.state === 'running' && remembered === 'true', `${JSON.stringify(mutedState)}, after a reload ${remembered}`);
  await full.close();

  const local = await browser.newPage();
  await local.goto(`file://${path.join(pageDir, 'index.html')}`, { waitUntil: 'load' });
  const localSays = await local.$eval('#status', (e) => e.textContent);
  check('opened from file:// the page says why it cannot run and how to serve it', /cannot run from a file/.test(localSays) &&
    /serve-web/.test(localSays), localSays.split('\n')[0]);
  await local.close();

  const anyCase = await openPage('?program=InTrO');
  check('program names are taken in any case', await anyCase.$eval('#program', (e) => e.value) === 'intro');

  // ---- captions: the words of the intro's scroll line, as the native cues ------------
  const nativeCaptions = spawnSync(path.join(nativeBin, 'intro'), ['--headless', '--max-seconds', String(CAPTIONS_S),
    '--captions', `${work}/intro.vtt`], { cwd: work, encoding: 'utf8' });
  const cues = nativeCaptions.status === 124 ? parseVtt(fs.readFileSync(`${work}/intro.vtt`, 'utf8')) : [];
  const wordCues = cues.filter((c) => c.line === null);
  const pageTextCues = new Set(cues.filter((c) => c.line !== null).map((c) => c.text));
  const captioned = await openPage('?program=intro&captions');
  await captioned.evaluate(() => xpPage.holdClock(true));  // virtual time moves only with runTo, from 0
  await captioned.click('#overlay');
  await captioned.waitForFunction(() => xpPage.state() === 'running', { timeout: 30000 });
  const { shown, writes } = await captioned.evaluate((end, step) => {
    const observer = new MutationObserver(() => {});
    observer.observe(document.getElementById('caption'), { childList: true, characterData: true, subtree: true });
    const texts = [];
    for (let i = 1; i * step <= end; ++i) { xpPage.runTo(i * step); texts.push(xpPage.caption()); }
    return { shown: texts, writes: observer.takeRecords().length };
  }, CAPTIONS_S, CAPTION_STEP_S);
  const changes = distinctInTurn(['', ...shown]).length - 1;
  check('the caption line is written when its text changes, not at every frame', changes >= 10 && writes === changes,
    `${writes} writes for ${changes} changes in ${shown.length} steps`);
  const pageWords = distinctInTurn(shown.filter((t) => t !== '' && !pageTextCues.has(t)));
  const nativeWords = distinctInTurn(wordCues.map((c) => c.text));
  let at = 0;  // the page's texts in the native order, none of its own, none of the longer cues missed
  const inOrder = pageWords.every((t) => { while (at < nativeWords.length && nativeWords[at] !== t) ++at; return at++ < nativeWords.length; });
  const missed = wordCues.filter((c) => c.end - c.start >= 2 * CAPTION_STEP_S && !pageWords.includes(c.text)).map((c) => c.text);
  check(`with captions on, the caption line shows the scroll line's words as the native cues over ${CAPTIONS_S} s`,
    nativeWords.length >= 10 && inOrder && missed.length === 0,
    `${pageWords.length} texts on the page, ${nativeWords.length} native cues; missed: ${JSON.stringify(missed)}; page: ${JSON.stringify(pageWords.slice(0, 8))}`);
  const region = await captioned.evaluate(() => {
    const c = document.getElementById('caption'), r = c.getBoundingClientRect();
    return { live: c.getAttribute('aria-live'), visible: !c.hidden && r.height > 0,
             below: r.top >= document.getElementById('screen').getBoundingClientRect().bottom,
             pressed: document.getElementById('captions').getAttribute('aria-pressed') };
  });
  check('the caption line is a polite live region shown under the picture, the Captions button pressed',
    region.live === 'polite' && region.visible && region.below && region.pressed === 'true', JSON.stringify(region));
  const axeCaptions = await axeProblems(captioned);
  check('axe-core finds no serious or critical problem with captions shown', axeCaptions.length === 0, axeCaptions.join('; '));
  // The button turns them off (the line empties) and the page remembers the button, not the URL.
  await captioned.click('#captions');
  const offText = await captioned.$eval('#caption', (e) => e.textContent);
  await captioned.goto(base + '?program=intro', { waitUntil: 'load' });
  await captioned.waitForFunction(() => window.xpPage && xpPage.state() === 'ready', { timeout: 30000 });
  const pressedAfter = () => captioned.$eval('#captions', (e) => e.getAttribute('aria-pressed'));
  const keptOff = await pressedAfter();
  await captioned.click('#captions');
  await captioned.reload({ waitUntil: 'load' });
  await captioned.waitForFunction(() => window.xpPage && xpPage.state() === 'ready', { timeout: 30000 });
  const keptOn = await pressedAfter();
  await captioned.click('#captions');  // off again for the pages after
  check('the Captions button turns them off and on, and the page remembers it', offText === '' && keptOff === 'false' &&
    keptOn === 'true', `after off "${offText}", reloaded ${keptOff}, on and reloaded ${keptOn}`);
  await captioned.close();

  // ---- keyboard users: Tab and focus start nothing; axe-core -------------------
  await anyCase.focus('body');
  for (let i = 0; i < 12; ++i) await anyCase.keyboard.press('Tab');
  await anyCase.focus('#screen');
  await anyCase.keyboard.press('KeyA');
  await sleep(300);
  const afterTabs = await anyCase.evaluate(() => ({ state: xpPage.state(), seconds: xpPage.seconds() }));
  check('Tab, focus and keys on the screen start nothing', afterTabs.state === 'ready' && afterTabs.seconds === 0,
    `${afterTabs.state} at ${afterTabs.seconds} s`);
  const poster = await anyCase.$eval('#display', (e) => getComputedStyle(e).backgroundImage);
  check('a poster of the program shows before it starts', /poster-intro\.png/.test(poster), poster);
  const controls = await anyCase.$$eval('button:not([hidden]), select, input:not(#type-input), textarea', (els) => els
    .filter((e) => e.offsetParent !== null && e.id !== 'overlay')
    .map((e) => { const r = e.getBoundingClientRect(); return { id: e.id || e.textContent, w: r.width, h: r.height }; }));
  const small = controls.filter((c) => c.w < 24 || c.h < 24);
  check('every control is at least 24 x 24 CSS px', controls.length >= 10 && small.length === 0,
    `${controls.length} controls; too small: ${small.map((c) => `${c.id} ${c.w.toFixed(0)}x${c.h.toFixed(0)}`).join(', ')}`);
  const axeReady = await axeProblems(anyCase);
  check('axe-core finds no serious or critical problem on the page before start', axeReady.length === 0, axeReady.join('; '));
  await anyCase.close();

  // ---- phones: touch keys, the picture's size, the intro and the end screen ----
  const phones = [['portrait', { width: 390, height: 844 }], ['landscape', { width: 844, height: 390 }]];
  for (const [name, size] of phones) {
    const viewport = { ...size, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };
    const p = await openPage('?program=intro', viewport);
    const keys = await boxOf(p, '#touch-keys button');
    const [screen] = await boxOf(p, '#screen');
    const smallest = Math.min(...keys.map((k) => Math.min(k.width, k.height)));
    check(`${name} phone: four touch keys of at least 44 CSS px`, keys.length === 4 && keys.every((k) => k.visible) && smallest >= 44,
      `${keys.length} keys, smallest side ${smallest.toFixed(0)} px`);
    const fill = Math.max(screen.width / size.width, screen.height / size.height);
    check(`${name} phone: the picture is 4:3 and as large as the viewport allows`,
      Math.abs(screen.width / screen.height - 4 / 3) < 0.02 && fill > 0.85 && screen.width <= size.width && screen.height <= size.height,
      `${screen.width.toFixed(0)} x ${screen.height.toFixed(0)} of ${size.width} x ${size.height}`);
    await shot(p, `phone-${name}-ready.png`);
    await tap(p, '#overlay');
    await p.waitForFunction(() => xpPage.state() === 'running', { timeout: 30000 });
    await p.evaluate(() => xpPage.holdClock(true));
    // Escape ends scene 1, Escape ends scene 2, a tap on the picture leaves DOS's prompt.
    await p.evaluate(() => xpPage.runTo(Math.max(xpPage.seconds(), 1) + 0.5));
    await tap(p, '#touch-keys button[data-code="Escape"]');
    await p.evaluate(() => xpPage.runTo(xpPage.seconds() + 2.5));
    await shot(p, `phone-${name}-playing.png`);
    const still = await p.evaluate(() => ({ page: document.documentElement.scrollHeight, room: innerHeight,
      touch: getComputedStyle(document.body).touchAction }));
    check(`${name} phone: while playing the page neither scrolls nor zooms`, still.page <= still.room + 1 && still.touch === 'none',
      `${still.page} px of content in ${still.room} px, touch-action ${still.touch}`);
    await tap(p, '#touch-keys button[data-code="Escape"]');
    await p.evaluate(() => xpPage.runTo(xpPage.seconds() + 3));
    const prompt = await p.evaluate(() => /C:\\>\s*$/m.test(xpPage.textScreen()));
    await tap(p, '#display');
    await p.evaluate(() => xpPage.runTo(xpPage.seconds() + 0.5));
    const introState = await p.evaluate(() => xpPage.state());
    check(`${name} phone: touch Escape ends the intro's two scenes, a tap leaves the prompt`, prompt && introState === 'over',
      `prompt ${prompt}, then ${introState}`);
    await p.close();

    const e = await openPage('?program=endpic', viewport);
    await tap(e, '#overlay');
    await e.waitForFunction(() => xpPage.state() === 'running', { timeout: 30000 });
    await e.evaluate(() => xpPage.holdClock(true));
    await e.evaluate(() => xpPage.runTo(2));
    if (name === 'portrait') {
      await tap(e, '#touch-keys button[data-code="Space"]');
    } else {  // the device's keyboard: a letter typed is that key
      await tap(e, '#type-keys');
      await e.type('#type-input', 'a');
    }
    await e.evaluate(() => xpPage.runTo(6));
    const credit = await e.evaluate((line) => xpPage.textScreen().includes(line), CREDIT_LINE);
    await tap(e, '#touch-keys button[data-code="Enter"]');
    await e.evaluate(() => xpPage.runTo(6.5));
    const endState = await e.evaluate(() => xpPage.state());
    check(`${name} phone: ${name === 'portrait' ? 'Space' : 'a letter typed on the device keyboard'} ends the end screen's picture, Enter its prompt`, credit && endState === 'over',
      `credit line ${credit}, then ${endState}`);
    const axePhone = await axeProblems(e);
    check(`${name} phone: axe-core finds no serious or critical problem`, axePhone.length === 0, axePhone.join('; '));
    await e.close();
  }


  // ---- a greeting: written, linked, opened in a new page, compared with native ----
  const GREETING_S = 10;
  const writer = await openPage('');
  await writer.click('#greeting-text', { clickCount: 3 });
  await writer.keyboard.press('Backspace');
  await writer.type('#greeting-text', 'first line\nsecond [Tf 9]line');
  const findings = await writer.$eval('#greeting-problems', (e) => (e.hidden ? '' : e.textContent));
  const counter = await writer.$eval('#greeting-count', (e) => e.textContent);
  check('the greeting\'s checker names a value the engine takes otherwise, by line and column, and counts the room',
    /line 2, column 12: warning: T f: font 9 is outside 0-7/.test(findings) && /^\d+ of \d+ characters$/.test(counter), `"${findings}"; "${counter}"`);
  // The checker's lines for one line of text, against xp_scroller check of the same text.
  const greetingSays = async (text) => {
    await writer.$eval('#greeting-text', (e) => { e.value = ''; });
    await writer.type('#greeting-text', text);
    return writer.$$eval('#greeting-problems li', (items) => items.map((i) => i.textContent));
  };
  const checkSays = (text) => {
    const file = path.join(work, 'check.txt');
    fs.writeFileSync(file, `${text}[END]`);
    const run = spawnSync(xpScroller || 'xp_scroller', ['check', file], { encoding: 'utf8' });
    return `${run.stdout}${run.stderr}`.split('\n').map((l) => /^.*check\.txt:1:(\d+): (.*)$/.exec(l))
      .filter(Boolean).map(([, column, said]) => `line 1, column ${column}: ${said}`);
  };
  const values = '[Pc 300,70,0,0] hi ';
  const valueLines = await greetingSays(values), nativeValueLines = checkSays(values);
  check(`the greeting's checker gives "${values}" the warnings xp_scroller check gives, with line and column`,
    nativeValueLines.length === 2 && nativeValueLines.every((l) => /: warning: P c: /.test(l)) &&
    valueLines.join('\n') === nativeValueLines.join('\n'), `page "${valueLines.join(' | ')}", native "${nativeValueLines.join(' | ')}"`);
  const mixedText = `${values}[Qq 1] there `;
  const mixed = await greetingSays(mixedText), nativeMixed = checkSays(mixedText);
  const rank = (l) => (/: error: /.test(l) ? 0 : /: warning: /.test(l) ? 1 : 2);
  check('the greeting\'s checker puts errors before warnings, each in script order, as xp_scroller check words them',
    nativeMixed.length === 3 && rank(nativeMixed[2]) === 0 && rank(nativeMixed[0]) === 1 &&
    mixed.join('\n') === [...nativeMixed].sort((a, b) => rank(a) - rank(b)).join('\n'), `page "${mixed.join(' | ')}", native "${nativeMixed.join(' | ')}"`);
  await writer.click('#greeting-text', { clickCount: 3 });
  await writer.keyboard.down('Control');
  await writer.keyboard.press('KeyA');
  await writer.keyboard.up('Control');
  await writer.keyboard.press('Backspace');
  await writer.type('#greeting-text', 'HELLO FROM THE PAGE TEST ');
  await writer.click('#greeting-copy');
  await writer.waitForFunction(() => document.getElementById('greeting-url').value !== '', { timeout: 10000 });
  const link = await writer.$eval('#greeting-url', (e) => e.value);
  const script = await writer.evaluate(() => xpGreeting.script());
  await writer.close();
  const linkUrl = new URL(link);
  check('the greeting travels in the link\'s fragment, not its query', /^#greeting=[A-Za-z0-9_-]+$/.test(linkUrl.hash) &&
    !linkUrl.search.includes('HELLO'), `${linkUrl.search} ${linkUrl.hash.slice(0, 40)}...`);
  const reader = await openPage(`${linkUrl.search}${linkUrl.hash}`);
  const startLabel = await reader.$eval('#overlay', (e) => e.textContent);
  await reader.click('#overlay');
  await reader.waitForFunction(() => xpPage.state() === 'running', { timeout: 30000 });
  await reader.evaluate(() => xpPage.holdClock(true));
  await reader.evaluate((s) => { for (let t = xpPage.seconds(); t < s; t = Math.min(s, t + 0.1)) xpPage.runTo(t); xpPage.runTo(s); }, GREETING_S);
  // The set the page ran, from the module's file system, for the native run.
  const blocks = await reader.evaluate(() => {
    const fs = xpPlayer.module().FS;
    return Object.fromEntries(fs.readdir('/greeting').filter((f) => f.endsWith('.bin'))
      .map((f) => [f, Array.from(fs.readFile(`/greeting/${f}`))]));
  });
  const setDir = (name, files) => {
    const dir = path.join(work, name);
    fs.mkdirSync(dir, { recursive: true });
    for (const [f, bytes] of Object.entries(files)) fs.writeFileSync(path.join(dir, f), Buffer.from(bytes));
    return dir;
  };
  const nativeScroller = (dir, at, png) => spawnSync(path.join(nativeBin, 'scroller'), ['--headless', '--content', dir,
    '--max-seconds', String(at + 0.1), '--screenshot', `${at}:${path.join(work, png)}`], { cwd: work, encoding: 'utf8' });
  const greetingDir = setDir('greeting', blocks);
  nativeScroller(greetingDir, GREETING_S, 'greeting.png');
  const sameScript = Buffer.from(blocks['script.bin'] || []).equals(Buffer.from(script));
  const greeting = fs.existsSync(path.join(work, 'greeting.png')) ? await compareWithNative(reader, nativeShot('greeting.png')) : { differ: -1 };
  // The same blocks with the text blanked: the strip must differ, so the text shows.
  const blankScript = Buffer.from(script.map((b, i) => (i >= script.length - 'HELLO FROM THE PAGE TEST '.length - 15 &&
    i < script.length - 15 ? 0x20 : b)));
  nativeScroller(setDir('blank', { ...blocks, 'script.bin': Array.from(blankScript) }), GREETING_S, 'blank.png');
  const blank = fs.existsSync(path.join(work, 'blank.png')) ? await compareWithNative(reader, nativeShot('blank.png')) : { differ: 0 };
  check(`a greeting link plays that greeting: at ${GREETING_S} s the picture equals a native run of the same script, and its text shows`,
    /your greeting/.test(startLabel) && sameScript && greeting.differ === 0 && blank.differ > 200,
    `"${startLabel}"; script as typed ${sameScript}; ${greeting.differ} dots differ from native, ${blank.differ} from the blank text`);
  await shot(reader, 'greeting-link-playing.png');
  await reader.close();

  // ---- your own content set: picked files and a dropped .zip ---------------------
  const DROP_S = 8;
  const own = setDir('own', { 'script.bin': Array.from(Buffer.from('[Tf 2][Tc 15]DROPPED SET FROM THE TEST          [END]')) });
  nativeScroller(own, DROP_S, 'own.png');
  const picker = await openPage('?program=intro');
  await picker.$eval('.panels', (e) => e.scrollIntoView());
  await shot(picker, 'greeting-panel.png');
  const input = await picker.$('#set-files');
  await input.uploadFile(path.join(own, 'script.bin'));
  await picker.waitForFunction(() => /^Ready/.test(document.getElementById('set-report').textContent), { timeout: 10000 }).catch(() => {});
  await picker.click('#overlay');
  await picker.waitForFunction(() => xpPage.state() === 'running', { timeout: 30000 }).catch(() => {});
  await picker.evaluate(() => xpPage.holdClock(true));
  await picker.evaluate((s) => { for (let t = xpPage.seconds(); t < s; t = Math.min(s, t + 0.1)) xpPage.runTo(t); xpPage.runTo(s); }, DROP_S);
  const dropped = await compareWithNative(picker, nativeShot('own.png'));
  check(`a picked content set runs as --content DIR does: at ${DROP_S} s the picture equals the native run's`, dropped.differ === 0,
    `${dropped.differ} of ${dropped.dots} dots differ`);
  // A .zip with a palette of the wrong size, dropped: refused with the line --content gives.
  const bad = setDir('bad', { 'palette.bin': new Array(100).fill(0) });
  const nativeBad = spawnSync(path.join(nativeBin, 'scroller'), ['--headless', '--content', bad, '--max-seconds', '1'], { encoding: 'utf8' });
  const nativeWhy = /palette\.bin: (.*)/.exec(nativeBad.stderr)?.[1];
  const zip = storedZip({ 'set/palette.bin': Buffer.alloc(100) });
  await picker.evaluate(async (bytes) => {
    const dt = new DataTransfer();
    dt.items.add(new File([new Uint8Array(bytes)], 'set.zip', { type: 'application/zip' }));
    document.getElementById('drop-zone').dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
  }, Array.from(zip));
  await picker.waitForFunction(() => /^Refused/.test(document.getElementById('set-report').textContent), { timeout: 10000 }).catch(() => {});
  const refusal = await picker.$eval('#set-report', (e) => e.textContent);
  check('a dropped .zip is checked as --content checks a directory: the same refusal', nativeBad.status === 2 && nativeWhy &&
    refusal.endsWith(`palette.bin: ${nativeWhy}`), `page "${refusal}", native "${nativeWhy}"`);
  await picker.close();

  // ---- a content set's sources: decoded and compiled in the page -------------------
  const sourceSet = path.join(work, 'sources');
  const init = spawnSync(xpScroller || 'xp_scroller', ['init', sourceSet], { encoding: 'utf8' });
  // Its picture made a 4-bit interlaced PNG of 16 colours: another form for the same reader.
  const PICTURE = { width: 320, height: 200, depth: 4, palette: sixBitPalette(16), interlace: true };
  PICTURE.pixels = Array.from({ length: 320 * 200 }, (_, i) => ((i % 320) >> 4 ^ Math.floor(i / 320) >> 3) & 15);
  fs.writeFileSync(path.join(sourceSet, 'picture.png'), encodePng(PICTURE));
  const SOURCES_S = 8;
  nativeScroller(sourceSet, SOURCES_S, 'sources.png');
  const studio = await openPage('?program=intro');
  const sourceFiles = ['config.txt', 'script.txt', 'tune.txt', 'picture.png', 'fonts/font3.png', 'fonts/font4.png']
    .filter((f) => fs.existsSync(path.join(sourceSet, f)));
  await (await studio.$('#set-files')).uploadFile(...sourceFiles.map((f) => path.join(sourceSet, f)));
  await studio.waitForFunction(() => /^(Ready|Refused)/.test(document.getElementById('set-report').textContent), { timeout: 10000 }).catch(() => {});
  const built = await studio.$eval('#set-report', (e) => e.textContent);
  await studio.$eval('#own-set', (e) => e.scrollIntoView());
  await shot(studio, 'sources-ready.png');
  await studio.$eval('#screen', (e) => e.scrollIntoView());
  await studio.click('#overlay');
  await studio.waitForFunction(() => xpPage.state() === 'running', { timeout: 30000 }).catch(() => {});
  await studio.evaluate(() => xpPage.holdClock(true));
  await studio.evaluate((s) => { for (let t = xpPage.seconds(); t < s; t = Math.min(s, t + 0.1)) xpPage.runTo(t); xpPage.runTo(s); }, SOURCES_S);
  const fromSources = fs.existsSync(path.join(work, 'sources.png')) ? await compareWithNative(studio, nativeShot('sources.png')) : { differ: -1 };
  const builtIn = await compareWithNative(studio, nativeShot('own.png'));
  check(`picked sources (what xp_scroller init writes, its picture a 4-bit interlaced PNG) run as --content DIR does: at ${SOURCES_S} s the picture equals the native run's`,
    init.status === 0 && sourceFiles.length >= 5 && /^Ready/.test(built) && fromSources.differ === 0 && builtIn.differ > 1000,
    `init ${init.status}, ${sourceFiles.length} files; "${built.split('\n')[0]}"; ${fromSources.differ} of ${fromSources.dots} dots differ (${builtIn.differ} from another set)`);

  // ---- on-screen messages: over the picture and in the status line, never in a screenshot ----
  await studio.evaluate(() => {
    window.savedShots = [];
    URL.createObjectURL = ((create) => (blob) => { const url = create(blob); window.savedShots.push(url); return url; })(URL.createObjectURL);
    URL.revokeObjectURL = () => {};
    HTMLAnchorElement.prototype.click = function () {};  // no download in the test
  });
  const told = async (press) => {
    await press();
    await studio.waitForFunction(() => !document.getElementById('screen-message').hidden, { timeout: 5000 }).catch(() => {});
    return studio.evaluate(() => ({ shown: document.getElementById('screen-message').textContent,
      status: document.getElementById('status').textContent, hidden: document.getElementById('screen-message').hidden }));
  };
  const saved = await told(() => studio.click('#screenshot'));
  const savedUrl = await studio.evaluate(() => window.savedShots.at(-1));
  const shotPicture = savedUrl ? await compareWithNative(studio, savedUrl) : { differ: -1 };
  await shot(studio, 'message-screenshot-saved.png');
  check('a screenshot says so over the picture and in the status line; the saved picture holds the picture alone',
    !saved.hidden && /^Screenshot saved as scroller-8\.0s\.png$/.test(saved.shown) && saved.status === saved.shown && shotPicture.differ === 0,
    `"${saved.shown}" / "${saved.status}"; saved picture: ${shotPicture.differ} dots differ from the frame`);
  const paused = await told(() => studio.click('#pause'));
  await shot(studio, 'message-paused.png');
  const resumed = await told(() => studio.click('#overlay'));
  check('pausing and going on say so over the picture and in the status line',
    paused.shown === 'Paused' && paused.status === 'Paused' && resumed.shown === 'Resumed' && resumed.status === 'Resumed',
    `"${paused.shown}"/"${paused.status}", "${resumed.shown}"/"${resumed.status}"`);

  // ---- sources refused: the lines --content gives, with line and column ------------
  // Each a copy of the set with one source changed; the page's lines are the
  // native run's with the directory left out.
  const refusalCases = [
    ['an unclosed bracket', { 'script.txt': 'first line\nsecond [Tc 15 line\n[END]\n' }],
    ['an RGB picture', { 'picture.png': encodePng({ width: 320, height: 200, colourType: 2, depth: 8, pixels: new Array(320 * 200 * 3).fill(0) }) }],
    ['a picture index beyond its palette', { 'picture.png': encodePng({ ...PICTURE, palette: sixBitPalette(4), interlace: false }) }],
    ['a damaged chunk', { 'picture.png': ((b) => { b[29] ^= 1; return b; })(encodePng(PICTURE)) }],
    ['a picture of the wrong size', { 'picture.png': encodePng({ ...PICTURE, height: 199, pixels: PICTURE.pixels.slice(0, 320 * 199) }) }],
    ['an 8-bit palette', { 'picture.png': encodePng({ ...PICTURE, palette: sixBitPalette(16).map(([r, g, b]) => [r + 1, g, b]) }) }],
    ['a font sheet of the wrong size', { 'fonts/font3.png': encodePng({ width: 8, height: 8, depth: 1, palette: [[0, 0, 0], [252, 252, 252]], pixels: new Array(64).fill(1) }) }],
  ];
  for (const [name, changed] of refusalCases) {
    const dir = path.join(work, `refused-${refusalCases.findIndex(([n]) => n === name)}`);
    fs.cpSync(sourceSet, dir, { recursive: true });
    for (const [f, data] of Object.entries(changed)) fs.writeFileSync(path.join(dir, f), data);
    const run = spawnSync(path.join(nativeBin, 'scroller'), ['--headless', '--content', dir, '--max-seconds', '1'], { encoding: 'utf8' });
    const nativeLines = run.stderr.split('\n').filter((l) => l.includes(`${dir}/`)).map((l) => l.replace(/^scroller: /, '').split(`${dir}/`).join(''));
    const files = Object.fromEntries(sourceFiles.map((f) => [`set/${f}`, fs.readFileSync(path.join(dir, f))]));
    await studio.evaluate(async (bytes) => {
      document.getElementById('set-report').textContent = '';
      const dt = new DataTransfer();
      dt.items.add(new File([new Uint8Array(bytes)], 'set.zip', { type: 'application/zip' }));
      document.getElementById('drop-zone').dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
    }, Array.from(storedZip(files)));
    await studio.waitForFunction(() => /^(Ready|Refused)/.test(document.getElementById('set-report').textContent), { timeout: 10000 }).catch(() => {});
    const pageLines = (await studio.$eval('#set-report', (e) => e.textContent)).replace(/^Refused: /, '').split('\n');
    if (name === refusalCases[0][0]) {
      await studio.$eval('#own-set', (e) => e.scrollIntoView());
      await shot(studio, 'sources-refused.png');
    }
    check(`sources with ${name} are refused with the lines --content gives`, run.status === 2 && nativeLines.length > 0 &&
      pageLines.join('\n') === nativeLines.join('\n'), `page "${pageLines.join(' | ')}", native "${nativeLines.join(' | ')}"`);
  }

  // A .zip of the set with a broken sheet outside fonts/ and a script inside it: both left out.
  const strays = { 'set/old/font5.png': Buffer.from('not a PNG'), 'set/fonts/script.txt': Buffer.from('[Tc 15') };
  await studio.evaluate(async (bytes) => {
    document.getElementById('set-report').textContent = '';
    const dt = new DataTransfer();
    dt.items.add(new File([new Uint8Array(bytes)], 'set.zip', { type: 'application/zip' }));
    document.getElementById('drop-zone').dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
  }, Array.from(storedZip({ ...Object.fromEntries(sourceFiles.map((f) => [`set/${f}`, fs.readFileSync(path.join(sourceSet, f))])), ...strays })));
  await studio.waitForFunction(() => /^(Ready|Refused)/.test(document.getElementById('set-report').textContent), { timeout: 10000 }).catch(() => {});
  const strayReport = await studio.$eval('#set-report', (e) => e.textContent);
  check('in a dropped .zip only the sources in their places are taken: a sheet outside fonts/ and a script inside it are left out',
    /^Ready: .*; not sources, left out: set\/old\/font5\.png, set\/fonts\/script\.txt\./.test(strayReport), strayReport.split('\n')[0]);

  // ---- the page's PNG reader against every packing it takes --------------------
  const readerCases = [1, 2, 4, 8].flatMap((depth) => [false, true].map((interlace) => ({ depth, interlace })));
  const readerResults = await studio.evaluate(async (cases) => {
    const { decodeIndexedPng } = await import('./indexed_png.js');
    const out = [];
    for (const c of cases) {
      try {
        const image = await decodeIndexedPng(new Uint8Array(c.png), 'x.png');
        out.push({ width: image.width, height: image.height, palette: Array.from(image.palette), pixels: Array.from(image.pixels) });
      } catch (e) { out.push({ error: e.message }); }
    }
    return out;
  }, readerCases.map(({ depth, interlace }) => {
    const width = 37, height = 23, entries = 1 << depth;
    const pixels = Array.from({ length: width * height }, (_, i) => (i * 7 + Math.floor(i / width) * 3) % entries);
    return { png: Array.from(encodePng({ width, height, depth, interlace, palette: sixBitPalette(entries), pixels })) };
  }));
  readerCases.forEach(({ depth, interlace }, n) => {
    const width = 37, height = 23, entries = 1 << depth;
    const pixels = Array.from({ length: width * height }, (_, i) => (i * 7 + Math.floor(i / width) * 3) % entries);
    const r = readerResults[n];
    check(`the page's PNG reader: ${depth} bits per pixel${interlace ? ', interlaced' : ''}`,
      r.width === width && r.height === height && r.palette?.join() === sixBitPalette(entries).flat().join() &&
      r.pixels?.join() === pixels.join(), r.error || `${r.width}x${r.height}`);
  });
  await studio.close();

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
