import { chromium } from "playwright-core";
import { serve } from "../serve.mjs";
const [webDir, extra] = process.argv.slice(2);
const browser = await chromium.launch({ executablePath: "/usr/bin/chromium",
  args: ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking"] });
const server = await serve(webDir, 0);
const base = "http://127.0.0.1:" + server.address().port + "/";
const dialog = "1e-8{Enter}20{Enter}1{Enter}sn";
const page = await browser.newPage();
const cdp = await page.context().newCDPSession(page);
await page.goto(base + "index.html?run=deadtime_loop&keys=" + encodeURIComponent(dialog) + (extra || ""));
await page.waitForFunction(() => window.pcSession && window.pcSession.frames > 0);
await new Promise((r) => setTimeout(r, 1000));
await cdp.send("Profiler.enable");
await cdp.send("Profiler.start");
await new Promise((r) => setTimeout(r, 4000));
const { profile } = await cdp.send("Profiler.stop");
const self = new Map();
const dt = profile.timeDeltas; const total = {};
const byId = new Map(profile.nodes.map((n) => [n.id, n]));
for (let i = 0; i < profile.samples.length; ++i) {
  const n = byId.get(profile.samples[i]);
  const key = n.callFrame.functionName + " " + n.callFrame.url.split("/").pop() + ":" + n.callFrame.lineNumber;
  self.set(key, (self.get(key) || 0) + (dt[i] || 0));
}
const rows = [...self.entries()].sort((a, b) => b[1] - a[1]).slice(0, 25);
for (const [k, v] of rows) console.log((v / 1000).toFixed(1).padStart(8) + " ms  " + k);
await browser.close(); server.close();
