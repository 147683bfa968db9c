// The page around the game: the terminal widget that shows the console,
// the keys passed on to the game, and what the page says as it goes.
'use strict';

(function () {
  var COLS = 80; // the console's size, as the game's page.cpp makes it
  var ROWS = 32;
  var FONT = '"versie4 mono", "DejaVu Sans Mono", monospace';

  var status = document.getElementById('status');
  var again = document.getElementById('opnieuw');
  var playing = false;

  function say(text) {
    status.textContent = text;
  }

  if (typeof WebAssembly !== 'object') {
    say('Deze pagina heeft een browser met WebAssembly nodig.');
    return;
  }

  // The Windows console's sixteen colours, in the terminal's order.
  var theme = {
    background: '#000000',
    foreground: '#c0c0c0',
    cursor: '#c0c0c0',
    black: '#000000',
    red: '#800000',
    green: '#008000',
    yellow: '#808000',
    blue: '#000080',
    magenta: '#800080',
    cyan: '#008080',
    white: '#c0c0c0',
    brightBlack: '#808080',
    brightRed: '#ff0000',
    brightGreen: '#00ff00',
    brightYellow: '#ffff00',
    brightBlue: '#0000ff',
    brightMagenta: '#ff00ff',
    brightCyan: '#00ffff',
    brightWhite: '#ffffff'
  };

  var term = new Terminal({
    cols: COLS,
    rows: ROWS,
    fontFamily: FONT,
    fontSize: 16,
    lineHeight: 1,
    scrollback: 0,
    disableStdin: true,
    cursorBlink: false,
    theme: theme
  });
  // The widget is only a screen: keys go to the game, never to it.
  term.attachCustomKeyEventHandler(function () {
    return false;
  });
  window.pageTerminal = term;

  var screen = document.getElementById('scherm');
  var frame = document.getElementById('venster');

  // The console at its own size, scaled to fit the window.
  function fit() {
    var w = screen.offsetWidth;
    var h = screen.offsetHeight;
    if (!w || !h) return;
    var scale = Math.min(frame.clientWidth / w, frame.clientHeight / h);
    screen.style.transform = 'scale(' + scale + ')';
    screen.style.left = Math.max(0, (frame.clientWidth - w * scale) / 2) + 'px';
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

  window.Module = {
    pageWrite: function (bytes) {
      term.write(bytes);
    },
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

  function start() {
    term.open(screen);
    fit();
    var script = document.createElement('script');
    script.src = 'versie4_oef4.js';
    document.body.appendChild(script);
  }

  // The widget measures its cells when it opens: the font must be there.
  if (document.fonts && document.fonts.load) {
    document.fonts.load('16px ' + FONT).then(start, start);
  } else {
    start();
  }
})();
