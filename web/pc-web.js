// Runs one of the programs in a Web Worker (web/pc-worker.js, which documents the protocol)
// and shows it on a canvas: draws the pictures it hands over at the page's animation frames,
// turns keyboard events into PC keys through the page's own module (pc-page.js: the key table
// of every front end, and the 4:3 stretch) and puts them into the worker's key ring, and
// reports the program's end. The page's main thread so stays idle while a program waits and
// while it computes.
"use strict";

// The modifier bits that the key table (PcKeyOf) takes.
function modifiersOf(event) {
  return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
      (event.metaKey ? 8 : 0) | (event.getModifierState("AltGraph") ? 16 : 0);
}

// Keys typed on one of the page's controls (a button, the 4:3 switch) are the control's: so
// Tab and Enter work there as everywhere; the program takes the others.
function onPageControl(event) {
  const t = event.target;
  return t instanceof Element && t.closest("button, input, select, textarea, a[href]") !== null;
}

// The PC key (code | scan << 8) for a keydown event (its code, key text and modifiers), from
// the key table of the page's module, or -1 when the PC has none.
function pcKeyOf(module, code, key, modifiers) {
  // The event's code and key text go into the module's buffer, each at most 63 bytes.
  const buffer = module._PcKeyEventBuffer();
  const encoder = new TextEncoder();
  [code || "", key || ""].forEach((text, half) => {
    const bytes = encoder.encode(text).subarray(0, 63);
    module.HEAPU8.set(bytes, buffer + half * 64);
    module.HEAPU8[buffer + half * 64 + bytes.length] = 0;
  });
  return module._PcKeyOf(modifiers);
}

// Loads the script `src`, which defines the global `name`, and returns that value.
function loadScript(src, name) {
  return new Promise((resolve, reject) => {
    const script = document.createElement("script");
    script.src = src;
    script.onload = () => {
      const value = window[name];
      window[name] = undefined;
      script.remove();
      resolve(value);
    };
    script.onerror = () => reject(new Error("cannot load " + src));
    document.head.appendChild(script);
  });
}

// The page's module, loaded once.
let pageModule = null;
function loadPageModule() {
  if (!pageModule) pageModule = loadScript("pc-page.js", "PcPage").then((factory) => factory({}));
  return pageModule;
}

// A program's worker blocks on shared memory, which a browser gives only to a page that is
// cross-origin isolated: served with the headers below (web/serve.mjs sends them), not opened
// from a file.
function haveSharedMemory() {
  return typeof SharedArrayBuffer === "function" && window.crossOriginIsolated === true;
}
const NO_SHARED_MEMORY = "this page needs shared memory (SharedArrayBuffer), which the browser " +
    "gives only to a page served with the headers \u201cCross-Origin-Opener-Policy: " +
    "same-origin\u201d and \u201cCross-Origin-Embedder-Policy: require-corp\u201d; serve it " +
    "with tools/web.sh or node web/serve.mjs (opened from a file, it cannot run the programs)";

// The rows of a picture as shown: the 640 x 200 screen has its rows doubled.
function rowRepeat(height) {
  return height === 200 ? 2 : 1;
}

function union(a, b) {
  const x = Math.min(a.x, b.x);
  const y = Math.min(a.y, b.y);
  return { x, y, w: Math.max(a.x + a.w, b.x + b.w) - x, h: Math.max(a.y + a.h, b.y + b.h) - y };
}

// The most rectangles drawn one by one at an animation frame; beyond them, the rectangle
// around them all.
const MAX_DIRTY = 64;

class PcSession {
  // `layout` names the elements around the canvas: `frame` (around it), and `below`, the
  // elements under it that must stay in sight with it (the status line, the buttons).
  constructor(name, canvas, layout, onEnd) {
    this.name = name;
    this.canvas = canvas;
    this.context = canvas.getContext("2d");
    this.layout = layout;
    this.onEnd = onEnd;
    const P = PcProtocol;
    this.control = new Int32Array(new SharedArrayBuffer(4 * P.CONTROL_WORDS));
    this.worker = null;
    this.running = false;   // the program runs (its worker lives)
    this.disposed = false;  // replaced: nothing of it reaches the page any more
    this.errors = [];
    this.recordedKeys = "";  // the session's keys as a key script (the page's "Save keys")
    this.onStatus = null;    // shows the line under the canvas
    this.onNote = null;      // tells what became of a saved screen
    this.savedScreens = 0;   // the screens saved so far (Ctrl+Alt+S)
    this.onPaused = null;    // shows the pause ("NAME - paused"; "" once the program goes on)
    this.onText = null;      // shows the screen's text (for the page's live region)
    this.onFile = null;      // takes a file of the run: (path, bytes)
    this.paused = false;
    this.onRun = null;       // the run panel: takes the messages "run" and "samples"
    this.runs = true;        // false: the worker sends no samples (the run panel is off)
    // The pictures of the key script's snapshots, by the snapshot's name.
    this.snapshots = {};
    // The picture as the program handed it over (native pixels), the rectangles of it not drawn
    // yet (null: nothing arrived since the last animation frame), and the frame messages
    // received.
    this.picture = null;
    this.dirty = null;
    this.received = 0;
    this.drawRequested = false;
    this.frames = 0;  // animation frames that drew a picture
    this.startTime = performance.now();
    this.firstFrameMs = null;
    this.aspect = false;  // the 4:3 view
    this.keys = null;     // the page's module, once loaded
    this.keyEvents = [];  // keys typed before it was
    this.onKeyDown = (event) => this.keyDown(event);
    document.addEventListener("keydown", this.onKeyDown);
    this.onResize = () => this.refit();
    window.addEventListener("resize", this.onResize);
  }

