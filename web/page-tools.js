// The tools of the page around the running program, as the window has them: "Save picture"
// (as Ctrl+Alt+S does, PcSession.saveScreen), "Record animation" (Ctrl+Alt+C), "Save run data"
// for the simulators, fullscreen (Alt+Enter), and the screen's text in a live region for
// screen readers.
//
// The page (index.html) attaches them once with attachPageTools(); they act on the session
// that runs at the time of the key or the click.
"use strict";

// The download names, PROGRAM-NNN.EXT as the window names its files: a count per program and
// kind of file, from 1 for every visit of the page.
const fileCounts = new Map();
function freshName(program, extension) {
  const key = program + "." + extension;
  const n = (fileCounts.get(key) || 0) + 1;
  fileCounts.set(key, n);
  return program + "-" + String(n).padStart(3, "0") + "." + extension;
}

// Offers `blob` as a download named `name`.
function download(blob, name) {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(blob);
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 0);
}

// The session's run data, as --export writes it for the same keys: the program runs again, in
// a worker of its own and headless, with the keys of the session, and hands over its export.
// Resolves to the file's bytes (an ArrayBuffer).
function runData(program, keys) {
  return new Promise((resolve, reject) => {
    const worker = new Worker("pc-worker.js");
    const control = new SharedArrayBuffer(4 * PcProtocol.CONTROL_WORDS);
    let bytes = null;
    const errors = [];
    worker.onmessage = (event) => {
      const m = event.data;
      if (m.type === "file") bytes = m.bytes;
      else if (m.type === "error") errors.push(m.text);
      else if (m.type === "failed") {
        worker.terminate();
        reject(new Error(m.text));
      } else if (m.type === "end") {
        worker.terminate();
        if (bytes) resolve(bytes);
        else reject(new Error(errors.join("; ") || "no run data"));
      }
    };
    worker.onerror = (event) => {
      event.preventDefault();
      worker.terminate();
      reject(new Error(event.message || "the worker failed"));
    };
    worker.postMessage({ type: "start", program, control,
                         args: ["--headless", "--keys", keys, "--export", "/run.csv"] });
  });
}

// The live region: one element per line of the screen's text, only the lines that changed
// replaced, so that a screen reader reads what is new.
function showScreenText(region, text) {
  const lines = text.split("\n");
  if (lines[lines.length - 1] === "") lines.pop();
  while (region.children.length > lines.length) region.lastChild.remove();
  lines.forEach((line, i) => {
    let element = region.children[i];
    if (!element) {
      element = document.createElement("div");
      region.appendChild(element);
    }
    if (element.textContent !== line) element.textContent = line;
  });
}

// The region's text as the .txt snapshot has it: every line with its line end.
function screenTextOf(region) {
  return [...region.children].map((e) => e.textContent + "\n").join("");
}

// `page`: session() the running session (or null), program() its name, simulator(name),
// note(text) shows a line of what a tool did, elements { savePicture, saveRun, fullscreen,
// frame, screenText, status, firstControl }.
function attachPageTools(page) {
  const e = page.elements;
  // Keeps the keyboard with the program after a click, as the other buttons do.
  const refocus = () => page.focusProgram();

  // The picture the program handed over last as a PNG (PcSession.saveScreen, Ctrl+Alt+S).
  function savePicture() {
    const session = page.session();
    if (session) session.saveScreen();
  }

  async function saveRunData() {
    const session = page.session();
    if (!session || !page.simulator(session.name)) return;
    const name = freshName(session.name, "csv");
    page.note("saving " + name + " \u2026");
    try {
      const bytes = await runData(session.name, session.recordedKeys);
      download(new Blob([bytes], { type: "text/csv" }), name);
      page.note("saved " + name);
    } catch (error) {
      page.note(name + ": " + error.message);
    }
  }

  // The capture of the session's frames: started and stopped in the worker, which hands over
  // the GIF at the stop or at the program's end.
  let captureName = null;
  function toggleCapture() {
    const session = page.session();
    if (!session || !session.running) return;
    if (captureName) {
      session.toggleCapture();
      page.note("finishing " + captureName + " \u2026");
      return;
    }
    captureName = freshName(session.name, "gif");
    const name = captureName;
    session.onFile = (path, bytes) => {
      if (path !== "/capture.gif") return;
      download(new Blob([bytes], { type: "image/gif" }), name);
      page.note("saved " + name);
      captureName = null;
      page.recording(false);
    };
    session.toggleCapture();
    page.note("capturing to " + name);
    page.recording(true);
  }
  // A new session has no capture running.
  function forgetCapture() {
    captureName = null;
    page.recording(false);
  }

  // The canvas alone, at the largest whole zoom of the screen; the keyboard locked to the page
  // where the browser offers it, so that Esc reaches the program (a held Esc leaves).
  async function toggleFullscreen() {
    if (document.fullscreenElement) {
      await document.exitFullscreen();
      return;
    }
    if (!page.session()) return;
    await e.frame.requestFullscreen({ navigationUI: "hide" });
    if (navigator.keyboard && navigator.keyboard.lock) {
      try {
        await navigator.keyboard.lock();
      } catch (error) {
        // Without the lock Esc leaves fullscreen, as it does everywhere.
      }
    }
  }
  document.addEventListener("fullscreenchange", () => {
    if (!document.fullscreenElement && navigator.keyboard && navigator.keyboard.unlock) {
      navigator.keyboard.unlock();
    }
    const session = page.session();
    if (session) session.refit();
  });

  e.savePicture.onclick = () => { refocus(); savePicture(); };
  e.saveRun.onclick = () => { refocus(); saveRunData(); };
  e.record.onclick = () => { refocus(); toggleCapture(); };
  e.fullscreen.onclick = () => { refocus(); toggleFullscreen(); };

  // The page's own keys come first, before the program sees a key.
  window.addEventListener("keydown", (event) => {
    const ctrlAlt = event.ctrlKey && event.altKey && !event.shiftKey && !event.metaKey;
    let action = null;
    if (ctrlAlt && event.code === "KeyC") action = toggleCapture;
    else if (ctrlAlt && event.code === "KeyB") action = () => e.firstControl.focus();
    else if (event.altKey && !event.ctrlKey && !event.metaKey && event.code === "Enter") {
      action = toggleFullscreen;
    }
    if (!action || !page.session()) return;
    event.preventDefault();
    event.stopPropagation();
    if (!event.repeat) action();
  }, true);

  return {
    // The session's messages for the tools.
    text(text) { showScreenText(e.screenText, text); },
    clearText() { showScreenText(e.screenText, ""); },
    forgetCapture,
    screenText: () => screenTextOf(e.screenText),
  };
}

window.PcTools = { attachPageTools };
