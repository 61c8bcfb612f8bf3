// Browser test of the web page: runs programs in Debian's chromium (driven by playwright-core),
// types keys as a user would, and compares the canvas with the golden pictures of the same
// keys (tests/golden) or, for the test program, with the headless host's snapshots.
//   node browser-test.mjs WEB_DIR NATIVE_BIN_DIR     (PC_WEB_CASES=REGEX: only those cases)
import { execFileSync, spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { chromium } from "playwright-core";
import { PNG } from "pngjs";
import { serve } from "../serve.mjs";

const [webDir, nativeBin] = process.argv.slice(2);
if (!webDir || !nativeBin) {
  console.error("usage: node browser-test.mjs WEB_DIR NATIVE_BIN_DIR");
  process.exit(2);
}

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    const r = spawnSync("sh", ["-c", "command -v " + name], { encoding: "utf8" });
    if (r.status === 0 && r.stdout.trim()) return r.stdout.trim();
  }
  throw new Error("no chromium on PATH (set CHROMIUM)");
}

// The key-script language of the headless host, as key presses in the browser.
const NAMED = {
  Enter: "Enter", Esc: "Escape", Backspace: "Backspace", Tab: "Tab", "Ctrl-C": "Control+c",
  Up: "ArrowUp", Down: "ArrowDown", Left: "ArrowLeft", Right: "ArrowRight", Home: "Home",
  End: "End", PgUp: "PageUp", PgDn: "PageDown", Ins: "Insert", Del: "Delete",
};
for (let i = 1; i <= 12; ++i) NAMED["F" + i] = "F" + i;

// {Shift-F1}, {Alt-e}, {Ctrl-Left}: the key with its modifiers held.
function modifiedKey(name) {
  const parts = name.split("-");
  const key = parts.pop();
  const held = parts.map((m) => ({ Shift: "Shift", Ctrl: "Control", Alt: "Alt" })[m]);
  if (held.includes(undefined)) throw new Error("script item {" + name + "} has no browser form");
  return [...held, NAMED[key] || key].join("+");
}

function parseScript(script) {
  const steps = [];
  for (let i = 0; i < script.length;) {
    if (script[i] !== "{") {
      steps.push({ type: script[i++] });
      continue;
    }
    const close = script.indexOf("}", i);
    const name = script.slice(i + 1, close);
    i = close + 1;
    if (name.startsWith("snap:")) steps.push({ snap: name.slice(5) });
    else if (name in NAMED) steps.push({ press: NAMED[name] });
    else if (/^(Shift|Ctrl|Alt)-./.test(name)) steps.push({ press: modifiedKey(name) });
    else throw new Error("script item {" + name + "} has no browser form");
  }
  return steps;
}

function readPng(path) {
  const png = PNG.sync.read(readFileSync(path));
  return { width: png.width, height: png.height, data: png.data };
}

// The pixels of `canvas` against `expected`: their red, green and blue, or all four channels
// with `channels` 4.
function compare(canvas, expected, label, channels = 3) {
  if (canvas.width !== expected.width || canvas.height !== expected.height) {
    throw new Error(label + ": canvas " + canvas.width + "x" + canvas.height + ", snapshot " +
                    expected.width + "x" + expected.height);
  }
  let differing = 0;
  let first = null;
  for (let i = 0; i < canvas.width * canvas.height; ++i) {
    for (let c = 0; c < channels; ++c) {
      if (canvas.data[i * 4 + c] !== expected.data[i * 4 + c]) {
        differing++;
        if (!first) first = { x: i % canvas.width, y: Math.floor(i / canvas.width) };
        break;
      }
    }
  }
  if (differing) {
    throw new Error(label + ": " + differing + " pixels differ, first at " + JSON.stringify(first));
  }
}

async function canvasPixels(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById("canvas");
    const image = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height);
    return { width: canvas.width, height: canvas.height, data: Array.from(image.data) };
  });
}

// Waits until the program sleeps for a key with nothing typed ahead.
async function waitIdle(page) {
  await page.waitForFunction(() => window.pcSession && window.pcSession.waiting, null,
                             { timeout: 20000 });
}

// dac_ramp started with keys=ab (two of its three keys) and waiting again: its canvas checked
// against the headless snapshot after the same keys, which is returned.
async function openDacRampAfterTwoKeys(page, base) {
  const dir = mkdtempSync(join(tmpdir(), "pcweb-"));
  spawnSync(join(nativeBin, "dac_ramp"),
            ["--headless", "--keys", "ab{snap:" + join(dir, "restored.png") + "}c"]);
  await page.goto(base + "index.html?run=dac_ramp&keys=ab");
  await page.waitForFunction(() => window.pcSession && window.pcSession.frames > 0, null,
                             { timeout: 20000 });
  await waitIdle(page);
  const restored = readPng(join(dir, "restored.png"));
  compare(await canvasPixels(page), restored, "dac_ramp after keys=ab");
  return restored;
}

// A browser context that loads only file:, data: and blob: URLs: every other request is refused
// and its URL kept in `requests`, so that a saved page shows whether it needs the network.
async function localOnlyContext(browser, options = {}) {
  const context = await browser.newContext(options);
  const requests = [];
  await context.route("**/*", (route) => {
    const url = route.request().url();
    if (/^(file|data|blob):/.test(url)) return route.continue();
    requests.push(url);
    return route.abort();
  });
  return { context, requests };
}

async function startProgram(page, base, program) {
  // The page lists the eight programs; test-only programs start through the address.
  if (program === "console_probe") {
    await page.goto(base + "index.html?run=" + program);
  } else {
    await page.goto(base + "index.html");
    await page.click("#run-" + program);
  }
  await page.waitForFunction(() => window.pcSession && window.pcSession.frames > 0, null,
                             { timeout: 20000 });
}

// The bytes that `program --export` writes for `script` run headless.
function nativeExport(program, script) {
  const file = join(mkdtempSync(join(tmpdir(), "pcweb-")), "runs.csv");
  const native = spawnSync(join(nativeBin, program),
                           ["--headless", "--keys", script, "--export", file],
                           { encoding: "utf8", maxBuffer: 1 << 26 });
  if (native.status !== 0) throw new Error(program + " --export: " + native.stderr);
  return readFileSync(file);
}

// Runs `script` headless to get the snapshots, then types it in the browser and compares.
async function replayAgainstHeadless(page, base, program, script) {
  const dir = mkdtempSync(join(tmpdir(), "pcweb-"));
  const steps = parseScript(script);
  const scriptWithPaths = script.replace(/\{snap:([^}]*)\}/g, (_, f) => "{snap:" + join(dir, f) + "}");
  const headless = spawnSync(join(nativeBin, program),
                             ["--headless", "--keys", scriptWithPaths, "--final-snap",
                              join(dir, "final.png")], { encoding: "utf8" });
  await startProgram(page, base, program);
  for (const step of steps) {
    if (step.type !== undefined) await page.keyboard.type(step.type);
    else if (step.press) await page.keyboard.press(step.press);
    else {
      await waitIdle(page);
      compare(await canvasPixels(page), readPng(join(dir, step.snap)), program + " " + step.snap);
    }
  }
  if (headless.status === 124) return;  // the headless run waited for more keys at the end
  await page.waitForFunction(() => document.body.dataset.state === "ended", null,
                             { timeout: 20000 });
  const code = Number(await page.evaluate(() => document.body.dataset.exitCode));
  if (code !== headless.status) {
    throw new Error(program + ": exit code " + code + " in the browser, " + headless.status +
                    " headless");
  }
  compare(await canvasPixels(page), readPng(join(dir, "final.png")), program + " final screen");
}

// The golden cases (tests/golden/cases.txt) that a browser can type: every row without a
// {frames:N} hold. Text snapshots are passed over; the canvas has only pixels.
const goldenDir = join(dirname(fileURLToPath(import.meta.url)), "..", "..", "tests", "golden");

