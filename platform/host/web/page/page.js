// The page that runs the programs: a menu, the terminal the programs print to and read keys
// from, the canvas their screen is drawn on, and their AudioWorklet. The settings are the
// address's parameters (?card=vga&grid=320), the DEMO_* variables of a native run.
'use strict';

const kDataFiles = ['mordune.xm', 'dunmar.raw', 'trippage.raw', 'they.pcx', 'are.pcx',
                    'coming.pcx', 'brel.pcx', 'oskit.pcx'];
const kSettings = {
  card: 'DEMO_CARD', grid: 'DEMO_GRID', audio: 'DEMO_AUDIO', fps: 'DEMO_FPS',
  clock: 'DEMO_CLOCK', keys: 'DEMO_KEYS', 'quit-after': 'DEMO_QUIT_AFTER',
};
// XT scan codes (set 1 make codes) of the keys a program may want, by KeyboardEvent.code.
const kScanCodes = (() => {
  const codes = { Escape: 0x01, Minus: 0x0c, Equal: 0x0d, Backspace: 0x0e, Tab: 0x0f,
                  Enter: 0x1c, NumpadEnter: 0x1c, Space: 0x39, ArrowUp: 0x48, ArrowLeft: 0x4b,
                  ArrowRight: 0x4d, ArrowDown: 0x50 };
  '1234567890'.split('').forEach((d, i) => { codes['Digit' + d] = 0x02 + i; });
  const rows = [['QWERTYUIOP', 0x10], ['ASDFGHJKL', 0x1e], ['ZXCVBNM', 0x2c]];
  for (const [letters, first] of rows) {
    letters.split('').forEach((l, i) => { codes['Key' + l] = first + i; });
  }
  for (let f = 1; f <= 10; ++f) codes['F' + f] = 0x3a + f;
  return codes;
})();

// Kept for the tests: the three they compare with the native capture, and one before them that
// a capture may not have (a first picture replaced within its 1/70 s).
const kFirstFrames = 4;

const params = new URLSearchParams(location.search);
const canvas = document.getElementById('canvas');
const context = canvas.getContext('2d');
const terminal = document.getElementById('terminal');
const menu = document.getElementById('menu');
const statusLine = document.getElementById('status');

// What the tests read back (?test=1): per program its status, first frames, audio counts and
// the ring frame where sound began, and with ?summary=1 a summary of every frame.
const report = { runs: [] };
let run = null;        // the program running now
let dataFiles = null;  // fetched once, copied into each program's file system

function missingFeatures() {
  const missing = [];
  if (typeof SharedArrayBuffer === 'undefined' || !self.crossOriginIsolated) {
    missing.push('shared memory (the page must be served with the headers ' +
                 'Cross-Origin-Opener-Policy: same-origin and Cross-Origin-Embedder-Policy: ' +
                 'require-corp)');
  }
  if (typeof AudioWorkletNode === 'undefined') missing.push('AudioWorklet');
  if (typeof WebAssembly === 'undefined') missing.push('WebAssembly');
  return missing;
}

function showMessage(text) {
  const message = document.getElementById('message');
  message.textContent = text;
  message.className = 'error';
}

// The terminal: bytes as a DOS console shows them (CR, LF, backspace), in code page 437's
// printable ASCII range.
let terminalText = '';
function terminalByte(byte) {
  if (byte === 10) terminalText += '\n';
  else if (byte === 13) terminalText = terminalText.slice(0, terminalText.lastIndexOf('\n') + 1);
  else if (byte === 8) terminalText = terminalText.slice(0, -1);
  else if (byte >= 32) terminalText += String.fromCharCode(byte);
  terminal.textContent = terminalText;
}

function showText() {
  canvas.style.display = 'none';
  terminal.style.display = 'block';
}

