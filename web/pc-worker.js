// Runs one program's module (NAME.js and NAME.wasm) in a dedicated worker of the page,
// synchronously: the program blocks in Atomics.wait where the PC waits for a key or for the
// page's next animation frame, so the page's main thread stays free and the program runs at
// the speed of its WebAssembly. The page ends a program by ending its worker.
//
// The protocol between the page (web/pc-web.js) and the worker:
//
//   Shared memory: one SharedArrayBuffer of Int32 words that the page creates, indices below.
//     KEY_WRITE   keys the page has put into the ring (a count; the page writes it)
//     KEY_READ    keys the worker has taken from it (a count; the worker writes it)
//     DRAWN       messages of type "frame" that the page has drawn (the page writes it)
//     POSTED      messages of type "frame" the worker has posted (the worker writes it)
//     WAITING     1 while the program sleeps until a key is typed (the worker writes it and
//                 notifies it, so that a watcher sleeps until it changes)
//     STOP        1 once the page has stopped the program (the page writes it, then notifies
//                 KEY_WRITE and DRAWN): the program ends at its next contact with the page,
//                 at once, rather than when the browser gets round to ending the worker
//     RING ...    RING_SIZE slots: key n is in slot RING + n % RING_SIZE, as code | scan << 8;
//                 or PAUSE_KEY, the Pause key; or CAPTURE_KEY: a capture starts, or the running
//                 one ends and its file comes as a message of type "file", "/capture.gif"
//   The page writes a key's slot, then adds 1 to KEY_WRITE and notifies KEY_WRITE; a full ring
//   (KEY_WRITE - KEY_READ == RING_SIZE) drops the key, as a full keyboard buffer does. The page
//   stores DRAWN and notifies it at the animation frame that drew a frame.
//
//   Page to worker (postMessage), once:
//     { type: "start", program: NAME, args: [...], control: SharedArrayBuffer, runs }
//         `runs` false: no messages "samples" (the run panel is off)
//   Worker to page (postMessage), in the program's order:
//     { type: "frame", rects, width, height, border, pixels }
//         the rectangles of the width x height picture that changed (`rects` holds x, y, w, h
//         for each; none: nothing changed, but the page answers it at its next animation frame
//         all the same), their RGBA pixels one rectangle after the other in `pixels` (an
//         ArrayBuffer, transferred); `border` the colour around the picture as 0xRRGGBB
//     { type: "status", text }       the line under the picture (a simulator's parameters)
//     { type: "keys", piece }        keys that entered the PC, as a key script
//     { type: "snapshot", name }     the script's snapshot: the picture as drawn so far
//     { type: "paused", text }       the program is paused ("NAME - paused"), or goes on ("")
//     { type: "text", text }         the screen's text, as lines ending in "\n", when it changed:
//                                    the text screen's, or the labels drawn on a graphics screen
//     { type: "file", path, bytes }  a file the run wrote: the export (--export) at the program's
//                                    end, a capture at its end; the bytes an ArrayBuffer,
//                                    transferred
//     { type: "print", text }        a line of standard output
//     { type: "error", text }        a line of standard error (a runtime error's message)
//     { type: "run", number, program, settings }
//         a simulator's run begins: its number in the session, and `settings` as
//         { sampleTime, timeRange, ampFactor, excitation, parameters: [{ name, value, unit }] }
//     { type: "samples", number, samples, settled }
//         the run's next samples as a Float64Array (transferred) of k, t, u, y for each, in
//         batches that travel before each picture; a long run thinned in the worker
//         (hosts/web/web_runs.h), each sample kept with its own k. `settled`: the program
//         has stopped computing for now (it waits), so the chart may show them at once; while
//         it computes they come a few times a second. Those handed over with a picture travel
//         in its message "frame" as its field `samples`, { number, samples, settled }, and
//         count as a message "samples" just before it: one message fewer for the run to post
//     { type: "end", code }          the program ended with exit code `code`
//     { type: "failed", text }       the module could not be loaded or started
//
//   A worker may instead compute one run of a simulator without drawing it and without running
//   the program (the run panel's finer-sampled comparison, workbench/program.cpp):
//     page to worker, once: { type: "compute", program: NAME, settings } (`settings` as in
//         the message "run", its parameters in the same order)
//     worker to page: { type: "computed", samples } as many times as needed (as "samples"),
//         then { type: "computed-end" }, or { type: "failed", text }
//   New kinds of message may be added; each side passes over the kinds it does not know.
"use strict";

// The page loads this file too, for these.
const PcProtocol = {
  KEY_WRITE: 0, KEY_READ: 1, DRAWN: 2, POSTED: 3, WAITING: 4, STOP: 5, RING: 16, RING_SIZE: 64,
  CONTROL_WORDS: 16 + 64, PAUSE_KEY: 0x10000, CAPTURE_KEY: 0x10001,
};
const { KEY_WRITE, KEY_READ, DRAWN, POSTED, WAITING, STOP, RING, RING_SIZE } = PcProtocol;

if (typeof importScripts === "function") {
  self.onmessage = (event) => {
    const message = event.data;
    if (!message) return;
    if (message.type === "compute") {
      self.onmessage = null;
      compute(message);
      return;
    }
    if (message.type !== "start") return;
    self.onmessage = null;
    start(message);
  };
  self.addEventListener("unhandledrejection", (event) => {
    // The runtime ends a program by throwing ExitStatus, after onExit has reported the end.
    if (event.reason && event.reason.name === "ExitStatus") {
      event.preventDefault();
      return;
    }
    event.preventDefault();
    self.postMessage({ type: "failed", text: String(event.reason && event.reason.message ||
                                                     event.reason) });
  });
}

