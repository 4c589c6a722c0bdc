// "Write your greeting": a scroll text with bracket commands, a font and a
// tune, laid over the showcase's blocks in the module's file system and run
// as the scroller's content set. "Copy link" puts the greeting, compressed
// and base64url-encoded, in the URL's fragment, which browsers never send to
// a server; a page opened with it plays that greeting.

const DIR = '/greeting';
// The showcase's set-up: its picture's colour cycles, palette rotation, no
// masks, full clip, the strip parked at row 60, a normal speed and the amber ramp.
const SETUP = '[Cc 0,16,31,0,4][Cc 1,32,39,0,12][Cc 2,40,47,0,7][Cc 3,48,63,0,2][Cc 4,64,95,1,3]' +
  '[Cc 5,96,134,2,2][Cc 6,135,153,2,3][Pr 64,90][Tm 999,999,999,999,999,999,999,999]' +
  '[Tl 0][Tr 319][Tt 59][Tb 61][Tw 0][Ts 1][Td 0][Ti 1,64]';
const END = '          [END]';
const FONTS = [['3', 'Snowball (bold)'], ['4', 'Holly (serif)'], ['2', 'BIOS 8 x 16'], ['1', 'BIOS 8 x 8']];
const INSERTS = [
  ['Gold', '[Tc 157]'], ['Red', '[Tc 155]'], ['Amber ramp', '[Ti 1,64]'], ['Rainbow', '[Ti 4,96]'],
  ['Slow', '[Ts 0]'], ['Normal speed', '[Ts 1]'], ['Fast', '[Ts 2]'],
  ['Bounce', '[Tt 36][Tb 150][Tw 0]'], ['Stop bouncing', '[Tt 59][Tb 61]'], ['Pause', '[Sw 100]'],
];
const DEFAULT_TEXT = 'Merry Christmas and a happy new year to everybody reading this!';

const $ = (id) => document.getElementById(id);
const ui = {
  text: $('greeting-text'), font: $('greeting-font'), tune: $('greeting-tune'), count: $('greeting-count'),
  inserts: $('greeting-inserts'), preview: $('greeting-preview'), copy: $('greeting-copy'), url: $('greeting-url'),
  problems: $('greeting-problems'),
};

for (const [value, name] of FONTS) ui.font.add(new Option(name, value));
for (const [name, command] of INSERTS) {
  const b = document.createElement('button');
  b.type = 'button';
  b.textContent = name;
  b.setAttribute('aria-label', `${name}: insert ${command}`);
  b.addEventListener('click', () => {
    ui.text.setRangeText(command, ui.text.selectionStart, ui.text.selectionEnd, 'end');
    ui.text.focus();
    changed();
  });
  ui.inserts.append(b);
}

// The text as the script's bytes: printable ASCII, a line break a blank
// (one byte per character, so offsets map back to lines and columns).
function scriptText(text) {
  return text.replace(/\r\n?/g, '\n').replace(/[^\x20-\x7e]/g, (c) => (c === '\n' ? ' ' : '?'));
}
function prefix(g) { return `[M ${g.tune}]${SETUP}[Tf ${g.font}]`; }
function scriptOf(g) { return new TextEncoder().encode(prefix(g) + scriptText(g.text) + END); }

function current() { return { text: ui.text.value, font: ui.font.value, tune: ui.tune.value }; }

// Line and column (from 1) in the text of a script offset.
function where(g, offset) {
  const i = offset - prefix(g).length;
  if (i < 0) return 'in the set-up';
  if (i >= g.text.length) return 'at the end';
  const before = g.text.slice(0, i).replace(/\r\n?/g, '\n');
  const line = before.split('\n').length;
  return `line ${line}, column ${i - before.lastIndexOf('\n')}`;
}

function check(xp, g) {
  const bytes = scriptOf(g);
  const max = xp._xp_script_max_bytes();
  const room = max - (bytes.length - scriptText(g.text).length) - 1;
  ui.count.textContent = `${scriptText(g.text).length} of ${room} characters`;
  const p = xp._malloc(bytes.length);
  xp.HEAPU8.set(bytes, p);
  const findings = xp.UTF8ToString(xp._xp_script_findings(p, bytes.length));
  xp._free(p);
  // Errors first, then warnings, then notes; each kind in script order.
  const RANK = { error: 0, warning: 1, note: 2 };
  const lines = findings.split('\n').filter(Boolean).map((l) => {
    const [offset, severity, ...phrase] = l.split('\t');
    const place = Number(offset) < 0 ? 'script.bin' : where(g, Number(offset));
    return { rank: RANK[severity] ?? 0, text: `${place}: ${severity}: ${phrase.join('\t')}` };
  }).sort((a, b) => a.rank - b.rank).map((f) => f.text);
  if (bytes.length > max) lines.unshift(`the greeting is ${bytes.length - max} bytes longer than the script block (${max} bytes)`);
  ui.problems.replaceChildren(...lines.map((t) => Object.assign(document.createElement('li'), { textContent: t })));
  ui.problems.hidden = lines.length === 0;
  return { bytes, refused: findings.startsWith('-1\t') || bytes.length > max };
}

