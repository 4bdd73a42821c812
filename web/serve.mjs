// Serves the web build's folder on 127.0.0.1 to play: node web/serve.mjs FOLDER [PORT] [--isolated].
// --isolated makes the page cross-origin isolated (the benchmark's finer clock); the page
// itself needs no such headers.
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import { join, extname } from "node:path";

const places = process.argv.slice(2).filter((arg) => arg !== "--isolated");
const folder = places[0] ?? "build-web";
const port = Number(places[1] ?? 8020);
const isolated = process.argv.includes("--isolated") ? {
  "Cross-Origin-Opener-Policy": "same-origin", "Cross-Origin-Embedder-Policy": "require-corp",
} : {};
const files = new Map([
  ["/", ["index.html", "text/html; charset=utf-8"]],
  ["/index.html", ["index.html", "text/html; charset=utf-8"]],
  ["/morvax.js", ["morvax.js", "text/javascript; charset=utf-8"]],
  ["/morvax.wasm", ["morvax.wasm", "application/wasm"]],
  ["/icon-16.png", ["icon-16.png", "image/png"]],
  ["/icon-32.png", ["icon-32.png", "image/png"]],
  ["/LICENSE.txt", ["LICENSE.txt", "text/plain; charset=utf-8"]],
  ["/FreeType-License.txt", ["FreeType-License.txt", "text/plain; charset=utf-8"]],
  ["/DejaVu-License.txt", ["DejaVu-License.txt", "text/plain; charset=utf-8"]],
]);

// Only the page's own files, by their fixed names: a request names no path of its own.
const server = createServer(async (request, response) => {
  const path = new URL(request.url, "http://127.0.0.1").pathname;
  const entry = files.get(path);
  if (!entry || (request.method !== "GET" && request.method !== "HEAD")) {
    response.writeHead(entry ? 405 : 404, { "Content-Type": "text/plain" });
    response.end(entry ? "method not allowed\n" : "not found\n");
    return;
  }
  try {
    const body = await readFile(join(folder, entry[0]));
    response.writeHead(200, { "Content-Type": entry[1], "Content-Length": body.length,
      "Cache-Control": "no-cache", ...isolated });
    response.end(request.method === "HEAD" ? undefined : body);
  } catch (error) {
    response.writeHead(500, { "Content-Type": "text/plain" });
    response.end("cannot read " + entry[0] + "\n");
  }
});
server.listen(port, "127.0.0.1", () => {
  const { port: bound } = server.address();
  console.log(`Morvax is served on http://127.0.0.1:${bound}/ (Ctrl+C ends it)`);
  if (process.send)
    process.send({ port: bound });
});
