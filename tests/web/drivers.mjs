// The game driven the same way in each browser engine: Chromium (DevTools protocol) and Firefox
// (WebDriver BiDi) through puppeteer-core, WebKit (WebDriver classic) through selenium-webdriver.
// A browser starts once per suite (browser_host.mjs) and its cases share it, each on its own
// server, so each on a fresh origin.
import { spawn } from "node:child_process";
import { createRequire } from "node:module";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { chromiumPath, loadPuppeteer, skip } from "./support.mjs";

const NPM = process.env.TRELVASK_WEB_NPM || path.join(path.dirname(new URL(import.meta.url).pathname), "../../build-web/npm");
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// The page's design size; the game's points have y up.
export const WIDTH = 1024, HEIGHT = 768;

const firstFile = (list) => list.find((p) => p && fs.existsSync(p)) || null;
function miniBrowser() {
  const lib = "/usr/lib";
  const dirs = [lib, ...fs.readdirSync(lib).filter((d) => d.endsWith("-linux-gnu")).map((d) => path.join(lib, d))];
  return firstFile([process.env.TRELVASK_MINIBROWSER, ...dirs.map((d) => path.join(d, "webkit2gtk-4.1/MiniBrowser"))]);
}
const programs = {
  chromium: () => ({ browser: chromiumPath() }),
  firefox: () => ({ browser: firstFile([process.env.TRELVASK_FIREFOX, "/usr/bin/firefox-esr", "/usr/bin/firefox"]),
                    xvfb: firstFile(["/usr/bin/Xvfb"]) }),
  webkit: () => ({ browser: miniBrowser(), driver: firstFile([process.env.TRELVASK_WEBKIT_DRIVER, "/usr/bin/WebKitWebDriver"]),
                   xvfb: firstFile(["/usr/bin/Xvfb"]) }),
};
const packages = { browser: { chromium: "chromium", firefox: "firefox-esr", webkit: "webkit2gtk-driver" },
                   driver: { webkit: "webkit2gtk-driver" }, xvfb: { firefox: "xvfb", webkit: "xvfb" } };

/// Why `engine` cannot run on this machine, or null.
export function missing(engine) {
  if (!programs[engine]) return "no such engine: " + engine;
  const found = programs[engine]();
  const lacking = Object.keys(found).filter((k) => !found[k]);
  if (lacking.length === 0) return null;
  return "no " + engine + " here (scripts/deps installs " + [...new Set(lacking.map((k) => packages[k][engine]))].join(", ") + ")";
}

function loadSelenium() {
  try {
    return createRequire(path.join(NPM, "node_modules") + "/")("selenium-webdriver");
  } catch (e) {
    throw new Error("selenium-webdriver is not installed in " + NPM + ": run scripts/web --test-tools (" + e.message + ")");
  }
}

async function freePort() {
  const s = net.createServer();
  await new Promise((r) => s.listen(0, "127.0.0.1", r));
  const port = s.address().port;
  await new Promise((r) => s.close(r));
  return port;
}

