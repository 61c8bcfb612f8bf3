// A plain static file server for the web page: node serve.mjs DIR [PORT] (default 8080).
// Serves only regular files whose real path lies inside DIR (no symbolic link leads out of
// it), for GET and HEAD only, on the loopback interface. A request it cannot make sense of is
// answered with 400; nothing a client sends stops the server.
//
// Every answer carries the cross-origin isolation headers, without which a browser gives the
// page no shared memory for its programs' workers. Files are streamed with back-pressure, and a
// connection has at most MAX_IN_FLIGHT requests in work (pipelined requests beyond them are
// left unread in the connection until the answers before them have gone out, and a connection
// with more than MAX_QUEUED of them waiting is closed), so that a client that sends requests
// and never reads the answers costs the server a bounded amount of memory.
import { createReadStream } from "node:fs";
import { createServer } from "node:http";
import { realpath, stat } from "node:fs/promises";
import { extname, join, normalize, resolve, sep } from "node:path";
import { pipeline } from "node:stream";

const ISOLATION = {
  "Cross-Origin-Opener-Policy": "same-origin",
  "Cross-Origin-Embedder-Policy": "require-corp",
};
const MAX_IN_FLIGHT = 4;
const MAX_QUEUED = 64;

const TYPES = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".mjs": "text/javascript",
  ".wasm": "application/wasm", ".png": "image/png", ".css": "text/css",
  ".webmanifest": "application/manifest+json",
};

// The real path of the file that `url` names inside `root`, or the status to answer.
async function Resolve(root, url) {
  let path;
  try {
    path = decodeURIComponent(new URL(url, "http://localhost").pathname);
  } catch {
    return { status: 400 };  // malformed percent-encoding or URL
  }
  if (path.includes("\0")) return { status: 400 };
  const inside = (file) => file === root || file.startsWith(root + sep);
  const named = normalize(join(root, path.endsWith("/") ? path + "index.html" : path));
  if (!inside(named)) return { status: 403 };
  let file;
  try {
    file = await realpath(named);
  } catch {
    return { status: 404 };
  }
  if (!inside(file)) return { status: 403 };  // a link that leads out of the folder
  try {
    if (!(await stat(file)).isFile()) return { status: 404 };
  } catch {
    return { status: 404 };
  }
  return { file };
}

// Answers one request: the file, or the status.
async function Answer(root, request, response) {
  if (request.method !== "GET" && request.method !== "HEAD") {
    response.writeHead(405, { ...ISOLATION, Allow: "GET, HEAD" }).end();
    return;
  }
  const { status, file } = await Resolve(root, request.url);
  if (status) {
    response.writeHead(status, ISOLATION).end();
    return;
  }
  const { size } = await stat(file);
  response.writeHead(200, {
    ...ISOLATION,
    "Content-Type": TYPES[extname(file)] || "application/octet-stream",
    "Content-Length": size,
  });
  if (request.method === "HEAD") {
    response.end();
    return;
  }
  await new Promise((done) => {
    // pipeline() waits for the socket to take each piece, and destroys the file's stream when
    // the connection goes away.
    pipeline(createReadStream(file), response, () => done());
  });
}

export async function serve(dir, port = 8080, host = "127.0.0.1") {
  const root = await realpath(resolve(dir));
  const connections = new WeakMap();  // socket -> { active, queue }
  const next = (socket) => {
    const c = connections.get(socket);
    while (c.active < MAX_IN_FLIGHT && c.queue.length) {
      const [request, response] = c.queue.shift();
      c.active++;
      Answer(root, request, response).catch(() => {
        if (!response.headersSent) response.writeHead(500, ISOLATION);
        response.end();
      }).finally(() => {
        c.active--;
        if (!socket.destroyed) next(socket);
      });
    }
    // Reading on only while there is room: the requests after these stay in the connection.
    if (c.queue.length === 0 && c.active < MAX_IN_FLIGHT) socket.resume();
    else socket.pause();
  };
  const server = createServer((request, response) => {
    const socket = request.socket;
    let c = connections.get(socket);
    if (!c) {
      c = { active: 0, queue: [] };
      connections.set(socket, c);
      socket.on("close", () => { c.queue.length = 0; });
    }
    if (c.queue.length >= MAX_QUEUED) {
      socket.destroy();
      return;
    }
    c.queue.push([request, response]);
    next(socket);
  });
  return new Promise((ready) => server.listen(port, host, () => ready(server)));
}

if (process.argv[1] && resolve(process.argv[1]) === resolve(new URL(import.meta.url).pathname)) {
  const dir = process.argv[2] || ".";
  const server = await serve(dir, Number(process.argv[3] || 8080));
  console.log("serving " + dir + " at http://127.0.0.1:" + server.address().port + "/");
}
