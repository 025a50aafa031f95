// The page around the programs: the list, starting a program in place, the
// canvas, the keyboard, the speaker, the text mirror and the screen's twin
// (twin.js). The programs themselves are the C++ module (urok.js); this only
// connects it to the page.
// Served by the teacher's computer in a lab sitting, the page also sends the
// tests' answers there (lab.js).
'use strict';
(function () {
  const params = new URLSearchParams(location.search);
  const $ = (id) => document.getElementById(id);
  const listView = $('list-view');
  const runView = $('run-view');
  const screenBox = $('screen-box');
  const keysField = $('keys');
  const mirror = $('mirror');
  const status = $('status');
  // The canvas, its blink and cursor layers, and the scaling (screen.js).
  const screen = window.urokScreen.create(screenBox);
  const encoder = new TextEncoder();
  const programs = new Map([...document.querySelectorAll('a[data-program]')].map((a) => [a.dataset.program, a]));

  // For tests and for anyone curious: what the page is doing.
  const state = (window.urok = { phase: 'list', program: null, code: null, output: [], resumes: 0 });
  // The module's picture at its own size, and how often the canvas was drawn.
  state.source = screen.source;
  Object.defineProperty(state, 'paints', { get: () => screen.paints });
  // The lab sitting, when the page is in one (lab.js); null otherwise.
  let lab = null;
  // The screen as readable, tappable HTML: its buttons type as keys do.
  const twin = window.urokTwin.create($('twin'), { press: pushKey, mirror });
  state.twin = twin.log;

  // ---- keys: queued as the bytes a terminal sends, taken by the module ----
  const queue = [];
  let wake = null;
  let wakeTimer = 0;
  function wakeUp() {
    if (!wake) return;
    const w = wake;
    wake = null;
    clearTimeout(wakeTimer);
    ++state.resumes;  // the suspended program runs on
    w();
  }
  // A key the pupil typed; in a lab sitting none is taken under an overlay.
  // Keys typed while the module loads are kept for the program.
  function pushKey(text) {
    if ((state.phase !== 'running' && state.phase !== 'loading') || text === '') return;
    if (lab && !lab.takesKeys()) return;
    feedKey(text);
    twin.keyed(text);
  }
  function feedKey(text) {
    queue.push(encoder.encode(text));
    wakeUp();
  }
  // In a lab sitting the program waits, keys queued, until the sitting has
  // decided on its attempt.
  const programReads = () => !lab || lab.programReads();

  // Ctrl with a letter by its place on the keyboard, so any layout works;
  // only the keys the programs use, the browser keeps the others.
  const ctrlLetters = new Set(['A', 'C', 'D', 'F', 'H', 'J', 'M', 'S', 'Z']);
  const named = {
    Enter: '\r', Backspace: '\x7f', Escape: '\x1b', Cancel: '\x03',
    ArrowUp: '\x1b[A', ArrowDown: '\x1b[B', ArrowRight: '\x1b[C', ArrowLeft: '\x1b[D',
    Home: '\x1b[H', End: '\x1b[F', Insert: '\x1b[2~', Delete: '\x1b[3~', PageUp: '\x1b[5~', PageDown: '\x1b[6~',
    F1: '\x1bOP', F2: '\x1bOQ', F3: '\x1bOR', F4: '\x1bOS', F5: '\x1b[15~', F6: '\x1b[17~',
    F7: '\x1b[18~', F8: '\x1b[19~', F9: '\x1b[20~', F10: '\x1b[21~',
  };
  function keyBytes(e) {
    if (e.isComposing || e.metaKey) return null;
    if (e.ctrlKey && !e.altKey) {
      const m = /^Key([A-Z])$/.exec(e.code);
      if (m && ctrlLetters.has(m[1])) return String.fromCharCode(m[1].charCodeAt(0) - 64);
      return e.key === 'Cancel' ? '\x03' : null;  // Ctrl+Break
    }
    if (e.key in named) return named[e.key];
    if ([...e.key].length === 1) return e.altKey && !e.ctrlKey ? '\x1b' + e.key : e.key;
    return null;
  }
  // Tab is not the programs': it moves the focus, as on any page.
  function onKey(e) {
    if (e.key === 'F11') {
      e.preventDefault();
      toggleFullscreen();
      return;
    }
    openAudio();
    const bytes = keyBytes(e);
    if (bytes === null) return;
    e.preventDefault();
    pushKey(bytes);
  }
  keysField.addEventListener('keydown', onKey);
  // Phones type through input events rather than key codes. A word being
  // composed stays in the field until it ends (a11y.js sends it then).
  keysField.addEventListener('beforeinput', (e) => {
    if (e.isComposing || e.inputType === 'insertCompositionText' || keysField.value !== '') return;
    e.preventDefault();
    openAudio();
    if (e.inputType === 'insertText' && e.data) pushKey(e.data);
    else if (e.inputType === 'insertLineBreak' || e.inputType === 'insertParagraph') pushKey('\r');
    else if (e.inputType === 'deleteContentBackward') pushKey('\x7f');
  });
  keysField.addEventListener('paste', (e) => {
    e.preventDefault();
    pushKey(e.clipboardData.getData('text/plain').replace(/\r?\n/g, '\r'));
  });
  keysField.addEventListener('focus', () => screenBox.classList.add('focused'));
  keysField.addEventListener('blur', () => screenBox.classList.remove('focused'));
  keysField.addEventListener('pointerdown', openAudio);

  // ---- the speaker: a square wave, opened on a click or a key ----
  let audio = null;
  let gain = null;
  let oscillator = null;
  let wantedHz = 0;
  function openAudio() {
    try {
      if (!audio) {
        audio = new AudioContext();
        gain = audio.createGain();
        gain.gain.value = 0.06;
        gain.connect(audio.destination);
      }
      if (audio.state === 'suspended') audio.resume();
      tone(wantedHz);
    } catch (err) {
      audio = null;  // no sound on this machine: the program runs on silently
    }
  }
  function tone(hz) {
    wantedHz = hz;
    if (!audio) return;
    if (hz === 0) {
      if (oscillator) { oscillator.stop(); oscillator.disconnect(); oscillator = null; }
      return;
    }
    if (!oscillator) {
      oscillator = audio.createOscillator();
      oscillator.type = 'square';
      oscillator.frequency.value = hz;
      oscillator.connect(gain);
      oscillator.start();
    } else {
      oscillator.frequency.setValueAtTime(hz, audio.currentTime);
    }
  }

  // ---- the canvas: as large as fits below the toolbar, or the whole screen ----
  function fit() {
    const full = document.fullscreenElement === screenBox;
    const top = full ? 0 : screenBox.getBoundingClientRect().top + window.scrollY;
    const aw = full ? window.innerWidth : screenBox.clientWidth;
    const ah = Math.max(120, (full ? window.innerHeight : window.innerHeight - top) - 4);
    screen.fit(aw, ah);
  }
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', () => { fit(); keysField.focus(); });
  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (screenBox.requestFullscreen) screenBox.requestFullscreen().catch(() => {});
  }
  $('fullscreen').addEventListener('click', toggleFullscreen);

  // ---- the text mirror: one line per screen row, changed rows only ----
  const rows = [];
  for (let i = 0; i < 25; ++i) rows.push(mirror.appendChild(document.createElement('div')));
  function setMirror(text) {
    const lines = text.split('\n');
    for (let i = 0; i < rows.length; ++i) {
      const line = lines[i] || '';
      if (rows[i].textContent !== line) rows[i].textContent = line;
    }
  }

  // ---- what the module calls (page_imports.js) ----
  const page = {
    paint(pixels, width, height) {
      screen.paint(pixels, width, height);
      if (state.firstPaint === undefined) state.firstPaint = performance.now();
    },
    blinkLayer: screen.blinkLayer,
    cursor: screen.cursor,
    mirror: setMirror,
    twin,
    hasKey: () => queue.length > 0 && programReads(),
    // The first queued key's bytes, at most `capacity` of them, and whether
    // they end it. A longer key (a paste) is handed over in pieces, each cut
    // between two characters, the rest staying first in the queue.
    takeKey(capacity) {
      const bytes = queue[0];
      if (!bytes || !programReads()) return null;
      if (bytes.length <= capacity) {
        queue.shift();
        return { bytes, ends: true };
      }
      let cut = capacity;
      while (cut > 0 && (bytes[cut] & 0xc0) === 0x80) --cut;  // not inside a UTF-8 sequence
      if (cut === 0) cut = capacity;
      queue[0] = bytes.subarray(cut);
      return { bytes: bytes.subarray(0, cut), ends: false };
    },
    sleep(ms, resume) {
      wake = resume;
      if (ms >= 0) wakeTimer = setTimeout(wakeUp, ms);
    },
    tone,
  };

  const moduleArg = {
    urokPage: page,
    print: (line) => state.output.push(line),
    printErr: (line) => state.output.push(line),
  };
  // Settings the address may carry, for demos and tests.
  moduleArg.preRun = [() => {
    if (params.get('fast') === '1') moduleArg.ENV.UROK_FAST = '1';
    if (params.has('seed')) moduleArg.ENV.UROK_SEED = params.get('seed');
  }];
  // The compiled module comes from the loader at the top of the page.
  moduleArg.instantiateWasm = (imports, receive) => {
    window.urokCompiled
      .then((compiled) => WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance, compiled)))
      .catch((err) => {
        state.output.push('urok: ' + err);
        status.textContent = 'Програма не завантажилась / The program did not load: ' + err;
        a11y.loading(false);
      });
    return {};
  };
  const ready = UrokModule(moduleArg);
  const a11y = window.urokA11y.attach({ keysField, screenBox, state, push: pushKey, onKey });

  async function start(name, fromClick) {
    const link = programs.get(name);
    if (fromClick) openAudio();
    state.program = name;
    listView.hidden = true;
    document.body.classList.add('running');  // the header gives the screen its room
    // pedtest asks no surname of its own: in a lab sitting the page asks it.
    if (lab && name === 'pedtest') await askSurname();
    runView.hidden = false;
    document.title = link.querySelector('b').textContent + ' — urok';
    twin.start(name);
    status.textContent = '';
    fit();
    keysField.focus();
    state.phase = 'loading';
    a11y.loading(true);
    const module = await ready;
    state.phase = 'running';
    a11y.loading(false);
    const code = await module.ccall('urok_run', 'number', ['string'], [name], { async: true });
    state.phase = 'ended';
    state.code = code;
    twin.end();
    a11y.refresh();
    tone(0);
    queue.length = 0;
    $('stop').hidden = true;
    $('back').hidden = false;
    const messages = state.output.filter((l) => l.startsWith('urok:')).join(' ');
    status.textContent = (code === 255 ? 'Перервано / Stopped' : 'Програму завершено / The program has ended') +
        (messages ? ' — ' + messages : '');
  }

  // Stop is Ctrl-Break, also under a lab overlay.
  $('stop').addEventListener('click', () => {
    keysField.focus();
    if (state.phase !== 'running') return;
    if (lab) lab.stop();
    feedKey('\x03');
  });
  $('back').addEventListener('click', () => {
    const back = new URLSearchParams(params);
    back.delete('program');
    const query = back.toString();
    location.href = location.pathname + (query ? '?' + query : '');
  });
  // The surname form for a program without a surname prompt.
  function askSurname() {
    const view = $('surname-view');
    const field = $('surname');
    view.hidden = false;
    state.phase = 'surname';
    field.focus();
    return new Promise((resolve) => {
      $('surname-form').addEventListener('submit', (e) => {
        e.preventDefault();
        const surname = field.value.trim();
        if (!surname) return;
        lab.setSurname(surname);
        view.hidden = true;
        resolve();
      });
    });
  }

  for (const [name, link] of programs) {
    link.addEventListener('click', (e) => {
      e.preventDefault();
      const there = new URLSearchParams(params);
      there.set('program', name);
      history.pushState(null, '', '?' + there.toString());
      start(name, true);
    });
  }
  window.addEventListener('popstate', () => location.reload());

  // In a lab sitting the list shows only the programs the sitting gives.
  function enterLab(info) {
    const allowed = new Set((info.programs || []).map((p) => p.name));
    for (const [name, link] of programs) {
      if (!allowed.has(name)) {
        link.parentElement.remove();
        programs.delete(name);
      }
    }
    $('note').replaceChildren(document.createTextNode("Відповіді надсилаються на комп'ютер учителя. "));
    const english = $('note').appendChild(document.createElement('span'));
    english.lang = 'en';
    english.textContent = "The answers go to the teacher's computer.";
    lab = window.urokLab.connect(info, { feed: feedKey, clear: () => { queue.length = 0; }, wake: wakeUp });
    page.lab = lab.bridge;
  }

  function open(info) {
    if (info) enterLab(info);
    state.lab_mode = !!info;
    const asked = params.get('program');
    if (asked && programs.has(asked)) start(asked, false);
    else if (asked) {
      listView.hidden = false;
      const note = listView.insertBefore(document.createElement('p'), listView.firstChild);
      note.setAttribute('role', 'alert');
      note.textContent = 'Немає такої програми / No such program: ' + asked;
    }
  }
  // The list waits for the answer to whether this is a lab sitting.
  listView.hidden = true;
  window.urokLab.detect().then((info) => {
    if (!params.get('program')) listView.hidden = false;
    open(info);
  });
})();
