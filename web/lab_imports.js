// What the module tells the page of a test attempt, for a lab sitting: the
// page (page.js) hands its lab functions to the module as Module.urokPage.lab
// when the page is served by the teacher's computer; otherwise it has none.
mergeInto(LibraryManager.library, {
  urok_js_lab_wanted: function () {
    return Module.urokPage.lab ? 1 : 0;
  },
  urok_js_lab_begin: function (program, school_year, surname) {
    Module.urokPage.lab.begin(UTF8ToString(program), UTF8ToString(school_year), UTF8ToString(surname));
  },
  urok_js_lab_answer: function (question, id, word) {
    Module.urokPage.lab.answer(question, UTF8ToString(id), UTF8ToString(word));
  },
  urok_js_lab_end: function (completed) {
    Module.urokPage.lab.end(completed !== 0);
  },
});
