// Benchmark of the run panel: what feeding its chart costs a long run in the page.
//   node web/test/panel-bench.mjs WEB_DIR [PAGES] [BLOCKS]
// WEB_DIR: a web build (tools/web.sh --build-only: build-web/bin). In each of PAGES pages (default
// 12), deadtime_loop computes its 10^7-sample run (T = 1e-6 s over 10 s) three times to warm up
// (the key script's run and two more), then BLOCKS times (default 4) four more runs, ↑ and ↓ in
// turn: fed, not fed, not fed, fed. "Fed": the worker reduces the run's samples (the plotter's
// buckets) and hands them to the page, whose chart draws them as the run grows, as in every
// session; "not fed": the same run with the worker asked for no samples, as with
// index.html?panel=off. Both kinds run in the same page and worker, one right after the other, so
// that a shared machine's changing speed falls on both alike: a driver of the bench's own, a worker
// beside the program's, types each key into the key ring and times the run on the shared control
// words, from the program taking the key to its waiting for the next one (the run computed and
// drawn in the worker, whatever the page still does with it). Of each block the cost is the time of
// its fed runs over that of the others; the goal is a median of at most 2 %.
import { chromium } from "playwright-core";
import { serve } from "../serve.mjs";

const [webDir, pagesText, blocksText] = process.argv.slice(2);
if (!webDir) {
  console.error("usage: node web/test/panel-bench.mjs WEB_DIR [PAGES] [BLOCKS]");
  process.exit(2);
}
const pages = Number(pagesText || 12);
const blocks = Number(blocksText || 4);
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
  args: ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking"],
});
const server = await serve(webDir, 0);
const base = "http://127.0.0.1:" + server.address().port + "/";
// The dialog; the first run begins with its last key, "n".
const dialog = "1e-6{Enter}10{Enter}1{Enter}sn";
// A control word that the protocol leaves unused (PcProtocol: STOP is 5, the ring begins at
// 16): the bench's switch, 1 for "not fed". The worker's script, as this bench serves it, asks
// it at each run's beginning in place of the page's fixed choice.
const NOT_FED = 15;
const FIXED_CHOICE = "wantsRuns: runs !== false,";

// The runs of a page after the key script's, fed or not: two to warm up, then the blocks.
const plan = [true, true];
for (let b = 0; b < blocks; ++b) plan.push(true, false, false, true);

async function runPage() {
  const page = await browser.newPage({ viewport: { width: 1920, height: 1080 } });
  await page.route("**/pc-worker.js", async (route) => {
    const response = await route.fetch();
    const script = await response.text();
    if (!script.includes(FIXED_CHOICE)) {
      throw new Error("pc-worker.js no longer says " + JSON.stringify(FIXED_CHOICE));
    }
    await route.fulfill({
      response,
      body: script.replace(FIXED_CHOICE,
                           "get wantsRuns() { return Atomics.load(ctl, " + NOT_FED + ") === 0; },"),
    });
  });
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.goto(base + "index.html?run=deadtime_loop&keys=" + encodeURIComponent(dialog));
  await page.waitForFunction(() => window.pcSession && window.pcSession.waiting, null,
                             { polling: 20 });
  // The driver sleeps on the word WAITING, which the program's worker notifies at each change.
  const got = await page.evaluate(([word, runs, keys]) => new Promise((done) => {
    const drive = () => {
      onmessage = (event) => {
        const { control, P, word, plan } = event.data;
        const times = [];
        for (const { key, fed } of plan) {
          while (Atomics.load(control, P.WAITING) !== 1) Atomics.wait(control, P.WAITING, 0);
          Atomics.store(control, word, fed ? 0 : 1);
          const write = Atomics.load(control, P.KEY_WRITE);
          Atomics.store(control, P.RING + write % P.RING_SIZE, key);
          Atomics.store(control, P.KEY_WRITE, write + 1);
          const begun = performance.now();
          Atomics.notify(control, P.KEY_WRITE);
          while (Atomics.load(control, P.WAITING) === 1) Atomics.wait(control, P.WAITING, 1);
          while (Atomics.load(control, P.WAITING) !== 1) Atomics.wait(control, P.WAITING, 0);
          times.push(performance.now() - begun);
        }
        postMessage(times);
      };
    };
    const driver = new Worker(URL.createObjectURL(new Blob(["(" + drive.toString() + ")()"])));
    const code = (name) => pcKeyOf(window.pcSession.keys, name, name, 0);
    const plan = runs.map((fed, i) => ({ key: code(keys[i % 2]), fed }));
    driver.onmessage = (event) => {
      driver.terminate();
      done(event.data);
    };
    driver.postMessage({ control: window.pcSession.control, P: PcProtocol, word, plan });
  }), [NOT_FED, plan, ["ArrowUp", "ArrowDown"]]);
  const warm = 2;
  const costs = [];
  const times = { fed: [], notFed: [] };
  for (let b = 0; b < blocks; ++b) {
    const block = { fed: 0, notFed: 0 };
    for (let i = warm + 4 * b; i < warm + 4 * b + 4; ++i) {
      const kind = plan[i] ? "fed" : "notFed";
      block[kind] += got[i];
      times[kind].push(got[i]);
    }
    costs.push(block.fed / block.notFed - 1);
  }
  // The chart's last fed run: how many points it holds.
  const points = await page.evaluate(() => {
    const chart = window.pcRunPanel.chart;
    let most = 0;
    for (const number of chart.runs.keys()) most = Math.max(most, chart.samples(number).t.length);
    return most;
  });
  await page.close();
  if (errors.length) throw new Error("page errors: " + errors.join("; "));
  return { costs, times, points };
}

const costs = [];
let points = 0;
const ms = (values) => values.map((t) => t.toFixed(1)).join(" ");
for (let p = 0; p < pages; ++p) {
  const got = await runPage();
  costs.push(...got.costs);
  points = got.points;
  console.log("page " + (p + 1) + ": fed " + ms(got.times.fed) + " ms; not fed " +
              ms(got.times.notFed) + " ms; blocks " +
              got.costs.map((c) => (c * 100).toFixed(1) + " %").join(" "));
}
await browser.close();
server.close();
const sorted = costs.slice().sort((a, b) => a - b);
const median = sorted[Math.floor(sorted.length / 2)];
console.log("deadtime_loop, 10^7 samples in the page: feeding the panel costs " +
            (median * 100).toFixed(1) + " % of the run (median of " + costs.length +
            " blocks; quartiles " + (sorted[Math.floor(sorted.length / 4)] * 100).toFixed(1) +
            " % and " + (sorted[Math.floor((3 * sorted.length) / 4)] * 100).toFixed(1) +
            " %; goal <= 2 %); the chart holds " + points + " points of a run");
process.exit(median <= 0.02 ? 0 : 1);
