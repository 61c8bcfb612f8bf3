// Benchmark of the run panel: what feeding its chart costs a long run in the page.
//   node web/test/panel-bench.mjs WEB_DIR [ROUNDS]
// WEB_DIR: a web build (tools/web.sh --build-only: build-web/bin). Runs deadtime_loop's
// 10^7-sample run (T = 1e-6 s over 10 s) in the page with the panel (every sample reported to
// the worker's thinning, the chart fed and redrawn as the run grows) and without it
// (index.html?panel=off: the run reports no samples), ROUNDS times each (default 3), and
// compares the best times from the choice of the program to the end of the run. The goal is
// at most 2 % more with the panel.
import { chromium } from "playwright-core";
import { serve } from "../serve.mjs";

const [webDir, roundsText] = process.argv.slice(2);
if (!webDir) {
  console.error("usage: node web/test/panel-bench.mjs WEB_DIR [ROUNDS]");
  process.exit(2);
}
const rounds = Number(roundsText || 3);
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
  args: ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking"],
});
const server = await serve(webDir, 0);
const base = "http://127.0.0.1:" + server.address().port + "/";
const dialog = "1e-6{Enter}10{Enter}1{Enter}sn";

// Seconds from the page's start to the program waiting for a key after the run, and the points
// the chart holds.
async function runOnce(panel) {
  const page = await browser.newPage({ viewport: { width: 1920, height: 1080 } });
  await page.goto(base + "index.html?run=deadtime_loop&keys=" + encodeURIComponent(dialog) +
                  (panel ? "" : "&panel=off"));
  await page.waitForFunction(() => window.pcSession && window.pcSession.frames > 0);
  await page.waitForFunction(() => window.pcSession.waiting, null, { timeout: 0, polling: 50 });
  const got = await page.evaluate(() => ({
    seconds: (performance.now() - window.pcSession.startTime) / 1000,
    points: window.pcRunPanel.chart && window.pcRunPanel.chart.runs.size
      ? window.pcRunPanel.chart.samples(1).t.length : 0,
  }));
  await page.close();
  return got;
}

const best = { with: Infinity, without: Infinity };
let points = 0;
for (let i = 0; i < rounds; ++i) {
  const off = await runOnce(false);
  const on = await runOnce(true);
  best.without = Math.min(best.without, off.seconds);
  best.with = Math.min(best.with, on.seconds);
  points = on.points;
}
await browser.close();
server.close();
const cost = best.with / best.without - 1;
console.log("deadtime_loop, 10^7 samples in the page: " + best.without.toFixed(2) +
            " s without the panel, " + best.with.toFixed(2) + " s with it (" +
            (cost * 100).toFixed(1) + " %, goal <= 2 %); the chart holds " + points +
            " points of the run");
process.exit(cost <= 0.02 ? 0 : 1);
