// The page's side of the browser backend: the canvas, pictures, text, sound, fetch and the
// pointer. The game calls these functions from its frame; answers that arrive later (a
// decoded picture, a fetch) are handed back through the game's exported functions.
mergeInto(LibraryManager.library, {
  // The game names its clips NAME.wav; the page ships them as NAME.mp3 (a fraction of the
  // bytes, and every browser decodes it). Before main, each gets a link under the game's name.
  $SolWebClipLinks__deps: ['$FS'],
  $SolWebClipLinks: function() {
    var dir = '/assets/sounds';
    var names;
    try {
      names = FS.readdir(dir);
    } catch (e) {
      return;
    }
    names.forEach(function(name) {
      var wav = name.replace(/\.mp3$/, '.wav');
      if (wav !== name && names.indexOf(wav) < 0) FS.symlink(dir + '/' + name, dir + '/' + wav);
    });
  },

  $SolWeb__deps: ['$SolWebClipLinks'],
  // The pictures start decoding as soon as the packed files are in, while the module is
  // still compiling; the fonts load while main loads the first scene. A frame waits only for
  // what it draws.
  $SolWeb__postset: 'addOnPreMain(function() { SolWebClipLinks(); SolWeb.init(); }); SolWeb.watchPackage();',
  $SolWeb: {
    started: false,
    canvas: null,
    ctx: null,
    textures: null,   // id -> {image} (decoded pixels) or {entry} (a packed picture)
    byPath: null,     // packed picture path -> {image, started, done}
    nextTexture: 1,
    fontsPending: 0,
    generation: 0,
    tints: null,      // "texture:rect:colour" -> a tinted copy, least recently used first
    maxTints: 600,
    font: '',
    audio: null,
    clipBytes: null,  // path -> bytes, until the first touch lets sound start
    clips: null,      // path -> AudioBuffer or a promise of one
    http: null,       // id -> {controller, timer, cancelled}
    decodeOwn: null,  // the browser's decoder for the page's own sheets (see watchPackage)
    pointerId: null,
    offscreen2d: undefined,

    // The packed files are in once the loader lifts its hold on the start (a run dependency);
    // from then on the pictures decode, smallest first, all at once on the browser's threads.
    watchPackage: function() {
      // Held apart from the decodes a house ad's picture asks for, which a test may watch.
      SolWeb.decodeOwn = window.createImageBitmap.bind(window);
      var before = Module['monitorRunDependencies'];
      Module['monitorRunDependencies'] = function(left) {
        if (before) before(left);
        if (SolWeb.byPath) return;
        var names = [];
        try {
          names = FS.readdir('/assets/sprites').filter(function(n) { return /\.(webp|png)$/.test(n); });
        } catch (e) {}
        if (!names.length) return;  // not yet: the loader makes the folders first, then all the files at once
        SolWeb.byPath = new Map();
        names.map(function(n) { return '/assets/sprites/' + n; })
          .sort(function(a, b) { return FS.stat(a).size - FS.stat(b).size; })
          .forEach(function(path) { SolWeb.decode(SolWeb.picture(path.replace(/\.webp$/, '.png'))); });
      };
    },

    init: function() {
      if (SolWeb.started) return;
      SolWeb.started = true;
      // (Made here: the library's object literal is copied into the module as text.)
      SolWeb.textures = new Map();
      if (!SolWeb.byPath) SolWeb.byPath = new Map();
      SolWeb.tints = new Map();
      SolWeb.clipBytes = new Map();
      SolWeb.clips = new Map();
      SolWeb.http = new Map();
      // The page's own sheets go on decoding after the first frame; held apart from the
      // decodes a house ad's picture asks for, which a test may watch.
      var canvas = Module['canvas'] || document.getElementById('game');
      SolWeb.canvas = canvas;
      SolWeb.ctx = canvas.getContext('2d', {alpha: false});
      SolWeb.layout();
      window.addEventListener('resize', SolWeb.layout);
      if (window.visualViewport) window.visualViewport.addEventListener('resize', SolWeb.layout);
      SolWeb.watchPixelRatio();
      SolWeb.attachInput(canvas);
      SolWeb.preload();
      // A hidden or closed page may draw no frame again: the game is told at once, so that
      // what it keeps is kept now.
      var shown = function(yes) { if (typeof _solweb_page_shown === 'function') _solweb_page_shown(yes ? 1 : 0); };
      document.addEventListener('visibilitychange', function() { shown(document.visibilityState !== 'hidden'); });
      window.addEventListener('pagehide', function() { shown(false); });
      window.addEventListener('pageshow', function() { shown(document.visibilityState !== 'hidden'); });
    },

    // A window dragged to a screen of another density changes the pixel ratio with no resize.
    watchPixelRatio: function() {
      if (!window.matchMedia) return;
      var query = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
      var changed = function() {
        query.removeEventListener('change', changed);
        SolWeb.layout();
        SolWeb.watchPixelRatio();
      };
      query.addEventListener('change', changed);
    },

    // The game fills the window, drawn at device resolution; it fits itself to every new
    // size and shape (a turned phone, a resized window, a zoom that changes the pixel ratio).
    layout: function() {
      var canvas = SolWeb.canvas;
      var vw = document.documentElement.clientWidth || window.innerWidth;
      var vh = window.innerHeight || document.documentElement.clientHeight;
      if (vw <= 0 || vh <= 0) return;
      var w = vw, h = vh;
      var dpr = window.devicePixelRatio || 1;
      canvas.style.width = w + 'px';
      canvas.style.height = h + 'px';
      canvas.style.left = ((vw - w) / 2) + 'px';
      canvas.style.top = ((vh - h) / 2) + 'px';
      var pw = Math.max(1, Math.round(w * dpr)), ph = Math.max(1, Math.round(h * dpr));
      if (canvas.width !== pw || canvas.height !== ph) {
        canvas.width = pw;
        canvas.height = ph;
        SolWeb.font = '';
        SolWeb.generation++;
        SolWeb.wake();
      }
    },

    // The fonts and clips are read before the first frame (the pictures are decoding already).
    preload: function() {
      var list = function(dir, ext) {
        try {
          return FS.readdir(dir).filter(function(n) { return n.endsWith(ext); }).map(function(n) { return dir + '/' + n; });
        } catch (e) {
          return [];
        }
      };
      list('/fonts', '.ttf').concat(list('/fonts', '.woff2')).forEach(function(path) {
        var bold = /Bold/.test(path);
        SolWeb.fontsPending++;
        try {
          // The page's head starts loading the packed faces as the data comes in.
          var early = window.solitaireFonts && window.solitaireFonts[path];
          (early || new FontFace('DejaVu Sans Game', FS.readFile(path), {weight: bold ? 'bold' : 'normal'}).load())
            .then(function(f) { document.fonts.add(f); })
            .catch(function(e) { console.warn('Font ' + path + ' could not be read: ' + e); })
            .finally(function() { SolWeb.fontsPending--; SolWeb.generation++; SolWeb.font = ''; SolWeb.wake(); });
        } catch (e) {
          SolWeb.fontsPending--;
          console.warn('Font ' + path + ' could not be read: ' + e);
        }
      });
      // (Each .wav is a link to the MP3 the page ships; the browser's decoder reads either.)
      list('/assets/sounds', '.wav').forEach(function(path) {
        try { SolWeb.clipBytes.set(path, FS.readFile(path)); } catch (e) { console.warn('Sound ' + path + ': ' + e); }
      });
    },

    // A packed picture's entry; its decoding starts with `decode`, or when the packed files
    // are in.
    picture: function(path) {
      var known = SolWeb.byPath.get(path);
      if (known) return known;
      var entry = {path: path, image: null, started: false, done: false};
      SolWeb.byPath.set(path, entry);
      return entry;
    },

    // Starts decoding a picture once.
    decode: function(entry) {
      if (entry.started) return;
      entry.started = true;
      var path = entry.path;
      // The page ships the game's PNG sheets as WebP, under the same name.
      var webp = path.replace(/\.png$/, '.webp'), bytes, type = 'image/webp';
      try {
        bytes = FS.readFile(webp);
      } catch (e) {
        try {
          bytes = FS.readFile(path);
          type = 'image/png';
        } catch (e2) {
          if (SolWeb.laterPending()) {
            entry.started = false;  // it may be among the later files: looked for again
            SolWeb.fetchLater();
            return;
          }
          console.error('The picture ' + path + ' is missing from the page');
          entry.done = true;
          return;
        }
      }
      // The home screen's sheets began decoding in the page's head, as the data came in.
      var early = window.solitaireSheets && window.solitaireSheets[type === 'image/webp' ? webp : path];
      (early || SolWeb.decodeOwn(new Blob([bytes], {type: type})))
        .then(function(image) { entry.image = image; })
        .catch(function(e) { console.error('The picture ' + path + ' could not be decoded: ' + e); })
        .finally(function() {
          entry.done = true;
          SolWeb.generation++;
          SolWeb.wake();
        });
    },

    // A canvas off the page; some browsers have OffscreenCanvas without its 2D context.
    surface: function(w, h) {
      if (SolWeb.offscreen2d === undefined) {
        try {
          SolWeb.offscreen2d = typeof OffscreenCanvas !== 'undefined' && !!new OffscreenCanvas(1, 1).getContext('2d');
        } catch (e) {
          SolWeb.offscreen2d = false;
        }
      }
      if (SolWeb.offscreen2d) return new OffscreenCanvas(w, h);
      var c = document.createElement('canvas');
      c.width = w;
      c.height = h;
      return c;
    },

    // Canvas has no tinted draw: a tinted copy of the piece is made once and kept.
    tinted: function(id, image, sx, sy, sw, sh, r, g, b) {
      var key = id + ':' + sx + ',' + sy + ',' + sw + ',' + sh + ':' + r + ',' + g + ',' + b;
      var hit = SolWeb.tints.get(key);
      if (hit) {
        SolWeb.tints.delete(key);
        SolWeb.tints.set(key, hit);
        return hit;
      }
      var w = Math.max(1, Math.ceil(sw)), h = Math.max(1, Math.ceil(sh));
      var copy = SolWeb.surface(w, h);
      var c = copy.getContext('2d');
      c.drawImage(image, sx, sy, sw, sh, 0, 0, w, h);
      c.globalCompositeOperation = 'multiply';
      c.fillStyle = 'rgb(' + r + ',' + g + ',' + b + ')';
      c.fillRect(0, 0, w, h);
      c.globalCompositeOperation = 'destination-in';
      c.drawImage(image, sx, sy, sw, sh, 0, 0, w, h);
      SolWeb.tints.set(key, copy);
      while (SolWeb.tints.size > SolWeb.maxTints) SolWeb.tints.delete(SolWeb.tints.keys().next().value);
      return copy;
    },

    // Something the next frame should show happened here (a resize, a picture or a font in,
    // the tab shown again): the game's animation frames start again if they had stopped.
    wake: function() {
      if (typeof runtimeInitialized !== 'undefined' && !runtimeInitialized) return;
      try { _solweb_wake(); } catch (e) {}
    },

    byte: function(v) { return Math.max(0, Math.min(255, Math.round(v * 255))); },

    // The later files: all the home screen does not draw (the tables' scenes, the cards, the
    // sounds), one download the page names (Module.laterFiles: {url, size, files: [[path,
    // start, end], ...]}), started once the first screen is up or when the game asks for a
    // scene among them. A failed download is tried again, sooner at first; the page hears
    // how it goes through Module.onLaterFiles('loading' | 'in' | 'failed', why).
    later: {state: 'none', tries: 0, timer: 0, wanted: false},

    laterPending: function() {
      return !!Module['laterFiles'] && SolWeb.later.state !== 'in';
    },

    laterSaid: function(state, why) {
      if (Module['onLaterFiles']) Module['onLaterFiles'](state, why || '');
    },

    // Starts the download, unless it is on its way, in, or waiting to be tried again.
    fetchLater: function() {
      var later = SolWeb.later, list = Module['laterFiles'];
      if (!list || later.state === 'loading' || later.state === 'in' || later.timer) return;
      later.state = 'loading';
      SolWeb.laterSaid('loading');
      fetch(list.url, {credentials: 'same-origin'})
        .then(function(r) {
          if (!r.ok) throw new Error(list.url + ': HTTP ' + r.status);
          return r.arrayBuffer();
        })
        .then(function(bytes) {
          if (bytes.byteLength !== list.size)
            throw new Error(list.url + ' is not of this build (' + bytes.byteLength + ' bytes, not ' + list.size + ')');
          SolWeb.addLater(new Uint8Array(bytes), list.files);
          later.state = 'in';
          SolWeb.laterSaid('in');
          SolWeb.generation++;
          SolWeb.wake();
        })
        .catch(function(e) {
          later.state = 'failed';
          var wait = Math.min(30000, 1000 * Math.pow(2, later.tries++));
          console.warn('The game\'s later files could not be downloaded (' + e + '); trying again in ' + wait / 1000 + ' s');
          SolWeb.laterSaid('failed', String(e.message || e));
          later.timer = setTimeout(function() {
            later.timer = 0;
            SolWeb.fetchLater();
          }, wait);
        });
    },

    // Writes the later files into the packed folder, as the loader did the first ones, and
    // gets their sounds and pictures ready as the first ones were.
    addLater: function(bytes, files) {
      files.forEach(function(f) {
        var path = f[0], slash = path.lastIndexOf('/');
        if (slash > 0) FS.mkdirTree(path.slice(0, slash));
        FS.writeFile(path, bytes.subarray(f[1], f[2]));
      });
      SolWebClipLinks();
      files.forEach(function(f) {
        var path = f[0];
        var sound = /^\/assets\/sounds\/(.*)\.mp3$/.exec(path);
        if (sound) {
          var wav = '/assets/sounds/' + sound[1] + '.wav';
          var clip = FS.readFile(wav);
          if (!SolWeb.audio) SolWeb.clipBytes.set(wav, clip);
          else SolWeb.clips.set(wav, SolWeb.decodeClip(wav, clip));
        } else if (/^\/assets\/sprites\/.*\.webp$/.test(path)) {
          // Decoded now, off the page's thread, so that a table opens with its cards drawn.
          SolWeb.decode(SolWeb.picture(path.replace(/\.webp$/, '.png')));
        }
      });
    },

    // One finger (or the mouse) plays; other fingers are ignored until it lifts.
    attachInput: function(canvas) {
      var toCanvas = function(e) {
        var rect = canvas.getBoundingClientRect();
        return [(e.clientX - rect.left) * canvas.width / rect.width, (e.clientY - rect.top) * canvas.height / rect.height];
      };
      var send = function(kind, e) {
        var p = toCanvas(e);
        _solweb_pointer(kind, p[0], p[1]);
      };
      canvas.addEventListener('pointerdown', function(e) {
        SolWeb.unlockAudio();
        if (SolWeb.pointerId !== null || (e.pointerType === 'mouse' && e.button !== 0)) return;
        SolWeb.pointerId = e.pointerId;
        try { canvas.setPointerCapture(e.pointerId); } catch (err) {}
        send(0, e);
        e.preventDefault();
      });
      canvas.addEventListener('pointermove', function(e) {
        if (SolWeb.pointerId === e.pointerId || (SolWeb.pointerId === null && e.pointerType === 'mouse')) send(1, e);
      });
      var end = function(e) {
        SolWeb.unlockAudio();
        if (SolWeb.pointerId !== e.pointerId) return;
        SolWeb.pointerId = null;
        send(2, e);
      };
      canvas.addEventListener('pointerup', end);
      canvas.addEventListener('pointercancel', end);
      // No scrolling, zooming or long-press menu over the table.
      var stop = function(e) { e.preventDefault(); };
      canvas.addEventListener('touchstart', stop, {passive: false});
      canvas.addEventListener('touchmove', stop, {passive: false});
      canvas.addEventListener('contextmenu', stop);
      window.addEventListener('keydown', function(e) {
        SolWeb.unlockAudio();
        var name = SolWeb.keyName(e.key);
        if (!name || e.altKey || e.metaKey) return;
        var size = lengthBytesUTF8(name) + 1, text = _malloc(size);
        stringToUTF8(name, text, size);
        var taken = _solweb_key(text, e.ctrlKey ? 1 : 0, e.shiftKey ? 1 : 0);
        _free(text);
        // The game's keys do not also scroll the page or move the browser's focus.
        if (taken) e.preventDefault();
      });
      document.addEventListener('visibilitychange', SolWeb.wake);
    },

    // The engine's name for a key the browser reports, or null.
    keyName: function(key) {
      var named = {ArrowLeft: 'Left', ArrowRight: 'Right', ArrowUp: 'Up', ArrowDown: 'Down', Enter: 'Enter',
                   ' ': 'Space', Spacebar: 'Space', Escape: 'Escape', Esc: 'Escape', Tab: 'Tab',
                   Backspace: 'Backspace'};
      if (named[key]) return named[key];
      if (/^[a-zA-Z0-9]$/.test(key)) return key.toUpperCase();
      if (/^F([1-9]|1[0-2])$/.test(key)) return key;
      return null;
    },

    // Browsers start sound only from a touch or a key; the clips are decoded then.
    unlockAudio: function() {
      if (!SolWeb.audio) {
        var Context = window.AudioContext || window.webkitAudioContext;
        if (!Context) return;
        try {
          SolWeb.audio = new Context();
        } catch (e) {
          return;
        }
        SolWeb.clipBytes.forEach(function(bytes, path) { SolWeb.clips.set(path, SolWeb.decodeClip(path, bytes)); });
        SolWeb.clipBytes.clear();
      }
      if (SolWeb.audio.state === 'suspended') SolWeb.audio.resume().catch(function() {});
    },

    // A promise of the clip's AudioBuffer (null when it cannot be decoded), which it becomes.
    decodeClip: function(path, bytes) {
      var copy = bytes.slice().buffer;
      return new Promise(function(resolve) {
        SolWeb.audio.decodeAudioData(copy, resolve, function(e) {
          console.warn('Sound ' + path + ' could not be decoded: ' + e);
          resolve(null);
        });
      }).then(function(buffer) { SolWeb.clips.set(path, buffer); return buffer; });
    },

    start: function(buffer) {
      if (!buffer || !SolWeb.audio) return;
      var source = SolWeb.audio.createBufferSource();
      source.buffer = buffer;
      source.connect(SolWeb.audio.destination);
      source.start();
      Module['soundsStarted'] = (Module['soundsStarted'] || 0) + 1;
    },

    deliver: function(id, status, networkError, bytes, width, height) {
      var length = bytes ? bytes.length : 0;
      var ptr = length ? _malloc(length) : 0;
      if (length) HEAPU8.set(bytes, ptr);
      try {
        _solweb_http_done(id, status, networkError, ptr, length, width || 0, height || 0);
      } finally {
        if (ptr) _free(ptr);
      }
    },
  },

  solweb_canvas_width__deps: ['$SolWeb'],
  solweb_canvas_width: function() { SolWeb.init(); return SolWeb.canvas.width; },
  solweb_canvas_height__deps: ['$SolWeb'],
  solweb_canvas_height: function() { SolWeb.init(); return SolWeb.canvas.height; },
  solweb_device_pixel_ratio: function() { return window.devicePixelRatio || 1; },
  solweb_page_visible: function() {
    return typeof document !== 'undefined' && document.visibilityState === 'hidden' ? 0 : 1;
  },

  solweb_area_begin__deps: ['$SolWeb'],
  solweb_area_begin: function(x, y, w, h, r, g, b) {
    SolWeb.init();
    var ctx = SolWeb.ctx;
    ctx.save();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    ctx.globalCompositeOperation = 'source-over';
    ctx.imageSmoothingEnabled = true;
    ctx.imageSmoothingQuality = 'high';
    ctx.beginPath();
    ctx.rect(x, y, w, h);
    ctx.clip();
    ctx.fillStyle = 'rgb(' + SolWeb.byte(r) + ',' + SolWeb.byte(g) + ',' + SolWeb.byte(b) + ')';
    ctx.fillRect(x, y, w, h);
  },

  solweb_area_end__deps: ['$SolWeb'],
  solweb_area_end: function() {
    SolWeb.ctx.restore();
    SolWeb.font = '';  // the context's font went back with the rest of its state
  },

  solweb_fill_rect__deps: ['$SolWeb'],
  solweb_fill_rect: function(x, y, w, h, r, g, b, a) {
    var ctx = SolWeb.ctx;
    ctx.globalAlpha = Math.max(0, Math.min(1, a));
    ctx.fillStyle = 'rgb(' + SolWeb.byte(r) + ',' + SolWeb.byte(g) + ',' + SolWeb.byte(b) + ')';
    ctx.fillRect(x, y, w, h);
  },

  solweb_draw_image__deps: ['$SolWeb'],
  solweb_draw_image: function(id, sx, sy, sw, sh, x, y, w, h, r, g, b, a) {
    var texture = SolWeb.textures.get(id);
    var image = texture && (texture.image || (texture.entry && texture.entry.image));
    if (!image) return;
    var ctx = SolWeb.ctx;
    ctx.globalAlpha = Math.max(0, Math.min(1, a));
    var R = SolWeb.byte(r), G = SolWeb.byte(g), B = SolWeb.byte(b);
    if (R === 255 && G === 255 && B === 255) {
      ctx.drawImage(image, sx, sy, sw, sh, x, y, w, h);
    } else {
      var copy = SolWeb.tinted(id, image, sx, sy, sw, sh, R, G, B);
      ctx.drawImage(copy, 0, 0, copy.width, copy.height, x, y, w, h);
    }
  },

  solweb_draw_text__deps: ['$SolWeb'],
  solweb_draw_text: function(textPtr, pixels, bold, fit, align, x, y, w, h, r, g, b, a) {
    if (pixels < 1) return;
    var ctx = SolWeb.ctx;
    var text = UTF8ToString(textPtr);
    var setFont = function(size) {
      var font = (bold ? 'bold ' : '') + size + 'px "DejaVu Sans Game", "DejaVu Sans", sans-serif';
      if (SolWeb.font !== font) {
        ctx.font = font;
        SolWeb.font = font;
      }
    };
    setFont(pixels);
    if (fit && w > 0) {
      // Too wide for its box: drawn at the size that fits.
      var wide = ctx.measureText(text).width;
      if (wide > w) {
        pixels = Math.max(1, Math.floor(pixels * w / wide));
        setFont(pixels);
      }
    }
    ctx.globalAlpha = Math.max(0, Math.min(1, a));
    ctx.fillStyle = 'rgb(' + SolWeb.byte(r) + ',' + SolWeb.byte(g) + ',' + SolWeb.byte(b) + ')';
    ctx.textAlign = align === 0 ? 'left' : align === 2 ? 'right' : 'center';
    ctx.textBaseline = 'alphabetic';
    var tx = align === 0 ? x : align === 2 ? x + w : x + w / 2;
    // The line's box (ascent 0.928 em, descent 0.236 em in DejaVu Sans) centred in the rect.
    ctx.fillText(text, tx, y + h / 2 + pixels * 0.346);
  },

  solweb_texture_from_file__deps: ['$SolWeb'],
  solweb_texture_from_file: function(pathPtr) {
    SolWeb.init();
    var id = SolWeb.nextTexture++;
    SolWeb.textures.set(id, {entry: SolWeb.picture(UTF8ToString(pathPtr))});
    return id;
  },

  solweb_texture_from_rgba__deps: ['$SolWeb'],
  solweb_texture_from_rgba: function(ptr, width, height) {
    var copy = SolWeb.surface(width, height);
    var pixels = new ImageData(new Uint8ClampedArray(HEAPU8.slice(ptr, ptr + width * height * 4).buffer), width, height);
    copy.getContext('2d').putImageData(pixels, 0, 0);
    var id = SolWeb.nextTexture++;
    SolWeb.textures.set(id, {image: copy});
    return id;
  },

  solweb_texture_free__deps: ['$SolWeb'],
  solweb_texture_free: function(id) {
    SolWeb.textures.delete(id);
    var prefix = id + ':';
    Array.from(SolWeb.tints.keys()).forEach(function(k) { if (k.startsWith(prefix)) SolWeb.tints.delete(k); });
  },

  solweb_texture_ready__deps: ['$SolWeb'],
  solweb_texture_ready: function(id) {
    var texture = SolWeb.textures.get(id);
    if (!texture || texture.image) return 1;
    SolWeb.decode(texture.entry);
    return texture.entry.done ? 1 : 0;
  },
  solweb_fonts_pending__deps: ['$SolWeb'],
  solweb_fonts_pending: function() { SolWeb.init(); return SolWeb.fontsPending; },
  solweb_assets_generation__deps: ['$SolWeb'],
  solweb_assets_generation: function() { return SolWeb.generation; },

  solweb_audio_play__deps: ['$SolWeb'],
  solweb_audio_play: function(pathPtr) {
    if (!SolWeb.audio) return;  // no touch yet: the browser keeps the page silent
    var clip = SolWeb.clips.get(UTF8ToString(pathPtr));
    if (!clip) return;
    if (clip instanceof Promise) {
      var asked = performance.now();
      clip.then(function(buffer) { if (performance.now() - asked < 250) SolWeb.start(buffer); });
    } else {
      SolWeb.start(clip);
    }
  },

  solweb_log: function(linePtr) { console.log(UTF8ToString(linePtr)); },

  solweb_open_url: function(urlPtr) {
    try {
      window.open(UTF8ToString(urlPtr), '_blank', 'noopener,noreferrer');
      return 1;
    } catch (e) {
      return 0;
    }
  },

  solweb_http_send__deps: ['$SolWeb', 'malloc', 'free'],
  solweb_http_send: function(id, urlPtr, headersPtr, timeoutMs, maxBytes) {
    var url = UTF8ToString(urlPtr);
    var lines = UTF8ToString(headersPtr).split('\n');
    var headers = new Headers();
    for (var i = 0; i + 1 < lines.length; i += 2) headers.append(lines[i], lines[i + 1]);
    var controller = new AbortController();
    var job = {controller: controller, cancelled: false, timedOut: false};
    job.timer = setTimeout(function() { job.timedOut = true; controller.abort(); }, timeoutMs);
    SolWeb.http.set(id, job);
    var text = function(s) { return new TextEncoder().encode(s); };
    var finish = function(status, networkError, bytes) {
      clearTimeout(job.timer);
      SolWeb.http.delete(id);
      if (!job.cancelled) SolWeb.deliver(id, status, networkError, bytes);
    };
    // The answer's bytes go to the game as they came: a picture is decoded only when the
    // game, having read its header, asks for it (solweb_http_decode).
    fetch(url, {headers: headers, signal: controller.signal, credentials: 'omit'})
      .then(function(response) {
        var declared = Number(response.headers.get('content-length') || 0);
        if (declared > maxBytes) throw new RangeError('more than ' + maxBytes + ' bytes');
        return response.arrayBuffer().then(function(body) {
          var bytes = new Uint8Array(body);
          if (bytes.length > maxBytes) throw new RangeError('more than ' + maxBytes + ' bytes');
          finish(response.status, 0, bytes);
        });
      })
      .catch(function(e) {
        var why = job.timedOut ? 'Timed out after ' + Math.round(timeoutMs / 1000) + ' s: ' + url
                : e instanceof RangeError ? 'The answer from ' + url + ' is too large (' + e.message + ')'
                : 'No answer from ' + url + ' (' + (e && e.message ? e.message : e) + ')';
        finish(0, 1, text(why));
      });
  },

  solweb_http_decode__deps: ['$SolWeb', 'malloc', 'free'],
  solweb_http_decode: function(id, bytesPtr, length, typePtr) {
    var bytes = HEAPU8.slice(bytesPtr, bytesPtr + length);
    createImageBitmap(new Blob([bytes], {type: UTF8ToString(typePtr)})).then(function(image) {
      var copy = SolWeb.surface(image.width, image.height);
      var c = copy.getContext('2d');
      c.drawImage(image, 0, 0);
      image.close();
      var pixels = c.getImageData(0, 0, copy.width, copy.height).data;
      SolWeb.deliver(id, 0, 0, new Uint8Array(pixels.buffer), copy.width, copy.height);
    }, function() {
      SolWeb.deliver(id, 0, 0, null, 0, 0);  // the game says it could not be decoded
    });
  },

  solweb_http_abort__deps: ['$SolWeb'],
  solweb_http_abort: function(id) {
    var job = SolWeb.http.get(id);
    if (!job) return;
    job.cancelled = true;
    clearTimeout(job.timer);
    job.controller.abort();
    SolWeb.http.delete(id);
  },

  // The kept documents, one localStorage item each under "solitaire/": an item is replaced
  // whole, so a closed tab leaves the old value or the new one. A browser that refuses the
  // storage (private mode, a full quota) keeps nothing, and the game says so.
  solweb_storage_read__deps: ['malloc'],
  solweb_storage_read: function(namePtr) {
    var value = null;
    try { value = window.localStorage.getItem('solitaire/' + UTF8ToString(namePtr)); } catch (e) {}
    if (value === null) return 0;
    var size = lengthBytesUTF8(value) + 1;
    var ptr = _malloc(size);
    stringToUTF8(value, ptr, size);
    return ptr;
  },

  solweb_storage_write: function(namePtr, textPtr) {
    try {
      window.localStorage.setItem('solitaire/' + UTF8ToString(namePtr), UTF8ToString(textPtr));
      return 1;
    } catch (e) {
      return 0;
    }
  },

  solweb_storage_remove: function(namePtr) {
    try { window.localStorage.removeItem('solitaire/' + UTF8ToString(namePtr)); } catch (e) {}
  },

  solweb_files_arriving__deps: ['$SolWeb'],
  solweb_files_arriving: function() {
    if (!SolWeb.laterPending()) return 0;
    // (Said once: a screen that waits asks every frame.) A player who asks for a table after a
    // failed try does not wait out the pause before the next one.
    var later = SolWeb.later;
    if (!later.wanted) {
      later.wanted = true;
      SolWeb.laterSaid('wanted');
      if (later.state === 'failed') {
        clearTimeout(later.timer);
        later.timer = 0;
      }
    }
    SolWeb.fetchLater();
    return 1;
  },

  solweb_notify__deps: ['$SolWeb'],
  solweb_notify: function(eventPtr, detailPtr) {
    var event = UTF8ToString(eventPtr), detail = UTF8ToString(detailPtr);
    if (Module['onGameEvent']) Module['onGameEvent'](event, detail);
    else if (event !== 'scene') console.error(detail);
    // Once the first screen is up, the rest of the game's files come.
    if (event === 'scene') SolWeb.fetchLater();
  },
});
