// The page that runs the programs: a menu, the terminal the programs print to and read keys
// from, the canvas their screen is drawn on, and their AudioWorklet. The settings are the
// address's parameters (?card=vga&grid=320), the DEMO_* variables of a native run; a link
// ?program=NAME starts NAME after one click (a browser plays sound only after a gesture).
// Everything in the address is checked against what the page knows before it is used.
'use strict';

// The programs of the site's one executable (programs.js) and the data files each reads.
const kPictures = ['dunmar.raw', 'trippage.raw', 'they.pcx', 'are.pcx', 'coming.pcx',
                   'brel.pcx', 'oskit.pcx'];
const kPrograms = {
  varnok: { data: ['mordune.xm', ...kPictures] },
  tessel0: { data: [] },
  tessel4: { data: ['mordune.xm'] },
};
const kShow = ['varnok', 'tessel0', 'tessel4'];
const kSettings = {
  card: 'DEMO_CARD', grid: 'DEMO_GRID', resolution: 'DEMO_RESOLUTION', audio: 'DEMO_AUDIO',
  fps: 'DEMO_FPS', clock: 'DEMO_CLOCK', keys: 'DEMO_KEYS', 'quit-after': 'DEMO_QUIT_AFTER',
};
// The programs check their settings' values themselves; the page lets through only text they
// could take (printable ASCII, not too long), and the tests' own parameters only in their form.
const kSettingValue = /^[\x20-\x7e]{1,200}$/;
const kTestParameters = {
  test: /^(1|layout)$/, summary: /^1$/,
  press: /^[A-Za-z0-9]+(@[0-9]+(\.[0-9]+)?)?(,[A-Za-z0-9]+(@[0-9]+(\.[0-9]+)?)?)*$/,
};
const kShownValueLength = 40;

// XT scan codes (set 1 make codes) by KeyboardEvent.code, as the native window gives them; the
// keys with an E0 prefix on the XT (cursor block, right Ctrl and Alt, keypad Enter and /) give
// the code that follows it.
const kScanCodes = (() => {
  const codes = {
    Escape: 0x01, Minus: 0x0c, Equal: 0x0d, Backspace: 0x0e, Tab: 0x0f, BracketLeft: 0x1a,
    BracketRight: 0x1b, Enter: 0x1c, ControlLeft: 0x1d, Semicolon: 0x27, Quote: 0x28,
    Backquote: 0x29, ShiftLeft: 0x2a, Backslash: 0x2b, Comma: 0x33, Period: 0x34, Slash: 0x35,
    ShiftRight: 0x36, NumpadMultiply: 0x37, AltLeft: 0x38, Space: 0x39, CapsLock: 0x3a,
    NumLock: 0x45, ScrollLock: 0x46, NumpadSubtract: 0x4a, NumpadAdd: 0x4e,
    NumpadDecimal: 0x53, F11: 0x57, F12: 0x58, NumpadEnter: 0x1c, ControlRight: 0x1d,
    NumpadDivide: 0x35, AltRight: 0x38, Home: 0x47, ArrowUp: 0x48, PageUp: 0x49,
    ArrowLeft: 0x4b, ArrowRight: 0x4d, End: 0x4f, ArrowDown: 0x50, PageDown: 0x51,
    Insert: 0x52, Delete: 0x53,
  };
  '1234567890'.split('').forEach((d, i) => { codes['Digit' + d] = 0x02 + i; });
  const keypad = { 7: 0x47, 8: 0x48, 9: 0x49, 4: 0x4b, 5: 0x4c, 6: 0x4d, 1: 0x4f, 2: 0x50,
                   3: 0x51, 0: 0x52 };
  for (const [digit, code] of Object.entries(keypad)) codes['Numpad' + digit] = code;
  const rows = [['QWERTYUIOP', 0x10], ['ASDFGHJKL', 0x1e], ['ZXCVBNM', 0x2c]];
  for (const [letters, first] of rows) {
    letters.split('').forEach((l, i) => { codes['Key' + l] = first + i; });
  }
  for (let f = 1; f <= 10; ++f) codes['F' + f] = 0x3a + f;
  return codes;
})();
// The console character of keys that type no text but a control code.
const kControlCharacters = { Escape: 27, Enter: 13, Backspace: 8, Tab: 9 };

