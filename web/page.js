// The page around the game: the grid of cells that shows the console, the
// keys passed on to the game, and what the page says as it goes.
(function () {
  'use strict';

  // What the page shares with the game (platform/web/page_boundary.h): the
  // console's size, the bits of a key's flags and of its result.
  var SHARED = PAGE_BOUNDARY;
  var COLS = SHARED.kPageCols;
  var ROWS = SHARED.kPageRows;

  var status = document.getElementById('status');
  var again = document.getElementById('opnieuw');
  var grid = document.getElementById('scherm');
  var frame = document.getElementById('venster');
  var playing = false;

  function say(text) {
    status.textContent = text;
  }

  if (typeof WebAssembly !== 'object') {
    window.pageNotStarted(
      'no WebAssembly',
      'Deze pagina heeft een browser met WebAssembly nodig. Open haar in een recente Firefox, Chromium of Safari.'
    );
    return;
  }

  // The grid the page shows: each cell's byte and attribute (foreground +
  // 16 x background), blank in light grey on black as a new console is.
  // It is shown as rows of text, a span for each stretch of a row in one
  // look: measured, the first frame costs the page 4 ms so, where drawn on
  // a canvas it cost 24 (the canvas's first bitmap at the window's size,
  // and its first text), and a span for each of the 2,560 cells cost more
  // to lay out than the whole rest of the page's start.
  var bytes = new Uint8Array(COLS * ROWS).fill(32);
  var attrs = new Uint8Array(COLS * ROWS).fill(7);
  var rows = [];
  for (var r = 0; r < ROWS; ++r) rows.push(grid.appendChild(document.createElement('div')));
  var cursorBar = grid.appendChild(document.createElement('i'));
  // Rows whose cells changed since they were last shown: at first, all.
  var stale = new Uint8Array(ROWS).fill(1);

  // Each byte's glyph, as the game's code page gives it (PAGE_GLYPHS, put
  // ahead of this script by the build), and written as the text of a page
  // (`&`, `<` and `>` as their references).
  var glyphs = Array.from(PAGE_GLYPHS);
  var REFERENCE = { '&': '&amp;', '<': '&lt;', '>': '&gt;' };
  var written = glyphs.map(function (g) {
    return REFERENCE[g] || g;
  });

  // The bytes of a text in base64, by the browser's own decoder where it
  // has one: the page's font, and the game's wasm (Module.pageBytesOf).
  function bytesOf(base64) {
    if (typeof Uint8Array.fromBase64 === 'function') return Uint8Array.fromBase64(base64);
    var text = atob(base64);
    var bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return bytes;
  }

  // The page's font comes with this script, as base64 (PAGE_FONT, put
  // ahead of it by the build). A font made from its bytes is there at once
  // where the browser can (Chromium: measured), and the first frame is
  // drawn in it; one from a file beside the page would come frames later,
  // and the grid be laid out twice, first in a stand-in.
  function addFont() {
    if (typeof PAGE_FONT !== 'string' || typeof FontFace !== 'function' || !document.fonts) return;
    var face = new FontFace('versie4 mono', bytesOf(PAGE_FONT));
    document.fonts.add(face);
    if (face.status !== 'loaded') face.load();
  }
  addFont();

  // A cell's size at the grid's own scale, 16 px: one advance of the
  // monospaced font wide, one line of it high, as the build read them from
  // the font (PAGE_CELL, web/font_cell.mjs). The grid is laid out at this
  // size and scaled to its room as a whole, so that resizing the window
  // lays nothing out again.
  var cell = PAGE_CELL;
  grid.style.width = COLS * cell.w + 'px';
  grid.style.height = ROWS * cell.h + 'px';
  grid.style.lineHeight = cell.h + 'px';
  cursorBar.style.width = cell.w + 'px';
  document.body.style.setProperty('--bord', String((COLS * cell.w) / (ROWS * cell.h)));

  var cursor = { x: 0, y: 0, size: 25, visible: false };

  // One row as it is now: a span for each stretch of it in one look, its
  // glyphs one string (the font's advance is the cell's width, and it has
  // no kerning or ligatures), its colours the classes of the Windows
  // console's numbers (page.css). A blank looks alike in every foreground,
  // so it joins the stretch it stands in. Written as the text of a page: the
  // browser makes a row's spans of it faster than a script makes them one
  // by one.
  function paintRow(y) {
    var html = '';
    for (var at = y * COLS, end = at + COLS; at < end; ) {
      var a = attrs[at];
      var inked = false; // whether the stretch holds more than blanks
      var text = '';
      for (; at < end && attrs[at] >> 4 === a >> 4; ++at) {
        var blank = bytes[at] === 32;
        if (!blank && inked && attrs[at] !== a) break;
        if (!blank && !inked) {
          a = attrs[at];
          inked = true;
        }
        text += written[bytes[at]];
      }
      html += '<span class="v' + (a & 15) + (a >> 4 ? ' a' + (a >> 4) : '') + '">' + text + '</span>';
    }
    rows[y].innerHTML = html;
  }

  function paintCursor() {
    var shown = cursor.visible && cursor.x < COLS && cursor.y < ROWS;
    cursorBar.hidden = !shown;
    if (!shown) return;
    var h = Math.max(1, (cell.h * Math.min(100, Math.max(1, cursor.size))) / 100);
    cursorBar.style.height = h + 'px';
    cursorBar.style.transform = 'translate(' + cursor.x * cell.w + 'px,' + ((cursor.y + 1) * cell.h - h) + 'px)';
  }

  // One frame: runs of cells in one attribute, each its column, row and
  // length (two bytes each, low byte first), its attribute, then the bytes
  // of its cells (platform/web/cell_runs.h).
  function draw(runs) {
    for (var i = 0; i + 7 <= runs.length; ) {
      var x = runs[i] | (runs[i + 1] << 8);
      var y = runs[i + 2] | (runs[i + 3] << 8);
      var n = runs[i + 4] | (runs[i + 5] << 8);
      var at = y * COLS + x;
      i += 7;
      if (y >= ROWS || x + n > COLS || i + n > runs.length) break; // not this page's grid
      bytes.set(runs.subarray(i, i + n), at);
      attrs.fill(runs[i - 1], at, at + n);
      stale[y] = 1;
      i += n;
    }
    for (var row = 0; row < ROWS; ++row) {
      if (stale[row]) paintRow(row);
      stale[row] = 0;
    }
    paintCursor();
  }

  // The cursor: the bottom `size` percent of its cell, when it shows.
  function placeCursor(x, y, size, visible) {
    cursor = { x: x, y: y, size: size, visible: Boolean(visible) };
    paintCursor();
  }

  // What the page shows, cell by cell, for tests and tools: the character
  // and its two colours as the Windows console's numbers.
  window.pageScreen = {
    cols: COLS,
    rows: ROWS,
    cell: function (x, y) {
      if (x < 0 || y < 0 || x >= COLS || y >= ROWS) return null;
      var i = y * COLS + x;
      return { char: glyphs[bytes[i]], fg: attrs[i] & 15, bg: attrs[i] >> 4 };
    }
  };

  // The grid scaled as a whole to fit its room; the browser draws its text
  // at the screen's own pixels at any scale.
  var fitted = false;
  function fit() {
    fitted = true;
    var width = COLS * cell.w;
    var height = ROWS * cell.h;
    var scale = Math.min(frame.clientWidth / width, frame.clientHeight / height);
    if (!(scale > 0)) return;
    var left = Math.max(0, (frame.clientWidth - width * scale) / 2);
    // Between the keys, the board stands in the middle of its room.
    var top = touch ? Math.max(0, (frame.clientHeight - height * scale) / 2) : 0;
    grid.style.transform = 'translate(' + left + 'px,' + top + 'px) scale(' + scale + ')';
  }

  function flags(e) {
    return (
      (e.type === 'keydown' ? SHARED.kKeyDown : 0) |
      (e.shiftKey ? SHARED.kKeyShift : 0) |
      (e.ctrlKey ? SHARED.kKeyCtrl : 0) |
      (e.altKey ? SHARED.kKeyAlt : 0) |
      (e.metaKey ? SHARED.kKeyMeta : 0) |
      (e.getModifierState && e.getModifierState('CapsLock') ? SHARED.kKeyCapsLock : 0) |
      (e.getModifierState && e.getModifierState('NumLock') ? SHARED.kKeyNumLock : 0)
    );
  }

  // On a touch screen, the on-screen keys: a finger that comes on one is
  // that key going down, and the key comes up when the finger leaves it,
  // is lifted or is taken by the browser. Every finger is a key of its
  // own, so both players steer at once; a key under two fingers comes up
  // with the last.
  var touch = window.matchMedia('(any-pointer: coarse)').matches || navigator.maxTouchPoints > 0;
  var fingers = {}; // pointerId: the button under it
  var stop = document.getElementById('stoppen');

  function pressed(button) {
    var n = 0;
    for (var id in fingers) if (fingers[id] === button) ++n;
    return n;
  }

  function touchKey(button, down) {
    button.classList.toggle('ingedrukt', down);
    if (!playing) return;
    Module.pageKey(button.dataset.code, Number(button.dataset.keyCode), button.dataset.key, down ? SHARED.kKeyDown : 0);
  }

  function fingerOn(e) {
    var button = e.currentTarget;
    e.preventDefault();
    // Where the finger goes next decides: off this key, it comes up.
    if (button.hasPointerCapture && button.hasPointerCapture(e.pointerId)) button.releasePointerCapture(e.pointerId);
    fingers[e.pointerId] = button;
    if (pressed(button) === 1) touchKey(button, true);
  }

  function fingerOff(e) {
    var button = fingers[e.pointerId];
    if (!button) return;
    delete fingers[e.pointerId];
    if (pressed(button) === 0) touchKey(button, false);
  }

  function fingersOff() {
    for (var id in fingers) fingers[id].classList.remove('ingedrukt');
    fingers = {};
  }

  if (touch) {
    document.body.classList.add('aanraak');
    document.getElementById('knoppen-rood').hidden = false;
    document.getElementById('knoppen-geel').hidden = false;
    stop.hidden = false;
    Array.prototype.forEach.call(document.querySelectorAll('[data-code]'), function (button) {
      button.addEventListener('pointerdown', fingerOn);
      button.addEventListener('pointerup', fingerOff);
      button.addEventListener('pointercancel', fingerOff);
      button.addEventListener('pointerleave', fingerOff);
    });
  }
  // No long press opens a menu on the board or the keys.
  document.getElementById('venster').addEventListener('contextmenu', function (e) {
    e.preventDefault();
  });
  Array.prototype.forEach.call(document.querySelectorAll('.knoppen, #stoppen'), function (keys) {
    keys.addEventListener('contextmenu', function (e) {
      e.preventDefault();
    });
  });

  function onKey(e) {
    if (!playing) {
      if (e.type === 'keydown' && e.key === 'Enter' && !again.hidden) location.reload();
      return;
    }
    var result = Module.pageKey(e.code || '', e.keyCode || 0, e.key || '', flags(e));
    if (result & SHARED.kKeyTaken) e.preventDefault();
    e.stopPropagation();
  }

  function letGo() {
    fingersOff();
    if (playing) Module.pageLetGo();
  }

  function ended(code) {
    playing = false;
    fingersOff();
    stop.hidden = true;
    document.body.dataset.exitStatus = String(code);
    if (code === 0) {
      say('Het spel is afgelopen. Druk op Enter of op de knop om opnieuw te spelen.');
    } else {
      say('Het spel is gestopt (status ' + code + '). Laad de pagina opnieuw om opnieuw te spelen.');
    }
    again.hidden = false;
  }

  document.getElementById('opnieuw-knop').addEventListener('click', function () {
    location.reload();
  });
  window.addEventListener('keydown', onKey, true);
  window.addEventListener('keyup', onKey, true);
  window.addEventListener('blur', letGo);
  document.addEventListener('visibilitychange', function () {
    if (document.hidden) letGo();
  });
  window.addEventListener('resize', fit);
  // The board's room changes with the layout too (the keys shown, the
  // texts under it).
  if (window.ResizeObserver) new ResizeObserver(function () {
    if (fitted) fit();
  }).observe(frame);
  // Fitted in the page's first frame: asking for the room's size before
  // then would lay the page out an extra time.
  requestAnimationFrame(function () {
    if (!fitted) fit();
  });
  // Served over http(s), the page can be installed and plays offline once
  // visited; opened from disk it needs neither (and a browser refuses a
  // worker there). Asked for after the load: the board comes first.
  if (/^https?:$/.test(location.protocol) && 'serviceWorker' in navigator) {
    window.addEventListener('load', function () {
      var manifest = document.createElement('link');
      manifest.rel = 'manifest';
      manifest.href = 'manifest.webmanifest';
      document.head.appendChild(manifest);
      navigator.serviceWorker.register('sw.js').catch(function () {
        // Not installable here (a browser's setting): the page plays all the same.
      });
    });
  }

  // What the program writes to its standard error goes, line by line, to
  // window.pageErrors (see watch.js), for tests and tools (the key probe's
  // codes), as well as to the browser's console.

  window.Module = {
    printErr: function (line) {
      window.pageErrors.push(line);
      console.warn(line);
    },
    pageDraw: draw,
    pageCursor: placeCursor,
    pageBytesOf: bytesOf,
    onRuntimeInitialized: function () {
      window.pageStarted = true;
      playing = true;
      say(
        touch
          ? 'Rood: de rode toetsen links, 3 staat stil. Geel: de gele rechts, spatie staat stil. Esc stopt.'
          : 'Geel: pijltjestoetsen, spatiebalk staat stil. Rood: E, F, C, S, 3 staat stil. Escape stopt.'
      );
    },
    onExit: ended,
    onAbort: function (what) {
      if (!window.pageStarted) {
        window.pageNotStarted(String(what));
        return;
      }
      playing = false;
      fingersOff();
      stop.hidden = true;
      say('Het spel is vastgelopen. Laad de pagina opnieuw om opnieuw te spelen.');
    }
  };
})();