function goldenCases() {
  const cases = [];
  for (const line of readFileSync(join(goldenDir, "cases.txt"), "utf8").split("\n")) {
    const m = /^([A-Za-z0-9_]+)\s+(\S+)\s+(\d+)\s+(\S+)\s+(.*)$/.exec(line);
    if (!m) continue;
    const [, name, program, exit, final, keys] = m;
    if (keys.includes("{frames:")) continue;
    cases.push({ name, program, exitCode: Number(exit), final: final === "-" ? "" : final,
                 keys: keys === "-" ? "" : keys });
  }
  return cases;
}

async function replayGolden(page, base, c) {
  await startProgram(page, base, c.program);
  const golden = (snap) => join(goldenDir, c.name + "-" + snap);
  for (const step of parseScript(c.keys)) {
    if (step.type !== undefined) await page.keyboard.type(step.type);
    else if (step.press) await page.keyboard.press(step.press);
    else {
      await waitIdle(page);
      if (step.snap.endsWith(".png")) {
        compare(await canvasPixels(page), readPng(golden(step.snap)), c.name + " " + step.snap);
      }
    }
  }
  if (c.exitCode === 124) {  // the headless run waits for more keys at the end
    await waitIdle(page);
    if (c.final.endsWith(".png")) {
      compare(await canvasPixels(page), readPng(golden(c.final)), c.name + " " + c.final);
    }
    return;
  }
  await page.waitForFunction(() => document.body.dataset.state === "ended", null,
                             { timeout: 20000 });
  const code = Number(await page.evaluate(() => document.body.dataset.exitCode));
  if (code !== c.exitCode) {
    throw new Error(c.name + ": exit code " + code + " in the browser, " + c.exitCode +
                    " in the table");
  }
  if (c.final.endsWith(".png")) {
    compare(await canvasPixels(page), readPng(golden(c.final)), c.name + " final screen");
  }
}

// A case that measures the page's time or load, run while no other case runs.
const ALONE = Symbol("alone");