function draw(pixels, width, height) {
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
  }
  const image = context.createImageData(width, height);
  image.data.set(pixels);
  context.putImageData(image, 0, 0);
  if (canvas.style.display !== 'block') {
    terminal.style.display = 'none';
    canvas.style.display = 'block';
  }
  run.frames += 1;
  if (run.firstFrames.length < kFirstFrames) run.firstFrames.push(canvas.toDataURL('image/png'));
  if (params.has('summary')) {
    run.summaries.push({ time: performance.now(), heard: run.audio ? heardFrames() : null,
                         ...summary(pixels, width, height) });
  }
}

// ?summary=1 (measuring scripts): per frame, besides its time and the heard position, a hash of
// its pixels and, per band of 40 lines, how many are grey but not black and how many coloured,
// which tell the intro's pictures apart.
function summary(pixels, width, height) {
  const kBandLines = 40;
  const bands = [];
  let hash = 0x811c9dc5;
  for (let top = 0; top < height; top += kBandLines) {
    let grey = 0;
    let colour = 0;
    for (let at = 4 * top * width; at < 4 * Math.min(height, top + kBandLines) * width; at += 4) {
      const r = pixels[at];
      const g = pixels[at + 1];
      const b = pixels[at + 2];
      hash = Math.imul(hash ^ (r | (g << 8) | (b << 16)), 0x01000193);
      if (r !== g || g !== b) colour += 1;
      else if (r !== 0) grey += 1;
    }
    bands.push([grey, colour]);
  }
  return { hash: hash >>> 0, bands };
}

// Audio: an AudioContext at the program's mixing rate playing the ring in its memory.
async function openAudio(buffer, rate, control, ring, ringFrames) {
  const state = new Int32Array(buffer, control, 6);
  try {
    const audio = new AudioContext({ sampleRate: rate, latencyHint: 'interactive' });
    await audio.audioWorklet.addModule('audio_worklet.js');
    const node = new AudioWorkletNode(audio, 'ring-player', {
      numberOfInputs: 0, outputChannelCount: [2],
      processorOptions: { buffer, control, ring, ringFrames },
    });
    node.port.onmessage = (event) => { if (run) run.firstSound = event.data.firstSound; };
    node.connect(audio.destination);
    await audio.resume();
    Atomics.store(state, 5, Math.round((audio.baseLatency + (audio.outputLatency || 0)) * rate));
    run.audio = { context: audio, node, state, rate };
    Atomics.store(state, 4, 1);
  } catch (error) {
    console.error('no sound:', error);
    Atomics.store(state, 4, -1);
  }
}

function heardFrames() {
  return Atomics.load(run.audio.state, 2) - Atomics.load(run.audio.state, 5);
}

function closeAudio() {
  if (!run.audio) return;
  run.audioPlayed = Atomics.load(run.audio.state, 2);
  run.underruns = Atomics.load(run.audio.state, 3);
  run.audioRate = run.audio.rate;
  run.audio.node.disconnect();
  run.audio.context.close();
  run.audio = null;
}

function loadScript(name) {
  return new Promise((resolve, reject) => {
    if (self[name]) return resolve();
    const script = document.createElement('script');
    script.src = name + '.js';
    script.onload = resolve;
    script.onerror = () => reject(new Error('cannot load ' + name + '.js'));
    document.head.appendChild(script);
  });
}

async function fetchData() {
  if (dataFiles) return dataFiles;
  dataFiles = {};
  await Promise.all(kDataFiles.map(async (name) => {
    const response = await fetch('data/' + name);
    if (!response.ok) throw new Error('cannot load data/' + name);
    dataFiles[name] = new Uint8Array(await response.arrayBuffer());
  }));
  return dataFiles;
}

function environment() {
  const env = {};
  for (const [param, variable] of Object.entries(kSettings)) {
    if (params.has(param)) env[variable] = params.get(param);
  }
  return env;
}

