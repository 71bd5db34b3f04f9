// The page's helper thread at its start: compiles the game's module as it downloads and
// decodes the home screen's sheets the page posts to it, off the page's thread (which has the
// page, the packed data and the start of the game to see to), and hands both to the page.
'use strict';
const get = () => fetch('solitaire.wasm', {credentials: 'same-origin'}).then((r) => {
  if (!r.ok) throw new Error('solitaire.wasm: HTTP ' + r.status);
  return r;
});
// (Whole, for a browser without streaming or a server that sends another type.)
const whole = () => get().then((r) => r.arrayBuffer()).then((bytes) => WebAssembly.compile(bytes));
(WebAssembly.compileStreaming ? WebAssembly.compileStreaming(get()).catch(whole) : whole())
  .then((module) => postMessage({module}), (e) => postMessage({error: String(e)}));  // "CompileError: …", as the page would say it

// {sheet: packed path, bytes, type} -> {sheet, picture} (an ImageBitmap, handed over), or
// {sheet, error} where this thread cannot decode it (the page then decodes it itself).
self.onmessage = (e) => {
  const {sheet, bytes, type} = e.data;
  (self.createImageBitmap ? createImageBitmap(new Blob([bytes], {type})) : Promise.reject(new Error('no decoder here')))
    .then((picture) => postMessage({sheet, picture}, [picture]), (error) => postMessage({sheet, error: String(error)}));
};
