// Runs one of the programs (a WebAssembly module built with Asyncify) on a canvas: presents the
// frames it hands over, turns keyboard events into PC key codes, and reports its end.
"use strict";

// Code page 437 characters 128 to 255, for typed characters beyond ASCII.
const CP437_HIGH = "\u00c7\u00fc\u00e9\u00e2\u00e4\u00e0\u00e5\u00e7\u00ea\u00eb\u00e8\u00ef\u00ee\u00ec\u00c4\u00c5\u00c9\u00e6\u00c6\u00f4\u00f6\u00f2\u00fb\u00f9\u00ff\u00d6\u00dc\u00a2\u00a3\u00a5\u20a7\u0192\u00e1\u00ed\u00f3\u00fa\u00f1\u00d1\u00aa\u00ba\u00bf\u2310\u00ac\u00bd\u00bc\u00a1\u00ab\u00bb\u2591\u2592\u2593\u2502\u2524\u2561\u2562\u2556\u2555\u2563\u2551\u2557\u255d\u255c\u255b\u2510\u2514\u2534\u252c\u251c\u2500\u253c\u255e\u255f\u255a\u2554\u2569\u2566\u2560\u2550\u256c\u2567\u2568\u2564\u2565\u2559\u2558\u2552\u2553\u256b\u256a\u2518\u250c\u2588\u2584\u258c\u2590\u2580\u03b1\u00df\u0393\u03c0\u03a3\u03c3\u00b5\u03c4\u03a6\u0398\u03a9\u03b4\u221e\u03c6\u03b5\u2229\u2261\u00b1\u2265\u2264\u2320\u2321\u00f7\u2248\u00b0\u2219\u00b7\u221a\u207f\u00b2\u25a0\u00a0";

// Extended keys: the PC scan code that follows the 0.
const EXTENDED = {
  ArrowUp: 72, ArrowDown: 80, ArrowLeft: 75, ArrowRight: 77, Home: 71, End: 79,
  PageUp: 73, PageDown: 81, Insert: 82, Delete: 83,
  F1: 59, F2: 60, F3: 61, F4: 62, F5: 63, F6: 64, F7: 65, F8: 66, F9: 67, F10: 68,
  F11: 133, F12: 134,
};
// Keys with a character code of their own: [code, scan].
const CONTROL = { Enter: [13, 28], Backspace: [8, 14], Escape: [27, 1], Tab: [9, 15] };

// The PC key (code | scan << 8) for a keydown event, or -1 when it has none.
function pcKeyOf(event) {
  if (event.key in EXTENDED) return EXTENDED[event.key] << 8;
  if (event.key in CONTROL) return CONTROL[event.key][0] | (CONTROL[event.key][1] << 8);
  const ctrlOnly = event.ctrlKey && !event.altKey && !event.metaKey;
  if (ctrlOnly && /^[a-zA-Z]$/.test(event.key)) {
    return event.key.toUpperCase().charCodeAt(0) - 64;  // Ctrl-A .. Ctrl-Z: 1 .. 26, Ctrl-C 3
  }
  if (event.metaKey || (event.ctrlKey !== event.altKey)) return -1;  // AltGr gives both
  if ([...event.key].length !== 1) return -1;
  const c = event.key.codePointAt(0);
  if (c >= 32 && c < 127) return c;
  const high = CP437_HIGH.indexOf(event.key);
  return high >= 0 ? 128 + high : -1;
}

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
    this.frames = 0;
    this.startTime = performance.now();
    this.firstFrameMs = null;
    this.onKeyDown = (event) => this.keyDown(event);
    document.addEventListener("keydown", this.onKeyDown);
  }

  keyDown(event) {
    if (this.stopped) return;
    const key = pcKeyOf(event);
    if (key < 0) return;
    event.preventDefault();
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
      takeKey: () => (this.keys.length && !this.stopped ? this.keys.shift() : -1),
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
      snapshot: (name) => {
        this.snapshots[name] = this.context.getImageData(0, 0, this.canvas.width,
                                                         this.canvas.height);
      },
    };
  }

  present(heap, pointer, width, height, border) {
    if (this.stopped) return;
    if (!this.image || this.image.width !== width || this.image.height !== height) {
      this.canvas.width = width;
      this.canvas.height = height;
      this.image = this.context.createImageData(width, height);
      // The 640 x 200 screen is shown at 4:3, its rows doubled.
      this.canvas.style.aspectRatio = height === 200 ? "640 / 400" : width + " / " + height;
    }
    const source = heap.subarray(pointer >> 2, (pointer >> 2) + width * height);
    const target = this.image.data;
    for (let i = 0, j = 0; i < source.length; ++i, j += 4) {
      const rgb = source[i];
      target[j] = rgb >>> 16;
      target[j + 1] = (rgb >>> 8) & 255;
      target[j + 2] = rgb & 255;
      target[j + 3] = 255;
    }
    this.context.putImageData(this.image, 0, 0);
    const b = border >>> 0;
    this.canvas.parentElement.style.backgroundColor =
        "rgb(" + (b >>> 16) + "," + ((b >>> 8) & 255) + "," + (b & 255) + ")";
    this.frames++;
    if (this.firstFrameMs === null) this.firstFrameMs = performance.now() - this.startTime;
  }

  async start(factory, args) {
    this.module = await factory({
      arguments: args || [],
      pc: this.hostInterface(),
      print: (text) => console.log(this.name + ": " + text),
      printErr: (text) => { this.errors.push(text); console.warn(this.name + ": " + text); },
      onExit: (code) => this.end(code),
    });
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
