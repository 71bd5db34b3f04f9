// Compiles the game's module as it downloads, off the page's thread (which has the page, the
// packed data and the start of the game to see to), and hands the compiled module to the page.
'use strict';
const get = () => fetch('solitaire.wasm', {credentials: 'same-origin'}).then((r) => {
  if (!r.ok) throw new Error('solitaire.wasm: HTTP ' + r.status);
  return r;
});
// (Whole, for a browser without streaming or a server that sends another type.)
const whole = () => get().then((r) => r.arrayBuffer()).then((bytes) => WebAssembly.compile(bytes));
(WebAssembly.compileStreaming ? WebAssembly.compileStreaming(get()).catch(whole) : whole())
  .then((module) => postMessage({module}), (e) => postMessage({error: String(e)}));  // "CompileError: …", as the page would say it
