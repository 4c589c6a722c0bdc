// The page's player: runs the module's virtual PC with the page's clock
// (requestAnimationFrame), shows its picture sharp in the 4:3 canvas, plays
// its sound through an AudioWorklet, passes the keyboard on, and offers
// pause, fullscreen and screenshots. URL parameters choose the program and
// the host options. window.xpPage is the hook the browser test drives.

const AUDIO_START_S = 0.015; // queued before playback starts
const AUDIO_TARGET_S = 0.02;  // queue the clock steers to (a frame's worth arrives at each animation frame)
const AUDIO_MAX_S = 0.05;     // queue cut back beyond this
const MAX_STEP_S = 0.1;       // longest step of virtual time per animation frame
const SCREENSHOT = { width: 1280, height: 960 };
// URL parameters of the page itself; every other one is a host option.
const PAGE_PARAMS = new Set(['program', 'fullscreen']);

const $ = (id) => document.getElementById(id);
const ui = {
  program: $('program'), start: $('start'), pause: $('pause'), fullscreen: $('fullscreen'),
  screenshot: $('screenshot'), screen: $('screen'), display: $('display'), overlay: $('overlay'), status: $('status'),
};
const params = new URLSearchParams(location.search);

let xp = null;            // the module
let state = 'loading';    // loading, ready, running, over, failed
const pausedBy = new Set(); // 'user', 'hidden'
let clockHeld = false;    // a test drives virtual time itself
let targetSeconds = 0;    // the instant virtual time is run to
let lastTimestamp = null;
let audio = null;
const held = new Set();   // keys down on the virtual keyboard
let swallowedEnter = false;
// Start-up, and where the main thread's time goes while a program runs.
const timings = { moduleReadyMs: null, startMs: null, firstFrameMs: null, runMs: 0, drawMs: 0 };

// ---- the module ---------------------------------------------------------

function withStrings(strings, call) {
  const pointers = strings.map((s) => {
    const size = xp.lengthBytesUTF8(s) + 1;
    const p = xp._malloc(size);
    xp.stringToUTF8(s, p, size);
    return p;
  });
  try { return call(...pointers); } finally { pointers.forEach((p) => xp._free(p)); }
}

function programNames() {
  const names = [];
  for (let i = 0; i < xp._xp_program_count(); ++i) names.push(xp.UTF8ToString(xp._xp_program_name(i)));
  return names;
}

// "--name=value" per line, "--name" for a parameter without a value.
function optionLines() {
  const lines = [];
  for (const [name, value] of params) {
    if (!PAGE_PARAMS.has(name)) lines.push(value === '' ? `--${name}` : `--${name}=${value}`);
  }
  return lines.join('\n');
}

// ---- picture ------------------------------------------------------------

const source = document.createElement('canvas');  // the VGA picture, one pixel per dot
let shownSerial = -1;
let image = null;

// Whole factor that takes `size` to at least `target` (as the window does).
const prescale = (size, target) => (target <= size ? 1 : Math.min(Math.ceil(target / size), 16));

function takeFrame() {
  const serial = xp._xp_frame_serial();
  if (serial === shownSerial) return false;
  shownSerial = serial;
  const w = xp._xp_frame_width(), h = xp._xp_frame_height(), p = xp._xp_frame_rgba();
  if (source.width !== w || source.height !== h || !image) {
    source.width = w;
    source.height = h;
    image = new ImageData(w, h);
  }
  image.data.set(xp.HEAPU8.subarray(p, p + w * h * 4));
  source.getContext('2d').putImageData(image, 0, 0);
  if (timings.firstFrameMs === null && timings.startMs !== null) {
    timings.firstFrameMs = performance.now() - timings.startMs;
    updateButtons();
  }
  return true;
}

