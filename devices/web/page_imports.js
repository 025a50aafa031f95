// What the module asks of the page. The page (page.js) hands its functions to
// the module as Module.urokPage before the module starts.
mergeInto(LibraryManager.library, {
  urok_js_paint: function (ptr, width, height) {
    Module.urokPage.paint(new Uint8ClampedArray(HEAPU8.buffer, ptr, width * height * 4), width, height);
  },
  urok_js_blink_layer: function (ptr, width, height) {
    Module.urokPage.blinkLayer(ptr ? new Uint8ClampedArray(HEAPU8.buffer, ptr, width * height * 4) : null, width, height);
  },
  urok_js_cursor: function (column, row, rgba, shown) {
    Module.urokPage.cursor(column, row, rgba >>> 0, shown !== 0);
  },
  urok_js_mirror: function (text) {
    Module.urokPage.mirror(UTF8ToString(text));
  },
  // Suspends the program until a key is queued or timeout_ms passes (-1: no
  // limit); returns at once when a key is queued already. Every call goes
  // through handleSleep: when the program resumes, this same call is made
  // again to end the resume, and by then the key that woke it is queued.
  urok_js_wait__deps: ['$Asyncify'],
  urok_js_wait: function (timeout_ms) {
    return Asyncify.handleSleep(function (wakeUp) {
      if (Module.urokPage.hasKey()) wakeUp();
      else Module.urokPage.sleep(timeout_ms, wakeUp);
    });
  },
  // Copies the next piece of the first queued key, at most `capacity` bytes,
  // into `buffer` and returns its length (0: none queued). The rest of a
  // longer key (a paste) stays first in the queue for the next call; the byte
  // at `ends` says whether this piece is the key's last.
  urok_js_take_key: function (buffer, capacity, ends) {
    var piece = Module.urokPage.takeKey(capacity);
    if (!piece) return 0;
    HEAPU8.set(piece.bytes, buffer);
    HEAPU8[ends] = piece.ends ? 1 : 0;
    return piece.bytes.length;
  },
  urok_js_tone: function (hz) {
    Module.urokPage.tone(hz);
  },
});
