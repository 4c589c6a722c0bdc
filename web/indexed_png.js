// Indexed-colour PNGs decoded in the page, as the native tools read them:
// colour type 3, 1 to 8 bits per pixel (one index per pixel delivered),
// interlaced or not; anything else is refused with the line the native
// reader gives, "NAME: what is wrong". The pixel data is inflated by the
// browser's own DecompressionStream.

const SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
const MAX_PIXELS = 2 ** 24, MAX_SIDE = 2 ** 15;
const COLOUR_TYPES = { 0: 'greyscale', 4: 'greyscale with alpha', 2: 'RGB', 6: 'RGBA' };
// Adam7: first column, first row, column step, row step of each pass.
const PASSES = [[0, 0, 8, 8], [4, 0, 8, 8], [0, 4, 4, 8], [2, 0, 4, 4], [0, 2, 2, 4], [1, 0, 2, 2], [0, 1, 1, 2]];

const CRC_TABLE = new Uint32Array(256).map((_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

class PngRefusal extends Error {}

async function inflate(bytes) {
  try {
    return new Uint8Array(await new Response(new Blob([bytes]).stream()
      .pipeThrough(new DecompressionStream('deflate'))).arrayBuffer());
  } catch {
    throw new PngRefusal('damaged PNG (IDAT: bad compressed data)');
  }
}

// Undoes the row filters of one (sub)image of `rows` rows of `rowBytes`
// bytes from `data` at `at`, into `out`; returns where the next one starts.
function unfilter(data, at, rows, rowBytes, out) {
  let previous = new Uint8Array(rowBytes);
  for (let y = 0; y < rows; ++y) {
    if (at + 1 + rowBytes > data.length) throw new PngRefusal('damaged PNG (Not enough image data)');
    const filter = data[at], line = data.subarray(at + 1, at + 1 + rowBytes), row = out.subarray(y * rowBytes, (y + 1) * rowBytes);
    for (let i = 0; i < rowBytes; ++i) {
      const a = i > 0 ? row[i - 1] : 0, b = previous[i], c = i > 0 ? previous[i - 1] : 0;
      let p;
      switch (filter) {
        case 0: p = 0; break;
        case 1: p = a; break;
        case 2: p = b; break;
        case 3: p = (a + b) >> 1; break;
        case 4: {
          const pa = Math.abs(b - c), pb = Math.abs(a - c), pc = Math.abs(a + b - 2 * c);
          p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
          break;
        }
        default: throw new PngRefusal('damaged PNG (bad adaptive filter value)');
      }
      row[i] = (line[i] + p) & 0xff;
    }
    previous = row;
    at += 1 + rowBytes;
  }
  return at;
}

// The index of column x of a row of packed `depth`-bit pixels.
const indexAt = (row, x, depth) => depth === 8 ? row[x]
  : (row[(x * depth) >> 3] >> (8 - depth - ((x * depth) & 7))) & ((1 << depth) - 1);

async function decode(bytes, name) {
  if (bytes.length < 8 || SIGNATURE.some((b, i) => bytes[i] !== b)) throw new PngRefusal('not a PNG file');
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let header = null, palette = null, ended = false;
  const idat = [];
  for (let at = 8; !ended;) {
    if (at + 12 > bytes.length) throw new PngRefusal('damaged PNG (file ends early)');
    const length = view.getUint32(at), type = String.fromCharCode(...bytes.subarray(at + 4, at + 8));
    if (length > 0x7fffffff || at + 12 + length > bytes.length) throw new PngRefusal('damaged PNG (file ends early)');
    const data = bytes.subarray(at + 8, at + 8 + length);
    const critical = (bytes[at + 4] & 0x20) === 0;
    const intact = crc32(bytes.subarray(at + 4, at + 8 + length)) === view.getUint32(at + 8 + length);
    at += 12 + length;
    if (!intact) {
      if (critical) throw new PngRefusal(`damaged PNG (${type}: CRC error)`);
      continue;  // a damaged ancillary chunk is skipped
    }
    if (header === null && type !== 'IHDR') throw new PngRefusal('damaged PNG (Missing IHDR before ' + type + ')');
    if (type === 'IHDR') {
      if (length !== 13) throw new PngRefusal('damaged PNG (IHDR: invalid)');
      const d = new DataView(data.buffer, data.byteOffset, 13);
      header = { width: d.getUint32(0), height: d.getUint32(4), depth: data[8], colourType: data[9], interlace: data[12] };
      if (header.width === 0 || header.height === 0 || header.width > MAX_SIDE || header.height > MAX_SIDE) {
        throw new PngRefusal('damaged PNG (Invalid IHDR data)');
      }
      if (header.colourType !== 3) {
        throw new PngRefusal(`not an indexed-colour image (it is ${COLOUR_TYPES[header.colourType] ?? 'unknown'})`);
      }
      if (![1, 2, 4, 8].includes(header.depth) || data[10] !== 0 || data[11] !== 0 || header.interlace > 1) {
        throw new PngRefusal('damaged PNG (Invalid IHDR data)');
      }
    } else if (type === 'PLTE') {
      if (length === 0 || length % 3 !== 0 || length / 3 > 256) throw new PngRefusal('damaged PNG (PLTE: invalid)');
      palette = data.slice(0, Math.min(length / 3, 1 << header.depth) * 3);
    } else if (type === 'IDAT') {
      idat.push(data);
    } else if (type === 'IEND') {
      ended = true;
    } else if (critical) {
      throw new PngRefusal(`damaged PNG (${type}: unknown critical chunk)`);
    }
  }
  if (palette === null) throw new PngRefusal('indexed image without a palette');
  const { width, height, depth } = header;
  if (width * height > MAX_PIXELS) throw new PngRefusal(`too large (${width}x${height}, at most ${MAX_PIXELS} pixels)`);
  if (idat.length === 0) throw new PngRefusal('damaged PNG (Not enough image data)');
  const data = await inflate(new Uint8Array(await new Blob(idat).arrayBuffer()));

  const pixels = new Uint8Array(width * height);
  const passes = header.interlace ? PASSES : [[0, 0, 1, 1]];
  let at = 0;
  for (const [x0, y0, dx, dy] of passes) {
    const columns = Math.ceil((width - x0) / dx), rows = Math.ceil((height - y0) / dy);
    if (columns <= 0 || rows <= 0) continue;
    const rowBytes = Math.ceil(columns * depth / 8), out = new Uint8Array(rows * rowBytes);
    at = unfilter(data, at, rows, rowBytes, out);
    for (let y = 0; y < rows; ++y) {
      const row = out.subarray(y * rowBytes, (y + 1) * rowBytes);
      for (let x = 0; x < columns; ++x) pixels[(y0 + y * dy) * width + x0 + x * dx] = indexAt(row, x, depth);
    }
  }
  const entries = palette.length / 3;
  for (let i = 0; i < pixels.length; ++i) {
    if (pixels[i] >= entries) {
      throw new PngRefusal(`pixel (${i % width},${Math.floor(i / width)}) uses index ${pixels[i]}, beyond the palette's ${entries} entries`);
    }
  }
  return { width, height, palette, pixels };
}

// The picture of the PNG `bytes`, or throws an Error whose message is
// "NAME: what is wrong".
export async function decodeIndexedPng(bytes, name) {
  try {
    return await decode(bytes, name);
  } catch (e) {
    throw new Error(`${name}: ${e instanceof PngRefusal ? e.message : `damaged PNG (${e.message})`}`);
  }
}
