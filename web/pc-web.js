// Runs one of the programs (a WebAssembly module built with Asyncify) on a canvas: presents the
// frames it hands over, turns keyboard events into PC key codes, and reports its end.
"use strict";

// The modifier bits that the program's key table (PcKeyOf) takes.
function modifiersOf(event) {
  return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
      (event.metaKey ? 8 : 0) | (event.getModifierState("AltGraph") ? 16 : 0);
}

// The PC key (code | scan << 8) for a keydown event (its code, key text and modifiers), from
// the program's own key table, or -1 when it has none.
function pcKeyOf(module, code, key, modifiers) {
  // The event's code and key text go into the program's buffer, each at most 63 bytes.
  const buffer = module._PcKeyEventBuffer();
  const encoder = new TextEncoder();
  [code || "", key || ""].forEach((text, half) => {
    const bytes = encoder.encode(text).subarray(0, 63);
    module.HEAPU8.set(bytes, buffer + half * 64);
    module.HEAPU8[buffer + half * 64 + bytes.length] = 0;
  });
  return module._PcKeyOf(modifiers);
}

// Room that the page keeps beside and below the canvas (its frame, the status line, the
// legend's first lines), in CSS pixels; the page scrolls the frame to the top of the window.
const FRAME_MARGIN = 96;
const BELOW_CANVAS = 120;

// The runtime ends a program by throwing ExitStatus out of its last callback, after onExit has
// reported the end: that is the program's end, not an error of the page.
window.addEventListener("unhandledrejection", (event) => {
  if (event.reason && event.reason.name === "ExitStatus") event.preventDefault();
});
window.addEventListener("error", (event) => {
  if (event.error && event.error.name === "ExitStatus") event.preventDefault();
});

class PcSession {
  constructor(name, canvas, onEnd) {
    this.name = name;
    this.canvas = canvas;
    this.context = canvas.getContext("2d");
    this.onEnd = onEnd;
    // Typed keys on their way to the program, which takes them all whenever it runs: its own
    // type-ahead queue bounds them.
    this.keys = [];
    this.keyWaiter = null;
    // The canvas's pixels at each snapshot of the key script, by the snapshot's name.
    this.snapshots = {};
    this.waiting = false;
    this.stopped = false;
    this.errors = [];
    this.recordedKeys = "";  // the session's keys as a key script (the page's "Save keys")
    this.onStatus = null;    // shows a line under the canvas
    this.frames = 0;
    this.startTime = performance.now();
    this.firstFrameMs = null;
    this.onKeyDown = (event) => this.keyDown(event);
    document.addEventListener("keydown", this.onKeyDown);
    this.aspect = false;  // the 4:3 view
    this.shown = null;    // the size of the frame last shown
    this.onResize = () => this.refit();
    window.addEventListener("resize", this.onResize);
  }

  keyDown(event) {
    if (this.stopped) return;
    const module = this.moduleArg;
    let key = { code: event.code, key: event.key, modifiers: modifiersOf(event) };
    if (module && module.ready) {
      key = pcKeyOf(module, key.code, key.key, key.modifiers);
      if (key < 0) return;
      event.preventDefault();
    }
    // A key typed while the program loads waits as the event; the key table turns it into the
    // PC's key when the program takes it.
    this.keys.push(key);
    this.wake();
  }

  // Resumes a program sleeping for a key.
  wake() {
    if (this.keyWaiter) {
      const wake = this.keyWaiter;
      this.keyWaiter = null;
      wake();
    }
  }

  // The interface the program's host calls (Module.pc). The waits resolve to 1 once the
  // session is stopped, and the program then ends.
  hostInterface() {
    return {
      present: (heap, pixels, width, height, border) =>
          this.present(heap, pixels, width, height, border),
      takeKey: () => {
        while (this.keys.length && !this.stopped) {
          const k = this.keys.shift();
          const pc = typeof k === "number" ? k : pcKeyOf(this.moduleArg, k.code, k.key, k.modifiers);
          if (pc >= 0) return pc;
        }
        return -1;
      },
      waitKey: () => new Promise((resolve) => {
        if (this.keys.length || this.stopped) {
          resolve(this.stopped ? 1 : 0);
        } else {
          this.waiting = true;  // the program sleeps until the next key
          this.keyWaiter = () => { this.waiting = false; resolve(this.stopped ? 1 : 0); };
        }
      }),
      nextFrame: () => new Promise((resolve) => {
        if (this.stopped) resolve(1);
        else requestAnimationFrame(() => resolve(this.stopped ? 1 : 0));
      }),
      showStatus: (text) => { if (!this.stopped && this.onStatus) this.onStatus(text); },
      recordKeys: (piece) => { this.recordedKeys += piece; },
      snapshot: (name) => { this.snapshots[name] = this.nativeImage(); },
    };
  }

  present(heap, pointer, width, height, border) {
    if (this.stopped) return;
    this.shown = { width, height, pointer };
    this.heap = heap;
    const b = border >>> 0;
    this.canvas.parentElement.style.backgroundColor =
        "rgb(" + (b >>> 16) + "," + ((b >>> 8) & 255) + "," + (b & 255) + ")";
    this.draw();
    this.frames++;
    if (this.firstFrameMs === null) this.firstFrameMs = performance.now() - this.startTime;
  }