const CASES = [
  ["relay_loop: the parameters under the canvas after every run; Save keys", async (page, base) => {
    await startProgram(page, base, "relay_loop");
    for (const key of ["0", ".", "1", "Enter", "2", "0", "Enter", "1", "Enter", "s", "j"]) {
      await page.keyboard.press(key);
    }
    const params = (text) => page.waitForFunction(
        (t) => document.getElementById("params").textContent === t, text, { timeout: 20000 });
    await params("relay_loop \u2014 XOn 0.2 \u00b7 YHigh 1 \u00b7 Tt 0.1 s \u00b7 T1 1 s \u00b7 K 2");
    await page.keyboard.press("F2");
    await page.keyboard.press("F6");
    await params("relay_loop \u2014 XOn 0.4 \u00b7 YHigh 1 \u00b7 Tt 0.2 s \u00b7 T1 1 s \u00b7 K 2");
    const [download] = await Promise.all([page.waitForEvent("download"),
                                          page.click("#save-keys")]);
    const saved = readFileSync(await download.path(), "utf8");
    const expected = "0.1{Enter}20{Enter}1{Enter}sj{F2}{F6}\n";
    if (saved !== expected) throw new Error("saved keys " + JSON.stringify(saved));
    if (download.suggestedFilename() !== "relay_loop-keys.txt") {
      throw new Error("saved as " + download.suggestedFilename());
    }
  }],
  ["vga_scroll: Ctrl+Alt+S saves the screen as a download and says so", async (page, base) => {
    const dir = mkdtempSync(join(tmpdir(), "pcweb-"));
    spawnSync(join(nativeBin, "vga_scroll"), ["--headless", "--keys", "{snap:" + join(dir, "drawn.png") + "}a"]);
    await startProgram(page, base, "vga_scroll");
    await waitIdle(page);
    const [download] = await Promise.all([page.waitForEvent("download"),
                                          page.keyboard.press("Control+Alt+KeyS")]);
    if (download.suggestedFilename() !== "vga_scroll-001.png") {
      throw new Error("saved as " + download.suggestedFilename());
    }
    const saved = readPng(await download.path());
    compare({ width: saved.width, height: saved.height, data: Array.from(saved.data) },
            readPng(join(dir, "drawn.png")), "vga_scroll saved screen");
    await page.waitForFunction(() => /running — saved vga_scroll-001\.png$/.test(
        document.getElementById("status").textContent), null, { timeout: 5000 });
    // The key was not the program's: it still waits on the drawn halves.
    if (!(await page.evaluate(() => window.pcSession.waiting))) throw new Error("the program took it");
  }],
  ["relay_loop: the run panel holds the exported samples and settings of two runs; the readout",
   async (page, base) => {
    const script = "0.1{Enter}10{Enter}1{Enter}sj{F6}e";
    const csv = nativeExport("relay_loop", script).toString();
    const comments = csv.split("\n").filter((l) => l.startsWith("# run "));
    const rows = csv.split("\n").filter((l) => /^\d/.test(l)).map((l) => l.split(","));
    if (comments.length !== 2) throw new Error("the export holds " + comments.length + " runs");
    await startProgram(page, base, "relay_loop");
    for (const step of parseScript(script)) {
      if (step.type !== undefined) await page.keyboard.type(step.type);
      else await page.keyboard.press(step.press);
    }
    await page.waitForFunction(() => document.body.dataset.state === "ended", null,
                               { timeout: 20000 });
    await page.waitForFunction(() => document.querySelectorAll("#run-panel li").length === 2 &&
                                     window.pcRunPanel.chart.graph, null, { timeout: 20000 });
    // Every sample as the export writes it, the values in the export's own decimal form.
    const panel = await page.evaluate(() => {
      const chart = window.pcRunPanel.chart;
      const exact = PcRunChart.exactDecimal;
      const lines = [];
      for (const number of chart.runs.keys()) {
        const s = chart.samples(number);
        for (let i = 0; i < s.t.length; ++i) {
          lines.push([number, s.k[i], exact(s.t[i]), exact(s.u[i]), exact(s.y[i])].join(","));
        }
      }
      return { lines, legend: Array.from(document.querySelectorAll("#run-panel li"),
                                         (li) => li.textContent),
               hidden: document.getElementById("run-panel").hidden };
    });
    if (panel.hidden) throw new Error("the run panel is hidden");
    const expectedLines = rows.map((r) => r.join(","));
    if (panel.lines.length !== expectedLines.length) {
      throw new Error("the chart holds " + panel.lines.length + " samples, the export " +
                      expectedLines.length);
    }
    panel.lines.forEach((line, i) => {
      if (line !== expectedLines[i]) throw new Error("sample " + i + ": " + line + " vs " + expectedLines[i]);
    });
    panel.legend.forEach((text, i) => {
      if ("# " + text !== comments[i]) throw new Error("legend " + JSON.stringify(text) + " vs " + comments[i]);
    });
    // The pointer over sample k of run 2 reads that sample's values.
    const k = 37;
    const row = rows.find((r) => r[0] === "2" && r[1] === String(k));
    await page.locator("#run-panel .pc-run-plot").scrollIntoViewIfNeeded();
    const at = await page.evaluate((t) => {
      const graph = window.pcRunPanel.chart.graph;
      const r = graph.graphDiv.getBoundingClientRect();
      return { x: r.left + graph.toDomXCoord(t), y: r.top + r.height / 2 };
    }, Number(row[2]));
    await page.mouse.move(at.x, at.y);
    const readout = await page.textContent("#run-panel .pc-run-readout");
    const wanted = "run 2: k " + k + ", t " + row[2] + ", u " + row[3] + ", y " + row[4];
    if (!readout.includes(wanted)) throw new Error("readout " + JSON.stringify(readout) + ", not " + wanted);
  }],
  ["deadtime_loop: a long run reaches the panel reduced, each sample kept as exported",
   async (page, base) => {
    const script = "1e-4{Enter}10{Enter}1{Enter}sne";
    const rows = nativeExport("deadtime_loop", script).toString().split("\n")
        .filter((l) => /^\d/.test(l));
    await page.goto(base + "index.html?run=deadtime_loop&keys=" + encodeURIComponent(script));
    await page.waitForFunction(() => document.body.dataset.state === "ended", null,
                               { timeout: 60000 });
    const kept = await page.evaluate(() => {
      const s = window.pcRunPanel.chart.samples(1);
      const exact = PcRunChart.exactDecimal;
      return s.t.map((t, i) => [1, s.k[i], exact(t), exact(s.u[i]), exact(s.y[i])].join(","));
    });
    // The exported samples reduced as the page asks the plotter to (hosts/web/sample_thinner.h):
    // buckets of whole batches of 1024 samples, at most 2048 of them; of each its first sample,
    // the first with the least and the first with the greatest y, and its last, in order, each
    // once, exactly as exported.
    const batch = 1024;
    const bucket = Math.ceil((Math.floor(rows.length / 2048) + 1) / batch) * batch;
    const ys = rows.map((r) => Number(r.split(",")[4]));
    const wanted = [];
    for (let from = 0; from < rows.length; from += bucket) {
      const to = Math.min(rows.length, from + bucket) - 1;
      let least = from, greatest = from;
      for (let k = from + 1; k <= to; ++k) {
        if (ys[k] < ys[least]) least = k;
        if (ys[k] > ys[greatest]) greatest = k;
      }
      for (const k of [...new Set([from, least, greatest, to])].sort((a, b) => a - b)) {
        wanted.push(rows[k]);
      }
    }
    if (kept.length >= rows.length / 50 || kept.length !== wanted.length) {
      throw new Error(kept.length + " points of " + rows.length + " samples, not " +
                      wanted.length);
    }
    const differs = kept.findIndex((line, i) => line !== wanted[i]);
    if (differs >= 0) throw new Error("point " + kept[differs] + ", not " + wanted[differs]);
  }],
  ["relay_loop: Save report: one file that opens offline with the runs, the version, the screens",
   async (page, base, browser) => {
    const script = "0.1{Enter}10{Enter}1{Enter}sj{snap:first.png}{F6}e";
    const dir = mkdtempSync(join(tmpdir(), "pcweb-"));
    const csv = nativeExport("relay_loop", script.replace("{snap:first.png}", "")).toString();
    const version = spawnSync(join(nativeBin, "relay_loop"), ["--version"],
                              { encoding: "utf8" }).stdout.trim();
    await page.goto(base + "index.html?run=relay_loop&keys=" + encodeURIComponent(script));
    await page.waitForFunction(() => document.body.dataset.state === "ended", null,
                               { timeout: 20000 });
    const [download] = await Promise.all([page.waitForEvent("download"),
                                          page.click("#save-report")]);
    if (download.suggestedFilename() !== "relay_loop-report.html") {
      throw new Error("saved as " + download.suggestedFilename());
    }
    const saved = join(dir, "report.html");
    await download.saveAs(saved);
    // Opened from the file with every request refused: nothing of it comes from the network.
    const { context, requests } = await localOnlyContext(browser);
    const report = await context.newPage();
    const errors = [];
    report.on("pageerror", (e) => errors.push(e.message));
    await report.goto(pathToFileURL(saved).href);
    await report.waitForFunction(() => document.querySelectorAll("#chart canvas").length > 0,
                                 null, { timeout: 20000 }).catch(() => {});
    const got = await report.evaluate(() => ({
      about: document.querySelector(".about").textContent,
      csv: document.getElementById("run-data").textContent,
      legend: Array.from(document.querySelectorAll(".pc-run-legend li"), (li) => li.textContent),
      plotted: document.querySelectorAll("#chart canvas").length,
      figures: Array.from(document.querySelectorAll("figcaption"), (f) => f.textContent),
    }));
    await context.close();
    if (errors.length || requests.length) throw new Error("report: " + errors.concat(requests).join("; "));
    if (got.about !== version) throw new Error("version " + JSON.stringify(got.about) + " vs " + version);
    if (got.csv !== csv) throw new Error("the report's run data differ from the export");
    const comments = csv.split("\n").filter((l) => l.startsWith("# run "));
    if (got.legend.length !== 2 || got.legend.some((t, i) => "# " + t !== comments[i])) {
      throw new Error("legend " + JSON.stringify(got.legend));
    }
    if (got.plotted === 0) throw new Error("the report draws no chart");
    if (JSON.stringify(got.figures) !== JSON.stringify(["first.png", "final screen"])) {
      throw new Error("screens " + JSON.stringify(got.figures));
    }
  }],
  ["relay_loop --report: the file written headless opens offline, its data the export's, its pictures the snapshots",
   async (page, base, browser) => {
    // Two runs (F6 between them) and a snapshot on the way, written by the native headless
    // program as a report and an export at once; the same keys run again give the snapshots
    // and the final screen to compare the report's pictures with.
    const script = "0.1{Enter}10{Enter}1{Enter}sj{snap:first.png}{F6}e";
    const dir = mkdtempSync(join(tmpdir(), "pcweb-"));
    const written = join(dir, "written"), again = join(dir, "again");
    mkdirSync(written);
    mkdirSync(again);
    const program = resolve(nativeBin, "relay_loop");
    const native = spawnSync(program, ["--headless", "--keys", script, "--report", "R.html",
                                       "--export", "E.csv"], { cwd: written, encoding: "utf8" });
    if (native.status !== 0) throw new Error("relay_loop --report: " + native.stderr);
    const snapped = spawnSync(program, ["--headless", "--keys", script, "--final-snap", "final.png"],
                              { cwd: again, encoding: "utf8" });
    if (snapped.status !== 0) throw new Error("relay_loop --final-snap: " + snapped.stderr);
    const csv = readFileSync(join(written, "E.csv"));
    // Opened from its file, offline, every request other than to the file itself refused and
    // recorded, every console error and page error kept.
    const { context, requests } = await localOnlyContext(browser, { offline: true });
    const report = await context.newPage();
    const problems = [];
    watchProblems(report, problems);
    try {
      await report.goto(pathToFileURL(join(written, "R.html")).href);
      await report.waitForFunction(() => document.querySelectorAll("#chart canvas").length > 0,
                                   null, { timeout: 20000 });
      // The run data as the report hands it out: its download button's file.
      const [download] = await Promise.all([report.waitForEvent("download"),
                                            report.click("#save-csv")]);
      if (download.suggestedFilename() !== "relay_loop-runs.csv") {
        throw new Error("the run data saved as " + download.suggestedFilename());
      }
      const saved = readFileSync(await download.path());
      if (!saved.equals(csv)) {
        throw new Error("the report's run data (" + saved.length + " bytes) differ from the export (" +
                        csv.length + " bytes)");
      }
      const embedded = await report.evaluate(() => document.getElementById("run-data").textContent);
      if (embedded !== csv.toString("utf8")) throw new Error("the embedded run data differ from the export");
      const legend = await report.evaluate(() =>
        Array.from(document.querySelectorAll(".pc-run-legend li"), (li) => li.textContent));
      const comments = csv.toString("utf8").split("\n").filter((l) => l.startsWith("# run "));
      if (comments.length !== 2 || legend.length !== 2 ||
          legend.some((t, i) => "# " + t !== comments[i])) {
        throw new Error("legend " + JSON.stringify(legend) + " vs " + JSON.stringify(comments));
      }
      // Each picture as the browser decodes it, pixel for pixel.
      const pictures = await report.evaluate(async () => {
        const out = [];
        for (const figure of document.querySelectorAll("figure")) {
          const img = figure.querySelector("img");
          await img.decode();
          const canvas = document.createElement("canvas");
          canvas.width = img.naturalWidth;
          canvas.height = img.naturalHeight;
          const g = canvas.getContext("2d");
          g.drawImage(img, 0, 0);
          out.push({ caption: figure.querySelector("figcaption").textContent,
                     width: canvas.width, height: canvas.height,
                     data: Array.from(g.getImageData(0, 0, canvas.width, canvas.height).data) });
        }
        return out;
      });
      const expected = [["first.png", "first.png"], ["the final screen", "final.png"]];
      if (JSON.stringify(pictures.map((p) => p.caption)) !==
          JSON.stringify(expected.map(([caption]) => caption))) {
        throw new Error("pictures " + JSON.stringify(pictures.map((p) => p.caption)));
      }
      expected.forEach(([caption, file], i) => {
        compare(pictures[i], readPng(join(again, file)), "the report's " + caption, 4);
      });
    } finally {
      await context.close();
    }
    if (requests.length || problems.length) {
      throw new Error("the report: " + requests.concat(problems).join("; "));
    }
  }],
  ["relay_loop: the panel's finer comparison equals the export at T / N", async (page, base) => {
    const script = (t) => t + "{Enter}10{Enter}1{Enter}sj{F6}e";
    await startProgram(page, base, "relay_loop");
    for (const step of parseScript(script("0.1"))) {
      if (step.type !== undefined) await page.keyboard.type(step.type);
      else await page.keyboard.press(step.press);
    }
    await page.waitForFunction(() => document.body.dataset.state === "ended", null,
                               { timeout: 20000 });
    // N chosen in the panel, then the switch: run 2, the current one, at T / 4.
    await page.fill("#finer-n", "4");
    await page.dispatchEvent("#finer-n", "change");
    await page.check("#finer");
    await page.waitForFunction(() => window.pcRunPanel.comparison &&
                                     document.getElementById("run-panel").dataset.comparison === "2" &&
                                     window.pcRunPanel.chart.graph.getLabels().includes("y run 2 T/4"),
                               null, { timeout: 20000 });
    const got = await page.evaluate(() => {
      const c = window.pcRunPanel.comparison;
      const exact = PcRunChart.exactDecimal;
      const lines = [];
      for (let i = 0; i < c.t.length; ++i) {
        lines.push([c.k[i], exact(c.t[i]), exact(c.u[i]), exact(c.y[i])].join(","));
      }
      return { lines, sampleTime: exact(c.settings.sampleTime), divisor: c.divisor,
               drawn: window.pcRunPanel.chart.graph.getLabels().includes("y run 2 T/4") };
    });
    if (got.divisor !== 4 || !got.drawn) throw new Error("comparison " + JSON.stringify(got).slice(0, 200));
    const expected = nativeExport("relay_loop", script(got.sampleTime)).toString().split("\n")
        .filter((l) => l.startsWith("2,")).map((l) => l.slice(2));
    if (expected.length < 100 || got.lines.length !== expected.length) {
      throw new Error("the comparison holds " + got.lines.length + " samples, the export at T=" +
                      got.sampleTime + " " + expected.length);
    }
    got.lines.forEach((line, i) => {
      if (line !== expected[i]) throw new Error("sample " + i + ": " + line + " vs " + expected[i]);
    });
  }],
  ["relay_loop: the finer comparison of a long run grows as it is computed, its points bounded",
   async (page, base) => {
    // 2·10^5 samples at T = 0.1 ms, compared at T / 1000: 2·10^8 samples, computed in the
    // worker for some seconds.
    await page.goto(base + "index.html?run=relay_loop&keys=" +
                    encodeURIComponent("1e-4{Enter}20{Enter}1{Enter}sne"));
    await page.waitForFunction(() => document.body.dataset.state === "ended" &&
                                     window.pcRunPanel.chart.graph, null, { timeout: 60000 });
    await page.fill("#finer-n", "1000");
    await page.dispatchEvent("#finer-n", "change");
    // What the chart shows, looked at every few milliseconds while the comparison is computed.
    await page.evaluate(() => {
      window.seenComparison = [];
      window.lookAtComparison = setInterval(() => {
        const c = window.pcRunPanel.comparison;
        if (!c) return;
        const graph = window.pcRunPanel.chart.graph;
        window.seenComparison.push({ points: c.t.length, done: c.done, rows: graph.numRows(),
                                     drawn: graph.getLabels().includes("y run 1 T/1000") });
      }, 5);
    });
    await page.check("#finer");
    await page.waitForFunction(() => document.getElementById("run-panel").dataset.comparison === "1",
                               null, { timeout: 120000 });
    const got = await page.evaluate(() => {
      clearInterval(window.lookAtComparison);
      const c = window.pcRunPanel.comparison;
      const drawn = window.pcRunPanel.chart.runs.get(1).comparisons[0];
      let ordered = true;
      for (let i = 1; i < c.k.length; ++i) ordered = ordered && c.k[i] > c.k[i - 1];
      return { seen: window.seenComparison, points: c.t.length, drawnPoints: drawn.t.length,
               first: c.k[0], last: c.k[c.k.length - 1], ordered, failed: c.failed };
    });
    // Drawn before the end, the chart drawn again at two sizes at least while it grew
    const growing = new Set(got.seen.filter((s) => s.drawn && !s.done && s.points > 0)
                                     .map((s) => s.rows));
    if (growing.size < 2) {
      throw new Error("the comparison was drawn growing at " + growing.size + " sizes: " +
                      JSON.stringify(got.seen.filter((s, i) => i % 20 === 0)).slice(0, 300));
    }
    // and at the end the run's first and last sample, in order, in at most six points for each
    // of the 2048 buckets the worker thins it to (hosts/web/sample_thinner.h), the chart holding
    // the same.
    if (got.failed || !got.ordered || got.first !== 0 || !(got.last > 1.999e8) ||
        got.points > 6 * 2048 || got.drawnPoints !== got.points) {
      throw new Error("the comparison at the end: " + JSON.stringify({ ...got, seen: undefined }));
    }
  }],
  ["console_probe: keys and number input", async (page, base) =>
    replayAgainstHeadless(page, base, "console_probe",
                          "k{F1}{Up}{Ctrl-C}{Enter}{Esc}{Backspace}{Tab}{F12}{Del}x{snap:keys.png}q")],
  ["console_probe: the modified keys of the PC", async (page, base) =>
    replayAgainstHeadless(page, base, "console_probe",
                          "k{Shift-F1}{Alt-e}{Ctrl-Left}{Shift-Tab}{Alt-1}{Ctrl-F10}{Alt-F12}" +
                          "{Shift-F12}{Ctrl-c}{snap:modified.png}q")],
  ["console_probe: runtime error shown with its exit code", async (page, base) => {
    await replayAgainstHeadless(page, base, "console_probe", "n1,5{Enter}");
    const text = await page.textContent("#status");
    if (!/exit code 106/.test(text) || !/Runtime error 106 at [0-9A-F]{4}:[0-9A-F]{4}\./.test(text)) {
      throw new Error("status shows: " + text);
    }
  }],
  ["vga_boxes: the animation changes from frame to frame and ends on a key", async (page, base) => {
    await startProgram(page, base, "vga_boxes");
    const hashes = new Set();
    for (let i = 0; i < 12; ++i) {
      hashes.add(await page.evaluate(() => {
        const c = document.getElementById("canvas");
        const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
        let h = 0;
        for (let j = 0; j < d.length; j += 4) h = (h * 31 + d[j] + d[j + 1] * 7 + d[j + 2] * 13) | 0;
        return h;
      }));
      await new Promise((r) => setTimeout(r, 50));
    }
    if (hashes.size < 3) throw new Error("only " + hashes.size + " different frames seen");
    await page.keyboard.press("x");
    await page.waitForFunction(() => document.body.dataset.state === "ended", null,
                               { timeout: 20000 });
    const code = await page.evaluate(() => document.body.dataset.exitCode);
    if (code !== "0") throw new Error("exit code " + code);
  }],
  ...goldenCases().map((c) => [c.name + ": the golden pictures",
                               async (page, base) => replayGolden(page, base, c)]),
  ["page: keys= of the address types its key script into the program", async (page, base) => {
    // dac_ramp takes three keys: the script gives two, the user the third.
    await openDacRampAfterTwoKeys(page, base);
    await page.keyboard.press("c");
    await page.waitForFunction(() => document.body.dataset.state === "ended", null,
                               { timeout: 20000 });
  }],
  ["page: restarted programs stop for good, and the page idles while one waits", ALONE, async (page, base) => {
    await page.goto(base + "index.html");
    await page.click("#run-vga_boxes");
    for (let i = 0; i < 5; ++i) {
      await page.waitForFunction(() => window.pcSession && window.pcSession.name === "vga_boxes" &&
                                        window.pcSession.frames > 3, null, { timeout: 20000 });
      if (i < 4) await page.click("#again");
    }
    await page.click("#run-vehicles");
    await page.waitForFunction(() => window.pcSession && window.pcSession.name === "vehicles" &&
                                      window.pcSession.waiting, null, { timeout: 20000 });
    await new Promise((r) => setTimeout(r, 500));
    const cdp = await page.context().newCDPSession(page);
    await cdp.send("Performance.enable");
    const taskSeconds = async () => (await cdp.send("Performance.getMetrics")).metrics
        .find((m) => m.name === "TaskDuration").value;
    const before = await taskSeconds();
    const start = Date.now();
    await new Promise((r) => setTimeout(r, 3000));
    const busy = (await taskSeconds() - before) / ((Date.now() - start) / 1000);
    if (!(busy < 0.02)) throw new Error("the main thread is " + (busy * 100).toFixed(1) + "% busy");
  }],
  ["page: a long run shows as it grows and the page answers keys meanwhile", ALONE, async (page, base) => {
    // 10^9 samples, far longer than the test.
    await page.goto(base + "index.html?run=gain_loop&keys=" +
                    encodeURIComponent("1e-6{Enter}1000{Enter}1{Enter}sn"));
    await page.waitForFunction(() => window.pcSession && window.pcSession.frames > 0, null,
                               { timeout: 20000 });
    const hash = () => page.evaluate(() => {
      const c = document.getElementById("canvas");
      const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
      let h = 0;
      for (let j = 0; j < d.length; j += 4) h = (h * 31 + d[j]) | 0;
      return h;
    });
    await new Promise((r) => setTimeout(r, 1000));
    const first = await hash();
    const frames = await page.evaluate(() => window.pcSession.frames);
    await new Promise((r) => setTimeout(r, 1000));
    if (await hash() === first) throw new Error("the canvas did not change during the run");
    if (await page.evaluate(() => window.pcSession.frames) < frames + 10) {
      throw new Error("fewer than 10 presentations in a second of the run");
    }
    // A key press returns once the page has handled it; the program takes it at its next yield
    // into its type-ahead queue.
    const delays = [];
    for (let i = 0; i < 5; ++i) {
      const start = Date.now();
      await page.keyboard.press("ArrowDown");
      delays.push(Date.now() - start);
      await new Promise((r) => setTimeout(r, 50));
    }
    if (Math.max(...delays) >= 100) throw new Error("keys answered after " + delays.join(", ") + " ms");
    await page.waitForFunction(() => window.pcSession.keysWaiting === 0, null, { timeout: 1000 });
    if (await page.evaluate(() => document.body.dataset.state) !== "running") {
      throw new Error("the run has ended");
    }
  }],
  ["page: the canvas at the largest whole zoom that fits, at two window sizes", async (page, base) => {
    for (const [width, height, zoom] of [[900, 700, 1], [1500, 1200, 2]]) {
      await page.setViewportSize({ width, height });
      await startProgram(page, base, "vehicles");
      await waitIdle(page);
      await expectCanvas(page, 640, 400, 640 * zoom, 400 * zoom, width + "x" + height);
    }
    // A resized window refits the picture while the program runs.
    await page.setViewportSize({ width: 900, height: 700 });
    await page.waitForFunction(() => document.getElementById("canvas").style.width === "640px");
    await expectCanvas(page, 640, 400, 640, 400, "back at 900x700");
    // The 640 x 200 screen has its rows doubled.
    await page.setViewportSize({ width: 1500, height: 1200 });
    await startProgram(page, base, "gain_loop");
    await page.keyboard.type("0.5\n10\n1\nsn");
    await waitIdle(page);
    await expectCanvas(page, 640, 200, 1280, 800, "gain_loop at 1500x1200");
  }],
  ...[1, 1.25, 1.5, 2].map((ratio) => [
    "page: the frame, the status line and the buttons fit every screen at the largest zoom, " +
    "device pixel ratio " + ratio, async (page, base, browser) => {
      const SCREENS = [[1280, 720], [1366, 768], [1920, 1080], [2560, 1440]];
      const PROGRAMS = ["integrator_loop", "relay_loop", "deadtime_loop", "gain_loop",
                        "vga_boxes", "vga_scroll", "dac_ramp", "vehicles"];
      const context = await browser.newContext({ viewport: { width: 1280, height: 720 },
                                                 deviceScaleFactor: ratio });
      const p = await context.newPage();
      watchProblems(p, page.problems);
      for (const program of PROGRAMS) {
        await startProgram(p, base, program);
        // The VGA demonstrations are checked on their 640 x 480 screen.
        if (program.startsWith("vga_") || program === "dac_ramp") {
          await p.waitForFunction(() => window.pcSession.picture.height === 480, null,
                                  { timeout: 20000 });
        }
        // Each screen as a window of that many CSS pixels, and as a screen of that many device
        // pixels.
        for (const [w, h] of SCREENS) {
          for (const [width, height] of [[w, h], [Math.round(w / ratio), Math.round(h / ratio)]]) {
            await p.setViewportSize({ width, height });
            await expectFitted(p, program + " at " + width + "x" + height + " css, ratio " + ratio);
          }
        }
      }
      await context.close();
    }]),
  ["page: the picture refits after the program has ended", async (page, base) => {
    await page.setViewportSize({ width: 1500, height: 1200 });
    await startProgram(page, base, "vehicles");
    await page.keyboard.press("x");
    await page.keyboard.press("x");
    await page.waitForFunction(() => document.body.dataset.state === "ended", null,
                               { timeout: 20000 });
    await expectFitted(page, "ended at 1500x1200");
    await page.setViewportSize({ width: 900, height: 700 });
    await page.waitForFunction(() => document.getElementById("canvas").style.width === "640px");
    await expectFitted(page, "ended, then 900x700");
    await page.setViewportSize({ width: 1500, height: 1200 });
    await page.waitForFunction(() => document.getElementById("canvas").style.width === "1280px");
    if (page.workers().length !== 0) throw new Error("the ended program's worker lives on");
  }],
  ["page: a program replaced ends with its worker", async (page, base) => {
    // A run far longer than the test, which takes keys as it computes.
    await page.goto(base + "index.html?run=gain_loop&keys=" +
                    encodeURIComponent("1e-6{Enter}1000{Enter}1{Enter}sn"));
    await page.waitForFunction(() => window.pcSession && window.pcSession.frames > 0, null,
                               { timeout: 20000 });
    const typed = () => page.evaluate(() => {
      window.old.type(80 << 8);  // Down
      return window.old.keysWaiting;
    });
    await page.evaluate(() => { window.old = window.pcSession; });
    await typed();
    await page.waitForFunction(() => window.old.keysWaiting === 0, null, { timeout: 2000 });
    await page.click("#run-vehicles");
    await page.waitForFunction(() => window.pcSession.name === "vehicles" && window.pcSession.waiting,
                               null, { timeout: 20000 });
    await typed();
    await new Promise((r) => setTimeout(r, 500));
    if (await page.evaluate(() => window.old.keysWaiting) !== 1) {
      throw new Error("the replaced program still takes keys");
    }
  }],
  ["page: Start again replays the key script of the address", async (page, base) => {
    const restored = await openDacRampAfterTwoKeys(page, base);
    await page.evaluate(() => { window.firstSession = window.pcSession; });
    await page.click("#again");
    await page.waitForFunction(() => window.pcSession !== window.firstSession &&
                                      window.pcSession.frames > 0, null, { timeout: 20000 });
    await waitIdle(page);
    compare(await canvasPixels(page), restored, "dac_ramp after Start again");
  }],
  ["page: a key script the program cannot take whole is refused with a message", async (page, base) => {
    // A zero byte would end the program's argument there and lose the rest of the script.
    await page.goto(base + "index.html?run=vehicles&keys=%00x");
    await page.waitForFunction(() => document.body.dataset.state === "failed", null,
                               { timeout: 20000 });
    const text = await page.textContent("#status");
    if (text !== "vehicles: keys=: key script: character at byte 0 has no code page 437 key code") {
      throw new Error("status shows: " + text);
    }
    if (page.workers().length !== 0) throw new Error("a program was started");
  }],
  ["page: the pictures that snapshots keep are bounded", async (page, base) => {
    let keys = "";
    for (let i = 0; i < 700; ++i) keys += "{shot:s" + i + ".png}";
    await page.goto(base + "index.html?run=vga_boxes&keys=" + encodeURIComponent(keys));
    await page.waitForFunction(() => document.body.dataset.state === "ended", null,
                               { timeout: 20000 });
    const kept = await page.evaluate(() => Object.keys(window.pcSession.snapshots).length);
    const text = await page.textContent("#status");
    if (kept !== 32 || !text.startsWith("vga_boxes ended with exit code 2\n") ||
        !text.includes("the page keeps the pictures of at most 32 snapshot names")) {
      throw new Error(kept + " pictures kept; the status shows " + JSON.stringify(text));
    }
  }],
  ["page: opened from a file, the page says that it needs shared memory", async (page) => {
    await page.goto(pathToFileURL(join(resolve(webDir), "index.html")).href + "?run=vehicles");
    const notice = await page.textContent("#notice");
    const text = await page.textContent("#status");
    for (const t of [notice, text]) {
      if (!t.includes("Cross-Origin-Opener-Policy: same-origin") ||
          !t.includes("Cross-Origin-Embedder-Policy: require-corp")) {
        throw new Error("the page shows: " + notice + " / " + text);
      }
    }
    if (await page.evaluate(() => document.body.dataset.state) !== "failed") {
      throw new Error("no failure shown");
    }
  }],
  ["page: the 4:3 switch shows every screen at 4:3", async (page, base) => {
    await page.setViewportSize({ width: 1500, height: 1200 });
    await startProgram(page, base, "gain_loop");
    await page.check("#aspect");
    await page.keyboard.type("0.5\n10\n1\nsn");
    await waitIdle(page);
    // Drawn at 4:3 through the program's stretch, at the window's zoom: 1280 x 960.
    await expectCanvas(page, 1280, 960, 1280, 960, "gain_loop at 4:3");
    // The picture stays sharp: most rows are pure black and white, a few blend two rows.
    const grey = await page.evaluate(() => {
      const c = document.getElementById("canvas");
      const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
      let n = 0;
      for (let j = 0; j < d.length; j += 4) n += d[j] !== 0 && d[j] !== 255;
      return n / (d.length / 4);
    });
    if (!(grey < 0.01)) throw new Error("a share of " + grey + " of the pixels is grey");
    // Off again: the native grid, zoomed.
    await page.uncheck("#aspect");
    await expectCanvas(page, 640, 200, 1280, 800, "gain_loop square again");
    await page.keyboard.press("e");
    await page.waitForFunction(() => document.body.dataset.state === "ended");
  }],
  ["page: the legend of the running program", async (page, base) => {
    await startProgram(page, base, "relay_loop");
    const legend = await page.textContent("#legend");
    for (const part of ["Abtastzeitkonstante [s]", "0.1", "darzustellender Zeitbereich [s]",
                        "Amplitudenfaktor", "F9", "F10", "Ctrl"]) {
      if (!legend.includes(part)) throw new Error("the legend lacks " + part + ": " + legend);
    }
    await startProgram(page, base, "dac_ramp");
    const demo = await page.textContent("#legend");
    if (!/red ramp/.test(demo) || /Abtastzeitkonstante/.test(demo)) {
      throw new Error("dac_ramp's legend: " + demo);
    }
  }],
  ["page: the program list shows a picture of each program", async (page, base) => {
    await page.goto(base + "index.html");
    await page.waitForFunction(() => [...document.querySelectorAll("#programs img")]
                                         .every((i) => i.complete));
    const pictures = await page.evaluate(() =>
      [...document.querySelectorAll("#programs button")].map((b) => ({
        id: b.id, width: b.querySelector("img").naturalWidth,
        height: b.querySelector("img").naturalHeight, text: b.textContent })));
    const sizes = { integrator_loop: 200, relay_loop: 200, deadtime_loop: 200, gain_loop: 200,
                    vga_boxes: 480, vga_scroll: 480, dac_ramp: 480, vehicles: 400 };
    if (pictures.length !== 8) throw new Error(pictures.length + " programs listed");
    for (const p of pictures) {
      const name = p.id.replace("run-", "");
      if (p.width !== 640 || p.height !== sizes[name]) {
        throw new Error(name + "'s picture is " + p.width + "x" + p.height);
      }
      if (p.text.length < name.length + 20) throw new Error(name + " has no line on what it shows");
    }
  }],
  ["page: Pause holds the program until the next key, which it does not see", async (page, base) => {
    const dir = mkdtempSync(join(tmpdir(), "pcweb-"));
    const headless = spawnSync(join(nativeBin, "console_probe"),
                               ["--headless", "--keys", "ka{Pause}bc{snap:" + join(dir, "p.png") +
                                "}"], { encoding: "utf8" });
    if (headless.status !== 124) throw new Error("headless: " + headless.stderr);
    await startProgram(page, base, "console_probe");
    await page.keyboard.type("ka");
    await waitIdle(page);
    await page.keyboard.press("Pause");
    await page.waitForFunction(() => document.getElementById("status").textContent ===
                                     "console_probe - paused", null, { timeout: 20000 });
    await page.keyboard.type("b");
    await page.waitForFunction(() => document.getElementById("status").textContent ===
                                     "console_probe: running", null, { timeout: 20000 });
    await page.keyboard.type("c");
    await waitIdle(page);
    compare(await canvasPixels(page), readPng(join(dir, "p.png")), "console_probe after the pause");
  }],
  ["page: while paused the clock stands still and the program sleeps", async (page, base) => {
    await startProgram(page, base, "vga_boxes");
    await page.waitForFunction(() => window.pcSession.frames > 10, null, { timeout: 20000 });
    await page.keyboard.press("Pause");
    await page.waitForFunction(() => window.pcSession.paused, null, { timeout: 20000 });
    const look = () => page.evaluate(() => {
      const c = document.getElementById("canvas");
      const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
      let h = 0;
      for (let j = 0; j < d.length; j += 4) h = (h * 31 + d[j] + d[j + 1] * 7 + d[j + 2] * 13) | 0;
      return { h, received: window.pcSession.received,
               asleep: Atomics.load(window.pcSession.control, PcProtocol.WAITING) };
    });
    await new Promise((r) => setTimeout(r, 300));
    const before = await look();
    await new Promise((r) => setTimeout(r, 1000));
    const after = await look();
    if (before.h !== after.h || before.received !== after.received || after.asleep !== 1) {
      throw new Error("paused: " + JSON.stringify([before, after]));
    }
    if (await page.textContent("#status") !== "vga_boxes - paused") {
      throw new Error("the status shows " + await page.textContent("#status"));
    }
    // The key that ends the pause does not end the animation, as any other key does.
    await page.keyboard.press("x");
    await page.waitForFunction((r) => window.pcSession.received > r + 10, after.received,
                               { timeout: 20000 });
    if (await page.evaluate(() => document.body.dataset.state) !== "running") {
      throw new Error("the key that ended the pause reached the program");
    }
    await page.keyboard.press("x");
    await page.waitForFunction(() => document.body.dataset.state === "ended", null,
                               { timeout: 20000 });
  }],
  ["page: Save picture and Ctrl+Alt+S save the headless snapshot's pixels", async (page, base) => {
    for (const [program, keys, typed] of [
      ["gain_loop", "0.5{Enter}10{Enter}1{Enter}sn", "0.5\n10\n1\nsn"],
      ["vehicles", "", ""], ["dac_ramp", "a", "a"]]) {
      const dir = mkdtempSync(join(tmpdir(), "pcweb-"));
      spawnSync(join(nativeBin, program),
                ["--headless", "--keys", keys + "{snap:" + join(dir, "s.png") + "}"]);
      await startProgram(page, base, program);
      await page.keyboard.type(typed);
      await waitIdle(page);
      const expected = readPng(join(dir, "s.png"));
      for (const [how, name] of [["keys", program + "-001.png"], ["button", program + "-002.png"]]) {
        const [download] = await Promise.all([
          page.waitForEvent("download"),
          how === "keys" ? page.keyboard.press("Control+Alt+s") : page.click("#save-picture")]);
        if (download.suggestedFilename() !== name) {
          throw new Error(program + " saved as " + download.suggestedFilename());
        }
        compare(readPng(await download.path()), expected, program + " " + how);
        await page.waitForFunction((t) => window.noted(t),
                                   "saved " + name, { timeout: 20000 });
      }
      // The keys were the page's: the program saw none of them.
      const keysSeen = await page.evaluate(() => window.pcSession.recordedKeys);
      if (/Alt/.test(keysSeen) ||
          await page.evaluate(() => window.pcSession.keysWaiting) !== 0) {
        throw new Error(program + ": the program got keys " + keysSeen);
      }
    }
  }],
  ["page: Record animation and Ctrl+Alt+C capture the headless --capture frames", async (page, base) => {
    // dac_ramp waits for a key at each of its pictures, so that a capture started at its first
    // picture holds every frame that the headless capture of the same keys holds.
    const dir = mkdtempSync(join(tmpdir(), "pcweb-"));
    spawnSync(join(nativeBin, "dac_ramp"),
              ["--headless", "--keys", "abc", "--capture", join(dir, "h.gif")]);
    const expected = readFileSync(join(dir, "h.gif"));
    await startProgram(page, base, "dac_ramp");
    await waitIdle(page);
    await page.keyboard.press("Control+Alt+c");
    await page.waitForFunction(() => window.noted("capturing to dac_ramp-001.gif"), null,
                               { timeout: 20000 });
    if (await page.getAttribute("#record", "aria-pressed") !== "true") {
      throw new Error("the button does not show the recording");
    }
    const [download] = await Promise.all([page.waitForEvent("download"),
                                          page.keyboard.type("abc")]);
    const saved = readFileSync(await download.path());
    if (download.suggestedFilename() !== "dac_ramp-001.gif") {
      throw new Error("saved as " + download.suggestedFilename());
    }
    if (!saved.equals(expected)) {
      throw new Error("the capture differs: " + saved.length + " bytes, headless " + expected.length);
    }
    // Started and stopped by the button: a GIF of the animation's frames, with the keys the
    // program's alone.
    await startProgram(page, base, "vga_boxes");
    await page.click("#record");
    await page.waitForFunction(() => window.pcSession.frames > 30, null, { timeout: 20000 });
    const [second] = await Promise.all([page.waitForEvent("download"), page.click("#record")]);
    const gif = readFileSync(await second.path());
    const images = gif.toString("latin1").split("\x00\x2c").length - 1;
    if (second.suggestedFilename() !== "vga_boxes-001.gif" ||
        gif.subarray(0, 6).toString() !== "GIF89a" || images < 10) {
      throw new Error(second.suggestedFilename() + ": " + gif.length + " bytes, " + images +
                      " images");
    }
    if (await page.evaluate(() => document.body.dataset.state) !== "running") {
      throw new Error("the capture's keys reached vga_boxes");
    }
  }],
  ["page: Save run data saves the bytes of --export for the same keys", async (page, base) => {
    const keys = "0.1{Enter}20{Enter}1{Enter}sj{F2}{F6}r";
    // The session still waits for a key when the script is used up, as the page's does when
    // the data are saved: the export is written all the same.
    const dir = mkdtempSync(join(tmpdir(), "pcweb-"));
    spawnSync(join(nativeBin, "relay_loop"),
              ["--headless", "--keys", keys, "--export", join(dir, "run.csv")]);
    const expected = readFileSync(join(dir, "run.csv"));
    await startProgram(page, base, "relay_loop");
    if (!(await page.isVisible("#save-run"))) throw new Error("no Save run data");
    for (const step of parseScript(keys)) {
      if (step.type !== undefined) await page.keyboard.type(step.type);
      else await page.keyboard.press(step.press);
    }
    await waitIdle(page);
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#save-run")]);
    const saved = readFileSync(await download.path());
    if (download.suggestedFilename() !== "relay_loop-001.csv") {
      throw new Error("saved as " + download.suggestedFilename());
    }
    if (!saved.equals(expected)) {
      throw new Error("the run data differ: " + saved.length + " bytes, --export " +
                      expected.length + "; begins " + JSON.stringify(saved.subarray(0, 200).toString()));
    }
    if (expected.toString().split("\n# run ").length !== 4) throw new Error("not three runs");
    // The demonstrations have no run data.
    await startProgram(page, base, "vehicles");
    if (await page.isVisible("#save-run")) throw new Error("Save run data for vehicles");
  }],
  ["page: fullscreen shows the canvas alone at the largest whole zoom, keys reach the program", async (page, base) => {
    const dir = mkdtempSync(join(tmpdir(), "pcweb-"));
    spawnSync(join(nativeBin, "console_probe"),
              ["--headless", "--keys", "k{Esc}x{snap:" + join(dir, "f.png") + "}"]);
    await startProgram(page, base, "console_probe");
    await page.keyboard.press("Alt+Enter");
    await page.waitForFunction(() => document.fullscreenElement &&
                                     document.fullscreenElement.id === "frame", null,
                               { timeout: 20000 });
    await page.keyboard.type("k");
    await page.keyboard.press("Escape");
    await page.keyboard.type("x");
    await waitIdle(page);
    compare(await canvasPixels(page), readPng(join(dir, "f.png")), "console_probe in fullscreen");
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    const got = await page.evaluate(() => {
      const c = document.getElementById("canvas").getBoundingClientRect();
      const f = document.getElementById("frame");
      return { css: c.width, cssHeight: c.height, width: f.clientWidth, height: f.clientHeight,
               pixels: document.getElementById("canvas").width, ratio: devicePixelRatio };
    });
    const zoom = got.css * got.ratio / got.pixels;
    const rows = got.cssHeight / got.css * got.pixels;  // the picture's height as shown
    if (zoom !== Math.floor(zoom) || got.css > got.width || got.cssHeight > got.height ||
        (got.css + got.css / zoom <= got.width && got.cssHeight + got.cssHeight / zoom <= got.height)) {
      throw new Error("fullscreen zoom " + zoom + ": " + JSON.stringify(got) + " " + rows);
    }
    await page.keyboard.press("Alt+Enter");
    await page.waitForFunction(() => !document.fullscreenElement, null, { timeout: 20000 });
    await expectFitted(page, "after fullscreen");
    if (/Alt/.test(await page.evaluate(() => window.pcSession.recordedKeys))) {
      throw new Error("Alt+Enter reached the program");
    }
  }],
  ["page: the live region holds the text screen's lines as the .txt snapshot has them", async (page, base) => {
    for (const [program, keys, typed] of [
      ["vehicles", "", ""], ["gain_loop", "0.5{Enter}10{Enter}", "0.5\n10\n"],
      ["console_probe", "k{F1}a", null]]) {
      const dir = mkdtempSync(join(tmpdir(), "pcweb-"));
      spawnSync(join(nativeBin, program),
                ["--headless", "--keys", keys + "{snap:" + join(dir, "s.txt") + "}"]);
      await startProgram(page, base, program);
      if (typed === null) {
        await page.keyboard.type("k");
        await page.keyboard.press("F1");
        await page.keyboard.type("a");
      } else {
        await page.keyboard.type(typed);
      }
      await waitIdle(page);
      const expected = readFileSync(join(dir, "s.txt"), "utf8");
      await page.waitForFunction((t) => window.pcTools.screenText() === t, expected,
                                 { timeout: 5000 }).catch(() => {});
      const got = await page.evaluate(() => window.pcTools.screenText());
      if (got !== expected) {
        throw new Error(program + " " + keys + ": the live region holds " + JSON.stringify(got) +
                        ", the snapshot " + JSON.stringify(expected));
      }
      const live = await page.getAttribute("#screen-text", "aria-live");
      if (live !== "polite") throw new Error("aria-live " + live);
    }
    // A graphics screen: the labels that the program drew.
    await startProgram(page, base, "gain_loop");
    await page.keyboard.type("0.5\n10\n1\nsn");
    await waitIdle(page);
    const drawn = await page.evaluate(() => window.pcTools.screenText());
    if (!/\d/.test(drawn) || drawn.split("\n").length < 3) {
      throw new Error("the live region on the plot holds " + JSON.stringify(drawn));
    }
  }],
  ["page: no accessibility violations of level A or AA, every control by keyboard", async (page, base) => {
    const axe = readFileSync(join(dirname(fileURLToPath(import.meta.url)), "node_modules",
                                  "axe-core", "axe.min.js"), "utf8");
    const check = async (label) => {
      await page.addScriptTag({ content: axe });
      const violations = await page.evaluate(async () => (await window.axe.run(document, {
        runOnly: { type: "tag", values: ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "wcag22aa"] },
      })).violations.map((v) => v.id + " (" + v.nodes.map((n) => n.target.join(" ")).join(", ") + ")"));
      if (violations.length) throw new Error(label + ": " + violations.join("; "));
    };
    await page.goto(base + "index.html");
    await check("the program list");
    for (const program of ["relay_loop", "vehicles"]) {
      await startProgram(page, base, program);
      await check(program + " running");
    }
    // Ctrl+Alt+B moves to the buttons; Tab goes from one to the next, with a visible focus;
    // Enter uses the one focused.
    await page.keyboard.press("Control+Alt+b");
    const seen = [];
    for (let i = 0; i < 8; ++i) {
      seen.push(await page.evaluate(() => {
        const e = document.activeElement;
        return e.id + ":" + getComputedStyle(e).outlineStyle;
      }));
      await page.keyboard.press("Tab");
    }
    for (const id of ["again", "save-keys", "save-picture", "record", "fullscreen", "aspect"]) {
      if (!seen.includes(id + ":solid")) throw new Error("by Tab: " + seen.join(", "));
    }
    await page.keyboard.press("Control+Alt+b");
    await page.keyboard.press("Tab");
    await page.keyboard.press("Tab");
    if (await page.evaluate(() => document.activeElement.id) !== "save-picture") {
      throw new Error("Tab reached " + await page.evaluate(() => document.activeElement.id));
    }
    const [download] = await Promise.all([page.waitForEvent("download"),
                                          page.keyboard.press("Enter")]);
    if (download.suggestedFilename() !== "vehicles-001.png") {
      throw new Error("Enter on Save picture saved " + download.suggestedFilename());
    }
  }],
  ["page: without the server a visited page still starts every program", async (page) => {
    const own = await serve(webDir, 0);
    const url = "http://127.0.0.1:" + own.address().port + "/index.html";
    await page.goto(url);
    await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      if (!navigator.serviceWorker.controller) {
        await new Promise((r) => navigator.serviceWorker.addEventListener("controllerchange", r));
      }
    });
    own.close();
    own.closeAllConnections();
    // Requests that fail now are the point of this case.
    page.problems.length = 0;
    page.removeAllListeners("requestfailed");
    await page.reload();
    for (const program of ["integrator_loop", "relay_loop", "deadtime_loop", "gain_loop",
                           "vga_boxes", "vga_scroll", "dac_ramp", "vehicles"]) {
      await page.click("#run-" + program);
      await page.waitForFunction((p) => window.pcSession && window.pcSession.name === p &&
                                        window.pcSession.frames > 0, program, { timeout: 20000 });
    }
    const pictures = await page.evaluate(() => [...document.querySelectorAll("#programs img")]
                                                   .filter((i) => i.naturalWidth === 640).length);
    if (pictures !== 8) throw new Error(pictures + " pictures shown offline");
    const manifest = await page.evaluate(async () =>
      (await fetch(document.querySelector("link[rel=manifest]").href)).json());
    if (!manifest.icons.some((i) => i.sizes === "256x256")) throw new Error("no icon of 256");
  }],
];

