// What the module tells the page's twin (twin.js) of the screens, as data:
// the page hands its twin to the module as Module.urokPage.twin. Pointers to
// arrays are read here so that the twin gets plain values.
mergeInto(LibraryManager.library, {
  urok_js_twin_title: function (title) {
    Module.urokPage.twin.title(UTF8ToString(title));
  },
  urok_js_twin_prompt: function (prompt) {
    Module.urokPage.twin.prompt(UTF8ToString(prompt));
  },
  urok_js_twin_question: function (number, count, text, numbers, texts, optionCount) {
    var options = [];
    for (var i = 0; i < optionCount; ++i) {
      options.push({ number: HEAP32[(numbers >> 2) + i], text: UTF8ToString(HEAPU32[(texts >> 2) + i]) });
    }
    Module.urokPage.twin.question({ number: number, count: count, text: UTF8ToString(text), options: options });
  },
  urok_js_twin_result: function (asked, correct, percent, mark, names, corrects, percents, notionCount) {
    var notions = [];
    for (var i = 0; i < notionCount; ++i) {
      notions.push({ name: UTF8ToString(HEAPU32[(names >> 2) + i]), correct: HEAPF64[(corrects >> 3) + i],
                     percent: HEAPF64[(percents >> 3) + i] });
    }
    Module.urokPage.twin.result({ asked: asked, correct: correct, percent: percent, mark: UTF8ToString(mark),
                                  notions: notions });
  },
  urok_js_twin_ticket: function (surname, ticket) {
    Module.urokPage.twin.ticket(UTF8ToString(surname), ticket);
  },
});
