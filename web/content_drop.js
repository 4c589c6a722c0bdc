// Your own content set: the stored blocks (config.bin, script.bin, tune.bin,
// fonts.bin, palette.bin, picture.bin) of a folder or a .zip dropped on the
// page or picked with a file input, written into the module's file system
// and run as the scroller's --content DIR, checked and refused as that is.

const DIR = '/dropped';
const BLOCKS = ['config.bin', 'script.bin', 'tune.bin', 'fonts.bin', 'palette.bin', 'picture.bin'];
const MAX_FILE_BYTES = 1 << 20;  // more than any block: refused by the check, never held whole

const $ = (id) => document.getElementById(id);
const zone = $('drop-zone'), files = $('set-files'), folder = $('set-folder'), report = $('set-report');

const baseName = (name) => name.slice(name.lastIndexOf('/') + 1).toLowerCase();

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
  try { for (const f of xp.FS.readdir(DIR)) if (f !== '.' && f !== '..') xp.FS.unlink(`${DIR}/${f}`); } catch { xp.FS.mkdir(DIR); }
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
    const sources = ignored.some((n) => /\.(txt|png)$/i.test(n));
    report.textContent = sources
      ? 'No built blocks found: the page runs built sets (build a source folder with xp_scroller build first)'
      : `No blocks found (${BLOCKS.join(', ')})`;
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