// Sharp bilinear, first step: `canvas` becomes the picture enlarged by whole
// factors with nearest neighbour, to at least width x height.
function drawPrescaled(canvas, width, height) {
  const w = source.width * prescale(source.width, width), h = source.height * prescale(source.height, height);
  if (canvas.width !== w || canvas.height !== h) {
    canvas.width = w;
    canvas.height = h;
  }
  const c = canvas.getContext('2d');
  c.imageSmoothingEnabled = false;
  c.drawImage(source, 0, 0, w, h);
}

// The display canvas holds the prescaled picture; the browser filters it
// linearly to the size it is shown at (CSS), the second step.
let displaySize = { width: 640, height: 480 };
function present(force) {
  if (xp && (takeFrame() || force) && image) drawPrescaled(ui.display, displaySize.width, displaySize.height);
}

new ResizeObserver(() => {
  const r = ui.display.getBoundingClientRect();
  displaySize = { width: Math.round(r.width * devicePixelRatio), height: Math.round(r.height * devicePixelRatio) };
  present(true);
}).observe(ui.display);

function saveScreenshot() {
  const canvas = document.createElement('canvas');
  canvas.width = SCREENSHOT.width;
  canvas.height = SCREENSHOT.height;
  const prescaled = document.createElement('canvas');
  drawPrescaled(prescaled, canvas.width, canvas.height);
  const c = canvas.getContext('2d');
  c.imageSmoothingEnabled = true;
  c.imageSmoothingQuality = 'low';
  c.drawImage(prescaled, 0, 0, canvas.width, canvas.height);
  const name = `${ui.program.value}-${xp._xp_seconds().toFixed(1)}s.png`;
  canvas.toBlob((blob) => {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = name;
    a.click();
    setTimeout(() => URL.revokeObjectURL(a.href), 1000);
  }, 'image/png');
}

// ---- sound --------------------------------------------------------------

class Audio {
  static async open(inputRate) {
    // The smallest buffers the device allows ('interactive' is larger in Chromium).
    const context = new AudioContext({ latencyHint: 0 });
    const a = new Audio(context, inputRate);
    await context.audioWorklet.addModule('audio_worklet.js');
    a.node = new AudioWorkletNode(context, 'xp-audio', {
      numberOfInputs: 0, outputChannelCount: [2],
      processorOptions: { inputRate, startSeconds: AUDIO_START_S, maxSeconds: AUDIO_MAX_S },
    });
    a.node.port.onmessage = (e) => a.report(e.data);
    a.node.connect(context.destination);
    return a;
  }

  constructor(context, inputRate) {
    this.context = context;
    this.inputRate = inputRate;
    this.node = null;
    this.stats = { received: 0, peak: 0, underruns: 0, queuedSeconds: 0, playing: false };
    this.meanQueued = AUDIO_TARGET_S;
  }

  report(stats) {
    this.stats = stats;
    this.meanQueued += 0.1 * (stats.queuedSeconds - this.meanQueued);
  }

  post(samples) { if (this.node) this.node.port.postMessage({ samples }, [samples.buffer]); }
  flush() { if (this.node) this.node.port.postMessage({ flush: true }); this.meanQueued = AUDIO_TARGET_S; }
  suspend() { this.flush(); return this.context.suspend(); }
  resume() { return this.context.resume(); }

  // The clock's pace: a little faster while the queue is short, slower while
  // long (2% at most, reached 10 ms off the target).
  pace() {
    if (!this.stats.playing && this.stats.received === 0) return 1;
    return 1 + Math.max(-0.02, Math.min(0.02, (AUDIO_TARGET_S - this.meanQueued) * 2));
  }

  latencySeconds() {
    const c = this.context;
    return this.meanQueued + 128 / c.sampleRate + (c.baseLatency || 0) + (c.outputLatency || 0);
  }
}

function pumpAudio() {
  const n = xp._xp_audio_count();
  if (n === 0) return;
  const p = xp._xp_audio_samples() / 4;
  const samples = xp.HEAPF32.slice(p, p + n);
  xp._xp_audio_clear();
  if (audio && pausedBy.size === 0) audio.post(samples);
}

// ---- running ------------------------------------------------------------