// Runs one program to its end; resolves with its exit status.
async function runProgram(name) {
  terminalText = '';
  showText();
  statusLine.textContent = name + ' (Esc ends it, or stop)';
  const started = performance.now();
  run = { name, frames: 0, firstFrames: [], summaries: [], audio: null,
          audioPlayed: 0, audioRate: 0, underruns: 0, firstSound: -1, module: null };
  schedulePresses();
  const status = await new Promise((resolve) => {
    const page = { environment: environment(), dataFiles, terminalByte, showText, draw,
                   openAudio, closeAudio, exited: resolve };
    self[name]({ page, print: (line) => console.log(line), printErr: (line) => {
      console.error(line);
      terminalText += line + '\n';
      terminal.textContent = terminalText;
    }}).then((module) => { run.module = module; }, (error) => {
      console.error(error);
      resolve(-1);
    });
  });
  closeAudio();
  report.runs.push({ name, status, frames: run.frames, seconds: (performance.now() - started) / 1000,
                     firstFrames: run.firstFrames, audioPlayed: run.audioPlayed,
                     underruns: run.underruns, audioRate: run.audioRate, summaries: run.summaries,
                     firstSound: run.firstSound,
                     terminal: terminalText });
  run = null;
  return status;
}

// ?press=KEY@SECONDS,... (tests): keys pressed on the page that many seconds after a program
// starts, through the same handlers as a person's; KEY is a character or a key name (Escape).
function schedulePresses() {
  if (!params.has('press')) return;
  for (const item of params.get('press').split(',')) {
    const [key, seconds] = item.split('@');
    let code = key;
    if (/^[0-9]$/.test(key)) code = 'Digit' + key;
    else if (/^[a-z]$/i.test(key)) code = 'Key' + key.toUpperCase();
    setTimeout(() => {
      document.dispatchEvent(new KeyboardEvent('keydown', { code, key }));
      setTimeout(() => document.dispatchEvent(new KeyboardEvent('keyup', { code, key })), 50);
    }, 1000 * Number(seconds || 0));
  }
}

async function runAll(names) {
  menu.style.display = 'none';
  try {
    await fetchData();
    for (const name of names) {
      await loadScript(name);
      const status = await runProgram(name);
      if (status !== 0) statusLine.textContent = name + ' ended with status ' + status;
    }
  } catch (error) {
    showMessage(String(error));
    report.error = String(error);
  }
  showText();
  menu.style.display = 'flex';
  if (statusLine.textContent.indexOf('status') < 0) statusLine.textContent = 'done';
  if (params.has('test')) {
    await fetch('result', { method: 'POST', body: JSON.stringify(report) });
  }
}

function toggleFullscreen() {
  if (document.fullscreenElement) document.exitFullscreen();
  else document.getElementById('screen').requestFullscreen();
}

// Keys go to the running program, from anywhere on the page.
function keyHandler(pressed) {
  return (event) => {
    if (!run) return;
    if (pressed && event.altKey && event.code === 'Enter') {
      toggleFullscreen();
      event.preventDefault();
      return;
    }
    const scan = kScanCodes[event.code];
    if (scan === undefined) return;
    let character = 0;
    if (pressed) {
      if (event.key === 'Escape') character = 27;
      else if (event.key === 'Enter') character = 13;
      else if (event.key === 'Backspace') character = 8;
      else if (event.key === 'Tab') character = 9;
      else if (event.key.length === 1 && event.key.charCodeAt(0) < 128) {
        character = event.key.charCodeAt(0);
      }
    }
    if (run.module && !event.repeat) run.module._demoPageKey(scan, pressed ? 1 : 0, character);
    event.preventDefault();
  };
}

document.addEventListener('keydown', keyHandler(true));
document.addEventListener('keyup', keyHandler(false));
document.getElementById('fullscreen').onclick = toggleFullscreen;
document.getElementById('stop').onclick = () => { if (run && run.module) run.module._demoPageQuit(); };

const missing = missingFeatures();
if (missing.length > 0) {
  showMessage('This browser lacks what the page needs: ' + missing.join('; ') + '.');
  for (const button of menu.querySelectorAll('button')) button.disabled = true;
} else {
  for (const button of menu.querySelectorAll('button')) {
    button.onclick = () => runAll(button.dataset.run.split(' '));
  }
  // ?program=NAME (or a list) starts at once: for links and the tests; the browser may then
  // hold the sound back until a click.
  if (params.has('program')) runAll(params.get('program').split(','));
}
self.demoPage = { report };