  // The program sleeps until a key is typed, with nothing typed ahead and every picture it
  // handed over drawn.
  get waiting() {
    const c = this.control;
    const P = PcProtocol;
    return this.running && Atomics.load(c, P.WAITING) === 1 && this.keysWaiting === 0 &&
        Atomics.load(c, P.DRAWN) === Atomics.load(c, P.POSTED);
  }

  // Keys typed that the program has not taken yet.
  get keysWaiting() {
    const c = this.control;
    return this.keyEvents.length +
        Atomics.load(c, PcProtocol.KEY_WRITE) - Atomics.load(c, PcProtocol.KEY_READ);
  }

  keyDown(event) {
    if (!this.running) return;
    // Ctrl+Alt+S saves the screen, as in the window and the terminal: the picture at its native
    // grid as PROGRAM-001.png, -002, ... among the page's downloads. It is no key of the
    // program's.
    if (event.ctrlKey && event.altKey && !event.shiftKey && event.code === "KeyS") {
      event.preventDefault();
      if (!event.repeat) this.saveScreen();
      return;
    }
    if (event.defaultPrevented || onPageControl(event)) return;
    // A number typed into a field of the page (the run panel's) stays there.
    const target = event.target;
    if (target instanceof HTMLInputElement && target.type !== "checkbox") return;
    const modifiers = modifiersOf(event);
    if (!this.keys) {
      // The key table turns it into the PC's key once the page's module is there.
      this.keyEvents.push({ code: event.code, key: event.key, modifiers });
      return;
    }
    const key = pcKeyOf(this.keys, event.code, event.key, modifiers);
    if (key < 0) return;
    event.preventDefault();
    this.type(key);
  }

  // Puts a PC key into the worker's ring and wakes the program if it sleeps for one.
  type(key) {
    const c = this.control;
    const P = PcProtocol;
    const write = Atomics.load(c, P.KEY_WRITE);
    if (write - Atomics.load(c, P.KEY_READ) >= P.RING_SIZE) return;  // full: dropped
    Atomics.store(c, P.RING + write % P.RING_SIZE, key);
    Atomics.store(c, P.KEY_WRITE, write + 1);
    Atomics.notify(c, P.KEY_WRITE);
  }

  // Starts a capture of the program's frames into an animated GIF, or ends the running one,
  // whose file then arrives through onFile as "/capture.gif": in the ring, in the order of the
  // keys typed around it.
  toggleCapture() {
    this.type(PcProtocol.CAPTURE_KEY);
  }

  start(args) {
    this.running = true;
    this.worker = new Worker("pc-worker.js");
    this.worker.onmessage = (event) => this.message(event.data);
    this.worker.onerror = (event) => {
      event.preventDefault();
      this.fail(event.message || "the program's worker failed");
    };
    this.worker.postMessage({ type: "start", program: this.name, args: args || [],
                              control: this.control.buffer, runs: this.runs });
    loadPageModule().then((module) => {
      if (this.disposed) return;
      this.keys = module;
      for (const e of this.keyEvents.splice(0)) {
        const key = pcKeyOf(module, e.code, e.key, e.modifiers);
        if (key >= 0 && this.running) this.type(key);
      }
      if (this.aspect) this.refit();
    }, (error) => this.fail(error.message));
  }

