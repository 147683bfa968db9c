// The page around the game: the grid of cells that shows the console, the
// keys passed on to the game, and what the page says as it goes.
'use strict';

(function () {
  var COLS = 80; // the console's size, as the game's page.cpp makes it
  var ROWS = 32;

  var status = document.getElementById('status');
  var again = document.getElementById('opnieuw');
  var screen = document.getElementById('scherm');
  var frame = document.getElementById('venster');
  var playing = false;

  function say(text) {
    status.textContent = text;
  }

  if (typeof WebAssembly !== 'object') {
    say('Deze pagina heeft een browser met WebAssembly nodig.');
    return;
  }

  // The grid: a span a cell, each holding one text node, blank in light
  // grey on black as a new console is.
  var row = '<div>' + new Array(COLS + 1).join('<span class="f7 b0"> </span>') + '</div>';
  screen.innerHTML = new Array(ROWS + 1).join(row) + '<div id="cursor" hidden></div>';
  var cells = Array.prototype.map.call(screen.querySelectorAll('span'), function (span) {
    return span.firstChild;
  });
  var cursor = document.getElementById('cursor');

  // Each attribute's classes: foreground + 16 x background.
  var classes = [];
  for (var attr = 0; attr < 256; ++attr) classes.push('f' + (attr & 15) + ' b' + (attr >> 4));

  // Each byte's glyph, as the game's code page gives it; asked of the game
  // at its first frame.
  var glyphs = null;

  // One frame: runs of cells in one attribute, each its column, row and
  // length (two bytes each, low byte first), its attribute, then the bytes
  // of its cells (platform/web/cell_runs.h).
  function draw(bytes) {
    if (!glyphs) glyphs = Array.from(Module.pageGlyphs());
    for (var i = 0; i + 7 <= bytes.length; ) {
      var x = bytes[i] | (bytes[i + 1] << 8);
      var y = bytes[i + 2] | (bytes[i + 3] << 8);
      var n = bytes[i + 4] | (bytes[i + 5] << 8);
      var look = classes[bytes[i + 6]];
      i += 7;
      if (y >= ROWS || x + n > COLS) return; // not this page's grid
      for (var k = 0; k < n; ++k) {
        var text = cells[y * COLS + x + k];
        text.nodeValue = glyphs[bytes[i + k]];
        text.parentNode.className = look;
      }
      i += n;
    }
  }

  // The cursor: the bottom `size` percent of its cell, when it shows.
  var cursorAt = null;
  function placeCursor(x, y, size, visible) {
    cursorAt = { x: x, y: y, size: size };
    cursor.hidden = !visible || x >= COLS || y >= ROWS;
    if (cursor.hidden) return;
    var cell = cells[y * COLS + x].parentNode;
    var height = Math.max(1, (cell.offsetHeight * Math.min(100, Math.max(1, size))) / 100);
    cursor.style.left = cell.offsetLeft + 'px';
    cursor.style.top = cell.offsetTop + cell.offsetHeight - height + 'px';
    cursor.style.height = height + 'px';
  }

  // What the page shows, cell by cell, for tests and tools: the character
  // and its two colours as the Windows console's numbers.
  window.pageScreen = {
    cols: COLS,
    rows: ROWS,
    cell: function (x, y) {
      if (x < 0 || y < 0 || x >= COLS || y >= ROWS) return null;
      var text = cells[y * COLS + x];
      var look = /^f(\d+) b(\d+)$/.exec(text.parentNode.className);
      return { char: text.nodeValue, fg: Number(look[1]), bg: Number(look[2]) };
    }
  };

  // The console at its own size, scaled to fit the window.
  function fit() {
    var w = screen.offsetWidth;
    var h = screen.offsetHeight;
    if (!w || !h) return;
    var scale = Math.min(frame.clientWidth / w, frame.clientHeight / h);
    screen.style.transform = 'scale(' + scale + ')';
    screen.style.left = Math.max(0, (frame.clientWidth - w * scale) / 2) + 'px';
    if (cursorAt && !cursor.hidden) placeCursor(cursorAt.x, cursorAt.y, cursorAt.size, true);
  }

  function flags(e) {
    return (
      (e.type === 'keydown' ? 1 : 0) |
      (e.shiftKey ? 2 : 0) |
      (e.ctrlKey ? 4 : 0) |
      (e.altKey ? 8 : 0) |
      (e.metaKey ? 16 : 0) |
      (e.getModifierState && e.getModifierState('CapsLock') ? 32 : 0) |
      (e.getModifierState && e.getModifierState('NumLock') ? 64 : 0)
    );
  }

  function onKey(e) {
    if (!playing) {
      if (e.type === 'keydown' && e.key === 'Enter' && !again.hidden) location.reload();
      return;
    }
    var result = Module.pageKey(e.code || '', e.keyCode || 0, e.key || '', flags(e));
    if (result & 2) e.preventDefault();
    e.stopPropagation();
  }

  function letGo() {
    if (playing) Module.pageLetGo();
  }

  function ended(code) {
    playing = false;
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
  fit();
  // The grid measures again once the page's own font is there.
  if (document.fonts && document.fonts.ready) document.fonts.ready.then(fit);

  window.Module = {
    pageDraw: draw,
    pageCursor: placeCursor,
    onRuntimeInitialized: function () {
      playing = true;
      say('Geel: pijltjestoetsen, spatiebalk staat stil. Rood: E, F, C, S, 3 staat stil. Escape stopt.');
    },
    onExit: ended,
    onAbort: function () {
      playing = false;
      say('Het spel is vastgelopen. Laad de pagina opnieuw om opnieuw te spelen.');
    }
  };
})();