function writeSet(xp, bytes) {
  try { xp.FS.mkdir(DIR); } catch { /* there already */ }
  const size = xp.lengthBytesUTF8(DIR) + 1;
  const dir = xp._malloc(size);
  xp.stringToUTF8(DIR, dir, size);
  const rc = xp._xp_write_showcase(dir);
  xp._free(dir);
  if (rc !== 0) throw new Error('cannot write the showcase blocks');
  xp.FS.writeFile(`${DIR}/script.bin`, bytes);
}

let previewing = false;
async function play(startNow) {
  const xp = window.xpPlayer.module();
  if (!xp) return;
  const g = current();
  const { bytes, refused } = check(xp, g);
  if (refused) { window.xpPlayer.setStatus('The greeting is refused: see the problems under the text'); return; }
  try {
    writeSet(xp, bytes);
  } catch (e) {
    window.xpPlayer.setStatus(`The greeting cannot be prepared: ${e.message}`);
    return;
  }
  const problem = await window.xpPlayer.playContent(DIR, 'your greeting', startNow);
  if (problem) window.xpPlayer.setStatus(`The greeting is refused: ${problem}`);
  previewing = startNow && !problem;
}

let timer = null;
function changed() {
  const xp = window.xpPlayer.module();
  if (xp) check(xp, current());
  ui.url.value = '';
  clearTimeout(timer);
  if (previewing) timer = setTimeout(() => play(true), 700);  // the preview follows the text
}

// ---- the link ---------------------------------------------------------------

const toBase64url = (bytes) => btoa(String.fromCharCode(...bytes)).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
const fromBase64url = (s) => Uint8Array.from(atob(s.replace(/-/g, '+').replace(/_/g, '/')), (c) => c.charCodeAt(0));
async function through(stream, bytes) {
  return new Uint8Array(await new Response(new Blob([bytes]).stream().pipeThrough(stream)).arrayBuffer());
}

async function linkOf(g) {
  const json = new TextEncoder().encode(JSON.stringify({ t: g.text, f: g.font, m: g.tune }));
  const packed = await through(new CompressionStream('deflate-raw'), json);
  const url = new URL(location.href);
  url.search = '?program=scroller';
  url.hash = `greeting=${toBase64url(packed)}`;
  return url.href;
}

async function fromFragment() {
  const m = /^#greeting=([A-Za-z0-9_-]+)$/.exec(location.hash);
  if (!m) return null;
  try {
    const json = new TextDecoder().decode(await through(new DecompressionStream('deflate-raw'), fromBase64url(m[1])));
    const g = JSON.parse(json);
    if (typeof g.t !== 'string' || !FONTS.some(([v]) => v === g.f) || !['0', '1'].includes(g.m)) throw new Error('not a greeting');
    return { text: g.t, font: g.f, tune: g.m };
  } catch (e) {
    window.xpPlayer.setStatus(`The link's greeting cannot be read: ${e.message}`);
    return null;
  }
}

ui.copy.addEventListener('click', async () => {
  const link = await linkOf(current());
  ui.url.value = link;
  try {
    await navigator.clipboard.writeText(link);
    window.xpPlayer.setStatus('The link to your greeting is copied');
  } catch {
    ui.url.select();
    window.xpPlayer.setStatus('The link to your greeting is in the box: copy it from there');
  }
});
ui.preview.addEventListener('click', () => play(true));
for (const el of [ui.text, ui.font, ui.tune]) el.addEventListener('input', changed);

ui.text.value = DEFAULT_TEXT;
window.xpPlayer.whenReady(async (xp) => {
  const shared = await fromFragment();
  if (shared) {
    ui.text.value = shared.text;
    ui.font.value = shared.font;
    ui.tune.value = shared.tune;
    await play(false);  // ready to start: a click or Enter starts it
  } else {
    check(xp, current());
  }
});

window.xpGreeting = { linkOf: () => linkOf(current()), script: () => Array.from(scriptOf(current())) };
