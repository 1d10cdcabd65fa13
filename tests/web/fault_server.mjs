// A loopback server for the page whose answers a test switches: status codes, a host's HTML page,
// dropped, cut or stalled connections, slow answers, a deploy between two requests, the server
// down and up again. Files go out with the types and cache headers web/serve.py sends (no gzip).
//
//   const srv = await startFaultServer(folder, { "/scripts/": dir });
//   srv.rule("trelvask.", { status: 503 }); srv.folder(nextBuild); await srv.down(); ...
import crypto from "node:crypto";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";

const TYPES = {
  ".html": "text/html",
  ".css": "text/css",
  ".js": "text/javascript",
  ".mjs": "text/javascript",
  ".json": "application/json",
  ".wasm": "application/wasm",
  ".webmanifest": "application/manifest+json",
  ".data": "application/octet-stream",
  ".txt": "text/plain; charset=utf-8",
  ".png": "image/png",
  ".jpg": "image/jpeg",
  ".svg": "image/svg+xml",
  ".ico": "image/vnd.microsoft.icon",
  ".mp3": "audio/mpeg",
};
const typeOf = (file) => TYPES[path.extname(file).toLowerCase()] || "application/octet-stream";

// What a host or a proxy in front of the page answers when it is in trouble.
const HOST_PAGE = "<!DOCTYPE html>\n<html><head><title>Service Unavailable</title></head>" +
                  "<body><h1>We'll be back soon</h1><p>This site is under maintenance.</p></body></html>\n";
const statusPage = (status) =>
  `<!DOCTYPE html>\n<html><head><title>${status} ${http.STATUS_CODES[status] || ""}</title></head>` +
  `<body><h1>${status} ${http.STATUS_CODES[status] || ""}</h1></body></html>\n`;

/// A rule's match as a test on the request: a string is the file name or a prefix of it (the
/// path's last part, "/" read as "index.html"), a RegExp is tried on the whole path, a function
/// takes the path.
function matcher(match) {
  if (typeof match === "function") return match;
  if (match instanceof RegExp) return (p) => match.test(p);
  if (typeof match === "string") return (p) => lastPart(p).startsWith(match);
  throw new Error("a rule matches a string, a RegExp or a function, not " + typeof match);
}
const lastPart = (p) => (p.endsWith("/") ? "index.html" : p.slice(p.lastIndexOf("/") + 1));

/// ETags by content: the same bytes revalidate as 304 whatever their dates, so a deploy or a
/// rollback is always seen.
const tags = new Map();
function etagOf(file, stat) {
  const key = file + ":" + stat.size + ":" + stat.mtimeMs;
  let tag = tags.get(key);
  if (!tag) {
    tag = '"' + crypto.createHash("sha256").update(fs.readFileSync(file)).digest("hex").slice(0, 16) + '"';
    tags.set(key, tag);
  }
  return tag;
}

