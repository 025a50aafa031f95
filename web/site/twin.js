// The screen's twin: what the running program shows, as HTML a pupil can
// read, tap and hear, beside the canvas (which stays exactly the old screen).
// The tests tell it their screens as data (title, prompt, question, result);
// ticketdraw tells it each ticket drawn; the two pictures are described in
// words. A live region speaks only what changed: a new question, the result,
// the ticket; never the prompt again for each key.
'use strict';
(function () {
  // The pictures have no text to tell: a short description each.
  const pictures = {
    pcpicture: 'Малюнок комп\u2019ютера: монітор на підставці з кнопками під екраном, ' +
        'системний блок з дисководами й індикатором, клавіатура і миша з кабелем.',
    rings: 'Малюнок: п\u2019ять кіл з одним центром, маленьке коло на верхньому краї другого ' +
        'і ще одне між четвертим і п\u2019ятим. Для завершення натисніть Enter.',
    ticketdraw: 'Жеребкування екзаменаційних білетів: учень вводить прізвище й натискає Enter, ' +
        'номер білета прокручується і зупиняється.',
  };

  const make = (tag, props = {}, ...children) => {
    const el = Object.assign(document.createElement(tag), props);
    for (const child of children) if (child !== null) el.append(child);
    return el;
  };
  // 27.777… as the result screen writes it: two decimals.
  const fixed2 = (x) => x.toFixed(2);
  const whole = (x) => String(Math.round(x));

  // root: the twin's section; hooks.press(text) feeds keys to the program as
  // typed ones; hooks.mirror: the screen's plain text copy, hidden from
  // screen readers while the twin speaks for a test.
  function create(root, hooks) {
    const log = [];  // every announcement, for tests and the curious
    const heading = make('h2', { id: 'twin-heading', tabIndex: -1 });
    const about = make('p', { className: 'twin-about' });
    const prompt = make('p', { className: 'twin-prompt' });
    const questionText = make('p', { className: 'twin-text' });
    const options = make('ol', { className: 'twin-options' });
    const typedValue = make('span', { id: 'twin-typed-value' });
    const typed = make('p', { className: 'twin-typed', hidden: true }, 'Набрано: ', typedValue);
    const field = make('input', {
      id: 'twin-field', type: 'text', autocomplete: 'off', enterKeyHint: 'enter', spellcheck: false,
    });
    field.setAttribute('aria-label', 'Відповідь / Answer');
    const form = make('form', { className: 'twin-line', hidden: true }, field,
        make('button', { type: 'submit' }, 'Enter'));
    // Named by the heading, which says "Результат тестування" when it shows.
    const result = make('table', { className: 'twin-result', hidden: true });
    result.setAttribute('aria-labelledby', 'twin-heading');
    const news = make('div', { className: 'offscreen', id: 'twin-news' });
    news.setAttribute('role', 'status');
    news.setAttribute('aria-live', 'polite');
    root.replaceChildren(heading, about, prompt, questionText, options, result, typed, form, news);

    let typedLine = '';
    let newsTimer = 0;
    let pending = [];
    // The live region is emptied first so that the same words said twice (two
    // pupils drawing the same ticket) are spoken twice. What is told at once
    // (a title and its prompt) is spoken as one message.
    function announce(text) {
      log.push(text);
      pending.push(text);
      news.textContent = '';
      clearTimeout(newsTimer);
      newsTimer = setTimeout(() => {
        news.textContent = pending.length === 1 ? pending[0] : pending.map((t) => t.replace(/\.$/, '')).join('. ');
        pending = [];
      }, 50);
    }
    // A test speaks through the twin: its plain screen copy would only repeat
    // the canvas cell for cell.
    function speaksForTheScreen() {
      if (hooks.mirror) hooks.mirror.setAttribute('aria-hidden', 'true');
      root.hidden = false;
    }
    function showTyped() {
      typedValue.textContent = typedLine;
      typed.hidden = typedLine === '';
    }
    // The focus stays in the twin when the pupil answered there.
    function keepFocus() {
      if (root.contains(document.activeElement) && document.activeElement !== field) heading.focus();
    }
    function clearQuestion() {
      questionText.textContent = '';
      options.replaceChildren();
    }

    // Keys typed with the focus on the twin's heading or an option go to the
    // program, as on the screen; Enter and Space still press a button.
    root.addEventListener('keydown', (e) => {
      if (e.target === field || e.ctrlKey || e.metaKey || e.altKey || e.isComposing) return;
      if (e.target.tagName === 'BUTTON' && (e.key === 'Enter' || e.key === ' ')) return;
      const key = e.key === 'Enter' ? '\r' : e.key === 'Backspace' ? '\x7f' : [...e.key].length === 1 ? e.key : null;
      if (key === null) return;
      e.preventDefault();
      hooks.press(key);
    });
    form.addEventListener('submit', (e) => {
      e.preventDefault();
      hooks.press(field.value + '\r');
      field.value = '';
    });

    const twin = {
      log,
      // A program starts: the pictures and ticketdraw get their description.
      start(program) {
        heading.textContent = '';
        about.textContent = pictures[program] || '';
        prompt.textContent = '';
        clearQuestion();
        result.hidden = true;
        form.hidden = true;
        typedLine = '';
        showTyped();
        root.hidden = !pictures[program];
        heading.textContent = document.title.replace(/ — urok$/, '');
      },
      // The program has ended: nothing more to answer.
      end() {
        form.hidden = true;
        for (const b of options.querySelectorAll('button')) b.disabled = true;
      },
      // Keys the page fed to the program: the line typed since the last Enter.
      keyed(text) {
        if (text.startsWith('\x1b')) return;  // a cursor or function key: no character typed
        for (const ch of text) {
          if (ch === '\r' || ch === '\n') typedLine = '';
          else if (ch === '\x7f' || ch === '\b') typedLine = [...typedLine].slice(0, -1).join('');
          else if (ch >= ' ' && ch !== '\x7f') typedLine += ch;
        }
        showTyped();
      },
      title(text) {
        speaksForTheScreen();
        heading.textContent = text;
        about.textContent = '';
        clearQuestion();
        announce(text);
      },
      prompt(text) {
        speaksForTheScreen();
        prompt.textContent = text;
        form.hidden = false;
        announce(text);
      },
      question(q) {
        speaksForTheScreen();
        prompt.textContent = '';
        heading.textContent = `Питання ${q.number} з ${q.count}`;
        questionText.textContent = q.text;
        options.replaceChildren(...q.options.map((o) => {
          const button = make('button', { type: 'button' },
              make('span', { className: 'twin-number' }, o.number ? `${o.number}.` : ''), ' ', o.text);
          button.dataset.number = String(o.number);
          button.addEventListener('click', () => hooks.press(`${o.number}\r`));
          return make('li', {}, button);
        }));
        form.hidden = false;
        field.inputMode = 'numeric';
        keepFocus();
        announce(`${heading.textContent}. ${q.text}`);
      },
      result(r) {
        speaksForTheScreen();
        clearQuestion();
        prompt.textContent = '';
        heading.textContent = 'Результат тестування';
        const rows = [
          ['Всього запитань', whole(r.asked)],
          ['Правильних відповідей', whole(r.correct)],
          ['Відсоток', `${fixed2(r.percent)} %`],
        ];
        for (const n of r.notions) rows.push([n.name, `${whole(n.correct)} (${fixed2(n.percent)} %)`]);
        if (r.mark) {
          const m = /^(.*?)\s*-\s*(.*)$/.exec(r.mark);
          rows.push(m ? [m[1], m[2]] : ['Оцінка', r.mark]);
        }
        result.replaceChildren(...rows.map(([label, value]) => make('tr', {}, make('th', { scope: 'row' }, label), make('td', {}, value))));
        result.hidden = false;
        field.inputMode = 'text';
        keepFocus();
        announce(`Результат: правильних відповідей ${whole(r.correct)} з ${whole(r.asked)}, ` +
            `${fixed2(r.percent)} %.` + (r.mark ? ` ${r.mark}.` : ''));
      },
      ticket(surname, number) {
        root.hidden = false;
        prompt.textContent = `${surname}: ваш номер білета ${number}`;
        announce(prompt.textContent);
      },
    };
    root.hidden = true;
    return twin;
  }

  window.urokTwin = { create };
})();