  // The whole zoom at which the 640 x 480 picture (the tallest screen) fits the window, in
  // device pixels, so that every native pixel covers the same whole number of them.
  zoom() {
    const ratio = window.devicePixelRatio || 1;
    const availWidth = (document.documentElement.clientWidth - FRAME_MARGIN) * ratio;
    const availHeight = (window.innerHeight - BELOW_CANVAS) * ratio;
    return Math.max(1, Math.floor(Math.min(availWidth / 640, availHeight / 480)));
  }

  // Draws the frame last shown: at its native grid, zoomed by the canvas's CSS size with sharp
  // pixels (the 640 x 200 screen with its rows doubled), or at 4:3 (`aspect`) through the
  // program's own stretch, as the window's --aspect 4:3 shows it.
  draw() {
    if (!this.shown) return;
    const { width, height, pointer } = this.shown;
    const ratio = window.devicePixelRatio || 1;
    const zoom = this.zoom();
    const module = this.moduleArg;
    // The program's memory, as it is now (it may have grown since the frame was handed over).
    const heap = (module && module.HEAPU32) || this.heap;
    let source;
    let drawWidth = width;
    let drawHeight = height;
    let cssWidth = width * zoom / ratio;
    let cssHeight = height * (height === 200 ? 2 : 1) * zoom / ratio;
    const stretched = this.aspect && height !== 480 && module && module.ready ?
        module._PcStretchedFrame(zoom) : 0;
    if (stretched) {
      drawWidth = width * zoom;
      drawHeight = 480 * zoom;
      cssWidth = drawWidth / ratio;
      cssHeight = drawHeight / ratio;
      source = module.HEAPU32.subarray(stretched >> 2, (stretched >> 2) + drawWidth * drawHeight);
    } else {
      source = heap.subarray(pointer >> 2, (pointer >> 2) + width * height);
    }
    if (!this.image || this.image.width !== drawWidth || this.image.height !== drawHeight) {
      this.canvas.width = drawWidth;
      this.canvas.height = drawHeight;
      this.image = this.context.createImageData(drawWidth, drawHeight);
    }
    const target = this.image.data;
    for (let i = 0, j = 0; i < source.length; ++i, j += 4) {
      const rgb = source[i];
      target[j] = rgb >>> 16;
      target[j + 1] = (rgb >>> 8) & 255;
      target[j + 2] = rgb & 255;
      target[j + 3] = 255;
    }
    this.context.putImageData(this.image, 0, 0);
    this.canvas.style.width = cssWidth + "px";
    this.canvas.style.height = cssHeight + "px";
  }

  // The frame last shown at its native grid, as snapshots keep it (the canvas may hold the 4:3
  // view).
  nativeImage() {
    const canvas = this.canvas;
    if (!this.shown || (canvas.width === this.shown.width && canvas.height === this.shown.height)) {
      return this.context.getImageData(0, 0, canvas.width, canvas.height);
    }
    const { width, height, pointer } = this.shown;
    const heap = (this.moduleArg && this.moduleArg.HEAPU32) || this.heap;
    const source = heap.subarray(pointer >> 2, (pointer >> 2) + width * height);
    const image = new ImageData(width, height);
    for (let i = 0, j = 0; i < source.length; ++i, j += 4) {
      image.data[j] = source[i] >>> 16;
      image.data[j + 1] = (source[i] >>> 8) & 255;
      image.data[j + 2] = source[i] & 255;
      image.data[j + 3] = 255;
    }
    return image;
  }

  // The window changed its size, or the page the view: the picture is fitted again.
  refit() {
    if (!this.stopped) this.draw();
  }

  // Switches the 4:3 view on or off.
  setAspect(on) {
    this.aspect = on;
    this.refit();
  }

  async start(factory, args) {
    // The object handed to the factory becomes the module; its key table can be asked once
    // the runtime is up, which is before the program's first wait for a key.
    this.moduleArg = {
      arguments: args || [],
      pc: this.hostInterface(),
      onRuntimeInitialized: () => { this.moduleArg.ready = true; },
      print: (text) => console.log(this.name + ": " + text),
      printErr: (text) => { this.errors.push(text); console.warn(this.name + ": " + text); },
      onExit: (code) => this.end(code),
    };
    this.module = await factory(this.moduleArg);
  }

  end(code) {
    if (this.stopped) return;
    this.stop();
    this.onEnd(code, this.errors.join("\n"));
  }

  // Stops the program for good: its next wait ends it, and nothing of it reaches the page.
  stop() {
    if (this.stopped) return;
    this.stopped = true;
    document.removeEventListener("keydown", this.onKeyDown);
    window.removeEventListener("resize", this.onResize);
    this.keys = [];
    this.wake();
  }
}

// Loads bin/NAME.js (which defines PcProgram) and returns its module factory.
function loadProgram(name) {
  return new Promise((resolve, reject) => {
    const script = document.createElement("script");
    script.src = name + ".js";
    script.onload = () => {
      const factory = window.PcProgram;
      window.PcProgram = undefined;
      script.remove();
      resolve(factory);
    };
    script.onerror = () => reject(new Error("cannot load " + name + ".js"));
    document.head.appendChild(script);
  });
}

window.PcWeb = { PcSession, loadProgram, pcKeyOf };
