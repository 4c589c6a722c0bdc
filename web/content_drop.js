// Your own content set: its sources (config.txt, script.txt, tune.txt,
// fonts/font3.png ... fonts/font7.png, picture.png) or its stored blocks
// (config.bin, script.bin, tune.bin, fonts.bin, palette.bin, picture.bin) of
// a folder or a .zip dropped on the page or picked with a file input, written
// into the module's file system under fixed names and run as the scroller's
// --content DIR, checked and refused as that is. Sources win over blocks, as
// there. The page decodes the PNG sources itself and hands their pictures over.
import { decodeIndexedPng } from './indexed_png.js';

const DIR = '/dropped';
const SOURCE_DIR = '/dropped-sources';
const BLOCKS = ['config.bin', 'script.bin', 'tune.bin', 'fonts.bin', 'palette.bin', 'picture.bin'];
const MAX_FILE_BYTES = 1 << 20;  // more than any block: refused by the check, never held whole

const $ = (id) => document.getElementById(id);
const zone = $('drop-zone'), files = $('set-files'), folder = $('set-folder'), report = $('set-report');

const baseName = (name) => name.slice(name.lastIndexOf('/') + 1).toLowerCase();
// Where a dropped file goes among a set's sources, or null: only these names.
// In a folder or a .zip the font sheets are those in a folder fonts/, the
// others those outside it; picked files go by their names alone.
function sourcePlace(name) {
  const base = baseName(name), parts = name.toLowerCase().split('/');
  const inFonts = parts.length > 1 && parts[parts.length - 2] === 'fonts';
  if (['config.txt', 'script.txt', 'tune.txt', 'picture.png'].includes(base)) return inFonts ? null : base;
  return /^font[3-7]\.png$/.test(base) && (parts.length === 1 || inFonts) ? `fonts/${base}` : null;
}

// Empties (or makes) a directory of the module's file system, and its fonts/.
function emptyDirectory(fs, dir) {
  try {
    for (const f of fs.readdir(dir)) {
      if (f === '.' || f === '..') continue;
      const path = `${dir}/${f}`;
      if (fs.isDir(fs.stat(path).mode)) {
        emptyDirectory(fs, path);
        fs.rmdir(path);
      } else {
        fs.unlink(path);
      }
    }
  } catch { fs.mkdir(dir); }
}

// Compiles the dropped sources into DIR's blocks as --content DIR compiles a
// source directory: the lines of what it says, the errors first.
async function compileSources(xp, sources) {
  emptyDirectory(xp.FS, SOURCE_DIR);
  xp.FS.mkdir(`${SOURCE_DIR}/fonts`);
  const seen = new Set();
  for (const e of sources) {
    const place = sourcePlace(e.name), file = `${SOURCE_DIR}/${place}`;
    if (seen.has(place)) return { errors: [`${place} is given twice`], warnings: [] };
    seen.add(place);
    if (e.tooLarge) return { errors: [`${place}: too large (more than ${MAX_FILE_BYTES} bytes)`], warnings: [] };
    xp.FS.writeFile(file, e.bytes);
    if (!place.endsWith('.png')) continue;
    const strings = [file];
    try {
      const image = await decodeIndexedPng(e.bytes, file);
      const palette = xp._malloc(image.palette.length), pixels = xp._malloc(image.pixels.length);
      xp.HEAPU8.set(image.palette, palette);
      xp.HEAPU8.set(image.pixels, pixels);
      call(xp, strings, (path) => xp._xp_source_image(path, image.width, image.height, palette, image.palette.length / 3, pixels));
      xp._free(palette);
      xp._free(pixels);
    } catch (error) {
      call(xp, [...strings, error.message], (path, line) => xp._xp_source_image_refused(path, line));
    }
  }
  emptyDirectory(xp.FS, DIR);
  const lines = call(xp, [SOURCE_DIR, DIR], (from, to) => xp.UTF8ToString(xp._xp_compile_sources(from, to)));
  const shown = (line) => line.split(`${SOURCE_DIR}/`).join('');
  const of = (kind) => lines.split('\n').filter((l) => l.startsWith(`${kind}\t`)).map((l) => shown(l.slice(kind.length + 1)));
  return { errors: of('error'), warnings: of('warning') };
}

// Calls `f` with C copies of `strings`, freed after.
function call(xp, strings, f) {
  const copies = strings.map((s) => {
    const size = xp.lengthBytesUTF8(s) + 1, p = xp._malloc(size);
    xp.stringToUTF8(s, p, size);
    return p;
  });
  try { return f(...copies); } finally { for (const p of copies) xp._free(p); }
}

