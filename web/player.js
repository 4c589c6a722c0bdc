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
const PAGE_PARAMS = new Set(['program', 'fullscreen', 'captions']);

const $ = (id) => document.getElementById(id);
const ui = {
  program: $('program'), start: $('start'), pause: $('pause'), fullscreen: $('fullscreen'),
  screenshot: $('screenshot'), screen: $('screen'), display: $('display'), overlay: $('overlay'), status: $('status'),
  mute: $('mute'), volume: $('volume'), touchKeys: $('touch-keys'), typeKeys: $('type-keys'), typeInput: $('type-input'),
  exitFullscreen: $('exit-fullscreen'), message: $('screen-message'), captions: $('captions'), caption: $('caption'),
};
const params = new URLSearchParams(location.search);
const LONG_ESCAPE_MS = 1000;  // Escape held this long leaves fullscreen

let xp = null;            // the module
let state = 'loading';    // loading, ready, starting, running, over, failed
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
// Why the URL's parameters cannot be taken as they are, or null: each may be
// given once, and none may hold a control character (a newline would add
// an option line).
function parameterProblem() {
  const seen = new Set();
  for (const [name, value] of params) {
    if (/[\u0000-\u001f\u007f]/.test(name + value)) return `a control character in the parameter '${name.replace(/[\u0000-\u001f\u007f]/g, '?')}'`;
    if (seen.has(name)) return `the parameter '${name}' is given twice`;
    seen.add(name);
  }
  return null;
}

// A content set the page made in the module's file system (a greeting, a
// dropped set): it takes the place of the URL's `content`.
let pageContent = null;  // { dir, label }

function optionLines() {
  const lines = [];
  for (const [name, value] of params) {
    if (PAGE_PARAMS.has(name) || (pageContent && name === 'content')) continue;
    lines.push(value === '' ? `--${name}` : `--${name}=${value}`);
  }
  if (pageContent) lines.push(`--content=${pageContent.dir}`);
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
  const w = xp._xp_frame_width(), h = xp._xp_frame_height(), p = xp._xp_frame_rgba();
  if (w === 0 || h === 0) return false;  // no run yet
  shownSerial = serial;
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
    if (!blob) { tell('Screenshot failed: the browser could not encode the picture'); return; }
    tell(`Screenshot saved as ${name}`);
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
    a.node.port.onmessage = (e) => (e.data.captured ? a.captured(e.data.captured) : a.report(e.data));
    a.gain = new GainNode(context);
    a.node.connect(a.gain).connect(context.destination);
    a.setVolume(sound.muted ? 0 : sound.volume);
    return a;
  }

  constructor(context, inputRate) {
    this.context = context;
    this.inputRate = inputRate;
    this.node = null;
    this.gain = null;
    this.onCaptured = null;
    this.stats = { received: 0, peak: 0, underruns: 0, queuedSeconds: 0, playing: false };
    this.meanQueued = AUDIO_TARGET_S;
  }

  report(stats) {
    this.stats = stats;
    this.meanQueued += 0.1 * (stats.queuedSeconds - this.meanQueued);
  }

  setVolume(v) { if (this.gain) this.gain.gain.value = v; }

  // The next `frames` samples the worklet receives, for the test.
  capture(frames) {
    return new Promise((resolve) => { this.onCaptured = resolve; this.node.port.postMessage({ capture: frames }); });
  }
  captured(samples) { if (this.onCaptured) this.onCaptured(samples); this.onCaptured = null; }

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

// Mute and volume, kept in localStorage.
const sound = { muted: false, volume: 0.8 };
try {
  sound.muted = localStorage.getItem('xp.muted') === '1';
  const v = Number(localStorage.getItem('xp.volume'));
  if (localStorage.getItem('xp.volume') !== null && v >= 0 && v <= 1) sound.volume = v;
} catch { /* no storage: the defaults */ }

function applySound() {
  ui.mute.textContent = sound.muted ? 'Unmute' : 'Mute';
  ui.mute.setAttribute('aria-pressed', String(sound.muted));
  ui.mute.setAttribute('aria-label', sound.muted ? 'Unmute' : 'Mute');
  ui.volume.value = String(Math.round(sound.volume * 100));
  if (audio) audio.setVolume(sound.muted ? 0 : sound.volume);
  try {
    localStorage.setItem('xp.muted', sound.muted ? '1' : '0');
    localStorage.setItem('xp.volume', String(sound.volume));
  } catch { /* not kept */ }
}
function toggleMute() { sound.muted = !sound.muted; applySound(); tell(sound.muted ? 'Sound muted' : 'Sound on'); }

