// What every browser test needs: the page served on loopback, Debian's chromium started headless
// with a fresh profile, and the game's console read back as trace records.
import { spawn, spawnSync } from "node:child_process";
import { createRequire } from "node:module";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";

export const ROOT = path.resolve(path.dirname(new URL(import.meta.url).pathname), "../..");
export const SITE = process.env.TRELVASK_WEB_SITE || path.join(ROOT, "build-web/www");
const NPM = process.env.TRELVASK_WEB_NPM || path.join(ROOT, "build-web/npm");
export const SKIP = 77; // ctest's SKIP_RETURN_CODE

/// Ends the run as skipped, with one line saying why.
export function skip(why) {
  console.log("SKIP: " + why);
  process.exit(SKIP);
}

export function loadPuppeteer() {
  try {
    return createRequire(path.join(NPM, "node_modules") + "/")("puppeteer-core");
  } catch (e) {
    throw new Error("puppeteer-core is not installed in " + NPM + ": run scripts/web --test-tools (" + e.message + ")");
  }
}

export function chromiumPath() {
  for (const p of [process.env.TRELVASK_CHROMIUM, "/usr/bin/chromium", "/usr/bin/chromium-browser"]) {
    if (p && fs.existsSync(p)) return p;
  }
  return null;
}

// Servers still running when the run ends are ended with it: one left behind would hold the
// run's output open, and ctest would wait for it until its timeout.
const servers = new Set();
process.on("exit", () => { for (const child of servers) child.kill("SIGKILL"); });

/// The page served on a free loopback port: by web/serve.py, or by Debian's nginx through
/// web/nginx-site.conf (`via: "nginx"`, or TRELVASK_WEB_SERVER=nginx for a whole run); `also`
/// maps URL prefixes to folders (the tests' scripts). stop() ends it.
export async function startServer(folder = SITE, also = {}, { via = process.env.TRELVASK_WEB_SERVER || "serve.py" } = {}) {
  if (!fs.existsSync(path.join(folder, "index.html"))) {
    throw new Error("no page in " + folder + ": build it with scripts/web --build");
  }
  if (via === "nginx") return startNginx(folder, also);
  if (via !== "serve.py") throw new Error("no such server: " + via);
  const python = fs.existsSync("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  const extra = Object.entries(also).flatMap(([prefix, dir]) => ["--also", prefix + "=" + dir]);
  const child = spawn(python, [path.join(ROOT, "web/serve.py"), folder, "--port", "0", "--quiet", ...extra],
                      { stdio: ["ignore", "pipe", "inherit"] });
  servers.add(child);
  child.on("exit", () => servers.delete(child));
  const url = await new Promise((resolve, reject) => {
    let text = "";
    child.stdout.on("data", (d) => {
      text += d;
      const m = text.match(/http:\/\/127\.0\.0\.1:(\d+)\//);
      if (m) resolve(m[0]);
    });
    child.on("exit", (code) => reject(new Error("the server ended (" + code + ")")));
  });
  return { url, stop: () => stopChild(child) };
}

const ended = (child) => child.exitCode !== null || child.signalCode !== null;
const stopChild = (child) => new Promise((r) => { if (ended(child)) r(); else { child.on("exit", r); child.kill(); } });

export const nginxPath = () => ["/usr/sbin/nginx", "/usr/bin/nginx"].find((p) => fs.existsSync(p)) || null;

/// A loopback port no socket holds right now (nginx cannot be asked to pick one and say it).
function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.once("error", reject);
    probe.listen(0, "127.0.0.1", () => { const { port } = probe.address(); probe.close(() => resolve(port)); });
  });
}

/// Resolves once `port` takes connections; rejects when `child` ends first.
async function accepting(port, child, seconds = 20) {
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    if (ended(child)) return false;
    const up = await new Promise((r) => {
      const s = net.connect(port, "127.0.0.1", () => { s.destroy(); r(true); });
      s.once("error", () => r(false));
    });
    if (up) return true;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error("nginx did not listen on " + port + " within " + seconds + " s");
}

