// Benchmark of the run panel: what feeding its chart costs a long run in the page.
//   node web/test/panel-bench.mjs WEB_DIR [ROUNDS]
// WEB_DIR: a web build (tools/web.sh --build-only: build-web/bin). Runs deadtime_loop's
// 10^7-sample run (T = 1e-6 s over 10 s) in the page with the panel (the samples reduced by the
// plotter, the chart fed and redrawn as the run grows) and without it (index.html?panel=off:
// the run reports no samples), ROUNDS times each in turn (default 7), each timed in the page
// from the program taking the key that starts the run to its waiting for a key after it (the
// run computed and drawn in the worker, whatever the page still does with it), and compares
// the medians. The goal is at most 2 % more with the panel.
import { chromium } from "playwright-core";
import { serve } from "../serve.mjs";

const [webDir, roundsText] = process.argv.slice(2);
if (!webDir) {
  console.error("usage: node web/test/panel-bench.mjs WEB_DIR [ROUNDS]");
  process.exit(2);
}
const rounds = Number(roundsText || 7);
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
  args: ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking"],
});
const server = await serve(webDir, 0);
const base = "http://127.0.0.1:" + server.address().port + "/";
// The dialog up to its last answer; the run begins with "n", typed once the page is timed.
const dialog = "1e-6{Enter}10{Enter}1{Enter}s";

// Seconds from the run's beginning to the program waiting for a key after it, and the points
// the chart holds.
async function runOnce(panel) {
  const page = await browser.newPage({ viewport: { width: 1920, height: 1080 } });
  await page.goto(base + "index.html?run=deadtime_loop&keys=" + encodeURIComponent(dialog) +
                  (panel ? "" : "&panel=off"));
  await page.waitForFunction(() => window.pcSession && window.pcSession.waiting, null,
                             { polling: 20 });
  // A watcher of its own beside the program's worker times the run, so that nothing the page's
  // thread does meanwhile (feeding and drawing the chart) delays the reading: from the program
  // taking "n" (it stops waiting for a key) to its waiting for the next one.
  const timed = page.evaluate(() => new Promise((done) => {
    const watch = () => {
      onmessage = (event) => {
        const { control, waiting } = event.data;
        const now = () => performance.timeOrigin + performance.now();
        const nap = new Int32Array(new SharedArrayBuffer(4));
        while (Atomics.load(control, waiting) === 1) Atomics.wait(nap, 0, 0, 0.05);
        const begun = now();
        while (Atomics.load(control, waiting) !== 1) Atomics.wait(nap, 0, 0, 0.05);
        postMessage(now() - begun);
      };
    };
    const url = URL.createObjectURL(new Blob(["(" + watch.toString() + ")()"]));
    const watcher = new Worker(url);
    watcher.onmessage = (event) => {
      watcher.terminate();
      done(event.data);
    };
    watcher.postMessage({ control: window.pcSession.control, waiting: PcProtocol.WAITING });
  }));
  await new Promise((r) => setTimeout(r, 200));  // the watcher started
  await page.keyboard.press("n");
  const ms = await timed;
  await page.waitForFunction(() => window.pcSession.waiting, null, { timeout: 0, polling: 50 });
  const got = await page.evaluate((seconds) => ({
    seconds,
    points: window.pcRunPanel.chart && window.pcRunPanel.chart.runs.size
      ? window.pcRunPanel.chart.samples(1).t.length : 0,
  }), ms / 1000);
  await page.close();
  return got;
}

const times = { with: [], without: [] };
let points = 0;
for (let i = 0; i < rounds; ++i) {
  times.without.push((await runOnce(false)).seconds);
  const on = await runOnce(true);
  times.with.push(on.seconds);
  points = on.points;
}
const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];
console.log("without the panel: " + times.without.map((t) => (t * 1000).toFixed(1)).join(" ") +
            " ms\nwith it:           " + times.with.map((t) => (t * 1000).toFixed(1)).join(" ") +
            " ms");
const middle = { with: median(times.with), without: median(times.without) };
await browser.close();
server.close();
const cost = middle.with / middle.without - 1;
console.log("deadtime_loop, 10^7 samples in the page, medians of " + rounds + ": " +
            middle.without.toFixed(2) + " s without the panel, " + middle.with.toFixed(2) + " s with it (" +
            (cost * 100).toFixed(1) + " %, goal <= 2 %); the chart holds " + points +
            " points of the run");
process.exit(cost <= 0.02 ? 0 : 1);