/// A virtual display of its own: Firefox and WebKitGTK draw WebGL only on a display.
async function startXvfb(exe) {
  const child = spawn(exe, ["-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                      { stdio: ["ignore", "ignore", "ignore", "pipe"] });
  const display = await new Promise((resolve, reject) => {
    let text = "";
    child.stdio[3].on("data", (d) => { text += d; if (text.includes("\n")) resolve(":" + text.trim()); });
    child.on("exit", (code) => reject(new Error("Xvfb ended (" + code + ")")));
  });
  return { display, stop: () => child.kill() };
}

const puppeteerArgs = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--disable-background-networking",
                       "--disable-component-update", "--disable-sync", "--no-first-run", "--no-default-browser-check",
                       "--autoplay-policy=user-gesture-required"];

/// Starts `engine`'s browser: { state (what a case needs to reach it, JSON), stop() }.
export async function launch(engine) {
  const why = missing(engine);
  if (why) throw new Error(why);
  const found = programs[engine]();
  const stops = [];
  // Each step runs whatever the one before did (a step that throws at once included).
  const stop = async () => { for (const s of stops.reverse()) await Promise.resolve().then(s).catch(() => {}); };
  try {
    const xvfb = found.xvfb ? await startXvfb(found.xvfb) : null;
    if (xvfb) stops.push(xvfb.stop);
    const env = xvfb ? { ...process.env, DISPLAY: xvfb.display } : process.env;
    if (engine === "webkit") {
      const port = await freePort();
      const driver = spawn(found.driver, ["--port=" + port], { stdio: "ignore", env });
      stops.push(() => driver.kill());
      const url = "http://127.0.0.1:" + port;
      for (let i = 0; ; ++i) {
        if (await fetch(url + "/status").then((r) => r.ok, () => false)) break;
        if (i > 300 || driver.exitCode !== null) throw new Error("WebKitWebDriver did not answer on " + url);
        await sleep(100);
      }
      const { Builder } = loadSelenium();
      const caps = { browserName: "MiniBrowser", "webkitgtk:browserOptions": { binary: found.browser, args: ["--automation"] } };
      const web = await new Builder().usingServer(url).withCapabilities(caps).build();
      const session = (await web.getSession()).getId();
      stops.push(() => fetch(url + "/session/" + session, { method: "DELETE" }));
      // The window's chrome (its toolbar) comes off the viewport: size the window for a 1024 x 768 page.
      await web.manage().window().setRect({ width: WIDTH, height: HEIGHT });
      const [w, h] = await web.executeScript("return [innerWidth, innerHeight]");
      await web.manage().window().setRect({ width: 2 * WIDTH - w, height: 2 * HEIGHT - h });
      return { state: { engine, url, session }, stop };
    }
    const puppeteer = loadPuppeteer();
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), "trelvask-" + engine + "-"));
    // The browser's helpers may still be writing the profile as it ends.
    stops.push(() => fs.rmSync(profile, { recursive: true, force: true, maxRetries: 5 }));
    const options = engine === "firefox"
      ? { browser: "firefox", executablePath: found.browser, headless: false, env, userDataDir: profile,
          // Web Audio runs on a mock output where the machine has no sound device; the test's own
          // lock (iOS's) decides when it starts, not Firefox's autoplay blocking.
          extraPrefsFirefox: { "dom.w3c_touch_events.enabled": 1, "media.autoplay.default": 0, "media.autoplay.block-webaudio": false,
                               "media.cubeb.force_mock_context": true,
                               // persist() answers at once, granted, where Firefox would ask the person
                               "dom.storageManager.prompt.testing": true, "dom.storageManager.prompt.testing.allow": true } }
      : { executablePath: found.browser, headless: true, userDataDir: profile,
          args: [...puppeteerArgs, "--user-data-dir=" + profile, ...(process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [])] };
    const browser = await puppeteer.launch({ ...options, handleSIGINT: false, handleSIGTERM: false, handleSIGHUP: false,
                                             dumpio: !!process.env.TRELVASK_DUMPIO, protocolTimeout: 120000 });
    const proc = browser.process();
    stops.push(() => new Promise((r) => {
      if (proc.exitCode !== null || proc.signalCode !== null) return r();
      proc.on("exit", r);
      proc.kill();
    }));
    const ws = browser.wsEndpoint();
    // Firefox takes one WebDriver BiDi session at a time: the cases', not this one.
    await browser.disconnect();
    return { state: { engine, ws }, stop };
  } catch (e) {
    await stop();
    throw e;
  }
}

