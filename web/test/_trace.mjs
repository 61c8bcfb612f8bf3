import { chromium } from "playwright-core";
import { serve } from "../serve.mjs";
const [webDir, extra] = process.argv.slice(2);
const browser = await chromium.launch({ executablePath: "/usr/bin/chromium",
  args: ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking"] });
const server = await serve(webDir, 0);
const base = "http://127.0.0.1:" + server.address().port + "/";
const dialog = "1e-8{Enter}20{Enter}1{Enter}sn";
const page = await browser.newPage();
await page.goto(base + "index.html?run=deadtime_loop&keys=" + encodeURIComponent(dialog) + (extra || ""));
await page.waitForFunction(() => window.pcSession && window.pcSession.frames > 0);
await new Promise((r) => setTimeout(r, 1000));
await browser.startTracing(page, { categories: ["devtools.timeline", "disabled-by-default-devtools.timeline"] });
await new Promise((r) => setTimeout(r, 4000));
const buf = await browser.stopTracing();
const events = JSON.parse(buf.toString()).traceEvents;
const threads = new Map();
for (const e of events) if (e.name === "thread_name") threads.set(e.pid + ":" + e.tid, e.args.name);
const sums = new Map(); const counts = new Map();
for (const e of events) {
  if (e.ph !== "X" || !e.dur) continue;
  const t = threads.get(e.pid + ":" + e.tid);
  if (t !== "CrRendererMain") continue;
  sums.set(e.name, (sums.get(e.name) || 0) + e.dur); counts.set(e.name, (counts.get(e.name) || 0) + 1);
}
for (const [k, v] of [...sums.entries()].sort((a, b) => b[1] - a[1]).slice(0, 20)) console.log((v / 1000).toFixed(1).padStart(8) + " ms " + k + " x" + counts.get(k));
await browser.close(); server.close();
