// Runs one of the programs (a WebAssembly module built with Asyncify) on a canvas: presents the
// frames it hands over, turns keyboard events into PC key codes, and reports its end.
"use strict";

// The modifier bits that the program's key table (PcKeyOf) takes.
function modifiersOf(event) {
  return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
      (event.metaKey ? 8 : 0) | (event.getModifierState("AltGraph") ? 16 : 0);
}

// The PC key (code | scan << 8) for a keydown event, from the program's own key table, or -1
// when it has none (or the program is not ready yet).
function pcKeyOf(module, event) {
  if (!module || !module.ready) return -1;
  // The event's code and key text go into the program's buffer, each at most 63 bytes.
  const buffer = module._PcKeyEventBuffer();
  const encoder = new TextEncoder();
  [event.code || "", event.key || ""].forEach((text, half) => {
    const bytes = encoder.encode(text).subarray(0, 63);
    module.HEAPU8.set(bytes, buffer + half * 64);
    module.HEAPU8[buffer + half * 64 + bytes.length] = 0;
  });
  return module._PcKeyOf(modifiersOf(event));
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
    const key = pcKeyOf(this.moduleArg, event);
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
