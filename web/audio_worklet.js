// The page's audio: mono samples of the virtual PC at its own rate (49,716 Hz),
// posted by the player after each step of virtual time, resampled to the
// context's rate with a windowed-sinc filter. Playback starts once
// `startSeconds` are queued and starts again so after running dry; a queue
// that grows past `maxSeconds` is cut back, so latency stays bounded. It
// reports its queue, what it has received and the loudest sample, and on
// request sends back a copy of the next samples it receives. The ring holds
// whole samples (one float each) and its positions count samples, so no
// part of a sample is ever stored or read.
const TAPS = 32;      // filter length, in input samples
const PHASES = 256;   // sub-sample positions of the filter table

class XpAudioProcessor extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const o = options.processorOptions;
    this.step = o.inputRate / sampleRate;  // input samples per output sample
    this.startFrames = Math.round(o.startSeconds * o.inputRate);
    this.maxFrames = Math.round(o.maxSeconds * o.inputRate);
    this.inputRate = o.inputRate;
    this.ring = new Float32Array(1 << 17);
    this.mask = this.ring.length - 1;
    this.write = 0;        // input frames received, as a position in the ring
    this.read = 0;         // position of the next output sample, in input frames
    this.playing = false;
    this.received = 0;
    this.peak = 0;
    this.underruns = 0;
    this.quanta = 0;
    this.capture = null;   // the samples received are recorded here when asked
    this.captured = 0;
    this.table = makeTable(Math.min(1, 1 / this.step));
    this.port.onmessage = (e) => this.receive(e.data);
  }

  receive(message) {
    if (message.capture) {
      this.capture = new Float32Array(message.capture);
      this.captured = 0;
      return;
    }
    if (message.flush) {
      this.read = this.write;
      this.playing = false;
      return;
    }
    const samples = message.samples;
    if (this.capture) this.record(samples);
    for (let i = 0; i < samples.length; ++i) {
      this.ring[(this.write + i) & this.mask] = samples[i];
      const a = Math.abs(samples[i]);
      if (a > this.peak) this.peak = a;
    }
    this.write += samples.length;
    this.received += samples.length;
    if (this.queued() > this.maxFrames) this.read = this.write - this.startFrames;
  }

  record(samples) {
    const n = Math.min(samples.length, this.capture.length - this.captured);
    this.capture.set(samples.subarray(0, n), this.captured);
    this.captured += n;
    if (this.captured === this.capture.length) {
      this.port.postMessage({ captured: this.capture }, [this.capture.buffer]);
      this.capture = null;
    }
  }

  queued() { return this.write - this.read; }

  process(inputs, outputs) {
    const out = outputs[0][0];
    if (!this.playing && this.queued() >= this.startFrames) this.playing = true;
    for (let i = 0; i < out.length; ++i) {
      if (!this.playing || this.queued() < TAPS / 2 + 1) {
        if (this.playing) { this.playing = false; ++this.underruns; }
        out[i] = 0;
        continue;
      }
      out[i] = this.sample();
      this.read += this.step;
    }
    for (let c = 1; c < outputs[0].length; ++c) outputs[0][c].set(out);
    if (++this.quanta % 8 === 0) {
      this.port.postMessage({ queuedSeconds: this.queued() / this.inputRate, received: this.received,
                              peak: this.peak, underruns: this.underruns, playing: this.playing });
    }
    return true;
  }

  // The filtered input at the fractional position `read`.
  sample() {
    const base = Math.floor(this.read);
    const phase = Math.min(PHASES - 1, Math.round((this.read - base) * PHASES));
    const row = phase * TAPS;
    let sum = 0;
    for (let k = 0; k < TAPS; ++k) {
      sum += this.table[row + k] * this.ring[(base + k - TAPS / 2 + 1) & this.mask];
    }
    return sum;
  }
}

// Blackman-windowed sinc, cutoff a little below the lower Nyquist frequency,
// each phase's taps normalised to unity gain.
function makeTable(cutoff) {
  const table = new Float32Array(PHASES * TAPS);
  const fc = 0.95 * cutoff;
  for (let p = 0; p < PHASES; ++p) {
    const frac = p / PHASES;
    let sum = 0;
    for (let k = 0; k < TAPS; ++k) {
      const x = k - TAPS / 2 + 1 - frac;  // distance from the output position, in input samples
      const sinc = x === 0 ? 1 : Math.sin(Math.PI * fc * x) / (Math.PI * fc * x);
      const n = (x + TAPS / 2) / TAPS;  // 0...1 across the window
      const w = 0.42 - 0.5 * Math.cos(2 * Math.PI * n) + 0.08 * Math.cos(4 * Math.PI * n);
      table[p * TAPS + k] = sinc * w;
      sum += sinc * w;
    }
    for (let k = 0; k < TAPS; ++k) table[p * TAPS + k] /= sum;
  }
  return table;
}

registerProcessor('xp-audio', XpAudioProcessor);