// The canvas holds `width` x `height` pixels and shows them at `cssWidth` x `cssHeight`, inside
// the window.
async function expectCanvas(page, width, height, cssWidth, cssHeight, label) {
  const got = await page.evaluate(() => {
    const c = document.getElementById("canvas");
    const r = c.getBoundingClientRect();
    return { width: c.width, height: c.height, cssWidth: r.width, cssHeight: r.height,
             right: r.right, bottom: r.bottom, innerWidth, innerHeight };
  });
  if (got.width !== width || got.height !== height || got.cssWidth !== cssWidth ||
      got.cssHeight !== cssHeight || got.right > got.innerWidth || got.bottom > got.innerHeight) {
    throw new Error(label + ": " + JSON.stringify(got));
  }
}

// The picture, the status line and the buttons lie in the window, and one zoom step more would
// put them out of it (or the page is at zoom 1, and scrolls).
async function expectFitted(page, label) {
  // The window's resize reaches the page before its next animation frame.
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  const got = await page.evaluate(() => {
    const box = (id) => document.getElementById(id).getBoundingClientRect().toJSON();
    const c = document.getElementById("canvas");
    const root = document.documentElement;
    return { canvas: box("canvas"), frame: box("frame"), status: box("status"),
             controls: box("controls"), pixels: c.width, ratio: devicePixelRatio,
             width: root.clientWidth, height: root.clientHeight,
             marginRight: parseFloat(getComputedStyle(document.body).marginRight),
             scrollHeight: root.scrollHeight, scrollWidth: root.scrollWidth };
  });
  const zoom = Math.round(got.canvas.width * got.ratio / got.pixels);
  const inside = (r) => r.left >= -0.01 && r.top >= -0.01 && r.right <= got.width + 0.01 &&
                        r.bottom <= got.height + 0.01;
  const fits = [got.frame, got.status, got.controls].every(inside);
  const bottom = Math.max(got.status.bottom, got.controls.bottom);
  const stepWidth = got.canvas.width / zoom;
  const stepHeight = got.canvas.height / zoom;
  const nextFits = got.frame.right + stepWidth <= got.width - got.marginRight + 0.01 &&
                   bottom + stepHeight <= got.height + 0.01;
  if (zoom < 1 || nextFits || (!fits && zoom > 1) ||
      (!fits && got.scrollHeight < bottom && got.scrollWidth < got.frame.right)) {
    throw new Error(label + ": zoom " + zoom + ", " + JSON.stringify(got));
  }
}