export async function startFaultServer(root, also = {}) {
  let current = path.resolve(root);
  let rules = [];
  const sockets = new Set();
  const stalled = new Set();
  const requests = [];
  let port = 0;

  const behaviourFor = (p) => {
    for (let i = rules.length - 1; i >= 0; --i) if (rules[i].test(p)) return rules[i].behaviour;
    return null;
  };

  /// The file a path names in the folder served now, or null (never outside it).
  function fileFor(p) {
    for (const [prefix, dir] of Object.entries(also)) {
      if (p.startsWith(prefix)) return path.join(dir, path.normalize("/" + p.slice(prefix.length)));
    }
    return path.join(current, path.normalize("/" + p));
  }

  function send(res, status, headers, body, head) {
    res.writeHead(status, { "Content-Length": body.length, "Cache-Control": "no-cache", ...headers });
    res.end(head ? undefined : body);
  }

  /// The answer serve.py would give: the file, a 304, a redirect to a folder's slash, or a 404.
  function answer(req, res, p) {
    if (res.destroyed || req.socket.destroyed) return 0;
    const head = req.method === "HEAD";
    if (req.method !== "GET" && !head) {
      send(res, 501, { "Content-Type": "text/html;charset=utf-8" }, Buffer.from(statusPage(501)), head);
      return 501;
    }
    let file = fileFor(p);
    let stat = fs.statSync(file, { throwIfNoEntry: false });
    if (stat && stat.isDirectory()) {
      if (!p.endsWith("/")) {
        send(res, 301, { Location: p + "/", "Content-Type": "text/html;charset=utf-8" }, Buffer.alloc(0), head);
        return 301;
      }
      file = path.join(file, "index.html");
      stat = fs.statSync(file, { throwIfNoEntry: false });
    }
    if (!stat || !stat.isFile()) {
      send(res, 404, { "Content-Type": "text/html;charset=utf-8" }, Buffer.from(statusPage(404)), head);
      return 404;
    }
    const etag = etagOf(file, stat);
    const headers = { "Content-Type": typeOf(file), "Last-Modified": new Date(stat.mtimeMs).toUTCString(), ETag: etag };
    if (req.headers["if-none-match"] === etag) {
      res.writeHead(304, { "Cache-Control": "no-cache", ...headers });
      res.end();
      return 304;
    }
    send(res, 200, headers, fs.readFileSync(file), head);
    return 200;
  }

  /// A behaviour's answer; returns the status sent (0 when none was).
  async function misbehave(req, res, p, b) {
    const socket = req.socket;
    if (b.status) {
      send(res, b.status, { "Content-Type": "text/html;charset=utf-8" }, Buffer.from(statusPage(b.status)), req.method === "HEAD");
      return b.status;
    }
    if (b.html) {
      send(res, 200, { "Content-Type": "text/html; charset=utf-8" }, Buffer.from(HOST_PAGE), req.method === "HEAD");
      return 200;
    }
    if (b.reset) {
      if (socket.resetAndDestroy) socket.resetAndDestroy();
      else socket.destroy();
      return 0;
    }
    if (b.cut !== undefined || b.stall) {
      const file = fileFor(p.endsWith("/") ? p + "index.html" : p);
      const body = fs.existsSync(file) && fs.statSync(file).isFile() ? fs.readFileSync(file) : Buffer.from(statusPage(404));
      res.writeHead(200, { "Content-Type": typeOf(file), "Content-Length": body.length, "Cache-Control": "no-cache" });
      res.flushHeaders();
      if (b.stall) {
        stalled.add(res);
        res.on("close", () => stalled.delete(res));
        return 200;
      }
      const part = body.subarray(0, Math.max(0, Math.min(body.length - 1, Math.floor(b.cut * body.length))));
      const drop = () => setTimeout(() => socket.destroy(), 20);
      if (part.length) res.write(part, drop);
      else drop();
      return 200;
    }
    if (b.delay !== undefined) {
      await new Promise((r) => setTimeout(r, b.delay));
      return answer(req, res, p);
    }
    if (b.hold) {
      await b.hold;
      return answer(req, res, p);
    }
    throw new Error("an unknown behaviour: " + JSON.stringify(b));
  }

  const server = http.createServer(async (req, res) => {
    let p;
    try {
      p = decodeURIComponent(new URL(req.url, "http://127.0.0.1").pathname);
    } catch (e) {
      p = req.url;
    }
    const behaviour = behaviourFor(p);
    const entry = { path: p, status: null, behaviour, at: Date.now() };
    requests.push(entry);
    try {
      entry.status = behaviour ? await misbehave(req, res, p, behaviour) : answer(req, res, p);
    } catch (e) {
      entry.status = 500;
      if (!res.headersSent && !res.destroyed) send(res, 500, { "Content-Type": "text/plain" }, Buffer.from(String(e)), false);
    }
  });
  server.on("connection", (s) => {
    sockets.add(s);
    s.on("close", () => sockets.delete(s));
  });
  const listen = () => new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, "127.0.0.1", () => {
      server.off("error", reject);
      port = server.address().port;
      resolve();
    });
  });
  const close = () => new Promise((resolve) => {
    if (!server.listening) return resolve();
    server.close(() => resolve());
    for (const s of sockets) s.destroy();
  });
  await listen();

  return {
    url: `http://127.0.0.1:${port}/`,
    get port() { return port; },
    requests,
    /// Serves `dir` from the next request on, as a deploy does.
    folder(dir) { current = path.resolve(dir); },
    /// Answers the paths `match` takes with `behaviour`; later rules win.
    rule(match, behaviour) { rules.push({ test: matcher(match), behaviour }); },
    /// The page only: every other path has its connection dropped.
    only(match) {
      const test = matcher(match);
      rules.push({ test: (p) => !test(p), behaviour: { reset: true } });
    },
    clear() { rules = []; },
    /// Refuses connections: the listener closed and every open connection dropped.
    down: close,
    /// Listens again on the same port.
    up: listen,
    async stop() {
      for (const res of stalled) res.destroy();
      await close();
    },
  };
}