// Kept for the tests: the three they compare with the native capture, and one before them that
// a capture may not have (a first picture replaced within its 1/70 s).
const kFirstFrames = 4;
// Set before the one reload that puts the page under the isolation worker.
const kReloadMark = 'isolation-reload';

const params = new URLSearchParams(location.search);
const element = (id) => document.getElementById(id);
const canvas = element('canvas');
const context = canvas.getContext('2d');
const terminal = element('terminal');
const menu = element('menu');
const statusLine = element('status');
const loading = element('loading');
const progress = element('progress');

// What the tests read back (?test=1): per program its status, first frames, audio counts and
// the ring frame where sound began, and with ?summary=1 a summary of every frame.
const report = { runs: [] };
let run = null;       // the program running now
let show = null;      // the programs started by one click, and whether stop ended them
let compiled = null;  // the executable, fetched and compiled once
const dataFiles = {}; // fetched once each, copied into each program's file system

// The address: the program to start, the settings, and what was refused or ignored. A refused
// program loads nothing.
function readAddress() {
  const address = { program: null, environment: {}, refused: [], ignored: [] };
  for (const [name, value] of params) {
    const shown = JSON.stringify(value.slice(0, kShownValueLength));
    if (name === 'program') {
      if (value === 'show' || Object.hasOwn(kPrograms, value)) address.program = value;
      else address.refused.push(`no program ${shown} here (varnok, tessel0, tessel4 or show)`);
    } else if (Object.hasOwn(kSettings, name)) {
      if (kSettingValue.test(value)) address.environment[kSettings[name]] = value;
      else address.refused.push(`the setting ${name}=${shown} is not one a program takes`);
    } else if (Object.hasOwn(kTestParameters, name)) {
      if (!kTestParameters[name].test(value)) address.refused.push(`${name}=${shown} refused`);
    } else {
      address.ignored.push(name);
    }
  }
  if (address.refused.length > 0) address.program = null;
  return address;
}

function showMessage(text, isError) {
  const message = element('message');
  message.textContent = text;
  message.className = isError ? 'error' : '';
}

// The terminal: bytes as a DOS console shows them (CR, LF, backspace), in code page 437's
// printable ASCII range; the newest line stays in view.
let terminalText = '';
function terminalByte(byte) {
  if (byte === 10) terminalText += '\n';
  else if (byte === 13) terminalText = terminalText.slice(0, terminalText.lastIndexOf('\n') + 1);
  else if (byte === 8) terminalText = terminalText.slice(0, -1);
  else if (byte >= 32) terminalText += String.fromCharCode(byte);
  showTerminalText();
}

// Scrolling forces a layout: once a frame, not once a printed byte.
let scrollQueued = false;
function showTerminalText() {
  terminal.textContent = terminalText;
  if (!scrollQueued) {
    scrollQueued = true;
    requestAnimationFrame(() => {
      scrollQueued = false;
      scrollTerminal();
    });
  }
  if (run && terminalText !== '') shown();
}

function scrollTerminal() {
  terminal.scrollTop = terminal.scrollHeight;
}

// The first thing a program puts on the screen ends the loading indicator.
function shown() {
  loading.hidden = true;
  if (run.firstShown === null) run.firstShown = performance.now();
}

function showText() {
  canvas.hidden = true;
  terminal.hidden = false;
}

function draw(pixels, width, height) {
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
  }
  const image = context.createImageData(width, height);
  image.data.set(pixels);
  context.putImageData(image, 0, 0);
  if (canvas.hidden) {
    terminal.hidden = true;
    canvas.hidden = false;
    shown();
  }
  run.frames += 1;
  if (run.frames === 1) run.firstPicture = performance.now();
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

