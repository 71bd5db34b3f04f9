// The page's helper thread at its start: compiles the game's module as it downloads and
// decodes the home screen's sheets, off the page's thread (which has the page, the packed data
// and the start of the game to see to), and hands both to the page. The pack writes this file
// into the page, which starts it from there: a worker of its own file would wait for that
// file's request (a round trip on a first visit) and for the page's busy thread to hear back.
'use strict';
// (Whole, for a browser without streaming or a server that sends another type.)
function compile(url) {
  const get = () => fetch(url, {credentials: 'same-origin'}).then((r) => {
    if (!r.ok) throw new Error('solitaire.wasm: HTTP ' + r.status);
    return r;
  });
  const whole = () => get().then((r) => r.arrayBuffer()).then((bytes) => WebAssembly.compile(bytes));
  // A module that is not one is said as the page would say it ("CompileError: …"); anything
  // else (e.g. a download this thread cannot make) sends the page to compile it itself.
  (WebAssembly.compileStreaming ? WebAssembly.compileStreaming(get()).catch(whole) : whole())
    .then((module) => postMessage({module}),
          (e) => postMessage({error: String(e), compileError: e instanceof WebAssembly.CompileError}));
}

// {sheet: packed path, bytes, type} -> {sheet, picture} (an ImageBitmap, handed over), or
// {sheet, error} where this thread cannot decode it (the page then decodes it itself).
function decode(sheet, bytes, type) {
  (self.createImageBitmap ? createImageBitmap(new Blob([bytes], {type})) : Promise.reject(new Error('no decoder here')))
    .then((picture) => postMessage({sheet, picture}, [picture]), (error) => postMessage({sheet, error: String(error)}));
}

// The page's first message names the module (by its full address: this thread's own is a blob's).
self.onmessage = (e) => {
  if (e.data.module) compile(e.data.module);
  else decode(e.data.sheet, e.data.bytes, e.data.type);
};
