// The screen on the page: the module's picture (the 720x400 text screen or
// the 640x480 graphics frame) scaled to the largest size that fits, drawn in
// the device's own pixels, with the blinking cells (a canvas) and the cursor
// (a small element) above it, which CSS shows and hides. A screen that waits
// for a key is therefore never drawn again: the browser's compositor blinks
// it. Neither layer is shown, nor animated, while it has nothing to show.
//
// Scaling: each font pixel of the text screen becomes the same whole number
// of device pixels across (every glyph stroke of one width at any pixel
// ratio), the cell's ninth column (the gap between characters, or a line
// drawing's continuation) takes what is left of the cell's width; down the
// cell the sixteen rows get as even a share as they can, any odd pixel going
// to the top and bottom rows first, which are blank in letters. The picture
// thus fills the space (not only whole multiples of 720x400) and its strokes
// stay even. The graphics frame is spread evenly by nearest neighbour.
'use strict';
window.urokScreen = (function () {
  const kBlinkMs = Math.floor((32 * 1000) / 70);   // the PC's 70 Hz: 16 frames on, 16 off
  const kCursorMs = Math.floor((16 * 1000) / 70);  // twice as fast

  // Device pixel -> source pixel along one axis of `count` cells of `cell`
  // source pixels (`glyph` of them the glyph's own) over `dest` device pixels.
  function cellAxis(dest, count, cell, glyph) {
    const starts = [];
    for (let c = 0; c <= count; ++c) starts.push(Math.floor((c * dest) / count));
    let least = Infinity;
    for (let c = 0; c < count; ++c) least = Math.min(least, starts[c + 1] - starts[c]);
    if (least < cell) return null;  // smaller than the source: no whole pixels to share
    const map = new Uint16Array(dest);
    for (let c = 0; c < count; ++c) {
      const width = starts[c + 1] - starts[c];
      const widths = new Array(cell).fill(0);
      if (glyph < cell) {
        // Across: the glyph's columns k each, the ninth column the rest.
        const k = Math.max(1, Math.min(Math.round(least / cell), Math.floor(least / glyph)));
        for (let i = 0; i < glyph; ++i) widths[i] = k;
        widths[glyph] = width - glyph * k;
      } else {
        // Down: k each, the odd pixels on the outer rows first.
        const k = Math.max(1, Math.round(least / cell));
        widths.fill(k);
        let rest = width - cell * k;
        for (let i = 0; rest !== 0; i = (i + 1) % cell) {
          const row = i % 2 === 0 ? i / 2 : cell - 1 - (i - 1) / 2;
          const step = rest > 0 ? 1 : -1;
          if (widths[row] + step < 1) continue;
          widths[row] += step;
          rest -= step;
        }
      }
      let at = starts[c];
      for (let i = 0; i < cell; ++i) for (let n = 0; n < widths[i]; ++n) map[at++] = c * cell + i;
    }
    return map;
  }
  function evenAxis(dest, source) {
    const map = new Uint16Array(dest);
    for (let i = 0; i < dest; ++i) map[i] = Math.floor((i * source) / dest);
    return map;
  }

  function create(box) {
    const stack = box.querySelector('.screen-stack');
    const canvas = stack.querySelector('#screen');
    const blinkCanvas = stack.querySelector('#blink');
    const cursorMark = stack.querySelector('#cursor');
    // The module's pictures as it sent them; `source` is the canvas form, for
    // the tests (window.urok.source) and anyone comparing with the desktop.
    let sw = 720, sh = 400;
    let base = new Uint32Array(sw * sh);
    let blink = null;
    let cursor = null;  // {column, row, rgba, shown}
    const source = document.createElement('canvas');
    source.width = sw;
    source.height = sh;
    const sourceCtx = source.getContext('2d', { alpha: false });
    const ctx = canvas.getContext('2d', { alpha: false });
    const blinkCtx = blinkCanvas.getContext('2d');
    let mapX = null, mapY = null;
    let dw = 0, dh = 0;
    let paints = 0;
    let avail = { width: 720, height: 400 };

    const isText = () => sw === 720 && sh === 400;

    // The largest size of the source's aspect that fits `width` x `height` CSS
    // pixels, in device pixels; the text screen in whole cells.
    function deviceSize(width, height) {
      const dpr = window.devicePixelRatio || 1;
      const s = Math.min((width * dpr) / sw, (height * dpr) / sh);
      if (isText()) {
        const cw = Math.floor(9 * s), rh = Math.floor(16 * s);
        if (cw >= 9 && rh >= 16) return [80 * cw, 25 * rh];
      }
      return [Math.max(1, Math.floor(sw * s)), Math.max(1, Math.floor(sh * s))];
    }

    // Sets the stack's CSS size; the backing stores follow the device pixels
    // it really covers (resized below).
    let wanted = [0, 0];
    function fit(width, height) {
      avail = { width, height };
      const dpr = window.devicePixelRatio || 1;
      const [w, h] = deviceSize(width, height);
      wanted = [w, h];
      stack.style.width = w / dpr + 'px';
      stack.style.height = h / dpr + 'px';
      if (!observed) resize(w, h);
    }
    // The backing stores at `w` x `h` device pixels, and everything drawn anew.
    function resize(w, h) {
      if (w < 1 || h < 1 || (w === dw && h === dh && mapX)) return;  // hidden, or as it is
      dw = w;
      dh = h;
      for (const c of [canvas, blinkCanvas]) {
        c.width = w;
        c.height = h;
      }
      mapX = (isText() && cellAxis(w, 80, 9, 8)) || evenAxis(w, sw);
      mapY = (isText() && cellAxis(h, 25, 16, 16)) || evenAxis(h, sh);
      drawAll();
    }
    let observed = false;
    if ('ResizeObserver' in window) {
      try {
        const observer = new ResizeObserver((entries) => {
          // The device pixels the canvas covers, as the browser snapped it;
          // a size far from the CSS size times the pixel ratio (an emulated
          // ratio may not reach this box) gives way to that product.
          const e = entries[entries.length - 1];
          const dpr = window.devicePixelRatio || 1;
          const size = e.devicePixelContentBoxSize && e.devicePixelContentBoxSize[0];
          let w = Math.round(e.contentRect.width * dpr), h = Math.round(e.contentRect.height * dpr);
          if (size && Math.abs(size.inlineSize - w) <= 1 && Math.abs(size.blockSize - h) <= 1) {
            w = size.inlineSize;
            h = size.blockSize;
          }
          // Only the snapping of the size fit() asked for: a passing layout
          // (a screenshot's, say) redraws nothing.
          if (Math.abs(w - wanted[0]) <= 1 && Math.abs(h - wanted[1]) <= 1) resize(w, h);
        });
        observer.observe(canvas, { box: 'device-pixel-content-box' });
        observed = true;
      } catch (err) {
        observed = false;  // an older browser: the computed size is used
      }
    }

    // Scales `pixels` (a source-sized picture) into `target`'s whole canvas,
    // through one buffer kept per canvas while its size stays.
    const buffers = new Map();
    function scaled(pixels, target, transparent) {
      let out = buffers.get(target);
      if (!out || out.width !== dw || out.height !== dh) {
        out = new ImageData(dw, dh);
        buffers.set(target, out);
      }
      const words = new Uint32Array(out.data.buffer);
      for (let y = 0; y < dh; ++y) {
        const from = mapY[y] * sw;
        const to = y * dw;
        for (let x = 0; x < dw; ++x) words[to + x] = pixels[from + mapX[x]];
      }
      if (transparent) target.clearRect(0, 0, dw, dh);
      target.putImageData(out, 0, 0);
    }
    function drawAll() {
      if (!mapX) return;
      ++paints;
      scaled(base, ctx, false);
      if (blink) scaled(blink, blinkCtx, true);
      else blinkCtx.clearRect(0, 0, dw, dh);
      blinkCanvas.hidden = !blink;  // nothing to blink: no animation running
      drawCursor();
    }
    // The underline over the cursor's cell: its last two pixel rows, all
    // nine columns, in the cell's foreground colour. A small element of its
    // own, so that its blinking repaints next to nothing.
    function drawCursor() {
      const shown = !!(cursor && cursor.shown && isText() && mapX);
      cursorMark.hidden = !shown;
      if (!shown) return;
      const cssWidth = stack.getBoundingClientRect().width;
      const dpr = cssWidth > 0 ? dw / cssWidth : window.devicePixelRatio || 1;
      const x0 = mapX.indexOf(cursor.column * 9);
      const x1 = mapX.lastIndexOf(cursor.column * 9 + 8) + 1;
      const y0 = mapY.indexOf(cursor.row * 16 + 14);
      const y1 = mapY.lastIndexOf(cursor.row * 16 + 15) + 1;
      const c = cursor.rgba;
      const style = cursorMark.style;
      style.left = x0 / dpr + 'px';
      style.top = y0 / dpr + 'px';
      style.width = (x1 - x0) / dpr + 'px';
      style.height = (y1 - y0) / dpr + 'px';
      style.background = `rgb(${c & 255},${(c >>> 8) & 255},${(c >>> 16) & 255})`;
      align();
    }

    // The blink and the cursor keep the phases the desktop has: both start
    // with the page's clock (performance.now() 0), on for the first half.
    function align() {
      for (const layer of [blinkCanvas, cursorMark]) {
        for (const a of layer.getAnimations()) if (a.startTime !== 0) a.startTime = 0;
      }
    }
    new MutationObserver(align).observe(box, { attributes: true, attributeFilter: ['class'] });
    blinkCanvas.style.animationDuration = kBlinkMs + 'ms';
    cursorMark.style.animationDuration = kCursorMs + 'ms';
    align();

    return {
      fit,
      source,
      get paints() { return paints; },
      // The whole picture from the module; a new size is fitted anew.
      paint(pixels, width, height) {
        const sized = width !== sw || height !== sh;
        if (sized) {
          sw = width;
          sh = height;
          source.width = width;
          source.height = height;
          base = new Uint32Array(width * height);
          blink = null;
          mapX = null;
          box.classList.toggle('text-mode', isText());
        }
        base.set(new Uint32Array(pixels.buffer, pixels.byteOffset, width * height));
        sourceCtx.putImageData(new ImageData(new Uint8ClampedArray(base.buffer), width, height), 0, 0);
        if (sized) {
          dw = dh = 0;
          fit(avail.width, avail.height);
          if (observed) resize(...wanted);
        } else if (mapX) {
          ++paints;
          scaled(base, ctx, false);
        }
      },
      blinkLayer(pixels, width, height) {
        if (!pixels) {
          blink = null;
          blinkCanvas.hidden = true;
          return;
        }
        blink = new Uint32Array(width * height);
        blink.set(new Uint32Array(pixels.buffer, pixels.byteOffset, width * height));
        if (mapX) scaled(blink, blinkCtx, true);
        blinkCanvas.hidden = false;
        align();
      },
      cursor(column, row, rgba, shown) {
        cursor = { column, row, rgba, shown };
        drawCursor();
      },
    };
  }
  return { create, kBlinkMs, kCursorMs };
})();
