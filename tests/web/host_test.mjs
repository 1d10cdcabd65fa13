// What docs/web.md asks of a host, held by both of ours: web/serve.py and nginx with
// web/nginx-site.conf. No browser: plain requests on loopback.
//   node tests/web/host_test.mjs [CASE]      (ctest: host.CASE, label serve)
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { SITE, assert, main, nginxPath, startServer, test } from "./support.mjs";

const HOSTS = ["serve.py", "nginx"];

function get(url, headers = {}) {
  return new Promise((resolve, reject) => {
    http.get(url, { headers }, (res) => {
      const chunks = [];
      res.on("data", (c) => chunks.push(c));
      res.on("end", () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    }).on("error", reject);
  });
}

/// Each host in turn on a copy of the site (the test changes its files).
async function eachHost(fn) {
  for (const via of HOSTS) {
    if (via === "nginx" && !nginxPath()) throw new Error("no nginx here: scripts/deps --web --engines installs it");
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), "trelvask-host-"));
    fs.cpSync(SITE, dir, { recursive: true, preserveTimestamps: true });
    const server = await startServer(dir, {}, { via });
    try {
      await fn({ via, dir, url: server.url });
    } finally {
      await server.stop();
      fs.rmSync(dir, { recursive: true, force: true });
    }
  }
}

const hashedFile = (dir, ext) => fs.readdirSync(dir).find((n) => new RegExp("\\.[0-9a-f]{12}\\." + ext + "$").test(n));

test("types_and_cache_headers", () => eachHost(async ({ via, dir, url }) => {
  const rows = [
    [hashedFile(dir, "wasm"), "application/wasm", "immutable"],
    [hashedFile(dir, "js"), "text/javascript", "immutable"],
    [hashedFile(dir, "data"), "application/octet-stream", "immutable"],
    [hashedFile(dir, "pack"), "application/octet-stream", "immutable"],
    ["", "text/html", "no-cache"],
    ["index.html", "text/html", "no-cache"],
    ["sw.js", "text/javascript", "no-cache"],
    ["manifest.webmanifest", "application/manifest+json", "no-cache"],
    ["icon-192.png", "image/png", "no-cache"],
    ["poster.png", "image/png", "no-cache"],
  ];
  for (const [name, type, cache] of rows) {
    const r = await get(url + name, { "Accept-Encoding": "gzip" });
    const what = via + " /" + name;
    assert(r.status === 200, what + ": " + r.status);
    assert((r.headers["content-type"] || "").split(";")[0] === type, what + " type " + r.headers["content-type"]);
    const cc = r.headers["cache-control"] || "";
    assert(cache === "immutable" ? /immutable/.test(cc) && /max-age=31536000/.test(cc) : cc === "no-cache", what + " Cache-Control " + cc);
    if (/javascript|wasm/.test(type)) assert(r.headers["content-encoding"] === "gzip", what + " not compressed");
  }
}));

test("rollback_with_older_dates", () => eachHost(async ({ via, dir, url }) => {
  // The browser keeps build B's page; build A's is put back with its older dates.
  const page = path.join(dir, "index.html");
  const b = fs.readFileSync(page, "utf8");
  const a = b.replace("Trelvask", "Trelvasq"); // the same size: only the content and the dates differ
  assert(a !== b, "no name in the page to change");
  const first = await get(url + "index.html");
  assert(first.status === 200, via + ": " + first.status);
  const validators = {};
  if (first.headers.etag) validators["If-None-Match"] = first.headers.etag;
  if (first.headers["last-modified"]) validators["If-Modified-Since"] = first.headers["last-modified"];
  const again = await get(url + "index.html", validators);
  assert(again.status === 304, via + ": the unchanged page was answered " + again.status);
  const older = new Date(fs.statSync(page).mtimeMs - 86400 * 1000);
  fs.writeFileSync(page, a);
  fs.utimesSync(page, older, older);
  const back = await get(url + "index.html", validators);
  assert(back.status === 200 && back.body.toString() === a, via + ": the rolled-back page was answered " + back.status);
}));

main();