const browser = await chromium.launch({
  executablePath: findChromium(),
  args: ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync"],
});
const server = await serve(webDir, 0);
const base = "http://127.0.0.1:" + server.address().port + "/";

// The browser's console stays clean: no page error, no failed request, no error message.
function watchProblems(page, problems) {
  page.on("pageerror", (e) => problems.push("page error: " + e.message));
  page.on("requestfailed", (r) => problems.push("failed request: " + r.url()));
  page.on("response", (r) => { if (r.status() >= 400) problems.push(r.status() + " " + r.url()); });
  page.on("console", (m) => { if (m.type() === "error") problems.push("console: " + m.text()); });
}

async function runCase([name, ...rest]) {
  const body = rest.find((x) => typeof x === "function");
  const context = await browser.newContext();
  const page = await context.newPage();
  const problems = [];
  page.problems = problems;
  watchProblems(page, problems);
  try {
    await body(page, base, browser);
    if (problems.length) throw new Error("the console shows " + problems.join("; "));
    console.log("ok   " + name);
    return true;
  } catch (e) {
    console.log("FAIL " + name + ": " + e.message);
    return false;
  } finally {
    await context.close();
  }
}

// The cases run on several pages at once; those that measure the page's time run alone after.
// PC_WEB_CASES=REGEX runs only the cases whose names match.
const PAGES_AT_ONCE = 4;
const wantedCases = new RegExp(process.env.PC_WEB_CASES || "");
const chosen = CASES.filter((c) => wantedCases.test(c[0]));
const shared = chosen.filter((c) => !c.includes(ALONE));
const results = [];
await Promise.all(Array.from({ length: PAGES_AT_ONCE }, async () => {
  while (shared.length) results.push(await runCase(shared.shift()));
}));
for (const c of chosen.filter((c) => c.includes(ALONE))) results.push(await runCase(c));
await browser.close();
server.close();
const passed = results.filter((r) => r).length;
const failed = results.length - passed;
console.log(passed + " passed, " + failed + " failed");
process.exit(failed ? 1 : 0);