function post(message, transfer) {
  self.postMessage(message, transfer || []);
}

// The module factory of the program named, loaded into this worker; null, with the message
// "failed" posted, for a name that is not a program's or a module that does not load.
function loadProgram(program) {
  if (!/^[a-z_]+$/.test(program)) {
    post({ type: "failed", text: "no such program" });
    return null;
  }
  try {
    importScripts(program + ".js");
  } catch (e) {
    post({ type: "failed", text: "cannot load " + program + ".js" });
    return null;
  }
  const factory = self.PcProgram;
  self.PcProgram = undefined;
  return factory;
}

function start({ program, args, control, runs }) {
  const factory = loadProgram(program);
  if (!factory) return;
  const ctl = new Int32Array(control);
  let posted = 0;
  let withPicture = null;  // the samples that go with the next picture
  const pc = {
    present(heap8, heap32, pointer, rectsPointer, count, width, height, border) {
      const rects = Array.from(heap32.subarray(rectsPointer >> 2, (rectsPointer >> 2) + count * 4));
      let bytes = 0;
      for (let i = 0; i < count; ++i) bytes += rects[i * 4 + 2] * rects[i * 4 + 3] * 4;
      const pixels = heap8.slice(pointer, pointer + bytes).buffer;
      const frame = { type: "frame", rects, width, height, border: border >>> 0, pixels };
      const transfer = [pixels];
      if (withPicture) {
        frame.samples = withPicture;
        transfer.push(withPicture.samples.buffer);
        withPicture = null;
      }
      post(frame, transfer);
      Atomics.store(ctl, POSTED, ++posted);
    },
    // Bit 0: a key waits; bit 1: the page has drawn every picture posted; bit 2: stopped.
    poll() {
      if (Atomics.load(ctl, STOP)) return 4;
      let waiting = 0;
      if (Atomics.load(ctl, KEY_WRITE) !== Atomics.load(ctl, KEY_READ)) waiting |= 1;
      if (Atomics.load(ctl, DRAWN) === posted) waiting |= 2;
      return waiting;
    },
    takeKey() {
      const read = Atomics.load(ctl, KEY_READ);
      if (Atomics.load(ctl, KEY_WRITE) === read) return -1;
      const key = Atomics.load(ctl, RING + read % RING_SIZE);
      Atomics.store(ctl, KEY_READ, read + 1);
      return key;
    },
    // Both return 1 when the page has stopped the program.
    waitKey() {
      Atomics.store(ctl, WAITING, 1);
      Atomics.notify(ctl, WAITING);
      for (;;) {
        const read = Atomics.load(ctl, KEY_READ);
        if (Atomics.load(ctl, STOP)) return 1;
        if (Atomics.load(ctl, KEY_WRITE) !== read) break;
        Atomics.wait(ctl, KEY_WRITE, read);
      }
      Atomics.store(ctl, WAITING, 0);
      Atomics.notify(ctl, WAITING);
      return 0;
    },
    awaitPage() {
      for (;;) {
        const drawn = Atomics.load(ctl, DRAWN);
        if (Atomics.load(ctl, STOP)) return 1;
        if (drawn === posted) return 0;
        Atomics.wait(ctl, DRAWN, drawn);
      }
    },
    showStatus: (text) => post({ type: "status", text }),
    recordKeys: (piece) => post({ type: "keys", piece }),
    snapshot: (name) => post({ type: "snapshot", name }),
    showPaused: (text) => post({ type: "paused", text }),
    showText: (text) => post({ type: "text", text }),
    fileWritten: (path, bytes) => post({ type: "file", path, bytes }, [bytes]),
    // The run panel's messages (hosts/web/web_runs.h).
    wantsRuns: runs !== false,
    beginRun(number, program, sampleTime, timeRange, ampFactor, excitation, values, names) {
      const parameters = values.map((value, i) => {
        const [name, unit] = names[i].split(" ");
        return { name, value, unit: unit || "" };
      });
      post({ type: "run", number, program,
             settings: { sampleTime, timeRange, ampFactor, excitation, parameters } });
    },
    // `picture`: a picture follows at once, whose message takes them along.
    samples(number, view, settled, picture) {
      const samples = view.slice();
      if (picture) {
        withPicture = { number, samples, settled };
      } else {
        post({ type: "samples", number, samples, settled }, [samples.buffer]);
      }
    },
  };
  factory({
    arguments: args || [],
    pc,
    print: (text) => post({ type: "print", text }),
    printErr: (text) => post({ type: "error", text }),
    onExit: (code) => post({ type: "end", code }),
  });
}

// One run of a simulator's loop computed without drawing, as the program's module computes it.
function compute({ program, settings }) {
  const factory = loadProgram(program);
  if (!factory) return;
  const request = Object.assign({}, settings, {
    samples(view) {
      const samples = view.slice();
      post({ type: "computed", samples }, [samples.buffer]);
    },
  });
  factory({
    noInitialRun: true,
    compute: request,
    print: () => {},
    printErr: (text) => post({ type: "error", text }),
  }).then((module) => {
    if (typeof module._PcComputeRun !== "function") {
      post({ type: "failed", text: program + " computes no runs" });
      return;
    }
    module._PcComputeRun();
    post({ type: "computed-end" });
  }, (error) => post({ type: "failed", text: String(error && error.message || error) }));
}