// The entries of a .zip (stored or deflated), by their names.
async function unzip(bytes) {
  const v = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let end = -1;
  for (let i = bytes.length - 22; i >= Math.max(0, bytes.length - 65557); --i) {
    if (v.getUint32(i, true) === 0x06054b50) { end = i; break; }
  }
  if (end < 0) throw new Error('not a .zip file');
  const count = v.getUint16(end + 10, true);
  let at = v.getUint32(end + 16, true);
  const out = [];
  for (let n = 0; n < count; ++n) {
    if (v.getUint32(at, true) !== 0x02014b50) throw new Error('a damaged .zip directory');
    const method = v.getUint16(at + 10, true), size = v.getUint32(at + 20, true), packed = v.getUint32(at + 24, true);
    const nameLength = v.getUint16(at + 28, true), extra = v.getUint16(at + 30, true), comment = v.getUint16(at + 32, true);
    const local = v.getUint32(at + 42, true);
    const name = new TextDecoder().decode(bytes.subarray(at + 46, at + 46 + nameLength));
    at += 46 + nameLength + extra + comment;
    if (name.endsWith('/')) continue;
    const data = local + 30 + v.getUint16(local + 26, true) + v.getUint16(local + 28, true);
    if (size > MAX_FILE_BYTES || packed > MAX_FILE_BYTES) { out.push({ name, tooLarge: true }); continue; }
    const raw = bytes.subarray(data, data + packed);
    if (method === 0) out.push({ name, bytes: raw });
    else if (method === 8) {
      const inflated = new Uint8Array(await new Response(new Blob([raw]).stream()
        .pipeThrough(new DecompressionStream('deflate-raw'))).arrayBuffer());
      out.push({ name, bytes: inflated });
    } else throw new Error(`${name}: a compression the page does not read`);
  }
  return out;
}

// Every file of a dropped folder, through the entries API.
async function folderFiles(entry, prefix = '') {
  if (entry.isFile) return [await new Promise((ok, no) => entry.file((f) => ok({ file: f, name: prefix + f.name }), no))];
  const reader = entry.createReader();
  const found = [];
  for (;;) {
    const batch = await new Promise((ok, no) => reader.readEntries(ok, no));
    if (batch.length === 0) break;
    for (const e of batch) found.push(...await folderFiles(e, `${prefix}${entry.name}/`));
  }
  return found;
}

async function take(list) {
  const entries = [];
  for (const { file, name } of list) {
    if (/\.zip$/i.test(name)) {
      entries.push(...await unzip(new Uint8Array(await file.arrayBuffer())));
    } else if (file.size > MAX_FILE_BYTES) {
      entries.push({ name, tooLarge: true });
    } else {
      entries.push({ name, bytes: new Uint8Array(await file.arrayBuffer()) });
    }
  }
  const xp = window.xpPlayer.module();
  if (!xp) { report.textContent = 'The virtual PC is still loading'; return; }
  const sources = entries.filter((e) => sourcePlace(e.name) !== null);
  if (sources.length > 0) {
    const leftOut = entries.filter((e) => sourcePlace(e.name) === null).map((e) => e.name);
    const { errors, warnings } = await compileSources(xp, sources);
    if (errors.length > 0) { report.textContent = `Refused: ${errors.join('\n')}`; return; }
    const problem = await window.xpPlayer.playContent(DIR, 'your content set', false);
    report.textContent = problem ? `Refused: ${problem}` :
      `Ready: ${sources.map((e) => sourcePlace(e.name)).join(', ')} built and laid over the built-in set` +
      `${leftOut.length ? `; not sources, left out: ${leftOut.join(', ')}` : ''}. Start it on the picture.` +
      warnings.map((w) => `\n${w}`).join('');
    return;
  }
  emptyDirectory(xp.FS, DIR);
  const used = [], ignored = [];
  for (const e of entries) {
    const block = baseName(e.name);
    if (!BLOCKS.includes(block)) { ignored.push(e.name); continue; }
    if (used.includes(block)) { report.textContent = `${block} is given twice`; return; }
    used.push(block);
    // Too large for any block: a file of one byte more than a picture tells the check so.
    xp.FS.writeFile(`${DIR}/${block}`, e.tooLarge ? new Uint8Array(MAX_FILE_BYTES + 1) : e.bytes);
  }
  if (used.length === 0) {
    report.textContent = `No content set found: neither its sources (config.txt, script.txt, tune.txt, ` +
      `fonts/font3.png ... fonts/font7.png, picture.png) nor its blocks (${BLOCKS.join(', ')})`;
    return;
  }
  const problem = await window.xpPlayer.playContent(DIR, 'your content set', false);
  report.textContent = problem ? `Refused: ${problem}` :
    `Ready: ${used.join(', ')} laid over the built-in set${ignored.length ? `; not blocks, left out: ${ignored.join(', ')}` : ''}. Start it on the picture.`;
}

const run = (list) => take(list).catch((e) => { report.textContent = `Refused: ${e.message}`; });

for (const input of [files, folder]) {
  input.addEventListener('change', () => run([...input.files].map((f) => ({ file: f, name: f.webkitRelativePath || f.name }))));
}
zone.addEventListener('dragover', (e) => { e.preventDefault(); zone.classList.add('over'); });
zone.addEventListener('dragleave', () => zone.classList.remove('over'));
zone.addEventListener('drop', async (e) => {
  e.preventDefault();
  zone.classList.remove('over');
  const items = [...e.dataTransfer.items].map((i) => i.webkitGetAsEntry && i.webkitGetAsEntry());
  if (items.length > 0 && items.every(Boolean)) {
    const list = [];
    for (const entry of items) list.push(...await folderFiles(entry));
    run(list);
  } else {
    run([...e.dataTransfer.files].map((f) => ({ file: f, name: f.name })));
  }
});
