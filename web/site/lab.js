// The page in a lab sitting: served by urok-lab from the teacher's computer,
// it sends every answer of a test there as it is given. The page asks
// api/lab first; only when that says lab:true does any of this run, and the
// page opened from a folder or from a plain server works without it.
//
// What the module tells (the bridge): an attempt begins (its program and the
// surname typed), question k took a word, the attempt ends. The sitting
// decides whether the attempt is fresh, goes on from an earlier one (its
// words are typed again into the program, not sent again) or waits for the
// teacher; until it has decided, the program gets no keys. Answers are kept
// in localStorage until the teacher's computer has acknowledged them, and
// are sent again with a growing delay while it cannot be reached, also after
// the page is reloaded.
'use strict';
window.urokLab = (function () {
  const answerPrefix = 'urok-lab-answer ';
  const maxDelayMs = 10000;
  const firstDelayMs = 500;
  // Every 8 s: a pause reaches the page within that (an answer's
  // acknowledgement brings it at once), and a lab of idle pages costs the
  // teacher's computer next to nothing.
  const pollMs = 8000;

  // About a share of a delay either way, so many pages do not ask in step.
  const jitter = (ms) => ms * (0.8 + Math.random() * 0.4);
  const nextDelay = (ms) => Math.min(maxDelayMs, ms ? ms * 2 : firstDelayMs);

  // At most `limit` bytes of UTF-8, cut between two characters.
  function cutUtf8(text, limit) {
    const encoder = new TextEncoder();
    if (encoder.encode(text).length <= limit) return text;
    let out = '';
    let bytes = 0;
    for (const ch of text) {
      const n = encoder.encode(ch).length;
      if (bytes + n > limit) break;
      out += ch;
      bytes += n;
    }
    return out;
  }

  function randomHex(bytes) {
    const a = new Uint8Array(bytes);
    crypto.getRandomValues(a);
    return [...a].map((b) => b.toString(16).padStart(2, '0')).join('');
  }

  // A request to the teacher's computer: the response, or null when it could
  // not be reached at all.
  async function call(method, path, body) {
    try {
      const init = { method, cache: 'no-store', headers: { Accept: 'application/json' } };
      if (body !== undefined) {
        init.headers['Content-Type'] = 'application/json';
        init.body = JSON.stringify(body);
      }
      return await fetch(path, init);
    } catch (err) {
      return null;
    }
  }
  const json = (response) => response.json().catch(() => ({}));
  // A refusal that sending again cannot change (bad key, a different word for
  // an answered question, a field too long); a busy or restarting server is
  // asked again.
  const refused = (r) => r !== null && r.status >= 400 && r.status < 500 && r.status !== 408 && r.status !== 429;

  // Whether the page is in a lab sitting: the sitting's answer to api/lab
  // ({lab:true, programs, paused}), or null.
  async function detect() {
    if (location.protocol !== 'http:' && location.protocol !== 'https:') return null;
    const r = await call('GET', 'api/lab');
    if (!r || !r.ok) return null;
    const info = await json(r);
    return info && info.lab === true ? info : null;
  }

  // The sitting for this page. `keys` is the page's key queue:
  //   feed(text): queues bytes for the program, whoever typed them
  //   clear(): empties the queue
  //   wake(): lets a program waiting for keys look again
  function connect(info, keys) {
    const overlay = document.getElementById('lab-overlay');
    const line = document.getElementById('lab-line');
    const client = randomHex(8);
    const shown = (window.urok.lab = {
      attempt: null, deciding: false, waiting: false, replaying: 0, refused: false, paused: !!info.paused,
      ended: false, offline: false, finished: false, acknowledged: 0, rejected: [], pending: 0,
    });
    let attempt = null;  // {attempt, key}
    let surnameGiven = '';
    let run = 0;  // which Begin a decision belongs to

    // ---- what the pupil sees: one overlay over the screen, one line under it ----
    const messages = {
      refused: ['Учитель не дозволив продовжити цей тест.', 'The teacher did not allow this test to go on.'],
      ended: ['Урок завершено. Відповіді збережено.', 'The sitting has ended. The answers are kept.'],
      waiting: ['Зачекайте: учитель вирішує, чи продовжити ваш попередній тест.',
        'Please wait: the teacher decides whether your earlier test goes on.'],
      paused: ['Пауза. Учитель зупинив тест — зачекайте.', 'Paused. The teacher has stopped the test — please wait.'],
      replaying: ['Відновлюємо ваші відповіді…', 'Restoring your answers…'],
    };
    function render() {
      const kind = shown.refused ? 'refused' : shown.ended ? 'ended' : shown.waiting ? 'waiting'
        : shown.paused ? 'paused' : shown.replaying ? 'replaying' : null;
      shown.overlay = kind;
      if (!kind) {
        overlay.hidden = true;
      } else {
        const [uk, en] = messages[kind];
        overlay.replaceChildren(document.createTextNode(uk), document.createElement('br'));
        const english = overlay.appendChild(document.createElement('span'));
        english.lang = 'en';
        english.textContent = en;
        overlay.dataset.kind = kind;
        overlay.hidden = false;
      }
      line.hidden = !shown.offline;
      shown.pending = stored().length;
    }
    function reached(ok) {
      if (shown.offline !== !ok) {
        shown.offline = !ok;
        render();
      }
      if (ok && waitingToSend) waitingToSend();  // back: the kept answers go at once
    }
    function setPaused(paused, ended) {
      shown.paused = !!paused;
      if (ended) shown.ended = true;
      render();
    }

    // ---- the answers kept until acknowledged ----
    const itemKey = (a) => answerPrefix + a.attempt + ' ' + String(a.question).padStart(4, '0');
    function stored() {
      const items = [];
      for (let i = 0; i < localStorage.length; ++i) {
        const k = localStorage.key(i);
        if (!k || !k.startsWith(answerPrefix)) continue;
        try {
          items.push(JSON.parse(localStorage.getItem(k)));
        } catch (err) {
          localStorage.removeItem(k);
        }
      }
      // Each attempt's answers in order: the sitting takes question k only
      // after k-1.
      return items.sort((a, b) => (a.attempt < b.attempt ? -1 : a.attempt > b.attempt ? 1 : a.question - b.question));
    }
    let sending = false;
    let waitingToSend = null;
    async function send() {
      if (sending) return;
      sending = true;
      let delay = 0;
      try {
        for (;;) {
          const items = stored();
          shown.pending = items.length;
          if (items.length === 0) break;
          const a = items[0];
          const r = await call('POST', 'api/answers', { attempt: a.attempt, key: a.key, question: a.question, word: a.word });
          if (r && r.ok) {
            localStorage.removeItem(itemKey(a));
            ++shown.acknowledged;
            delay = 0;
            reached(true);
            const body = await json(r);
            if (attempt && a.attempt === attempt.attempt) setPaused(body.paused, false);
            continue;
          }
          if (refused(r)) {
            localStorage.removeItem(itemKey(a));
            shown.rejected.push({ question: a.question, status: r.status });
            reached(true);
            continue;
          }
          reached(r !== null);
          delay = nextDelay(delay);
          await new Promise((resolve) => {
            const timer = setTimeout(resolve, jitter(delay));
            waitingToSend = () => { clearTimeout(timer); delay = 0; resolve(); };
          });
          waitingToSend = null;
        }
      } finally {
        sending = false;
        render();
      }
    }

    // ---- pause, the end of the sitting, and whether it can be reached ----
    async function poll() {
      const open = attempt && !shown.finished;
      const r = open
        ? await call('GET', `api/status?attempt=${encodeURIComponent(attempt.attempt)}&key=${encodeURIComponent(attempt.key)}`)
        : await call('GET', 'api/lab');
      reached(r !== null);
      if (r && r.ok) {
        const body = await json(r);
        setPaused(body.paused, open && body.ended);
      }
      setTimeout(poll, jitter(pollMs));
    }

    // ---- the attempt: opened when the program begins it ----
    async function openAttempt(program, surname) {
      let delay = 0;
      for (;;) {
        const r = await call('POST', 'api/attempts', { program, surname, client });
        reached(r !== null);
        if (r && (r.status === 201 || r.status === 200)) return { state: 'fresh', ...(await json(r)) };
        if (r && r.status === 202) {
          const request = await json(r);
          return waitForTeacher(request);
        }
        if (refused(r)) return { state: 'refused' };
        delay = nextDelay(delay);
        await new Promise((resolve) => setTimeout(resolve, jitter(delay)));
      }
    }
    async function waitForTeacher(request) {
      shown.waiting = true;
      shown.request = request.request;
      keys.clear();
      render();
      for (;;) {
        const r = await call('GET', `api/requests/${encodeURIComponent(request.request)}?key=${encodeURIComponent(request.request_key)}`);
        reached(r !== null);
        if (r && r.ok) {
          const answer = await json(r);
          if (answer.state && answer.state !== 'waiting') return answer;
        } else if (refused(r)) {
          return { state: 'refused' };
        }
        await new Promise((resolve) => setTimeout(resolve, jitter(1500)));
      }
    }
    function decided(decision) {
      shown.deciding = false;
      shown.waiting = false;
      if (decision.state === 'refused') {
        // The program ends as by Ctrl-Break; nothing of it is sent.
        shown.refused = true;
        attempt = null;
        keys.clear();
        keys.feed('\x03');
      } else {
        attempt = { attempt: decision.attempt, key: decision.key };
        shown.attempt = decision.attempt;
        const words = decision.state === 'resume' && Array.isArray(decision.answers) ? decision.answers : [];
        if (words.length > 0) {
          // The earlier words typed again: Enter for the title page, then
          // each word with its Enter. Their answers are the sitting's already.
          shown.replaying = words.length;
          keys.clear();
          keys.feed('\r');
          for (const w of words) keys.feed(String(w) + '\r');
        }
      }
      render();
      keys.wake();
    }

    const bridge = {
      begin(program, schoolYear, surname) {
        const mine = ++run;
        shown.deciding = true;
        shown.finished = false;
        shown.refused = false;
        attempt = null;
        const name = cutUtf8((surname || surnameGiven).trim(), 100);
        openAttempt(program, name).then((decision) => { if (mine === run) decided(decision); });
      },
      answer(question, id, word) {
        if (shown.replaying) {
          if (question >= shown.replaying) {
            shown.replaying = 0;  // the pupil goes on from here
            render();
          }
          return;
        }
        if (!attempt) return;
        const a = { attempt: attempt.attempt, key: attempt.key, question, word: cutUtf8(word, 32) };
        try {
          localStorage.setItem(itemKey(a), JSON.stringify(a));
        } catch (err) {
          // No room to keep it: it is sent all the same, only not again after a reload.
          shown.rejected.push({ question, status: 'not kept' });
        }
        send();
      },
      end(completed) {
        shown.finished = true;
        shown.completed = completed;
        render();
      },
    };

    render();
    send();  // what an earlier page kept
    setTimeout(poll, jitter(pollMs));
    return {
      bridge,
      // The surname asked by the page for a program that asks none.
      setSurname(surname) { surnameGiven = surname; },
      // Whether a key the pupil typed is taken now: not under an overlay.
      takesKeys: () => !(shown.waiting || shown.paused || shown.ended || shown.refused || shown.replaying),
      // Whether the program may read the queued keys: not before the sitting
      // has decided on the attempt.
      programReads: () => !shown.deciding,
      // The pupil stops the program (Ctrl-Break): a decision still awaited
      // no longer matters, and the program reads the break at once.
      stop() {
        if (!shown.deciding) return;
        ++run;
        shown.deciding = false;
        shown.waiting = false;
        keys.clear();
        render();
      },
    };
  }

  return { detect, connect };
})();