/// `fn(tab)` on a tab of the suite's browser (the fixture's, else one of this run's own), torn
/// down whatever happens; skips where the engine is missing.
export async function withSuiteTab(engine, fn) {
  const shared = process.env.TRELVASK_WEB_SHARED;
  let state = null, own = null;
  if (shared && fs.existsSync(shared)) {
    state = JSON.parse(fs.readFileSync(shared, "utf8"));
    if (state.missing) skip(state.missing);
    const now = new Date();
    fs.utimesSync(shared, now, now); // the host's sign that the suite still runs
  } else {
    const why = missing(engine);
    if (why) skip(why);
    own = await launch(engine);
    state = own.state;
  }
  let tab = null;
  try {
    tab = await Tab.open(state);
    await fn(tab, state);
  } finally {
    if (tab) await tab.close();
    if (own) await own.stop();
  }
}

/// A tab of the shared browser, driven the same way in every engine. Points are the game's
/// design points (y up); the page is 1024 x 768 CSS px.
export class Tab {
  /// `state` is what launch() gave; each case opens a tab of its own and closes it.
  static async open(state) {
    const tab = new Tab();
    tab.engine = state.engine;
    if (state.engine === "webkit") {
      const { WebDriver, Session } = loadSelenium();
      const { Executor, HttpClient } = createRequire(path.join(NPM, "node_modules") + "/")("selenium-webdriver/http");
      tab.web = new WebDriver(new Session(state.session, {}), new Executor(new HttpClient(state.url)));
      tab.touch = false;
    } else {
      const puppeteer = loadPuppeteer();
      tab.browser = await puppeteer.connect({ browserWSEndpoint: state.ws, protocol: state.engine === "firefox" ? "webDriverBiDi" : "cdp",
                                              protocolTimeout: 120000 });
      tab.page = await tab.browser.newPage();
      // Touch: Chromium on an emulated touch screen, Firefox from WebDriver BiDi's touch actions
      // (its touch events on, as on Android). WebKitGTK on a desktop takes the mouse only.
      tab.touch = true;
      await tab.page.setViewport({ width: WIDTH, height: HEIGHT, hasTouch: tab.touch, isMobile: tab.touch });
      tab.page.on("dialog", (d) => d.dismiss().catch(() => {}));
    }
    tab.reset();
    return tab;
  }

  async close() {
    if (this.web) await this.web.get("about:blank").catch(() => {});
    if (this.page) await this.page.close().catch(() => {});
    if (this.browser) await this.browser.disconnect().catch(() => {});
  }

  reset() {
    this.records = [];
    this.lines = [];
    this.errors = [];
    this.seen = [0, 0, 0];
  }

  /// Loads `url` (the trace read so far is dropped).
  async goto(url) {
    this.reset();
    if (this.web) await this.web.get(url);
    else await this.page.goto(url, { waitUntil: "load" });
  }

  /// Loads `url` with `prepare(...args)` run in the page before any script of it: a blank page
  /// of the same origin is prepared, then the page is written into it (the same window, so what
  /// prepare() changed stays). WebDriver classic has no other way in before a page's scripts.
  async gotoPrepared(url, prepare, ...args) {
    await this.goto(new URL(url).origin + "/web-scripts/blank.html");
    await this.run(prepare, ...args);
    await this.run(async (href) => {
      const html = await (await fetch(href)).text();
      history.replaceState(null, "", href);
      document.open();
      document.write(html);
      document.close();
    }, url);
  }

  async reload() {
    this.reset();
    if (this.web) await this.web.navigate().refresh();
    else await this.page.reload({ waitUntil: "load" });
  }

  /// `fn(...args)` in the page; its value (a promise is waited for).
  async run(fn, ...args) {
    if (this.web) return this.web.executeScript("return (" + fn.toString() + ").apply(null, arguments)", ...args);
    return this.page.evaluate(fn, ...args);
  }