function advanceTo(seconds) {
  const t0 = performance.now();
  xp._xp_run_to(seconds);
  pumpAudio();
  const t1 = performance.now();
  present();
  const t2 = performance.now();
  timings.runMs += t1 - t0;
  timings.drawMs += t2 - t1;
  if (xp._xp_state() === 2) ended();
}

function tick(timestamp) {
  if (state !== 'running') return;
  requestAnimationFrame(tick);
  if (pausedBy.size > 0 || clockHeld) { lastTimestamp = null; return; }
  if (lastTimestamp !== null) {
    const step = Math.min((timestamp - lastTimestamp) / 1000, MAX_STEP_S);
    targetSeconds += step * (audio ? audio.pace() : 1);
  }
  lastTimestamp = timestamp;
  advanceTo(targetSeconds);
}

async function start() {
  if (state === 'loading' || state === 'running') return;
  timings.startMs = performance.now();
  timings.firstFrameMs = null;
  if (params.has('fullscreen') && !document.fullscreenElement) ui.screen.requestFullscreen().catch(() => {});
  try {
    // Browsers let a page make sound only from a user's gesture: this is one.
    if (!audio) audio = await Audio.open(xp._xp_audio_rate());
    await audio.resume();
  } catch (e) {
    audio = null;
    setStatus(`No sound: ${e.message}`);
  }
  const rc = withStrings([ui.program.value, optionLines()], (p, o) => xp._xp_start(p, o));
  if (rc !== 0) {
    fail(xp.UTF8ToString(xp._xp_error()));
    return;
  }
  if (audio) audio.flush();
  releaseHeldKeys();
  shownSerial = -1;
  targetSeconds = 0;
  lastTimestamp = null;
  pausedBy.delete('user');
  state = 'running';
  showOverlay(null);
  setStatus('');
  updateButtons();
  present();
  ui.screen.focus();
  requestAnimationFrame(tick);
}

function ended() {
  state = 'over';
  releaseHeldKeys();
  const message = xp.UTF8ToString(xp._xp_end_message());
  const status = xp._xp_exit_status();
  setStatus(message ? `${message}` : '');
  showOverlay(`${ui.program.value} has ended (exit status ${status}).\nClick or press a key to run it again.`);
  updateButtons();
}

function fail(message) {
  state = 'failed';
  showOverlay(`${message}\n\nChange the URL or the program, then click to try again.`);
  updateButtons();
  state = 'ready';  // a click tries again
}

function setPaused(reason, paused) {
  const before = pausedBy.size > 0;
  if (paused) pausedBy.add(reason); else pausedBy.delete(reason);
  const after = pausedBy.size > 0;
  if (before === after || state !== 'running') { updateButtons(); return; }
  if (after) {
    releaseHeldKeys();
    if (audio) audio.suspend();
    if (pausedBy.has('user')) showOverlay('Paused. Click to go on.');
  } else {
    lastTimestamp = null;  // no catching up: time goes on from here
    if (audio) audio.resume();
    showOverlay(null);
  }
  updateButtons();
}

// ---- keyboard -----------------------------------------------------------

function releaseHeldKeys() {
  if (xp) for (const code of held) withStrings([code], (c) => xp._xp_key(c, 0));
  held.clear();
}

function onPageControl(target) { return target instanceof HTMLSelectElement || target instanceof HTMLButtonElement; }

window.addEventListener('keydown', (e) => {
  if (state === 'ready' || state === 'over') {
    if (onPageControl(e.target) || e.ctrlKey || e.metaKey) return;
    e.preventDefault();
    start();
    return;
  }
  if (state !== 'running') return;
  if (e.code === 'Enter' && e.altKey) {
    e.preventDefault();
    if (!e.repeat) toggleFullscreen();
    swallowedEnter = true;
    return;
  }
  if (e.code === 'Pause') {
    e.preventDefault();
    if (!e.repeat) setPaused('user', !pausedBy.has('user'));
    return;
  }
  if (pausedBy.size > 0 || (onPageControl(e.target) && !['Escape'].includes(e.code))) return;
  // A held key: the virtual keyboard's own typematic repeats it.
  const mapped = e.repeat ? held.has(e.code) : withStrings([e.code], (c) => xp._xp_key(c, 1)) === 1;
  if (!mapped) return;
  e.preventDefault();
  held.add(e.code);
});