// Loading, from the click to the first picture: the bytes fetched so far of those expected
// (a compressed answer's length is not the length read, so the bar then only moves on).
const transfer = { loaded: 0, expected: 0, exact: true };
function showProgress(what) {
  loading.hidden = false;
  const megabytes = (bytes) => (bytes / 1e6).toFixed(1);
  element('loading-text').textContent = transfer.loaded === 0 ? what
    : `${what}: ${megabytes(transfer.loaded)} MB` +
      (transfer.exact ? ` of ${megabytes(transfer.expected)} MB` : '');
  if (transfer.exact && transfer.expected > 0) progress.value = transfer.loaded / transfer.expected;
  else progress.removeAttribute('value');
}

async function fetchBytes(path) {
  const response = await fetch(path);
  if (!response.ok) throw new Error(`cannot load ${path} (${response.status})`);
  const length = Number(response.headers.get('Content-Length'));
  if (length > 0 && !response.headers.get('Content-Encoding')) transfer.expected += length;
  else transfer.exact = false;
  const reader = response.body.getReader();
  const chunks = [];
  let size = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    chunks.push(value);
    size += value.length;
    transfer.loaded += value.length;
    showProgress('loading');
  }
  const bytes = new Uint8Array(size);
  let at = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, at);
    at += chunk.length;
  }
  return bytes;
}

function loadScript(path) {
  return new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = path;
    script.onload = resolve;
    script.onerror = () => reject(new Error('cannot load ' + path));
    document.head.appendChild(script);
  });
}

// The executable and the data files of `names`, each fetched once, all at the same time.
async function loadFor(names) {
  const waits = [];
  if (!compiled) {
    waits.push(loadScript('programs.js'),
               fetchBytes('programs.wasm').then((bytes) => WebAssembly.compile(bytes))
                 .then((module) => { compiled = module; }));
  }
  for (const file of new Set(names.flatMap((name) => kPrograms[name].data))) {
    if (!dataFiles[file]) {
      waits.push(fetchBytes('data/' + file).then((bytes) => { dataFiles[file] = bytes; }));
    }
  }
  await Promise.all(waits);
}

// Runs one program to its end; resolves with its exit status (-1 when it could not run).
async function runProgram(name) {
  terminalText = '';
  terminal.textContent = '';
  showText();
  loading.hidden = false;
  element('loading-text').textContent = 'starting ' + name;
  statusLine.textContent = name + ' (Esc ends it; stop ends the show)';
  const started = performance.now();
  run = { name, frames: 0, firstFrames: [], summaries: [], audio: null, firstPicture: null,
          firstShown: null,
          audioPlayed: 0, audioRate: 0, underruns: 0, firstSound: -1, module: null };
  schedulePresses();
  const files = {};
  for (const file of kPrograms[name].data) files[file] = dataFiles[file];
  const status = await new Promise((resolve) => {
    const page = { environment: address.environment, dataFiles: files, terminalByte, showText,
                   draw, openAudio, closeAudio, exited: resolve };
    self.programs({
      page, thisProgram: name, print: (line) => console.log(line),
      printErr: (line) => {
        console.error(line);
        terminalText += line + '\n';
        showTerminalText();
      },
      instantiateWasm: (imports, done) => {
        WebAssembly.instantiate(compiled, imports).then((instance) => done(instance, compiled));
        return {};
      },
      onAbort: () => resolve(-1),
    }).then((module) => {
      run.module = module;
      if (show.stopped) module._demoPageQuit();
    }, (error) => {
      console.error(error);
      resolve(-1);
    });
  });
  closeAudio();
  // The report reads the terminal's scroll before a frame may have come.
  scrollTerminal();
  report.runs.push({ name, status, frames: run.frames, seconds: (performance.now() - started) / 1000,
                     // Seconds from the click.
                     firstPicture: sinceClick(run.firstPicture),
                     firstShown: sinceClick(run.firstShown),
                     firstFrames: run.firstFrames, audioPlayed: run.audioPlayed,
                     underruns: run.underruns, audioRate: run.audioRate, summaries: run.summaries,
                     firstSound: run.firstSound, terminal: terminalText });
  run = null;
  return status;
}