  /// Reads what the page kept of its console since the last read (the page's ?trace buffer).
  async poll() {
    let got;
    try {
      got = await this.run((a, b, c) => {
        const t = window.trelvaskTrace;
        return t ? [t.records.slice(a), t.lines.slice(b), t.errors.slice(c)] : null;
      }, ...this.seen);
    } catch (e) {
      return; // between two documents
    }
    if (!got) return;
    const [records, lines, errors] = got;
    this.seen = [this.seen[0] + records.length, this.seen[1] + lines.length, this.seen[2] + errors.length];
    for (const r of records) {
      try { this.records.push(JSON.parse(r)); } catch (e) { this.errors.push("a console line that is not one JSON object: " + r.slice(0, 200)); }
    }
    this.lines.push(...lines);
    this.errors.push(...errors);
  }

  /// Waits until `pred(records)` holds; fails at once when the game said it could not start.
  async until(what, pred, seconds = 60) {
    const end = Date.now() + seconds * 1000;
    for (;;) {
      await this.poll();
      const failed = this.lines.find((l) => l.startsWith("warn: trelvask: "));
      if (failed) throw new Error("the game failed: " + failed);
      if (await pred(this.records, this)) return;
      if (Date.now() > end) {
        throw new Error("timed out waiting for " + what + " (" + this.records.length + " records, the last: " +
                        JSON.stringify(this.records.slice(-2)) + "; the scenes: " +
                        this.records.filter((r) => r.ev === "scene").map((r) => r.layer) + "; the last lines: " + JSON.stringify(this.lines.slice(-3)) + ")");
      }
      await sleep(100);
    }
  }

  /// Waits for `n` more frames drawn by the game.
  async frames(n, seconds = 60) {
    const from = await this.run(() => Module.trelvaskFrames);
    const end = Date.now() + seconds * 1000;
    while ((await this.run(() => Module.trelvaskFrames)) < from + n) {
      if (Date.now() > end) throw new Error("the game drew fewer than " + n + " frames in " + seconds + " s");
      await sleep(50);
    }
  }

  css(x, y) { return [Math.round(x), Math.round(HEIGHT - y)]; }

  /// One finger (or the mouse) down, along `points`, up: the engine's own input events.
  async stroke(points) {
    const css = points.map(([x, y]) => this.css(x, y));
    if (this.web) {
      const { Origin } = loadSelenium();
      let a = this.web.actions({ async: true }).move({ x: css[0][0], y: css[0][1], origin: Origin.VIEWPORT, duration: 0 }).press();
      for (const [x, y] of css.slice(1)) a = a.move({ x, y, origin: Origin.VIEWPORT, duration: 17 });
      await a.pause(17).release().perform();
      return;
    }
    if (this.touch) {
      const ts = this.page.touchscreen;
      const finger = await ts.touchStart(...css[0]);
      for (const [x, y] of css.slice(1)) { await sleep(17); await finger.move(x, y); }
      await sleep(40);
      await finger.end();
      return;
    }
    const mouse = this.page.mouse;
    await mouse.move(...css[0]);
    await mouse.down();
    for (const [x, y] of css.slice(1)) { await sleep(17); await mouse.move(x, y); }
    await sleep(40);
    await mouse.up();
  }

  tap(x, y) { return this.stroke([[x, y]]); }

  drag(x1, y1, x2, y2, steps) {
    const points = [[x1, y1]];
    for (let i = 1; i <= steps; ++i) points.push([x1 + ((x2 - x1) * i) / steps, y1 + ((y2 - y1) * i) / steps]);
    return this.stroke(points);
  }

  /// A click on an element of the page (the ad placeholder's close button).
  async click(selector) {
    if (this.web) {
      const { By } = loadSelenium();
      await (await this.web.findElement(By.css(selector))).click();
    } else if (this.touch) {
      await this.page.tap(selector);
    } else {
      await this.page.click(selector);
    }
  }

  /// Escape, the game's Back key.
  async back() {
    if (this.web) {
      const { Key } = loadSelenium();
      await this.web.actions({ async: true }).keyDown(Key.ESCAPE).keyUp(Key.ESCAPE).perform();
    } else {
      await this.page.keyboard.press("Escape");
    }
  }
}