window.addEventListener('keyup', (e) => {
  if (e.code === 'Enter' && swallowedEnter) { swallowedEnter = false; e.preventDefault(); return; }
  if (!held.has(e.code)) return;
  e.preventDefault();
  held.delete(e.code);
  withStrings([e.code], (c) => xp._xp_key(c, 0));
});

window.addEventListener('blur', releaseHeldKeys);
document.addEventListener('visibilitychange', () => setPaused('hidden', document.hidden));

// ---- controls -----------------------------------------------------------

function showOverlay(text) {
  ui.overlay.hidden = text === null;
  if (text !== null) ui.overlay.textContent = text;
}
function setStatus(text) { ui.status.textContent = text; }

function updateButtons() {
  ui.start.textContent = state === 'running' ? 'Restart' : 'Start';
  ui.start.disabled = state === 'loading';
  ui.pause.disabled = state !== 'running';
  ui.pause.textContent = pausedBy.has('user') ? 'Go on' : 'Pause';
  ui.screenshot.disabled = !image;
}

function toggleFullscreen() {
  if (document.fullscreenElement) document.exitFullscreen();
  else ui.screen.requestFullscreen().catch((e) => setStatus(`No fullscreen: ${e.message}`));
}

function onButton(button, action) {
  button.addEventListener('click', () => { action(); ui.screen.focus(); });
}
onButton(ui.start, () => { state = state === 'running' ? 'ready' : state; start(); });
onButton(ui.pause, () => setPaused('user', !pausedBy.has('user')));
onButton(ui.fullscreen, toggleFullscreen);
onButton(ui.screenshot, saveScreenshot);
ui.overlay.addEventListener('click', () => {
  if (state === 'running' && pausedBy.has('user')) setPaused('user', false); else start();
});
ui.program.addEventListener('change', () => {
  params.set('program', ui.program.value);
  history.replaceState(null, '', `?${params}`);
  if (state === 'running') { state = 'ready'; start(); }
});

// ---- the test's hook ------------------------------------------------------

window.xpPage = {
  state: () => state,
  timings,
  seconds: () => xp._xp_seconds(),
  // While held, only runTo moves virtual time.
  holdClock(on) { clockHeld = on; lastTimestamp = null; },
  runTo(seconds) { targetSeconds = seconds; advanceTo(seconds); },
  // The picture as RGBA; `now`: rendered at this very instant rather than at the last retrace.
  frame(now) {
    if (now) xp._xp_render_now();
    takeFrame();
    return { width: source.width, height: source.height, data: image.data.slice() };
  },
  textScreen: () => xp.UTF8ToString(xp._xp_text_screen()),
  audio: () => audio && { ...audio.stats, sampleRate: audio.context.sampleRate, latencySeconds: audio.latencySeconds(),
                         baseLatency: audio.context.baseLatency, outputLatency: audio.context.outputLatency },
};

// ---- start-up -------------------------------------------------------------

createXpModule().then((module) => {
  xp = module;
  timings.moduleReadyMs = performance.now();
  const names = programNames();
  for (const name of names) ui.program.add(new Option(name, name));
  const wanted = params.get('program');
  if (wanted !== null && !names.includes(wanted)) {
    fail(`unknown program '${wanted}' (${names.join(', ')})`);
  } else {
    if (wanted !== null) ui.program.value = wanted;
    state = 'ready';
    showOverlay(`Click or press a key to start ${ui.program.value}.`);
  }
  updateButtons();
}, (e) => {
  state = 'failed';
  showOverlay(`The virtual PC could not be loaded: ${e}`);
});