// Captions: the text a viewer can read (the module's current caption, as the
// native --captions cues), in a live region under the picture. The button's
// choice is kept in localStorage; ?captions turns them on for this visit.
let captionsOn = params.has('captions');
try { captionsOn ||= localStorage.getItem('xp.captions') === '1'; } catch { /* no storage: as the URL says */ }

function applyCaptions() {
  ui.captions.setAttribute('aria-pressed', String(captionsOn));
  ui.caption.hidden = !captionsOn;
  showCaption();
}
function toggleCaptions() {
  captionsOn = !captionsOn;
  applyCaptions();
  try { localStorage.setItem('xp.captions', captionsOn ? '1' : '0'); } catch { /* not kept */ }
  tell(captionsOn ? 'Captions on' : 'Captions off');
}

// Only a changed text touches the region, so that it is read once per cue.
function showCaption() {
  const text = captionsOn && xp ? xp.UTF8ToString(xp._xp_caption_text()) : '';
  if (ui.caption.textContent !== text) ui.caption.textContent = text;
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
  showCaption();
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

let audioCaptureFrames = 0;  // armed by the test before a start
let audioCapture = null;

async function start() {
  if (state !== 'ready' && state !== 'over') return;
  const problem = startProblem();
  if (problem) { fail(problem); return; }
  state = 'starting';  // a second click while the sound opens starts nothing
  timings.startMs = performance.now();
  timings.firstFrameMs = null;
  if (params.has('fullscreen') && !document.fullscreenElement) enterFullscreen();
  let soundProblem = '';
  try {
    // Browsers let a page make sound only from a user's gesture: this is one.
    if (!audio) audio = await Audio.open(xp._xp_audio_rate());
    await audio.resume();
  } catch (e) {
    audio = null;
    soundProblem = ` (no sound: ${e.message})`;
  }
  const rc = withStrings([ui.program.value, optionLines()], (p, o) => xp._xp_start(p, o));
  if (rc !== 0) {
    fail(xp.UTF8ToString(xp._xp_error()));
    return;
  }
  if (audio) {
    audio.flush();
    if (audioCaptureFrames > 0) audioCapture = audio.capture(audioCaptureFrames);
    audioCaptureFrames = 0;
  }
  releaseHeldKeys();
  shownSerial = -1;
  targetSeconds = 0;
  lastTimestamp = null;
  pausedBy.delete('user');
  state = 'running';
  document.body.classList.add('playing');
  showOverlay(null);
  setStatus(`${pageContent ? pageContent.label : ui.program.value} is running${soundProblem}`);
  updateButtons();
  present();
  ui.screen.focus();
  requestAnimationFrame(tick);
}

function ended() {
  state = 'over';
  document.body.classList.remove('playing');
  releaseHeldKeys();
  const message = xp.UTF8ToString(xp._xp_end_message());
  const status = xp._xp_exit_status();
  setStatus(`${ui.program.value} has ended (exit status ${status})${message ? `: ${message}` : '.'}`);
  showOverlay(`${ui.program.value} has ended (exit status ${status}).\nRun it again`, true);
  updateButtons();
}

// A problem that keeps the page from starting: shown in the status line and
// on the picture; nothing runs until the URL or the program changes.
function fail(message) {
  state = 'failed';
  document.body.classList.remove('playing');
  setStatus(`Cannot start: ${message}`);
  showOverlay(`${message}\n\nChange the URL or the program.`);
  updateButtons();
}

// What the URL and the chosen program would be refused for, or null.
function startProblem() {
  const parameters = parameterProblem();
  if (parameters) return parameters;
  const rc = withStrings([ui.program.value, optionLines()], (p, o) => xp._xp_check(p, o));
  return rc === 0 ? null : xp.UTF8ToString(xp._xp_error());
}

function becomeReady() {
  const problem = startProblem();
  if (problem) { fail(problem); return; }
  state = 'ready';
  setStatus('');
  showOverlay(`Start ${pageContent ? pageContent.label : ui.program.value}`, true);
  updateButtons();
}

function setPaused(reason, paused) {
  const before = pausedBy.size > 0;
  if (paused) pausedBy.add(reason); else pausedBy.delete(reason);
  const after = pausedBy.size > 0;
  if (before === after || state !== 'running') { updateButtons(); return; }
  if (reason === 'user') tell(paused ? 'Paused' : 'Resumed');
  if (after) {
    releaseHeldKeys();
    if (audio) audio.suspend();
    if (pausedBy.has('user')) showOverlay('Paused. Go on', true);
  } else {
    lastTimestamp = null;  // no catching up: time goes on from here
    if (audio) audio.resume();
    showOverlay(null);
    ui.screen.focus();
  }
  updateButtons();
}

// ---- keyboard -----------------------------------------------------------

function releaseHeldKeys() {
  if (xp) for (const code of held) withStrings([code], (c) => xp._xp_key(c, 0));
  held.clear();
}

function sendKey(code, down) { return xp && state === 'running' && withStrings([code], (c) => xp._xp_key(c, down ? 1 : 0)) === 1; }

let escapeDownAt = null;

// Keys reach the virtual PC only while its screen has focus; the page's own
// shortcuts (Ctrl+F10, Ctrl+M, Alt+Enter, Pause) never do.
window.addEventListener('keydown', (e) => {
  if (e.ctrlKey && !e.altKey && e.code === 'KeyM') {
    e.preventDefault();
    if (!e.repeat) toggleMute();
    return;
  }
  if (document.activeElement !== ui.screen || state !== 'running') return;
  if (e.ctrlKey && e.code === 'F10') {  // the keyboard back to the page
    e.preventDefault();
    releaseHeldKeys();
    // Out of fullscreen first: nothing outside the fullscreen element takes focus.
    const giveBack = () => ui.start.focus();
    if (document.fullscreenElement) document.exitFullscreen().then(giveBack, giveBack); else giveBack();
    setStatus('The keyboard is the page\'s again: Tab moves on; click the picture to give it back');
    return;
  }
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
  if (pausedBy.size > 0) return;
  if (e.code === 'Escape' && document.fullscreenElement) {
    if (!e.repeat) escapeDownAt = performance.now();
    else if (escapeDownAt !== null && performance.now() - escapeDownAt > LONG_ESCAPE_MS) { escapeDownAt = null; leaveFullscreen(); }
  }
  // A held key: the virtual keyboard's own typematic repeats it.
  const mapped = e.repeat ? held.has(e.code) : sendKey(e.code, true);
  if (!mapped) return;
  e.preventDefault();
  held.add(e.code);
});

window.addEventListener('keyup', (e) => {
  if (e.code === 'Escape') escapeDownAt = null;
  if (e.code === 'Enter' && swallowedEnter) { swallowedEnter = false; e.preventDefault(); return; }
  if (!held.has(e.code)) return;
  e.preventDefault();
  held.delete(e.code);
  withStrings([e.code], (c) => xp._xp_key(c, 0));
});

window.addEventListener('blur', releaseHeldKeys);
document.addEventListener('visibilitychange', () => setPaused('hidden', document.hidden));

// ---- touch --------------------------------------------------------------

const touchDevice = matchMedia('(pointer: coarse)').matches || navigator.maxTouchPoints > 0;

function useTouch() {
  document.body.classList.add('touch');
  ui.touchKeys.hidden = false;
}
if (touchDevice) useTouch();
window.addEventListener('touchstart', useTouch, { once: true, passive: true });

// A press of an on-screen key: down while the finger is on it.
function pressKey(code) { if (sendKey(code, true)) held.add(code); }
function releaseKey(code) { if (held.delete(code)) withStrings([code], (c) => xp._xp_key(c, 0)); }

for (const button of ui.touchKeys.querySelectorAll('button[data-code]')) {
  const code = button.dataset.code;
  button.addEventListener('pointerdown', (e) => { e.preventDefault(); pressKey(code); });
  for (const type of ['pointerup', 'pointercancel', 'pointerleave']) button.addEventListener(type, () => releaseKey(code));
  // Enter or Space on the focused button (keyboard users) taps it too.
  button.addEventListener('click', (e) => { if (e.detail === 0) { pressKey(code); setTimeout(() => releaseKey(code), 100); } });
}

// A tap on the picture is a Space (what a program waiting for any key wants).
ui.display.addEventListener('pointerdown', (e) => {
  if (e.pointerType === 'mouse' || state !== 'running' || pausedBy.size > 0) return;
  e.preventDefault();
  pressKey('Space');
});
for (const type of ['pointerup', 'pointercancel']) ui.display.addEventListener(type, () => releaseKey('Space'));

// The device keyboard: typed characters go to the virtual PC by their keys.
const CHAR_CODES = { ' ': 'Space', '\n': 'Enter', '.': 'Period', ',': 'Comma', '-': 'Minus', '/': 'Slash' };
function codeForChar(ch) {
  if (/^[a-z]$/i.test(ch)) return `Key${ch.toUpperCase()}`;
  if (/^[0-9]$/.test(ch)) return `Digit${ch}`;
  return CHAR_CODES[ch] || null;
}
ui.typeKeys.addEventListener('click', () => { ui.typeInput.value = ''; ui.typeInput.focus(); });
ui.typeInput.addEventListener('input', () => {
  for (const ch of ui.typeInput.value) {
    const code = codeForChar(ch);
    if (code) { pressKey(code); releaseKey(code); }
  }
  ui.typeInput.value = '';
});
ui.typeInput.addEventListener('keydown', (e) => {
  if (e.key === 'Enter' || e.key === 'Backspace' || e.key === 'Escape') {
    e.preventDefault();
    const code = e.key === 'Backspace' ? 'Backspace' : e.key;
    pressKey(code);
    releaseKey(code);
  }
});

// ---- controls -----------------------------------------------------------

function showOverlay(text, actionable = false) {
  ui.overlay.hidden = text === null;
  if (text === null) return;
  ui.overlay.textContent = text;
  ui.overlay.disabled = !actionable;
  ui.overlay.setAttribute('aria-label', text.replace(/\n+/g, '. '));
}
function setStatus(text) { ui.status.textContent = text; }

// A short line over the picture for a few seconds ("Screenshot saved as
// ...", "Paused"), as the native window shows its keys' doings, and said in
// the status line. An element of its own over the canvas: never part of the
// picture or of a screenshot.
const MESSAGE_SHOWN_MS = 4000;
let messageTimer = null;
function tell(text) {
  setStatus(text);
  ui.message.textContent = text;
  ui.message.hidden = false;
  clearTimeout(messageTimer);
  messageTimer = setTimeout(() => { ui.message.hidden = true; }, MESSAGE_SHOWN_MS);
}

function updateButtons() {
  ui.start.textContent = state === 'running' ? 'Restart' : 'Start';
  ui.start.setAttribute('aria-label', state === 'running' ? 'Restart the program' : 'Start the program');
  ui.start.disabled = state === 'loading' || state === 'failed';
  ui.pause.disabled = state !== 'running';
  ui.pause.textContent = pausedBy.has('user') ? 'Go on' : 'Pause';
  ui.pause.setAttribute('aria-label', pausedBy.has('user') ? 'Go on' : 'Pause');
  ui.screenshot.disabled = !image || state === 'loading';
}

// Fullscreen holds Escape for the program where the browser can (a long
// press of Escape or the button leaves).
async function enterFullscreen() {
  try {
    await ui.screen.requestFullscreen();
    if (navigator.keyboard && navigator.keyboard.lock) await navigator.keyboard.lock(['Escape']).catch(() => {});
  } catch (e) {
    tell(`Fullscreen failed: ${e.message}`);
  }
}
function leaveFullscreen() { if (document.fullscreenElement) document.exitFullscreen().catch(() => {}); }
function toggleFullscreen() { if (document.fullscreenElement) leaveFullscreen(); else enterFullscreen(); }
document.addEventListener('fullscreenchange', () => {
  ui.exitFullscreen.hidden = !document.fullscreenElement;
  if (!document.fullscreenElement && navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
});

function onButton(button, action) {
  button.addEventListener('click', () => { action(); if (state === 'running') ui.screen.focus(); });
}
onButton(ui.start, () => {
  if (state === 'running') state = 'ready';
  start();
});
onButton(ui.pause, () => setPaused('user', !pausedBy.has('user')));
onButton(ui.fullscreen, toggleFullscreen);
onButton(ui.exitFullscreen, leaveFullscreen);
onButton(ui.screenshot, saveScreenshot);
ui.mute.addEventListener('click', toggleMute);
ui.captions.addEventListener('click', toggleCaptions);
ui.volume.addEventListener('input', () => {
  sound.volume = Number(ui.volume.value) / 100;
  if (sound.volume > 0) sound.muted = false;
  applySound();
});
ui.overlay.addEventListener('click', () => {
  if (state === 'running' && pausedBy.has('user')) setPaused('user', false); else start();
});
ui.screen.addEventListener('pointerdown', () => { if (state === 'running') ui.screen.focus(); });
ui.program.addEventListener('change', () => {
  if (ui.program.value !== 'scroller') pageContent = null;
  params.set('program', ui.program.value);
  history.replaceState(null, '', `?${params}${location.hash}`);
  const wasRunning = state === 'running';
  if (state !== 'loading') { state = 'ready'; becomeReady(); }
  showPoster();
  if (wasRunning && state === 'ready') start();
});

// ---- the poster: a still of the program before it starts -----------------

function showPoster() {
  if (state === 'running') return;
  const name = ui.program.value || 'intro';
  ui.display.style.backgroundImage = `url("poster-${name}.png")`;
}

// ---- the test's hook ------------------------------------------------------

window.xpPage = {
  state: () => state,
  timings,
  seconds: () => xp._xp_seconds(),
  audioRate: () => xp._xp_audio_rate(),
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
  caption: () => document.getElementById('caption').textContent,
  audio: () => audio && { ...audio.stats, sampleRate: audio.context.sampleRate, latencySeconds: audio.latencySeconds(),
                         baseLatency: audio.context.baseLatency, outputLatency: audio.context.outputLatency },
  // The first `seconds` of sound the worklet receives from the next start.
  armAudioCapture(seconds) { audioCaptureFrames = Math.round(seconds * xp._xp_audio_rate()); },
  async audioCapture() { return audioCapture ? Array.from(await audioCapture) : null; },
};

// ---- the page's own content sets (web/greeting.js, web/content_drop.js) ----

// Runs the scroller with the content set in `dir` of the module's file
// system: null, or the line it is refused with (as --content gives it).
async function playContent(dir, label, startNow) {
  if (!xp) return 'the virtual PC is still loading';
  const problem = parameterProblem();
  if (problem) return problem;
  pageContent = { dir, label };
  ui.program.value = 'scroller';
  params.set('program', 'scroller');
  history.replaceState(null, '', `?${params}${location.hash}`);
  showPoster();
  if (state === 'running') { state = 'ready'; document.body.classList.remove('playing'); }
  becomeReady();
  if (state !== 'ready') return xp.UTF8ToString(xp._xp_error()) || 'refused';
  if (startNow) await start();
  return null;
}
let onModuleReady = [];
window.xpPlayer = {
  module: () => xp,
  whenReady(f) { if (xp) f(xp); else onModuleReady.push(f); },
  playContent,
  setStatus,
};

// ---- start-up -------------------------------------------------------------

applySound();
applyCaptions();
createXpModule().then((module) => {
  xp = module;
  timings.moduleReadyMs = performance.now();
  const names = programNames();
  for (const name of names) ui.program.add(new Option(name, name));
  const wanted = params.get('program');
  const match = wanted === null ? names[0] : names.find((n) => n.toLowerCase() === wanted.toLowerCase());
  state = 'loading';
  if (match === undefined) {
    fail(`unknown program '${wanted.replace(/[\u0000-\u001f\u007f]/g, '?')}' (${names.join(', ')})`);
  } else {
    ui.program.value = match;
    becomeReady();
  }
  showPoster();
  updateButtons();
  for (const f of onModuleReady) f(xp);
  onModuleReady = [];
}, (e) => {
  state = 'failed';
  showOverlay(`The virtual PC could not be loaded: ${e}`);
  setStatus(`The virtual PC could not be loaded: ${e}`);
});