  message(m) {
    if (this.disposed) return;
    switch (m.type) {
      case "frame":
        if (m.samples && this.onRun) this.onRun({ type: "samples", ...m.samples });
        this.receive(m);
        break;
      case "status": if (this.onStatus) this.onStatus(m.text); break;
      case "keys": this.recordedKeys += m.piece; break;
      case "paused":
        this.paused = m.text !== "";
        if (this.onPaused) this.onPaused(m.text);
        break;
      case "text": if (this.onText) this.onText(m.text); break;
      case "file": if (this.onFile) this.onFile(m.path, m.bytes); break;
      case "snapshot":
        if (this.picture) {
          this.snapshots[m.name] = new ImageData(new Uint8ClampedArray(this.picture.data),
                                                 this.picture.width, this.picture.height);
        }
        break;
      case "run":
      case "samples":
        if (this.onRun) this.onRun(m);
        break;
      case "print": console.log(this.name + ": " + m.text); break;
      case "error":
        this.errors.push(m.text);
        console.warn(this.name + ": " + m.text);
        break;
      case "end": this.end(m.code, this.errors.join("\n")); break;
      case "failed": this.fail(m.text); break;
      default: break;  // a kind this page does not know
    }
  }

  // A changed part of the picture: kept, and drawn at the next animation frame.
  receive(m) {
    if (!this.picture || this.picture.width !== m.width || this.picture.height !== m.height) {
      this.picture = new ImageData(m.width, m.height);
      this.dirty = [];
    }
    const source = new Uint8ClampedArray(m.pixels);
    const target = this.picture.data;
    let at = 0;
    for (let i = 0; i < m.rects.length; i += 4) {
      const [x, y, w, h] = m.rects.slice(i, i + 4);
      for (let row = 0; row < h; ++row, at += w * 4) {
        target.set(source.subarray(at, at + w * 4), ((y + row) * m.width + x) * 4);
      }
      this.addDirty({ x, y, w, h });
    }
    const b = m.border;
    if (b !== this.border) {  // a style set at every frame would cost a style pass at each
      this.border = b;
      this.layout.frame.style.backgroundColor =
          "rgb(" + (b >>> 16) + "," + ((b >>> 8) & 255) + "," + (b & 255) + ")";
    }
    this.received++;
    if (!this.drawRequested) {
      this.drawRequested = true;
      requestAnimationFrame(() => this.animationFrame());
    }
  }

  // Notes `r` as to be drawn.
  addDirty(r) {
    if (!this.dirty) this.dirty = [];
    if (this.dirty.length < MAX_DIRTY) {
      this.dirty.push(r);
    } else {
      this.dirty = [this.dirty.reduce(union, r)];
    }
  }

  // Draws what arrived and tells the worker, whose clock waits for it.
  animationFrame() {
    this.drawRequested = false;
    if (this.disposed) return;
    if (this.dirty) {
      this.draw(false);
      this.frames++;
      if (this.firstFrameMs === null) this.firstFrameMs = performance.now() - this.startTime;
    }
    Atomics.store(this.control, PcProtocol.DRAWN, this.received);
    Atomics.notify(this.control, PcProtocol.DRAWN);
  }

  // The largest whole zoom, in device pixels, at which a picture shown as `width` x `height`
  // lies in the window together with the frame around it and the elements below it (the
  // status line and the buttons), so that every native pixel covers the same whole number of
  // device pixels; at least 1, below which the page scrolls.
  fitZoom(width, height) {
    const ratio = window.devicePixelRatio || 1;
    if (document.fullscreenElement === this.layout.frame) {
      // The canvas alone on the screen.
      const screen = this.layout.frame;
      return Math.max(1, Math.floor(Math.min(screen.clientWidth * ratio / width,
                                             screen.clientHeight * ratio / height) + 1e-6));
    }
    const root = document.documentElement;
    const canvas = this.canvas.getBoundingClientRect();
    const frame = this.layout.frame.getBoundingClientRect();
    const bottom = Math.max(...this.layout.below.map((e) => e.getBoundingClientRect().bottom));
    const bodyStyle = getComputedStyle(document.body);
    const left = canvas.left + window.scrollX;
    const right = frame.right - canvas.right + parseFloat(bodyStyle.marginRight);
    const top = canvas.top + window.scrollY;
    const below = bottom - canvas.bottom;
    const availWidth = (root.clientWidth - left - right) * ratio;
    const availHeight = (root.clientHeight - top - below) * ratio;
    // A hair of slack for the layout's rounding of fractional CSS pixels.
    return Math.max(1, Math.floor(Math.min(availWidth / width, availHeight / height) + 1e-6));
  }

