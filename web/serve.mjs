// A plain static file server for the web page: node serve.mjs DIR [PORT] (default 8080).
// Serves only regular files whose real path lies inside DIR (no symbolic link leads out of
// it), for GET and HEAD only, on the loopback interface. A request it cannot make sense of is
// answered with 400; nothing a client sends stops the server.
import { createServer } from "node:http";
import { readFile, realpath, stat } from "node:fs/promises";
import { extname, join, normalize, resolve, sep } from "node:path";

const TYPES = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".mjs": "text/javascript",
  ".wasm": "application/wasm", ".png": "image/png", ".css": "text/css",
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

export async function serve(dir, port = 8080, host = "127.0.0.1") {
  const root = await realpath(resolve(dir));
  const server = createServer(async (request, response) => {
    try {
      if (request.method !== "GET" && request.method !== "HEAD") {
        response.writeHead(405, { Allow: "GET, HEAD" }).end();
        return;
      }
      const { status, file } = await Resolve(root, request.url);
      if (status) {
        response.writeHead(status).end();
        return;
      }
      const body = await readFile(file);
      response.writeHead(200, {
        "Content-Type": TYPES[extname(file)] || "application/octet-stream",
        "Content-Length": body.length,
      });
      response.end(request.method === "HEAD" ? undefined : body);
    } catch {
      if (!response.headersSent) response.writeHead(500);
      response.end();
    }
  });
  return new Promise((ready) => server.listen(port, host, () => ready(server)));
}

if (process.argv[1] && resolve(process.argv[1]) === resolve(new URL(import.meta.url).pathname)) {
  const dir = process.argv[2] || ".";
  const server = await serve(dir, Number(process.argv[3] || 8080));
  console.log("serving " + dir + " at http://127.0.0.1:" + server.address().port + "/");
}
