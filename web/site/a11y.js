// What the page does so that every pupil can use it: words composed on a
// phone's keyboard, the keyboard focus (a notice over the screen when it has
// none, a key gives it back), the loading line, a question before leaving a
// test half done, and a steady screen for those who want no blinking.
// page.js attaches it to the running page (window.urokA11y.attach).
'use strict';
window.urokA11y = (function () {
  const $ = (id) => document.getElementById(id);
  const steadyKey = 'urok.steady';

  function attach(page) {
    const { keysField, screenBox, state } = page;
    const notice = $('focus-notice');
    const loadingLine = $('loading');
    const steadySwitch = $('steady');
    const reduced = window.matchMedia ? window.matchMedia('(prefers-reduced-motion: reduce)') : null;
    // A program is under way: loading, or running and not yet ended.
    const active = () => state.phase === 'loading' || state.phase === 'running';

    // ---- words composed on a phone's keyboard ----
    // Such keyboards put a word into the field as it is composed, with input
    // events that cannot be cancelled; the word goes to the program whole
    // when it ends, and the field is emptied again. A computer's keys never
    // reach the field (page.js takes them on keydown and beforeinput).
    let composing = false;
    function sendField() {
      const text = keysField.value;
      if (text === '') return;
      keysField.value = '';
      page.push(text.replace(/\r?\n/g, '\r'));
    }
    keysField.addEventListener('compositionstart', () => { composing = true; });
    keysField.addEventListener('compositionend', () => {
      composing = false;
      sendField();
    });
    keysField.addEventListener('input', (e) => {
      if (!composing && !e.isComposing) sendField();
    });

    // ---- steady screen: asked for, or while the screen has no focus ----
    let wanted = false;
    try {
      wanted = localStorage.getItem(steadyKey) === '1';
    } catch (err) {
      wanted = false;  // storage closed to this page: the switch is not remembered
    }
    if (steadySwitch) {
      steadySwitch.checked = wanted;
      steadySwitch.addEventListener('change', () => {
        wanted = steadySwitch.checked;
        try {
          localStorage.setItem(steadyKey, wanted ? '1' : '0');
        } catch (err) {
          // not remembered; the switch still holds for this visit
        }
        refresh();
      });
    }
    if (reduced && reduced.addEventListener) reduced.addEventListener('change', refresh);

    let focused = document.activeElement === keysField;
    function refresh() {
      const away = active() && !focused;
      // A pupil answering in the screen's twin (twin.js) needs no notice.
      const inTwin = !!(document.activeElement && document.activeElement.closest('#twin'));
      notice.hidden = !(state.phase === 'running' && !focused && !inTwin);
      const steady = wanted || (reduced && reduced.matches) || away;
      state.steady = !!steady;
      // The blink and the cursor are CSS animations over the screen (screen.js).
      page.screenBox.classList.toggle('steady', !!steady);
    }
    keysField.addEventListener('focus', () => { focused = true; refresh(); });
    keysField.addEventListener('blur', () => { focused = false; refresh(); });
    document.addEventListener('focusin', refresh);
    // A key pressed while nothing on the page has the focus (a click beside
    // the screen, a window switched back to) gives the screen its focus back
    // and goes to the program; Tab still moves among the page's controls.
    document.addEventListener('keydown', (e) => {
      if (!active() || e.key === 'Tab' || e.defaultPrevented) return;
      if (e.target !== document.body && e.target !== document.documentElement) return;
      keysField.focus();
      page.onKey(e);
    });

    // ---- leaving a test half done ----
    // A lab sitting resumes where the pupil left off, so only a page on its
    // own asks.
    window.addEventListener('beforeunload', (e) => {
      if (!active() || state.lab_mode) return;
      e.preventDefault();
      e.returnValue = '';
    });

    screenBox.classList.toggle('focused', focused);
    return {
      refresh,
      // The loading line, over the black screen until the module runs.
      loading(on) {
        loadingLine.hidden = !on;
        refresh();
      },
    };
  }

  return { attach };
})();