/// Debian's nginx as this run's own process: one process (no workers to outlive it), its pid,
/// logs and temporary files in a folder of its own, listening on loopback only; the site's part
/// of the configuration is web/nginx-site.conf, as a real host includes it.
async function startNginx(folder, also) {
  const exe = nginxPath();
  if (!exe) skip("no nginx here (scripts/deps --web --engines installs it)");
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "trelvask-nginx-"));
  const quote = (p) => JSON.stringify(p);
  const locations = Object.entries(also).map(([prefix, d]) =>
    `    location ^~ ${prefix} { alias ${quote(path.resolve(d) + "/")}; add_header Cache-Control "no-cache"; }`).join("\n");
  for (let attempt = 1; ; ++attempt) {
    const port = await freePort();
    const conf = path.join(dir, "nginx.conf");
    fs.writeFileSync(conf, `master_process off;
pid ${quote(path.join(dir, "nginx.pid"))};
error_log ${quote(path.join(dir, "error.log"))} warn;
events { worker_connections 256; }
http {
  access_log off;
  client_body_temp_path ${quote(path.join(dir, "body"))};
  proxy_temp_path ${quote(path.join(dir, "proxy"))};
  fastcgi_temp_path ${quote(path.join(dir, "fastcgi"))};
  uwsgi_temp_path ${quote(path.join(dir, "uwsgi"))};
  scgi_temp_path ${quote(path.join(dir, "scgi"))};
  server {
    listen 127.0.0.1:${port};
    root ${quote(path.resolve(folder))};
    include ${quote(path.join(ROOT, "web/nginx-site.conf"))};
${locations}
  }
}
`);
    const child = spawn(exe, ["-p", dir, "-c", conf, "-g", "daemon off;"], { stdio: ["ignore", "inherit", "inherit"] });
    servers.add(child);
    child.on("exit", () => servers.delete(child));
    if (await accepting(port, child)) {
      const stop = async () => {
        await stopChild(child);
        fs.rmSync(dir, { recursive: true, force: true });
      };
      return { url: `http://127.0.0.1:${port}/`, stop };
    }
    const log = fs.existsSync(path.join(dir, "error.log")) ? fs.readFileSync(path.join(dir, "error.log"), "utf8") : "";
    // Another process may take the port between the probe and nginx's bind: try another.
    if (attempt < 5 && /Address already in use/.test(log)) continue;
    fs.rmSync(dir, { recursive: true, force: true });
    throw new Error("nginx ended at start (" + child.exitCode + "): " + log.trim().split("\n").slice(-3).join(" | "));
  }
}

/// Another whole build of the page in `dir` (made from `site`): another wasm module (a custom
/// section appended) and another pack (a byte of a picture no test's screen shows), so that none
/// of its game files has a name of `site`'s. Returns `dir`.
export function secondBuild(dir, site = SITE) {
  const assets = dir + "-assets";
  fs.cpSync(site, dir, { recursive: true });
  fs.cpSync(path.join(ROOT, "assets"), assets, { recursive: true });
  fs.appendFileSync(path.join(dir, "trelvask.wasm"), Buffer.from([0, 7, 5, ...Buffer.from("build"), 0x42]));
  const picture = fs.readFileSync(path.join(assets, "rate_title.png"));
  picture[200] ^= 0xff;
  fs.writeFileSync(path.join(assets, "rate_title.png"), picture);
  const python = fs.existsSync("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  const made = spawnSync(python, [path.join(ROOT, "web/build_site.py"), path.join(ROOT, "web/site"), assets, dir], { encoding: "utf8" });
  fs.rmSync(assets, { recursive: true, force: true });
  if (made.status !== 0) throw new Error("build_site.py: " + made.stderr);
  return dir;
}

/// Debian's chromium, headless, WebGL on SwiftShader, nothing that phones home, a fresh profile.
/// `cpus` ("0,1"): the whole browser, every process it starts, runs on those CPUs only.
export async function startBrowser(extraArgs = [], { cpus = null } = {}) {
  let exe = chromiumPath();
  if (!exe) skip("no chromium here (apt-get install chromium)");
  const puppeteer = loadPuppeteer();
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "trelvask-chromium-"));
  if (cpus) {
    // The affinity is inherited by every process the browser forks.
    const wrapper = path.join(profile, "pinned-chromium");
    fs.writeFileSync(wrapper, `#!/bin/sh\nexec taskset -c ${cpus} ${exe} "$@"\n`, { mode: 0o755 });
    exe = wrapper;
  }
  const args = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--no-first-run", "--no-default-browser-check",
                "--user-data-dir=" + profile, "--autoplay-policy=user-gesture-required", ...extraArgs];
  // The sandbox cannot run as root; everyone else keeps it.
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  let browser;
  try {
    browser = await puppeteer.launch({ executablePath: exe, headless: true, args, userDataDir: profile, dumpio: !!process.env.TRELVASK_DUMPIO,
                                       protocolTimeout: 120000 });
  } catch (e) {
    fs.rmSync(profile, { recursive: true, force: true });
    // Chromium is installed (scripts/deps) but does not run: that is a failure, said at once.
    throw new Error("chromium (" + exe + ") cannot start: " + String(e.message).split("\n")[0]);
  }
  const close = async () => {
    await browser.close().catch(() => {});
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { browser, close };
}

