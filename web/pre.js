// Runs inside the game's script, ahead of the program: how the program's
// waits hand the browser its turns, and where its frames go.
//
// A yield posts a message to itself and carries on when it arrives: the
// browser first runs the tasks waiting before it (key events, painting),
// and nothing holds the program back longer than that. A timer would
// (browsers clamp nested timers to 4 ms and more). A sleep is a timer: the
// program rests on it for most of a wait (page.cpp), and the browser's
// thread is idle meanwhile.
var pageResume = null;
var pageChannel = new MessageChannel();

// Carries the program on from its last yield or sleep.
function pageGoOn() {
  var resume = pageResume;
  pageResume = null;
  // When the program runs to the end of main instead of yielding again,
  // its result comes here: the program exits with it, as a program does
  // that returns from main.
  Asyncify.asyncPromiseHandlers = {
    resolve: function (status) {
      exit(status);
    },
    reject: function (e) {
      throw e;
    }
  };
  try {
    resume();
  } catch (e) {
    // The program's end unwinds through here; that is no error.
    if (!(e instanceof ExitStatus) && e !== 'unwind') throw e;
  }
}
pageChannel.port1.onmessage = pageGoOn;

function pageYield(resume) {
  pageResume = resume;
  pageChannel.port2.postMessage(0);
}

function pageSleep(ms, resume) {
  pageResume = resume;
  setTimeout(pageGoOn, ms);
}

function pageDraw(bytes) {
  if (Module['pageDraw']) Module['pageDraw'](bytes);
}

function pageCursor(x, y, size, visible) {
  if (Module['pageCursor']) Module['pageCursor'](x, y, size, visible);
}

// Each byte's glyph as the program has it, in the order of the bytes, for
// the page's tests (the page has its own from the build, PAGE_GLYPHS).
Module['pageGlyphs'] = function () {
  return UTF8ToString(_page_glyphs());
};

// A key event for the program, called while the program is yielding. Not
// through ccall: ccall takes a yielding program for a call of its own that
// went asynchronous, and answers with a promise.
Module['pageKey'] = function (code, keyCode, key, flags) {
  var top = stackSave();
  var codeBytes = stackAlloc(lengthBytesUTF8(code) + 1);
  stringToUTF8(code, codeBytes, lengthBytesUTF8(code) + 1);
  var keyBytes = stackAlloc(lengthBytesUTF8(key) + 1);
  stringToUTF8(key, keyBytes, lengthBytesUTF8(key) + 1);
  var result = _page_key(codeBytes, keyCode, keyBytes, flags);
  stackRestore(top);
  return result;
};

Module['pageLetGo'] = function () {
  _page_let_go();
};

// How many key events wait for the program, for the page's tests.
Module['pageKeysWaiting'] = function () {
  return _page_keys_waiting();
};

// The page tells by this that the game's script came whole and ran.
Module['pageScriptRan'] = true;

// The program's wasm, from the comment of pageWasm, which the build puts
// ahead of the program in the site's copy of this script (site_page.cmake):
// a page opened from disk may load scripts, but not fetch the files beside
// them. Decoded as the page decodes its font (page.js).
function pageWasmBytes() {
  var source = pageWasm.toString();
  return Module['pageBytesOf'](source.slice(source.indexOf('/*') + 2, source.lastIndexOf('*/')));
}

Module['instantiateWasm'] = function (imports, receive) {
  var bytes = pageWasmBytes();
  // Compiled and started at once, in this script's own turn: fewer
  // hand-offs between tasks than the asynchronous form, and the game's
  // first frame comes sooner. A browser that will not compile on its main
  // thread is given the asynchronous form.
  var module;
  try {
    module = new WebAssembly.Module(bytes);
  } catch (e) {
    WebAssembly.instantiate(bytes, imports).then(
      function (result) {
        receive(result.instance, result.module);
      },
      function (reason) {
        abort(reason);
      }
    );
    return {};
  }
  var instance = new WebAssembly.Instance(module, imports);
  receive(instance, module);
  return instance.exports;
};