  // Draws the picture: at its native grid, zoomed by the canvas's CSS size with sharp pixels,
  // only the part that changed (`whole` false); or at 4:3 (`aspect`) through the window's
  // stretch, as the window's --aspect 4:3 shows it.
  draw(whole) {
    if (!this.picture) return;
    const { width, height } = this.picture;
    const ratio = window.devicePixelRatio || 1;
    const stretch = this.aspect && height !== 480 && this.keys;
    // The zoom is fitted again where the layout may have changed (`whole`: a refit) or the
    // picture's size did; a frame of the same picture keeps it, so that drawing a frame reads
    // no layout.
    const fit = width + "x" + height + (stretch ? " stretched" : "");
    if (whole || this.fitted !== fit) {
      this.fitted = fit;
      this.zoom = this.fitZoom(width, stretch ? 480 : height * rowRepeat(height));
    }
    const zoom = this.zoom;
    const canvas = this.canvas;
    if (stretch) {
      const module = this.keys;
      module.HEAPU8.set(this.picture.data, module._PcPictureBuffer(width, height));
      const drawWidth = width * zoom;
      const drawHeight = 480 * zoom;
      const out = module._PcStretch(zoom);
      if (!this.stretched || this.stretched.width !== drawWidth ||
          this.stretched.height !== drawHeight) {
        this.stretched = new ImageData(drawWidth, drawHeight);
      }
      this.stretched.data.set(module.HEAPU8.subarray(out, out + drawWidth * drawHeight * 4));
      if (canvas.width !== drawWidth || canvas.height !== drawHeight) {
        canvas.width = drawWidth;
        canvas.height = drawHeight;
      }
      this.context.putImageData(this.stretched, 0, 0);
      this.sizeCanvas(drawWidth / ratio + "px", drawHeight / ratio + "px");
    } else {
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
        whole = true;
      }
      for (const d of whole ? [{ x: 0, y: 0, w: width, h: height }] : this.dirty || []) {
        this.context.putImageData(this.picture, 0, 0, d.x, d.y, d.w, d.h);
      }
      this.sizeCanvas(width * zoom / ratio + "px", height * rowRepeat(height) * zoom / ratio + "px");
    }
    this.dirty = null;
  }

  // The canvas's size on the page, set only when it changes.
  sizeCanvas(width, height) {
    const style = this.canvas.style;
    if (style.width !== width) style.width = width;
    if (style.height !== height) style.height = height;
  }

  // Ctrl+Alt+S: the picture shown as a PNG download; onNote tells what became of it.
  saveScreen() {
    if (!this.picture) return;
    const canvas = document.createElement("canvas");
    canvas.width = this.picture.width;
    canvas.height = this.picture.height;
    canvas.getContext("2d").putImageData(
        new ImageData(new Uint8ClampedArray(this.picture.data), this.picture.width,
                      this.picture.height), 0, 0);
    this.savedScreens += 1;
    const name = this.name + "-" + String(this.savedScreens).padStart(3, "0") + ".png";
    canvas.toBlob((blob) => {
      if (!blob) {
        if (this.onNote) this.onNote(name + ": the browser made no picture");
        return;
      }
      const link = document.createElement("a");
      link.href = URL.createObjectURL(blob);
      link.download = name;
      link.click();
      URL.revokeObjectURL(link.href);
      if (this.onNote) this.onNote("saved " + name);
    }, "image/png");
  }

  // The window changed its size, or the page its view or the lines below the canvas: the
  // picture is fitted again (also after the program's end, while it is shown).
  refit() {
    if (this.disposed || !this.picture) return;
    this.draw(true);
  }

  // Switches the 4:3 view on or off.
  setAspect(on) {
    this.aspect = on;
    this.refit();
  }

  end(code, errors) {
    if (!this.running) return;
    this.stop();
    this.onEnd(code, errors);
    this.refit();
  }

  fail(text) {
    if (!this.running) return;
    this.stop();
    this.onEnd(null, text);
    this.refit();
  }

  // Ends the program's worker; the picture stays, fitted to the window, until dispose().
  stop() {
    if (!this.running) return;
    this.running = false;
    // The program ends at its next contact with the page; the browser ends the worker too, but
    // only some time after it is asked, while a program runs.
    const c = this.control;
    Atomics.store(c, PcProtocol.STOP, 1);
    Atomics.notify(c, PcProtocol.KEY_WRITE);
    Atomics.notify(c, PcProtocol.DRAWN);
    if (this.worker) this.worker.terminate();
    document.removeEventListener("keydown", this.onKeyDown);
    this.keyEvents = [];
  }

  // The session is replaced: its worker ends and nothing of it reaches the page any more.
  dispose() {
    this.stop();
    this.disposed = true;
    window.removeEventListener("resize", this.onResize);
  }
}

window.PcWeb = { PcSession, loadPageModule, pcKeyOf, haveSharedMemory, NO_SHARED_MEMORY };
