// The static file server under hostile requests: node web/test/serve-test.mjs
// Exits non-zero when any answer differs from the expected one or the server stops answering.
import { request } from "node:http";
import { mkdtemp, mkdir, rm, symlink, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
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
const port = server.address().port;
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
  const ok = answer.status === status && (body === undefined || answer.body === body) &&
             !answer.body.includes("secret");
  if (!ok) {
    failures++;
    console.error(`${method} ${path}: got ${answer.status} ${JSON.stringify(answer.body)}, ` +
                  `expected ${status}${body === undefined ? "" : " " + JSON.stringify(body)}`);
  }
}
server.close();
await rm(base, { recursive: true, force: true });
if (failures > 0) process.exit(1);
console.log("serve-test: " + cases.length + " requests answered as expected");
