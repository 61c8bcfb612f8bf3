// The static file server under hostile requests: node web/test/serve-test.mjs
// Exits non-zero when any answer differs from the expected one or the server stops answering.
import { spawn } from "node:child_process";
import { readFileSync } from "node:fs";
import { request } from "node:http";
import { mkdtemp, mkdir, rm, symlink, writeFile } from "node:fs/promises";
import { connect } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { serve } from "../serve.mjs";

// Given a folder with a page, a subfolder, and links that lead out of it and inside it
const base = await mkdtemp(join(tmpdir(), "serve-test-"));
const root = join(base, "site");
await mkdir(join(root, "sub"), { recursive: true });
await writeFile(join(root, "index.html"), "<p>page</p>");
await writeFile(join(root, "sub", "a.js"), "a");
await writeFile(join(base, "secret.txt"), "secret");
await symlink(join(base, "secret.txt"), join(root, "out.txt"));
await symlink(base, join(root, "outdir"));
await symlink(join(root, "sub", "a.js"), join(root, "in.js"));

function ask(method, path) {
  return new Promise((done, fail) => {
    const r = request({ host: "127.0.0.1", port, method, path }, (response) => {
      let body = "";
      response.on("data", (chunk) => (body += chunk));
      response.on("end", () => done({ status: response.statusCode, body, headers: response.headers }));
    });
    r.on("error", fail);
    r.end();
  });
}

const server = await serve(root, 0);
let port = server.address().port;
const cases = [
  // [method, path, status, body (when given)]
  ["GET", "/", 200, "<p>page</p>"],
  ["GET", "/sub/a.js", 200, "a"],
  ["GET", "/in.js", 200, "a"],           // a link that stays inside
  ["HEAD", "/sub/a.js", 200, ""],
  ["GET", "/%ff", 400],                  // malformed percent-encoding
  ["GET", "/%E0%A4%A", 400],
  ["GET", "/a%00b", 400],
  ["GET", "/out.txt", 403],              // a link that leads out of the folder
  ["GET", "/outdir/secret.txt", 403],
  ["GET", "/%2e%2e/secret.txt", 404],   // dots resolved within the URL: /secret.txt
  ["GET", "/..%2fsecret.txt", 403],
  ["GET", "/sub", 404],                  // a folder is no file
  ["GET", "/missing.html", 404],
  ["POST", "/index.html", 405],
  ["DELETE", "/index.html", 405],
  ["PUT", "/index.html", 405],
  ["GET", "/index.html", 200, "<p>page</p>"],  // still serving after all of the above
];
let failures = 0;
for (const [method, path, status, body] of cases) {
  let answer;
  try {
    answer = await ask(method, path);
  } catch (error) {
    answer = { status: "no answer (" + error.message + ")", body: "" };
  }
  // Every answer, refusals too, carries the cross-origin isolation headers.
  const isolated = answer.headers !== undefined &&
      answer.headers["cross-origin-opener-policy"] === "same-origin" &&
      answer.headers["cross-origin-embedder-policy"] === "require-corp";
  const ok = answer.status === status && (body === undefined || answer.body === body) &&
             !answer.body.includes("secret") && isolated;
  if (!ok) {
    failures++;
    console.error(`${method} ${path}: got ${answer.status} ${JSON.stringify(answer.body)}` +
                  `${isolated ? "" : " without the isolation headers"}, ` +
                  `expected ${status}${body === undefined ? "" : " " + JSON.stringify(body)}`);
  }
}
server.close();

// Given the server in a process of its own and a file of 1 MiB, when one connection sends
// 400 pipelined requests for it and never reads the answers, then the server's memory grows by
// far less than the 400 MiB of answers, and once the connection has gone it still serves.
await writeFile(join(root, "big.bin"), Buffer.alloc(1 << 20, 7));
const serveScript = join(dirname(fileURLToPath(import.meta.url)), "..", "serve.mjs");
const child = spawn(process.execPath, [serveScript, root, "0"], { stdio: ["ignore", "pipe", "inherit"] });
const childPort = await new Promise((done, fail) => {
  let text = "";
  child.stdout.on("data", (chunk) => {
    text += chunk;
    const m = /127\.0\.0\.1:(\d+)/.exec(text);
    if (m) done(Number(m[1]));
  });
  child.on("exit", () => fail(new Error("the server ended")));
});
const rssMiB = () =>
  Number(/VmRSS:\s+(\d+)/.exec(readFileSync("/proc/" + child.pid + "/status", "utf8"))[1]) / 1024;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
await sleep(300);
const rssBefore = rssMiB();
const flood = connect(childPort, "127.0.0.1");
flood.pause();  // the answers are never read
flood.on("error", () => {});
await new Promise((r) => flood.on("connect", r));
flood.write("GET /big.bin HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n".repeat(400));
let rssPeak = rssBefore;
for (let i = 0; i < 20; ++i) {
  await sleep(100);
  rssPeak = Math.max(rssPeak, rssMiB());
}
flood.destroy();
await sleep(300);
const grown = rssPeak - rssBefore;
if (!(grown < 64)) {
  failures++;
  console.error(`400 pipelined requests never read: the server grew by ${grown.toFixed(0)} MiB`);
}
port = childPort;
const after = await ask("GET", "/index.html").catch((e) => ({ status: e.message }));
if (after.status !== 200) {
  failures++;
  console.error("after the flooding connection: " + after.status);
}
child.kill();
await rm(base, { recursive: true, force: true });
if (failures > 0) process.exit(1);
console.log("serve-test: " + cases.length + " requests answered as expected; 400 pipelined " +
            "requests never read grew the server by " + grown.toFixed(1) + " MiB");