/// A page of the game with its console collected: `records` are the trace's JSON lines, `errors`
/// every uncaught error and console error.
export async function openGame(browser, url, { width = 1024, height = 768, scale = 1, touch = false } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width, height, deviceScaleFactor: scale, hasTouch: touch, isMobile: touch });
  const game = { page, records: [], errors: [], lines: [] };
  page.on("console", (m) => {
    const text = m.text();
    if (m.type() === "error") game.errors.push("console error: " + text);
    if (m.type() === "log" && text.startsWith("{")) {
      try {
        game.records.push(JSON.parse(text));
        return;
      } catch (e) {
        game.errors.push("a console line that is not one JSON object: " + text.slice(0, 200));
      }
    }
    game.lines.push(m.type() + ": " + text);
  });
  page.on("pageerror", (e) => game.errors.push("uncaught: " + e.message));
  page.on("dialog", (d) => (game.onDialog ? game.onDialog(d) : d.dismiss()));
  if (url) await page.goto(url, { waitUntil: "load" });
  return game;
}

/// Throws when the game said it could not start (its "trelvask: ..." line). Read from the
/// console, not by evaluating in the page, which may be between two documents.
function failedYet(game) {
  const line = game.lines.find((l) => l.startsWith("warn: trelvask: "));
  if (line) throw new Error("the game failed: " + line);
}

/// Waits until `pred(records)` holds (polls; fails after `seconds`).
export async function until(game, what, pred, seconds = 60) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    failedYet(game);
    if (pred(game.records)) return;
    if (Date.now() > end) throw new Error("timed out waiting for " + what);
    await new Promise((r) => setTimeout(r, 50));
  }
}

/// The game's frame number (the engine's 1/60 s clock), as the page last stepped it.
export const gameFrame = (game) => game.page.evaluate(() => Module.trelvaskGameFrame || 0);

/// Waits until the game has run `n` more frames of its own clock, however long the machine takes.
export async function frames(game, n, seconds = 120) {
  const from = await gameFrame(game);
  const end = Date.now() + seconds * 1000;
  while ((await gameFrame(game)) < from + n) {
    failedYet(game);
    if (Date.now() > end) throw new Error("the game did not run " + n + " frames in " + seconds + " s");
    await new Promise((r) => setTimeout(r, 20));
  }
}

/// Waits for the end of a ?script= run: its console line, which comes after every trace line.
export async function scriptDone(game, seconds = 240) {
  const end = Date.now() + seconds * 1000;
  while (!game.lines.some((l) => l.startsWith("info: script done: "))) {
    failedYet(game);
    if (Date.now() > end) throw new Error("the script did not end in " + seconds + " s");
    await new Promise((r) => setTimeout(r, 100));
  }
}

/// The native runner's trace of `script` on a fresh data folder.
export function nativeTrace(binary, script, flags = []) {
  const data = fs.mkdtempSync(path.join(os.tmpdir(), "trelvask-native-"));
  const r = spawnSync(binary, ["--headless", "--data-dir", data, "--script", script, ...flags],
                      { encoding: "utf8", maxBuffer: 1 << 30, cwd: data });
  fs.rmSync(data, { recursive: true, force: true });
  if (r.status !== 0) throw new Error("native run failed: " + r.stderr);
  return r.stdout.split("\n").filter((l) => l).map((l) => JSON.parse(l));
}

// --- a tiny test runner: named cases, one per ctest test

const cases = new Map();
/// The last index of a record that `pred` takes, or -1.
export const lastIndex = (records, pred) => { for (let i = records.length - 1; i >= 0; --i) if (pred(records[i])) return i; return -1; };

/// The game has settled on `layer`: the scene came and its input is on (or, for a screen that
/// never switches input, 90 frames went by without a change of input).
export const settledOn = (layer) => (rs) => {
  const i = lastIndex(rs, (r) => r.ev === "scene" && r.layer === layer);
  if (i < 0) return false;
  const after = rs.slice(i + 1);
  if (after.some((r) => r.ev === "input" && r.enabled)) return true;
  return !after.some((r) => r.ev === "input") && after.length > 0 && after[after.length - 1].frame - rs[i].frame >= 90;
};

export function test(name, fn) { cases.set(name, fn); }

export async function main(wanted = process.argv[2]) {
  const names = wanted ? [wanted] : [...cases.keys()];
  let passed = 0, failed = 0;
  // A wait on the browser alone does not keep node running: hold the loop open, and never let a
  // run end without its verdict.
  const keepAlive = setInterval(() => {}, 1000);
  process.on("beforeExit", () => { console.log("FAIL: the run ended before its tests did"); process.exit(1); });
  for (const name of names) {
    const fn = cases.get(name);
    if (!fn) {
      console.log("no such test: " + name + " (have: " + [...cases.keys()].join(", ") + ")");
      process.exit(2);
    }
    const t0 = Date.now();
    try {
      await fn();
      passed++;
      console.log("PASS " + name + " (" + ((Date.now() - t0) / 1000).toFixed(1) + " s)");
    } catch (e) {
      failed++;
      console.log("FAIL " + name + ": " + (e && e.stack ? e.stack : e));
    }
  }
  clearInterval(keepAlive);
  console.log(passed + " passed, " + failed + " failed");
  process.exit(failed ? 1 : 0);
}

export function assert(cond, message) {
  if (!cond) throw new Error(message);
}