function sinceClick(time) {
  return time === null ? null : (time - show.clicked) / 1000;
}

// ?press=KEY@SECONDS,... (tests): keys pressed on the page that many seconds after a program
// starts, through the same handlers as a person's; KEY is a character or a key's code (Escape,
// Numpad1, NumpadEnter).
function schedulePresses() {
  if (!params.has('press')) return;
  for (const item of params.get('press').split(',')) {
    const [key, seconds] = item.split('@');
    let code = key;
    let typed = key;
    if (/^[0-9]$/.test(key)) code = 'Digit' + key;
    else if (/^[a-z]$/i.test(key)) code = 'Key' + key.toUpperCase();
    else if (/^Numpad[0-9]$/.test(key)) typed = key.slice(-1);
    else if (key === 'NumpadEnter') typed = 'Enter';
    setTimeout(() => {
      document.dispatchEvent(new KeyboardEvent('keydown', { code, key: typed }));
      setTimeout(() => document.dispatchEvent(new KeyboardEvent('keyup', { code, key: typed })),
                 50);
    }, 1000 * Number(seconds || 0));
  }
}

function setButtons(enabled) {
  for (const button of menu.querySelectorAll('button')) button.disabled = !enabled;
}

// The show or one program, from a click: ends at the first program that fails, or at stop.
async function start(which) {
  const names = which === 'show' ? kShow : [which];
  show = { stopped: false, clicked: performance.now() };
  document.body.classList.remove('ended');
  element('start').hidden = true;
  menu.hidden = true;
  showMessage('');
  transfer.loaded = 0;
  transfer.expected = 0;
  transfer.exact = true;
  let outcome = null;
  try {
    showProgress('loading');
    await loadFor(names);
    for (const name of names) {
      const status = await runProgram(name);
      if (status !== 0) {
        outcome = [`${name} ended with status ${status}`, true];
        break;
      }
      if (show.stopped) break;
    }
  } catch (error) {
    report.error = String(error);
    outcome = [String(error), true];
  }
  if (!outcome) {
    outcome = [show.stopped ? 'stopped' : `${names.length > 1 ? 'the show' : names[0]} ended`,
               false];
  }
  loading.hidden = true;
  showText();
  document.body.classList.add('ended');
  menu.hidden = false;
  showMessage(...outcome);
  statusLine.textContent = outcome[0];
  show = null;
  await sendReport();
}

async function sendReport() {
  if (!params.has('test')) return;
  report.layout = layout();
  report.message = element('message').textContent;
  report.terminalInView = terminalInView();
  report.resources = performance.getEntriesByType('resource').map((entry) => entry.name);
  await fetch('result', { method: 'POST', body: JSON.stringify(report) });
}

// What the tests measure of the layout: the window, the picture's box and the stop button.
function layout() {
  const box = (node) => {
    const rect = node.getBoundingClientRect();
    return { left: rect.left, top: rect.top, right: rect.right, bottom: rect.bottom };
  };
  return { width: innerWidth, height: innerHeight, screen: box(element('screen')),
           stop: box(element('stop')) };
}

// Whether the terminal's last line is what the page shows there, not covered by the menu.
function terminalInView() {
  if (terminal.hidden || terminalText.trim() === '') return false;
  const range = document.createRange();
  range.selectNodeContents(terminal);
  const rects = range.getClientRects();
  const last = rects[rects.length - 1];
  if (!last) return false;
  const hit = document.elementFromPoint(last.left + 1, (last.top + last.bottom) / 2);
  return hit === terminal;
}

