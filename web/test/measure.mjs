// Measures the web version: the size of each program's files, the time from choosing a
// program to its first frame, and the browser's CPU while a program waits for a key.
//   node measure.mjs WEB_DIR
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { chromium } from "playwright-core";
import { serve } from "../serve.mjs";

const webDir = process.argv[2];
const programs = ["integrator_loop", "relay_loop", "deadtime_loop", "gain_loop", "vga_boxes",
                  "vga_scroll", "dac_ramp", "vehicles"];
const kib = (n) => (n / 1024).toFixed(0) + " KiB";

// CPU seconds of every chromium process, from /proc.
function browserCpuSeconds() {
  const ticks = Number(process.env.CLK_TCK || 100);
  let total = 0;
  for (const pid of readdirSync("/proc").filter((d) => /^\d+$/.test(d))) {
    try {
      const cmd = readFileSync(join("/proc", pid, "cmdline"), "utf8");
      if (!/chrom/.test(cmd)) continue;
      const fields = readFileSync(join("/proc", pid, "stat"), "utf8").split(") ")[1].split(" ");
      total += (Number(fields[11]) + Number(fields[12])) / ticks;
    } catch { /* the process has ended */ }
  }
  return total;
}

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
  args: ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking"],
});
const server = await serve(webDir, 0);
const base = "http://127.0.0.1:" + server.address().port + "/";
console.log("program          js        wasm      first frame");
for (const name of programs) {
  const js = statSync(join(webDir, name + ".js")).size;
  const wasm = statSync(join(webDir, name + ".wasm")).size;
  const page = await browser.newPage();
  await page.goto(base + "index.html");
  await page.click("#run-" + name);
  await page.waitForFunction(() => window.pcSession && window.pcSession.firstFrameMs !== null);
  const ms = await page.evaluate(() => window.pcSession.firstFrameMs);
  console.log(name.padEnd(16) + kib(js).padStart(8) + kib(wasm).padStart(10) +
              (ms.toFixed(0) + " ms").padStart(14));
  await page.close();
}
async function cpuOver10s() {
  const before = browserCpuSeconds();
  await new Promise((r) => setTimeout(r, 10000));
  return (browserCpuSeconds() - before) * 10;  // percent of a core
}
const page = await browser.newPage();
await page.goto(base + "index.html");
console.log("CPU of the browser over 10 s showing the page alone: " +
            (await cpuOver10s()).toFixed(2) + "% of a core");
await page.click("#run-vehicles");
await page.waitForFunction(() => window.pcSession && window.pcSession.waiting);
console.log("CPU of the browser over 10 s while vehicles waits for a key: " +
            (await cpuOver10s()).toFixed(2) + "% of a core");
await browser.close();
server.close();
