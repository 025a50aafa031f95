// The teacher's page of a lab sitting: one row per attempt, the pupils' requests
// to go on or to start again, and the sitting's buttons. Everything it shows
// comes from urok-lab's event stream; every text from the server goes into the
// page as text (textContent), never as markup.
//
// The token is in the page's own address (/teacher?token=T). The page sends it
// as the X-Urok-Token header on its POSTs and as ?token=T on the event stream
// and on the journal and report links. The page itself is served only with
// the token, so it stays in the address (a reload needs it).
//
// GET /api/teacher/events?token=T (text/event-stream). Each event is a name
// and ONE line of JSON. On every (re)connection the first is a snapshot, which
// replaces all the page knows; then row, request and lab events as things
// change. Comment lines (keep-alive) are ignored.
//
//   event: snapshot
//   data: {"now": 1766059200000,            server clock, unix ms (optional)
//          "paused": false, "ended": false,
//          "programs": [{"name": "infotest_a", "title": "..."}],   (optional)
//          "rows": [Row, ...],               every attempt, oldest first
//          "requests": [Request, ...]}       requests still waiting
//
//   event: row              one attempt, whole, whenever anything in it changes
//   data: {"attempt": "<32 hex>", "surname": "Petrenko", "program": "infotest_a",
//          "question": 3,                    answers received, 0..questions
//          "questions": 36,
//          "last_answer": 1766059100000,     unix ms; null before the first
//          "started": 1766059000000,         unix ms (optional)
//          "connected": true,                the pupil's page polls /api/status
//          "status": "open",                 open | completed | interrupted
//          "mark": null,                     finished: the journal's mark ("0".."12",
//                                            "" when the program gives none); open: null
//          "percent": null}                  finished: "66.67" (optional)
//
//   event: request          a pupil asks again for a program + surname that has
//   data: {"request": "<32 hex>",           an attempt already; sent when asked
//          "surname": "Petrenko",            and when decided
//          "program": "infotest_a",
//          "kind": "resume",                 resume: the earlier attempt is open;
//                                            retake: it is finished (no resume then)
//          "state": "waiting",               waiting | resume | fresh | refused | gone
//          "attempt": "<32 hex>",            the earlier attempt (optional)
//          "time": 1766059150000}            unix ms when asked (optional)
//
//   event: lab              the sitting's state changed
//   data: {"paused": true, "ended": false, "now": 1766059200000 (optional)}
//
// Buttons, POST with X-Urok-Token and the body {}: /api/teacher/pause,
// /api/teacher/resume, /api/teacher/end, /api/teacher/requests/<id>/resume,
// .../fresh, .../refuse (404: no such request; 409: already decided). The page
// takes the new state from the event stream; a "paused" or "ended" field in
// the answer to pause, resume or end is taken too, the stream may lag.
'use strict';
(function () {
  const params = new URLSearchParams(location.search);
  const token = params.get('token') || '';
  const lang = params.get('lang') === 'en' ? 'en' : 'uk';
  const $ = (id) => document.getElementById(id);

  const TEXT = {
    uk: {
      heading: 'urok-lab — сторінка вчителя',
      langLink: 'English',
      title: 'urok-lab — учитель',
      connecting: "З'єднання з urok-lab…",
      live: "На зв'язку з urok-lab",
      lost: "Зв'язок з urok-lab перервано — перепідключаюся… Дані в таблиці можуть бути застарілими.",
      noToken: 'В адресі сторінки немає токена. Відкрийте адресу вчителя, яку надрукував urok-lab (з ?token=…).',
      badToken: 'urok-lab не прийняв токен. Відкрийте адресу вчителя, яку urok-lab надрукував цього разу.',
      pauseAll: 'Пауза для всіх',
      resumeAll: 'Продовжити для всіх',
      endSitting: 'Завершити заняття',
      journal: 'Завантажити журнал',
      report: 'Відкрити звіт',
      requestsTitle: 'Запити учнів',
      attemptsTitle: 'Спроби',
      sortLabel: 'Порядок:',
      sortArrival: 'за появою',
      sortSurname: 'за прізвищем',
      sortProgram: 'за програмою',
      sortAttention: "спершу без зв'язку",
      filterLabel: 'Пошук:',
      colSurname: 'Прізвище',
      colProgram: 'Програма',
      colQuestion: 'Відповіді',
      colSince: 'Від останньої відповіді',
      colConnected: "Зв'язок",
      colStatus: 'Стан',
      colMark: 'Оцінка',
      empty: 'Ще ніхто не почав.',
      of: 'з',
      yes: 'є',
      no: 'немає',
      open: 'відповідає',
      completed: 'завершено',
      interrupted: 'перервано',
      paused: 'Пауза. Учні бачать повідомлення про паузу й не можуть відповідати. Щоб продовжити, натисніть «Продовжити для всіх».',
      ended: 'Заняття завершено. Незавершені спроби записано як перервані. Журнал і звіт — кнопками вгорі.',
      confirmEnd: 'Завершити заняття?\n\nНезавершені спроби буде записано в журнал як перервані, і учні більше не зможуть відповідати. Це не можна скасувати.',
      kindResume: 'тест не завершено — учень просить продовжити',
      kindRetake: 'тест уже завершено — учень просить ще спробу',
      allowResume: 'Дозволити продовжити',
      fresh: 'Почати заново',
      freshRetake: 'Дозволити нову спробу',
      refuse: 'Відмовити',
      sent: 'Надіслано…',
      summary: (c) => `Спроб: ${c.all} · відповідають: ${c.open} · завершили: ${c.completed} · перервано: ${c.interrupted} · без зв'язку: ${c.lost}`,
      failedNet: "Не вдалося надіслати: немає зв'язку з urok-lab.",
      failedStatus: (code, text) => `urok-lab відповів ${code}${text ? ': ' + text : ''}.`,
      gone: 'Цей запит уже вирішено або він зник.',
    },
    en: {
      heading: "urok-lab — the teacher's page",
      langLink: 'Українською',
      title: 'urok-lab — teacher',
      connecting: 'Connecting to urok-lab…',
      live: 'Connected to urok-lab',
      lost: 'Lost the connection to urok-lab — reconnecting… The table may be out of date.',
      noToken: "The page's address has no token. Open the teacher's address urok-lab printed (with ?token=…).",
      badToken: "urok-lab did not accept the token. Open the teacher's address urok-lab printed this time.",
      pauseAll: 'Pause all',
      resumeAll: 'Resume all',
      endSitting: 'End the sitting',
      journal: 'Download the journal',
      report: 'Open the report',
      requestsTitle: "Pupils' requests",
      attemptsTitle: 'Attempts',
      sortLabel: 'Order:',
      sortArrival: 'as they came',
      sortSurname: 'by surname',
      sortProgram: 'by program',
      sortAttention: 'not connected first',
      filterLabel: 'Find:',
      colSurname: 'Surname',
      colProgram: 'Program',
      colQuestion: 'Answers',
      colSince: 'Since the last answer',
      colConnected: 'Connected',
      colStatus: 'Status',
      colMark: 'Mark',
      empty: 'Nobody has started yet.',
      of: 'of',
      yes: 'yes',
      no: 'no',
      open: 'answering',
      completed: 'completed',
      interrupted: 'interrupted',
      paused: 'Paused. Pupils see a pause notice and cannot answer. Press "Resume all" to go on.',
      ended: 'The sitting has ended. Unfinished attempts were written as interrupted. The journal and the report are above.',
      confirmEnd: 'End the sitting?\n\nUnfinished attempts are written to the journal as interrupted, and pupils can answer no more. This cannot be undone.',
      kindResume: 'test not finished — the pupil asks to go on',
      kindRetake: 'test already finished — the pupil asks for another attempt',
      allowResume: 'Allow to go on',
      fresh: 'Start again',
      freshRetake: 'Allow another attempt',
      refuse: 'Refuse',
      sent: 'Sent…',
      summary: (c) => `Attempts: ${c.all} · answering: ${c.open} · completed: ${c.completed} · interrupted: ${c.interrupted} · not connected: ${c.lost}`,
      failedNet: 'Could not send: no connection to urok-lab.',
      failedStatus: (code, text) => `urok-lab answered ${code}${text ? ': ' + text : ''}.`,
      gone: 'This request has been decided already or is gone.',
    },
  };
  function t(key, ...args) {
    const value = key in TEXT[lang] ? TEXT[lang][key] : TEXT.uk[key];
    return typeof value === 'function' ? value(...args) : value;
  }

  // What the page knows; window.urokTeacher is there for tests and the curious.
  const state = (window.urokTeacher = {
    stream: 'connecting',  // connecting | live | lost | no-token | bad-token
    paused: false,
    ended: false,
    skew: 0,               // server clock minus this clock, ms
    rows: new Map(),       // attempt id -> {data, order, tr, cells}
    requests: new Map(),   // request id -> {data, li, buttons}
    titles: new Map(),     // program name -> title
    snapshots: 0,
  });
  let arrivals = 0;

  // ---- values from the server: never trusted to have the right type ----
  const str = (v) => (typeof v === 'string' ? v : v == null ? '' : String(v));
  const int = (v) => (Number.isFinite(Number(v)) ? Math.trunc(Number(v)) : 0);
  const time = (v) => (v == null || v === '' || !Number.isFinite(Number(v)) ? null : Number(v));
  function cleanRow(raw) {
    const status = ['open', 'completed', 'interrupted'].includes(raw.status) ? raw.status : 'open';
    return {
      attempt: str(raw.attempt),
      surname: str(raw.surname),
      program: str(raw.program),
      question: Math.max(0, int(raw.question)),
      questions: Math.max(0, int(raw.questions)),
      last_answer: time(raw.last_answer),
      started: time(raw.started),
      connected: raw.connected === true,
      status,
      mark: raw.mark == null ? null : str(raw.mark),
      percent: raw.percent == null ? null : str(raw.percent),
    };
  }
  function cleanRequest(raw) {
    return {
      request: str(raw.request),
      surname: str(raw.surname),
      program: str(raw.program),
      kind: raw.kind === 'retake' ? 'retake' : 'resume',
      state: str(raw.state) || 'waiting',
    };
  }

  // ---- addresses with the token ----
  const withToken = (path) => `${path}?token=${encodeURIComponent(token)}`;

  // ---- the fixed texts, in the page's language ----
  function translate() {
    document.documentElement.lang = lang;
    document.title = t('title');
    if (lang === 'uk') return;  // the HTML is written in Ukrainian
    for (const el of document.querySelectorAll('[data-t]')) {
      const key = el.dataset.t;
      if (key === 'langLink') continue;
      el.title = el.textContent.trim();  // the Ukrainian, for a mixed room
      el.textContent = t(key);
    }
  }
  function setupLanguageLink() {
    const link = $('lang');
    const other = new URLSearchParams(location.search);
    if (lang === 'en') other.delete('lang');
    else other.set('lang', 'en');
    link.href = `${location.pathname}?${other}`;
    link.textContent = t('langLink');
    link.title = lang === 'en' ? 'Українською' : 'English';
    link.lang = lang === 'en' ? 'uk' : 'en';
  }

  // ---- messages: the stream line, the sitting banner, errors ----
  function setStream(which) {
    state.stream = which;
    const line = $('stream');
    line.dataset.state = which;
    line.textContent = t({ connecting: 'connecting', live: 'live', lost: 'lost', 'no-token': 'noToken', 'bad-token': 'badToken' }[which]);
    document.body.classList.toggle('stale', which === 'lost');
  }
  let messageTimer = 0;
  function showMessage(text) {
    const box = $('message');
    box.textContent = text;
    box.hidden = false;
    clearTimeout(messageTimer);
    messageTimer = setTimeout(() => { box.hidden = true; }, 10000);
  }
  function showLab() {
    const banner = $('banner');
    banner.hidden = !(state.paused || state.ended);
    banner.dataset.kind = state.ended ? 'ended' : 'paused';
    banner.textContent = state.ended ? t('ended') : state.paused ? t('paused') : '';
    const pause = $('pause');
    pause.textContent = state.paused ? t('resumeAll') : t('pauseAll');
    pause.title = state.paused ? (lang === 'en' ? 'Продовжити для всіх' : 'Resume all')
                               : (lang === 'en' ? 'Пауза для всіх' : 'Pause all');
    pause.setAttribute('aria-pressed', String(state.paused));
    // Usable once the page has seen the sitting's state, even while the stream
    // is down: a POST that cannot get through says so itself.
    pause.disabled = state.ended || !state.snapshots || pause.dataset.busy === '1';
    $('end').disabled = state.ended || !state.snapshots || $('end').dataset.busy === '1';
    document.body.classList.toggle('paused', state.paused && !state.ended);
    document.body.classList.toggle('ended', state.ended);
    for (const entry of state.requests.values()) setRequestButtons(entry);
    showTitle();
  }
  function showTitle() {
    const waiting = state.requests.size;
    document.title = (waiting ? `(${waiting}) ` : '') + (state.paused && !state.ended ? '⏸ ' : '') + t('title');
  }

  // ---- the attempts table ----
  const tbody = $('rows');
  let orderDirty = false;
  let frame = 0;
  const dirtyRows = new Set();
  function schedule() {
    if (!frame) frame = requestAnimationFrame(render);
  }
  function programTitle(name) {
    return state.titles.get(name) || name;
  }
  function makeRow(entry) {
    const tr = document.createElement('tr');
    const cells = {};
    for (const name of ['surname', 'program', 'question', 'since', 'connected', 'status', 'mark']) {
      const td = document.createElement(name === 'surname' ? 'th' : 'td');
      if (name === 'surname') td.scope = 'row';
      td.className = name;
      tr.appendChild(td);
      cells[name] = td;
    }
    // A plain bar, not <progress>: thousands of those are slow to lay out.
    cells.count = document.createElement('span');
    const track = document.createElement('span');
    track.className = 'track';
    cells.bar = document.createElement('span');
    track.appendChild(cells.bar);
    cells.question.append(cells.count, track);
    entry.tr = tr;
    entry.cells = cells;
    rowsOnScreen.watch(entry);
  }
  function put(el, text) {
    if (el.textContent !== text) el.textContent = text;
  }
  function sinceText(entry) {
    const row = entry.data;
    if (row.status !== 'open') return '';
    const from = row.last_answer ?? row.started;
    if (from == null) return '—';
    const seconds = Math.max(0, Math.floor((Date.now() + state.skew - from) / 1000));
    const h = Math.floor(seconds / 3600);
    const m = Math.floor((seconds % 3600) / 60);
    const s = String(seconds % 60).padStart(2, '0');
    return h ? `${h}:${String(m).padStart(2, '0')}:${s}` : `${m}:${s}`;
  }
  function markText(row) {
    if (row.status === 'open') return '';
    if (row.mark) return row.mark;
    if (row.percent) return `${row.percent}%`;
    return '—';
  }
  function drawRow(entry) {
    const row = entry.data;
    const c = entry.cells;
    put(c.surname, row.surname);
    put(c.program, programTitle(row.program));
    c.program.title = row.program;
    put(c.count, `${row.question} ${t('of')} ${row.questions}`);
    const share = row.questions ? Math.min(1, row.question / row.questions) : 0;
    const width = `${Math.round(share * 100)}%`;
    if (c.bar.style.width !== width) c.bar.style.width = width;
    put(c.since, sinceText(entry));
    put(c.connected, row.status === 'open' ? (row.connected ? t('yes') : t('no')) : '');
    c.connected.dataset.on = row.status === 'open' ? String(row.connected) : '';
    put(c.status, t(row.status));
    put(c.mark, markText(row));
    entry.tr.dataset.status = row.status;
    entry.tr.classList.toggle('lost', row.status === 'open' && !row.connected);
    entry.tr.hidden = !matchesFilter(row);
  }
  function matchesFilter(row) {
    const wanted = $('filter').value.trim().toLocaleLowerCase();
    return !wanted || row.surname.toLocaleLowerCase().includes(wanted) ||
           programTitle(row.program).toLocaleLowerCase().includes(wanted);
  }
  const collator = new Intl.Collator(['uk', 'en'], { sensitivity: 'base', numeric: true });
  function compareRows(a, b) {
    const how = $('sort').value;
    if (how === 'surname') {
      return collator.compare(a.data.surname, b.data.surname) || a.order - b.order;
    }
    if (how === 'program') {
      return collator.compare(programTitle(a.data.program), programTitle(b.data.program)) ||
             collator.compare(a.data.surname, b.data.surname) || a.order - b.order;
    }
    if (how === 'attention') {
      const rank = (e) => (e.data.status !== 'open' ? 2 : e.data.connected ? 1 : 0);
      return rank(a) - rank(b) || a.order - b.order;
    }
    return a.order - b.order;
  }
  function putRow(raw) {
    const data = cleanRow(raw);
    if (!data.attempt) return;
    let entry = state.rows.get(data.attempt);
    if (!entry) {
      entry = { data, order: arrivals++ };
      makeRow(entry);
      state.rows.set(data.attempt, entry);
      orderDirty = true;
    } else {
      if ($('sort').value !== 'arrival') orderDirty = true;
      entry.data = data;
    }
    dirtyRows.add(entry);
    schedule();
  }
  function render() {
    frame = 0;
    for (const entry of dirtyRows) drawRow(entry);
    dirtyRows.clear();
    if (orderDirty) {
      orderDirty = false;
      const sorted = [...state.rows.values()].sort(compareRows);
      // Only the rows out of place move, so a scrolled table keeps still.
      let at = tbody.firstElementChild;
      for (const entry of sorted) {
        if (entry.tr === at) at = at.nextElementSibling;
        else tbody.insertBefore(entry.tr, at);
      }
    }
    $('empty').hidden = state.rows.size > 0;
    showSummary();
  }
  function showSummary() {
    const count = { all: 0, open: 0, completed: 0, interrupted: 0, lost: 0 };
    for (const { data } of state.rows.values()) {
      ++count.all;
      ++count[data.status];
      if (data.status === 'open' && !data.connected) ++count.lost;
    }
    put($('summary'), t('summary', count));
  }
  // The clocks tick only in the rows on screen (and a little around): with
  // hundreds of pupils, rewriting every row each second would keep the
  // browser busy for nothing.
  const rowsOnScreen = (() => {
    const shown = new Set();
    const byRow = new WeakMap();
    const observer = 'IntersectionObserver' in window
      ? new IntersectionObserver((changes) => {
        for (const change of changes) {
          const entry = byRow.get(change.target);
          if (!entry) continue;
          if (change.isIntersecting) {
            shown.add(entry);
            if (entry.data.status === 'open') put(entry.cells.since, sinceText(entry));
          } else {
            shown.delete(entry);
          }
        }
      }, { rootMargin: '300px 0px' })
      : null;
    return {
      watch(entry) {
        byRow.set(entry.tr, entry);
        if (observer) observer.observe(entry.tr);
        else shown.add(entry);
      },
      forget(entry) {
        shown.delete(entry);
        if (observer) observer.unobserve(entry.tr);
      },
      rows: () => shown,
    };
  })();
  function tick() {
    for (const entry of rowsOnScreen.rows()) {
      if (entry.data.status === 'open') put(entry.cells.since, sinceText(entry));
    }
  }
  function redrawAll() {
    for (const entry of state.rows.values()) dirtyRows.add(entry);
    orderDirty = true;
    schedule();
  }

  // ---- the pupils' requests ----
  function putRequest(raw) {
    const data = cleanRequest(raw);
    if (!data.request) return;
    const known = state.requests.get(data.request);
    if (data.state !== 'waiting') {
      if (known) {
        known.li.remove();
        state.requests.delete(data.request);
      }
    } else if (known) {
      known.data = data;
      drawRequest(known);
    } else {
      const entry = { data, busy: false };
      makeRequest(entry);
      state.requests.set(data.request, entry);
      $('requests').appendChild(entry.li);
    }
    $('requests-box').hidden = state.requests.size === 0;
    showTitle();
  }
  function makeRequest(entry) {
    const li = document.createElement('li');
    const who = document.createElement('b');
    const what = document.createElement('span');
    what.className = 'what';
    const kind = document.createElement('span');
    kind.className = 'kind';
    const actions = document.createElement('span');
    actions.className = 'actions';
    li.append(who, what, kind, actions);
    entry.li = li;
    entry.parts = { who, what, kind, actions };
    drawRequest(entry);
  }
  function drawRequest(entry) {
    const { data, parts } = entry;
    put(parts.who, data.surname);
    put(parts.what, programTitle(data.program));
    parts.what.title = data.program;
    put(parts.kind, data.kind === 'retake' ? t('kindRetake') : t('kindResume'));
    entry.li.dataset.kind = data.kind;
    const wanted = data.kind === 'retake'
      ? [['fresh', t('freshRetake')], ['refuse', t('refuse')]]
      : [['resume', t('allowResume')], ['fresh', t('fresh')], ['refuse', t('refuse')]];
    if (parts.actions.dataset.kind !== data.kind) {
      parts.actions.dataset.kind = data.kind;
      parts.actions.replaceChildren();
      entry.buttons = wanted.map(([action, label]) => {
        const button = document.createElement('button');
        button.type = 'button';
        button.className = action;
        button.textContent = label;
        button.setAttribute('aria-label', `${label}: ${data.surname}, ${programTitle(data.program)}`);
        button.addEventListener('click', () => decide(entry, action));
        parts.actions.appendChild(button);
        return button;
      });
    }
    setRequestButtons(entry);
  }
  function setRequestButtons(entry) {
    for (const button of entry.buttons || []) {
      button.disabled = entry.busy || state.ended || !state.snapshots;
    }
    entry.li.classList.toggle('busy', entry.busy);
  }
  async function decide(entry, action) {
    if (entry.busy) return;
    entry.busy = true;
    setRequestButtons(entry);
    const id = entry.data.request;
    const result = await post(`/api/teacher/requests/${encodeURIComponent(id)}/${action}`);
    if (result.ok) return;  // the request event takes it off the list
    if (result.status === 404) {
      if (state.requests.get(id) === entry) putRequest({ ...entry.data, state: 'gone' });
      showMessage(`${t('gone')} ${result.text}`.trim());
      return;
    }
    // 409: decided already (the stream then takes it away), or this choice no
    // longer fits (the attempt finished meanwhile): the other buttons remain.
    if (result.status === 409) showMessage(t('failedStatus', result.status, result.text));
    entry.busy = false;
    setRequestButtons(entry);
  }

  // ---- POSTs: the token in a header; errors shown in the message line ----
  async function post(path) {
    let response;
    try {
      response = await fetch(path, {
        method: 'POST',
        headers: { 'X-Urok-Token': token, 'Content-Type': 'application/json' },
        body: '{}',
        cache: 'no-store',
        credentials: 'same-origin',
      });
    } catch (e) {
      showMessage(t('failedNet'));
      return { ok: false, status: 0, text: '', body: null };
    }
    let body = null;
    try {
      body = await response.json();
    } catch (e) {
      body = null;
    }
    const text = body && typeof body.error === 'string' ? body.error : '';
    if (!response.ok && response.status !== 404 && response.status !== 409) {
      showMessage(t('failedStatus', response.status, text));
    }
    return { ok: response.ok, status: response.status, text, body };
  }
  async function sittingButton(button, path) {
    button.dataset.busy = '1';
    showLab();
    const result = await post(path);
    button.dataset.busy = '';
    if (!result.ok && (result.status === 404 || result.status === 409)) {
      showMessage(t('failedStatus', result.status, result.text));
    }
    // The answer may say the new state at once; the lab event says it anyway.
    if (result.ok && result.body && typeof result.body === 'object') setLab(result.body);
    showLab();
  }

  // ---- the event stream ----
  function setLab(raw) {
    if (typeof raw.paused === 'boolean') state.paused = raw.paused;
    if (typeof raw.ended === 'boolean') state.ended = raw.ended;
    if (time(raw.now) != null) state.skew = time(raw.now) - Date.now();
  }
  function onSnapshot(raw) {
    ++state.snapshots;
    state.skew = time(raw.now) != null ? time(raw.now) - Date.now() : 0;
    if (Array.isArray(raw.programs)) {
      for (const p of raw.programs) {
        if (p && str(p.name)) state.titles.set(str(p.name), str(p.title) || str(p.name));
      }
    }
    state.paused = raw.paused === true;
    state.ended = raw.ended === true;
    // The rows the page has already are kept and redrawn, so a reconnection
    // does not make the table flicker or lose its scroll.
    const before = new Map(state.rows);
    state.rows.clear();
    dirtyRows.clear();
    arrivals = 0;
    for (const row of Array.isArray(raw.rows) ? raw.rows : []) {
      if (!row || typeof row !== 'object') continue;
      const data = cleanRow(row);
      if (!data.attempt || state.rows.has(data.attempt)) continue;
      let entry = before.get(data.attempt);
      before.delete(data.attempt);
      if (!entry) {
        entry = { data };
        makeRow(entry);
      }
      entry.data = data;
      entry.order = arrivals++;
      state.rows.set(data.attempt, entry);
      dirtyRows.add(entry);
    }
    for (const gone of before.values()) {
      rowsOnScreen.forget(gone);
      gone.tr.remove();
    }
    state.requests.clear();
    $('requests').replaceChildren();
    for (const request of Array.isArray(raw.requests) ? raw.requests : []) {
      if (request && typeof request === 'object') putRequest(request);
    }
    $('requests-box').hidden = state.requests.size === 0;
    setStream('live');
    showLab();
    orderDirty = true;
    schedule();
  }
  function listen(source, name, handler) {
    source.addEventListener(name, (event) => {
      if (source !== current) return;
      let data;
      try {
        data = JSON.parse(event.data);
      } catch (e) {
        return;  // not one line of JSON: nothing to show
      }
      if (data && typeof data === 'object') handler(data);
    });
  }
  let current = null;
  let retryDelay = 1000;
  let retryTimer = 0;
  function connect() {
    clearTimeout(retryTimer);
    if (current) current.close();
    const source = (current = new EventSource(withToken('/api/teacher/events')));
    listen(source, 'snapshot', onSnapshot);
    listen(source, 'row', putRow);
    listen(source, 'request', putRequest);
    listen(source, 'lab', (raw) => { setLab(raw); showLab(); });
    source.addEventListener('open', () => { retryDelay = 1000; });
    source.addEventListener('error', () => {
      if (source !== current) return;
      setStream('lost');
      showLab();
      // The browser reconnects by itself after a dropped stream; after a
      // refusal (an error status, a wrong type) it gives up, so the page
      // tries again itself, less and less often.
      if (source.readyState === EventSource.CLOSED) {
        retryTimer = setTimeout(connect, retryDelay);
        retryDelay = Math.min(30000, retryDelay * 2);
        checkToken(source);
      }
    });
  }
  // A stream can stay open with nobody at the other end (the teacher's page on
  // a tablet, urok-lab's computer lost its power): no error ever comes. So a
  // small request goes now and then; when it fails, the stream counts as lost
  // and is opened anew, and the browser keeps trying from there.
  let checking = false;
  async function checkServer() {
    if (checking) return;
    checking = true;
    const stop = new AbortController();
    const timer = setTimeout(() => stop.abort(), 5000);
    let reached = false;
    try {
      reached = (await fetch('/api/lab', { cache: 'no-store', signal: stop.signal })).ok;
    } catch (e) {
      reached = false;
    }
    clearTimeout(timer);
    checking = false;
    if (!reached && state.stream === 'live') {
      setStream('lost');
      showLab();
      connect();
    } else if (reached && current && current.readyState === EventSource.CLOSED) {
      connect();
    }
  }

  // EventSource does not tell why it was refused; the status of the same
  // address, read without waiting for its body, does.
  function checkToken(source) {
    const stop = new AbortController();
    fetch(withToken('/api/teacher/events'), { signal: stop.signal, cache: 'no-store' })
      .then((response) => {
        stop.abort();
        if (source === current && (response.status === 401 || response.status === 403)) setStream('bad-token');
      })
      .catch(() => {});
  }

  // ---- start ----
  translate();
  setupLanguageLink();
  $('sort').addEventListener('change', redrawAll);
  $('filter').addEventListener('input', redrawAll);
  $('pause').addEventListener('click', () => {
    sittingButton($('pause'), state.paused ? '/api/teacher/resume' : '/api/teacher/pause');
  });
  $('end').addEventListener('click', () => {
    if (window.confirm(t('confirmEnd'))) sittingButton($('end'), '/api/teacher/end');
  });
  if (!token) {
    setStream('no-token');
    for (const id of ['journal', 'report']) {
      $(id).removeAttribute('href');
      $(id).setAttribute('aria-disabled', 'true');
    }
    showLab();
    return;
  }
  $('journal').href = withToken('/api/teacher/journal');
  $('report').href = withToken('/api/teacher/report');
  // The titles of the programs, if the snapshot does not bring them.
  fetch('/api/lab', { cache: 'no-store' })
    .then((r) => (r.ok ? r.json() : null))
    .then((lab) => {
      if (!lab || !Array.isArray(lab.programs)) return;
      for (const p of lab.programs) {
        if (p && str(p.name) && !state.titles.has(str(p.name))) state.titles.set(str(p.name), str(p.title) || str(p.name));
      }
      redrawAll();
      for (const entry of state.requests.values()) drawRequest(entry);
    })
    .catch(() => {});
  setStream('connecting');
  showLab();
  render();
  connect();
  setInterval(tick, 1000);
  setInterval(checkServer, 10000);
})();
