// Watches over the game's start, from the page's head: the game's script
// may never get to start (missing, cut short as a download broken off, or
// stopped by an error before the game's first frame), and then the page
// says so, and what to do. Apart from the game's script, which may be the
// part that is missing or broken.
(function () {
  'use strict';

  var failed = false;
  window.pageErrors = [];
  window.pageStarted = false;

  // Says once why the game did not start: `why` for tests and tools, and
  // `text` (or that the script is missing or broken) to the player.
  window.pageNotStarted = function (why, text) {
    if (window.pageStarted || failed) return;
    failed = true;
    window.pageErrors.push(why);
    document.getElementById('status').textContent =
      text ||
      'Het spel kon niet worden geladen: zijn script ontbreekt of is beschadigd. Laad de pagina ' +
        'opnieuw; helpt dat niet, haal het spel dan opnieuw op.';
  };

  // Said only when the game is slow to come (a slow download, a slow
  // machine): an empty page's first frame lays out no text, and asks the
  // browser for no font, before the page's own font is there. Measured
  // together with the rows laid out without kerning or ligatures
  // (page.css): the board 13 ms sooner, median of 80 loads.
  setTimeout(function () {
    if (!window.pageStarted && !failed) document.getElementById('status').textContent = 'Het spel wordt geladen…';
  }, 500);

  window.addEventListener('error', function (e) {
    window.pageNotStarted(e.message || 'error');
  });
  // By the page's load the script has run: the program starts in its
  // script's own turn, or soon after where the browser compiles it
  // asynchronously.
  window.addEventListener('load', function () {
    if (!window.Module || !window.Module.pageScriptRan) {
      window.pageNotStarted('the game script did not run');
      return;
    }
    setTimeout(function () {
      window.pageNotStarted('the game did not start');
    }, 5000);
  });
})();