function toggleFullscreen() {
  if (document.fullscreenElement) document.exitFullscreen();
  else element('view').requestFullscreen();
}

function stop() {
  if (!show) return;
  show.stopped = true;
  if (run && run.module) run.module._demoPageQuit();
}

// Keys go to the running program, from anywhere on the page.
function keyHandler(pressed) {
  return (event) => {
    if (pressed && event.altKey && event.code === 'Enter') {
      toggleFullscreen();
      event.preventDefault();
      return;
    }
    if (!run) return;
    const scan = kScanCodes[event.code];
    if (scan === undefined) return;
    let character = 0;
    if (pressed) {
      if (Object.hasOwn(kControlCharacters, event.key)) character = kControlCharacters[event.key];
      else if (event.key.length === 1 && event.key.charCodeAt(0) < 128) {
        character = event.key.charCodeAt(0);
      }
    }
    if (run.module && !event.repeat) run.module._demoPageKey(scan, pressed ? 1 : 0, character);
    event.preventDefault();
  };
}

// Shared memory between threads, which a browser gives only to a cross-origin isolated page:
// where the host does not send the headers for it, the page's own service worker adds them,
// after one reload. Resolves whether the page is isolated (or never, while it reloads).
async function isolate() {
  let reloaded = null;
  try {
    reloaded = sessionStorage.getItem(kReloadMark);
    sessionStorage.removeItem(kReloadMark);
  } catch {
    return self.crossOriginIsolated;  // storage refused: no worker either
  }
  if (self.crossOriginIsolated) return true;
  if (reloaded || !('serviceWorker' in navigator) || !self.isSecureContext) return false;
  try {
    await navigator.serviceWorker.register('isolation_worker.js');
    await navigator.serviceWorker.ready;
    sessionStorage.setItem(kReloadMark, '1');
  } catch (error) {
    console.error('no service worker:', error);
    return false;
  }
  location.reload();
  return new Promise(() => {});
}

function missingFeatures(isolated) {
  if (typeof WebAssembly === 'undefined') return 'This browser has no WebAssembly, which the programs are built for.';
  if (typeof AudioWorkletNode === 'undefined') return 'This browser has no AudioWorklet, which plays the sound.';
  if (!isolated || typeof SharedArrayBuffer === 'undefined') {
    return 'This browser gives the page no shared memory for its threads: the host sends no ' +
           'isolation headers and the page\'s service worker cannot add them here (a private ' +
           'window, service workers off, or an address neither https nor localhost).';
  }
  return null;
}

const address = readAddress();
document.addEventListener('keydown', keyHandler(true));
document.addEventListener('keyup', keyHandler(false));
element('fullscreen').onclick = toggleFullscreen;
element('stop').onclick = stop;
setButtons(false);

isolate().then(async (isolated) => {
  const missing = missingFeatures(isolated);
  if (missing) {
    showMessage(missing, true);
    report.error = missing;
  } else if (address.refused.length > 0) {
    showMessage('The address was refused: ' + address.refused.join('; ') + '.', true);
    report.refused = address.refused;
  } else if (address.ignored.length > 0) {
    showMessage('Not settings of this page, ignored: ' + address.ignored.join(', ') + '.', false);
  }
  if (missing) {
    await sendReport();
    return;
  }
  for (const button of menu.querySelectorAll('button')) {
    button.onclick = () => start(button.dataset.run);
  }
  setButtons(true);
  if (address.program && params.get('test') !== 'layout') {
    const button = element('start-button');
    button.textContent = 'click to start ' +
                         (address.program === 'show' ? 'the show' : address.program);
    // Anywhere on the picture, or Enter on the button.
    element('start').onclick = () => start(address.program);
    element('start').hidden = false;
    button.focus();
  } else if (params.has('test')) {
    await sendReport();
  }
});
self.demoPage = { report, layout };
