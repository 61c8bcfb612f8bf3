// Benchmark of the web page's worker against the native programs, side by side in one run:
//   node web/test/loop-bench.mjs WEB_DIR NATIVE_BIN_DIR [--long]
// WEB_DIR: a web build with the test programs (tools/web.sh --test-build: build-web/bin);
// NATIVE_BIN_DIR: a native build of the same (build-release/bin: cmake --preset release).
//   1. The time per sample of the per-run loops of gain_loop, deadtime_loop and relay_loop over
//      32,768-sample runs (loop_per_sample_MODEL), natively and in the page's worker; the goal
//      is at most 1.5 x native.
//   2. With --long: the 2e9-sample deadtime_loop run (T = 1e-8 s over 20 s) headless and in the
//      page, with the main thread's busy share during it and how soon the program takes a key
//      typed meanwhile; the goals are at most 2 x the headless time, under 5 % busy, within
//      50 ms.
import { spawnSync } from "node:child_process";
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { chromium } from "playwright-core";
import { serve } from "../serve.mjs";

const [webDir, nativeBin, ...flags] = process.argv.slice(2);
if (!webDir || !nativeBin) {
  console.error("usage: node web/test/loop-bench.mjs WEB_DIR NATIVE_BIN_DIR [--long]");
  process.exit(2);
}
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
  args: ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking"],
});
const server = await serve(webDir, 0);
const base = "http://127.0.0.1:" + server.address().port + "/";
let goalsMet = true;

// The line "MODEL: N ns per sample" of a loop_per_sample run.
const perSample = (text) => Number(/: ([\d.]+) ns per sample/.exec(text)[1]);

console.log("per-run loop, 32,768-sample runs   native      worker      ratio (goal <= 1.5)");
for (const model of ["gain_loop", "deadtime_loop", "relay_loop"]) {
  const program = "loop_per_sample_" + model;
  const native = perSample(spawnSync(join(nativeBin, program), { encoding: "utf8" }).stdout);
  const page = await browser.newPage();
  const line = new Promise((done) => page.on("console", (m) => {
    if (m.text().includes("ns per sample")) done(m.text());
  }));
  await page.goto(base + "index.html?run=" + program);
  const worker = perSample(await line);
  await page.close();
  const ratio = worker / native;
  goalsMet &&= ratio <= 1.5;
  console.log(model.padEnd(36) + (native.toFixed(2) + " ns").padStart(8) +
              (worker.toFixed(2) + " ns").padStart(12) + ratio.toFixed(2).padStart(11));
}

if (flags.includes("--long")) {
  const dialog = "1e-8{Enter}20{Enter}1{Enter}sn";
  const dir = mkdtempSync(join(tmpdir(), "pcweb-bench-"));
  let start = Date.now();
  spawnSync(join(nativeBin, "deadtime_loop"),
            ["--headless", "--keys", dialog + "{snap:" + join(dir, "run.png") + "}e"]);
  const headless = (Date.now() - start) / 1000;

  const page = await browser.newPage();
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Performance.enable");
  const taskSeconds = async () => (await cdp.send("Performance.getMetrics")).metrics
      .find((m) => m.name === "TaskDuration").value;
  start = Date.now();
  await page.goto(base + "index.html?run=deadtime_loop&keys=" + encodeURIComponent(dialog));
  await page.waitForFunction(() => window.pcSession && window.pcSession.frames > 0);
  // The main thread's share over 3 s of the run, with nothing asked of the page meanwhile.
  await new Promise((r) => setTimeout(r, 1000));
  const busyFrom = await taskSeconds();
  const busyStart = Date.now();
  await new Promise((r) => setTimeout(r, 3000));
  const busy = (await taskSeconds() - busyFrom) / ((Date.now() - busyStart) / 1000);
  // Then keys typed during the run (Home, which the plot passes over), each timed in the page
  // from its keydown to the program taking it from the ring.
  const delays = [];
  for (let i = 0; i < 5; ++i) {
    await page.evaluate(() => {
      window.keyTimes = null;
      document.addEventListener("keydown", () => {
        const t0 = performance.now();
        const check = () => {
          if (window.pcSession.keysWaiting === 0) window.keyTimes = performance.now() - t0;
          else setTimeout(check, 1);
        };
        setTimeout(check, 0);
      }, { once: true, capture: true });
    });
    await page.keyboard.press("Home");
    await page.waitForFunction(() => window.keyTimes !== null, null, { polling: 10 });
    delays.push(await page.evaluate(() => window.keyTimes));
    await new Promise((r) => setTimeout(r, 500));
  }
  await page.waitForFunction(() => window.pcSession.waiting, null, { timeout: 0, polling: 100 });
  const inPage = (Date.now() - start) / 1000;
  await page.close();
  const ratio = inPage / headless;
  const keyMs = Math.max(...delays);
  goalsMet &&= ratio <= 2 && busy < 0.05 && keyMs <= 50;
  console.log("deadtime_loop, 2e9 samples: headless " + headless.toFixed(1) + " s, page " +
              inPage.toFixed(1) + " s (" + ratio.toFixed(2) + " x, goal <= 2); main thread " +
              (busy * 100).toFixed(1) + " % busy (goal < 5 %); keys taken after at most " +
              keyMs.toFixed(1) + " ms (goal <= 50 ms)");
}
await browser.close();
server.close();
console.log(goalsMet ? "all goals met" : "a goal is missed");
process.exit(goalsMet ? 0 : 1);
