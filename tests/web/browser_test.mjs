// The game in Debian's chromium: the title screen, real touch play, the runner's trace, the
// screenshots, saved progress, the page's lifecycle, the app side and offline play.
//   node tests/web/browser_test.mjs [CASE]      (ctest runs one case a test)
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { ROOT, SITE, assert, main, nativeTrace, openGame, scriptDone, startBrowser, startServer, test, until }
  from "./support.mjs";

const NATIVE = process.env.TRELVASK_NATIVE || path.join(ROOT, "build/app/trelvask");
const SCRIPTS = { "/scripts/": path.join(ROOT, "tests/app/scripts"), "/web-scripts/": path.join(ROOT, "tests/web/scripts"),
                  "/desktop/": path.join(ROOT, "tests/desktop") };

/// A server, a browser and a page, torn down whatever happens.
async function withGame(fn, { browserArgs = [] } = {}) {
  const server = await startServer(SITE, SCRIPTS);
  const { browser, close } = await startBrowser(browserArgs);
  try {
    await fn({ server, browser });
  } finally {
    await close();
    await server.stop();
  }
}

const noErrors = (game) => assert(game.errors.length === 0, "errors on the console:\n" + game.errors.join("\n"));
const scenes = (records) => records.filter((r) => r.ev === "scene").map((r) => r.layer);
const lastIndex = (records, pred) => { for (let i = records.length - 1; i >= 0; --i) if (pred(records[i])) return i; return -1; };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/// Input switched on again after the record at index `from`.
const inputBackAfter = (from) => (rs) => rs.slice(from + 1).some((r) => r.ev === "input" && r.enabled);

/// Waits for a screen to run with its input on: its input switched back on after it came, or
/// 1.5 s of its frames with no switch at all.
async function reach(game, layer, seconds = 40) {
  await until(game, layer, (rs) => {
    const i = lastIndex(rs, (r) => r.ev === "scene" && r.layer === layer);
    if (i < 0) return false;
    const after = rs.slice(i + 1);
    if (after.some((r) => r.ev === "input" && r.enabled)) return true;
    return !after.some((r) => r.ev === "input") && after.length > 0 && after[after.length - 1].frame - rs[i].frame >= 90;
  }, seconds);
}

// --- real touches, through the DevTools protocol, at design points of a 1024 x 768 page
class Finger {
  constructor(page) { this.page = page; }
  async init() { this.cdp = await this.page.createCDPSession(); return this; }
  point(x, y) { return [{ x, y: 768 - y, id: 1, radiusX: 4, radiusY: 4, force: 1 }]; }
  async send(type, x, y) {
    await this.cdp.send("Input.dispatchTouchEvent", { type, touchPoints: type === "touchEnd" ? [] : this.point(x, y) });
  }
  async tap(x, y) { await this.send("touchStart", x, y); await sleep(40); await this.send("touchEnd", x, y); }
  async drag(x1, y1, x2, y2, steps) {
    await this.send("touchStart", x1, y1);
    for (let i = 1; i <= steps; ++i) {
      await sleep(17);
      await this.send("touchMove", x1 + ((x2 - x1) * i) / steps, y1 + ((y2 - y1) * i) / steps);
    }
    await sleep(17);
    await this.send("touchEnd", x2, y2);
  }
}

/// Closes the ad placeholder once it shows (the level screen asks for an ad each time it is built).
async function closeAd(page) {
  await page.waitForSelector("#ad:not([hidden])", { timeout: 10000 });
  await page.tap("#ad-close");
  await page.waitForSelector("#ad[hidden]", { hidden: false, timeout: 5000 });
}

test("title_screen", () => withGame(async ({ server, browser }) => {
  // A screen of two device pixels per CSS pixel: the canvas, and so the frame, is in device pixels.
  const game = await openGame(browser, server.url + "?trace&language=en", { scale: 2 });
  await until(game, "the loading screen", (rs) => scenes(rs).includes("Loading_Screen"), 30);
  await until(game, "the title screen", (rs) => scenes(rs).includes("Main_Screen"), 40);
  const drawn = await game.page.evaluate(() => Module.trelvaskFrames);
  assert(drawn > 300, "only " + drawn + " frames drawn before the title screen");
  const canvas = await game.page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
  assert(canvas[0] === 2048 && canvas[1] === 1536, "at a pixel ratio of 2 the canvas is " + canvas);
  assert(game.records.some((r) => r.ev === "music" && r.op === "play" && r.file === "Baby_care.mp3"), "no music");
  noErrors(game);
}));

test("touch_play", () => withGame(async ({ server, browser }) => {
  const game = await openGame(browser, server.url + "?trace&seed=7&language=en&ads=placeholder", { touch: true });
  const finger = await new Finger(game.page).init();
  await reach(game, "Main_Screen");
  const audio = () => game.page.evaluate(() => ({ state: Module.trelvaskAudio.context.state,
                                                   music: !!(Module.trelvaskAudio.music && Module.trelvaskAudio.music.source) }));
  // Where the browser holds sound back until the player acts (phones do), the first touch resumes it.
  const suspendedAtFirst = (await audio()).state === "suspended";
  await sleep(300);
  await finger.tap(682.72, 266.19); // Play
  await until(game, "the level screen", (rs) => scenes(rs).includes("Level_Screen"), 10);
  await closeAd(game.page);
  const a = await audio();
  assert(a.state === "running" && a.music, "the first touch did not start the sound: " +
         JSON.stringify({ ...a, suspendedAtFirst }));
  await reach(game, "Level_Screen");
  await sleep(1200);
  await finger.tap(450, 501); // level 1
  await reach(game, "HotelRoomCleaning");
  await sleep(1600);
  const trash = [[792, 168], [253, 161], [324, 299], [505, 190], [597, 148], [370, 190], [197, 278], [339, 105]];
  for (const [x, y] of trash) {
    const from = game.records.length - 1;
    await finger.drag(x, y, 142, 192, 12);
    await until(game, "the drop of the piece at " + x + "," + y, inputBackAfter(from), 10);
    await sleep(150);
  }
  await sleep(2200); // the broom wakes up, the dustbin slides away
  await finger.send("touchStart", 950, 330);
  for (const [x, y] of [[600, 525], [294, 367], [666, 299]]) {
    for (let i = 0; i < 56; ++i) {
      await sleep(17);
      await finger.send("touchMove", i % 2 ? x + 12 : x, y);
    }
  }
  await until(game, "the room clean", (rs) => rs.some((r) => r.ev === "particle" && r.file === "Orlix_bg.plist"), 10);
  await finger.send("touchEnd", 672, 299);
  // Back to the level screen (Escape is Back), then a decoration level for a few taps.
  await sleep(2000);
  await game.page.keyboard.press("Escape");
  await until(game, "the level screen again", (rs) => scenes(rs).filter((s) => s === "Level_Screen").length === 2, 10);
  await closeAd(game.page);
  await reach(game, "Level_Screen");
  await sleep(600);
  await finger.tap(450.15, 300.12); // level 3
  await reach(game, "RoomDecoration");
  await sleep(1500);
  const glitter = () => game.records.filter((r) => r.ev === "effect" && r.file === "spa_glitter.mp3").length;
  const before = glitter();
  for (const x of [50, 850, 250]) { // bed, wall, floor
    await finger.tap(x, 100);
    await sleep(1600);
  }
  assert(glitter() - before === 3, "three taps gave " + (glitter() - before) + " glitter sounds");
  noErrors(game);
}));

/// The records a platform changes by right: who started the game, where the settings folder is,
/// and the bridge's "found" with the page's answer (the page answers what no Java side answers
/// in a headless run).
function comparable(records, runner = false) {
  // The runner tears the scene down at its end (the game switches its input back on then); a
  // page is never torn down.
  if (runner) {
    const last = records.length ? records[records.length - 1].frame : 0;
    while (records.length && records[records.length - 1].frame === last && records[records.length - 1].ev === "input") records = records.slice(0, -1);
  }
  const platformLines = new Set(["JNI_OnLoad: native library loaded", "web: page loaded"]);
  return records
    .filter((r) => !(r.ev === "log" && (platformLines.has(r.text) || r.text.startsWith("Get Scale Height"))))
    .map((r) => (r.ev === "log" ? { ...r, text: r.text.replace(/ at \S*settings\.txt/, " at DIR/settings.txt") } : r))
    .map((r) => (r.ev === "bridge" ? JSON.stringify({ ...r, found: undefined }) : JSON.stringify(r)));
}

test("script_trace", () => withGame(async ({ server, browser }) => {
  for (const [script, seed] of [["cleaning_level1_to_the_end.txt", 7], ["decoration_level4_tub_and_pause.txt", 3],
                                ["frontend_language_and_back.txt", 11]]) {
    const want = comparable(nativeTrace(NATIVE, path.join(ROOT, "tests/app/scripts", script), ["--seed", String(seed), "--language", "en"]), true);
    // A fresh profile each: every script starts as a first run, as the runner's new data folder does.
    const context = await browser.createBrowserContext();
    const game = await openGame(context, `${server.url}?trace&speed=8&seed=${seed}&language=en&script=/scripts/${script}`);
    await scriptDone(game);
    const got = comparable(game.records);
    for (let i = 0; i < Math.max(want.length, got.length); ++i) {
      assert(want[i] === got[i], `${script}: record ${i} differs:\n  runner:  ${want[i]}\n  browser: ${got[i]}`);
    }
    noErrors(game);
    await context.close();
  }
}));

/// PSNR and the worst 16 x 16 block of two PNG data URLs, worked out in the page.
async function agreement(page, a, b) {
  return page.evaluate(async (a, b) => {
    const pixels = async (url) => {
      const img = new Image();
      img.src = url;
      await img.decode();
      const c = new OffscreenCanvas(img.width, img.height);
      const ctx = c.getContext("2d");
      ctx.drawImage(img, 0, 0);
      return { w: img.width, h: img.height, d: ctx.getImageData(0, 0, img.width, img.height).data };
    };
    const [p, q] = [await pixels(a), await pixels(b)];
    if (p.w !== q.w || p.h !== q.h) return { psnr: -1, worstBlock: 255, size: [p.w, p.h, q.w, q.h] };
    const bw = Math.ceil(p.w / 16), bh = Math.ceil(p.h / 16);
    const blocks = new Float64Array(bw * bh * 3), counts = new Float64Array(bw * bh);
    let squares = 0;
    for (let y = 0; y < p.h; ++y) for (let x = 0; x < p.w; ++x) {
      const i = (y * p.w + x) * 4, bi = ((y >> 4) * bw + (x >> 4));
      for (let c = 0; c < 3; ++c) { const d = Math.abs(p.d[i + c] - q.d[i + c]); squares += d * d; blocks[bi * 3 + c] += d; }
      counts[bi]++;
    }
    let worstBlock = 0;
    for (let bi = 0; bi < counts.length; ++bi) for (let c = 0; c < 3; ++c) worstBlock = Math.max(worstBlock, blocks[bi * 3 + c] / counts[bi]);
    const mse = squares / (p.w * p.h * 3);
    return { psnr: mse > 0 ? 10 * Math.log10(255 * 255 / mse) : 99, worstBlock };
  }, a, b);
}

// The GPU renderer's tolerance against the software renderer (docs/render.md).
const MIN_PSNR = 40, MAX_BLOCK_MEAN = 4;

test("screenshots", () => withGame(async ({ server, browser }) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "trelvask-shots-"));
  try {
    const script = path.join(ROOT, "tests/desktop/screenshots.txt");
    const { spawnSync } = await import("node:child_process");
    const r = spawnSync(NATIVE, ["--headless", "--language", "en", "--data-dir", dir, "--script", script, "--trace", "/dev/null"],
                        { cwd: dir, encoding: "utf8" });
    assert(r.status === 0, "the native screenshots failed: " + r.stderr);
    const game = await openGame(browser, `${server.url}?speed=4&language=en&script=/desktop/screenshots.txt`);
    await scriptDone(game);
    const shots = await game.page.evaluate(() => Module.trelvaskShots || {});
    const renderer = await game.page.evaluate(() => Module.trelvaskRenderer);
    assert(renderer === "webgl", "the page drew with " + renderer + ", not WebGL");
    const names = fs.readFileSync(script, "utf8").split("\n").filter((l) => l.startsWith("screenshot ")).map((l) => l.slice(11).trim());
    assert(names.length === 5, "the script names " + names.length + " moments");
    for (const name of names) {
      assert(shots[name], "no browser picture for " + name);
      const native = "data:image/png;base64," + fs.readFileSync(path.join(dir, name)).toString("base64");
      const a = await agreement(game.page, native, shots[name]);
      console.log(`  ${name}: PSNR ${a.psnr.toFixed(1)} dB, worst block ${a.worstBlock.toFixed(2)}`);
      assert(a.psnr >= MIN_PSNR && a.worstBlock <= MAX_BLOCK_MEAN, name + " differs from the native picture: " + JSON.stringify(a));
    }
    noErrors(game);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}));

const storedFile = (page) => page.evaluate(() => {
  try { return new TextDecoder().decode(Module.FS.readFile("/data/settings.txt")); } catch (e) { return null; }
});
const copied = (page) => page.waitForFunction("Module.trelvaskStore && Module.trelvaskStore.copies > 0 && !Module.trelvaskStore.running",
                                             { timeout: 20000, polling: 50 });

test("rate_survives_reload", () => withGame(async ({ server, browser }) => {
  const game = await openGame(browser, `${server.url}?trace&speed=8&language=en&script=/scripts/frontend_rate_unlocks_level2.txt`);
  await scriptDone(game);
  await copied(game.page);
  assert(game.records.some((r) => r.ev === "store" && r.op === "set" && r.key === "chack_lock_level"), "Rate stored nothing");
  // A reload and a new page: the level screen opens level 2 at once, no rate popup.
  game.records.length = 0;
  game.lines.length = 0;
  await game.page.goto(`${server.url}?trace&speed=8&language=en&script=/web-scripts/level2_after_reload.txt`, { waitUntil: "load" });
  await scriptDone(game);
  assert(!game.records.some((r) => r.ev === "store" && r.key === "temp"), "the reload was a first run again");
  assert(scenes(game.records).includes("RoomCleaning"), "level 2 did not open after the reload: " + scenes(game.records));
  const text = await storedFile(game.page);
  assert(text && /chack_lock_level=2/.test(text), "the stored file: " + text);
  noErrors(game);
}));

test("reload_mid_save", () => withGame(async ({ server, browser }) => {
  // Reloads right after Rate's save, at several moments of its copy to the browser's storage:
  // every start after reads the old or the new settings, whole.
  const game = await openGame(browser, null);
  for (const delay of [0, 2, 8, 30]) {
    await game.page.goto(`${server.url}?trace&speed=8&language=en&script=/scripts/frontend_rate_unlocks_level2.txt`);
    await until(game, "Rate's save", (rs) => rs.some((r) => r.ev === "store" && r.key === "chack_lock_level"), 60);
    await sleep(delay);
    game.records.length = 0;
    await game.page.goto(`${server.url}?trace&language=en`, { waitUntil: "load" });
    await until(game, "the launch", (rs) => scenes(rs).includes("Loading_Screen"), 20);
    const damaged = game.records.filter((r) => r.ev === "log" && /settings/.test(r.text) && !/no saved settings/.test(r.text));
    assert(damaged.length === 0, "after a reload " + delay + " ms into a save: " + JSON.stringify(damaged));
    const text = await storedFile(game.page);
    assert(text && /temp=1/.test(text), "the settings were lost: " + text);
    // Back to a fresh store for the next round.
    await game.page.evaluate(() => new Promise((r) => { const q = indexedDB.deleteDatabase("/data"); q.onsuccess = q.onerror = q.onblocked = r; }));
    game.records.length = 0;
  }
  noErrors(game);
}));

test("lifecycle_and_back", () => withGame(async ({ server, browser }) => {
  const game = await openGame(browser, server.url + "?trace&language=en");
  await reach(game, "Main_Screen");
  const music = (op) => game.records.filter((r) => r.ev === "music" && r.op === op).length;
  // Hidden and shown again: the music pauses and resumes.
  const setHidden = (hidden) => game.page.evaluate((hidden) => {
    Object.defineProperty(document, "hidden", { value: hidden, configurable: true });
    Object.defineProperty(document, "visibilityState", { value: hidden ? "hidden" : "visible", configurable: true });
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);
  const [pauses, resumes] = [music("pause"), music("resume")];
  await setHidden(true);
  await until(game, "the pause", () => music("pause") === pauses + 1, 5);
  await setHidden(false);
  await until(game, "the resume", () => music("resume") === resumes + 1, 5);
  // Held upright: the picture that asks to turn the device, the game paused; turned back: on again.
  await game.page.setViewport({ width: 500, height: 900 });
  await until(game, "the pause upright", () => music("pause") === pauses + 2, 5);
  assert(await game.page.evaluate(() => document.body.classList.contains("portrait") &&
                                        getComputedStyle(document.getElementById("turn")).display !== "none"),
         "no turn-the-device picture");
  await game.page.setViewport({ width: 1024, height: 768 });
  await until(game, "the resume in landscape", () => music("resume") === resumes + 2, 5);
  assert(await game.page.evaluate(() => !document.body.classList.contains("portrait")), "the picture stayed");
  const frame = await game.page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
  assert(frame[0] === 1024 && frame[1] === 768, "the canvas is " + frame);
  // Escape is Back: on the title screen it asks for the exit dialog; "no" stays.
  const dialogs = [];
  game.onDialog = (d) => { dialogs.push(d.message()); d.dismiss(); };
  await game.page.keyboard.press("Escape");
  await until(game, "the exit dialog", () => dialogs.length === 1, 5).catch((e) => { throw new Error(e.message + ": " + JSON.stringify(game.records.filter((r) => r.ev !== "bridge" && !/Scale|continues/.test(r.text)).slice(-8))); });
  assert(game.records.some((r) => r.ev === "bridge" && r.method === "extiDialog" && r.found), "extiDialog did not reach the page");
  await sleep(300);
  assert(game.page.url().startsWith(server.url), "'no' left the page");
  // The phone's Back button (the history's back): the dialog again; "yes" leaves the page.
  game.onDialog = (d) => { dialogs.push(d.message()); d.accept(); };
  await game.page.goBack();
  await until(game, "the exit dialog on Back", () => dialogs.length === 2, 5);
  for (let i = 0; i < 100 && game.page.url().startsWith(server.url); ++i) await sleep(50);
  assert(!game.page.url().startsWith(server.url), "still on the page: " + game.page.url());
  noErrors(game);
}));

test("app_side_misbehaves", () => withGame(async ({ server, browser }) => {
  const game = await openGame(browser, null);
  // A page whose app side lacks getScaleLevel and whose rateUs throws.
  await game.page.evaluateOnNewDocument(() => {
    let m;
    Object.defineProperty(window, "Module", { configurable: true, get: () => m, set: (v) => {
      if (v && v.appSide && !v.appSide.broken) {
        delete v.appSide.getScaleLevel;
        v.appSide.rateUs = () => { throw new Error("no shop today"); };
        v.appSide.broken = true;
      }
      m = v;
    } });
  });
  await game.page.goto(`${server.url}?trace&speed=8&language=en&script=/scripts/frontend_rate_unlocks_level2.txt`, { waitUntil: "load" });
  await scriptDone(game);
  assert(scenes(game.records).includes("RoomCleaning"), "the game did not play on: " + scenes(game.records));
  const logs = game.records.filter((r) => r.ev === "log").map((r) => r.text);
  const missing = logs.filter((t) => t === "page: app-side method getScaleLevel()F not found").length;
  const polls = game.records.filter((r) => r.ev === "bridge" && r.method === "getScaleLevel" && !r.found).length;
  assert(missing > 0 && missing === polls, `missing getScaleLevel: ${missing} lines for ${polls} polls`);
  assert(logs.filter((t) => t === "page: rateUs threw no shop today").length === 1, "rateUs' throw: " +
         logs.filter((t) => t.includes("rateUs")));
  // A sound the browser cannot decode: one log line, however often it is asked for.
  await game.page.evaluate(() => { const a = Module.trelvaskAudio; a.load("/assets/Bird-1.png", () => {}); a.load("/assets/Bird-1.png", () => {}); });
  await until(game, "the decode failure", (rs) => rs.some((r) => r.ev === "log" && r.text === "audio: cannot decode Bird-1.png"), 5);
  await game.page.evaluate(() => Module.trelvaskAudio.load("/assets/Bird-1.png", () => {}));
  await sleep(300);
  assert(game.records.filter((r) => r.ev === "log" && r.text.startsWith("audio: cannot decode")).length === 1, "more than one line");
  noErrors(game);
}));

test("offline", () => withGame(async ({ server, browser }) => {
  const game = await openGame(browser, server.url + "?trace&language=en");
  await game.page.waitForFunction("Module.trelvaskFrames > 0", { timeout: 30000 });
  // The worker installs after the first frame and caches every file.
  const cached = await game.page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    for (let i = 0; i < 200; ++i) {
      const keys = await caches.keys();
      for (const k of keys) if (k.startsWith("trelvask-")) { const n = (await (await caches.open(k)).keys()).length; if (n >= 10) return n; }
      await new Promise((r) => setTimeout(r, 100));
    }
    return 0;
  });
  assert(cached >= 10, "the worker cached " + cached + " files");
  await server.stop();
  game.records.length = 0;
  await game.page.reload({ waitUntil: "load" });
  await until(game, "the loading screen offline", (rs) => scenes(rs).includes("Loading_Screen"), 20);
  await until(game, "frames offline", (rs) => {
    const i = rs.findIndex((r) => r.ev === "scene" && r.layer === "Loading_Screen");
    return i >= 0 && rs.slice(i).some((r) => r.frame > 30);
  }, 20);
  // The worker's own update check fails offline, as it should; nothing else may.
  game.errors = game.errors.filter((e) => !/sw\.js|ServiceWorker|Failed to fetch|ERR_CONNECTION_REFUSED|net::ERR/.test(e));
  noErrors(game);
}));

// --- the page around the game: advertisements, its own words

const adShown = (page) => page.evaluate(() => !document.getElementById("ad").hidden);
const adAsked = (rs) => rs.filter((r) => r.ev === "bridge" && r.method === "showFullAd").length;

test("ads_dropped_by_default", () => withGame(async ({ server, browser }) => {
  const game = await openGame(browser, server.url + "?trace&seed=7&language=en", { touch: true });
  const finger = await new Finger(game.page).init();
  await reach(game, "Main_Screen");
  await finger.tap(682.72, 266.19); // Play
  await reach(game, "Level_Screen");
  assert(adAsked(game.records) > 0, "the level screen asked for no advertisement");
  assert(game.lines.includes("info: app side: showFullAd: no advertisement service, dropped"), "the request was not logged");
  assert(!(await adShown(game.page)), "a card covers the level screen");
  // Nothing in the way: level 1 takes the tap.
  await sleep(600);
  await finger.tap(450, 501);
  await reach(game, "HotelRoomCleaning");
  noErrors(game);
}));

test("ad_placeholder_back", () => withGame(async ({ server, browser }) => {
  const game = await openGame(browser, server.url + "?trace&seed=7&language=en&ads=placeholder", { touch: true });
  const finger = await new Finger(game.page).init();
  await reach(game, "Main_Screen");
  const levelScreens = () => scenes(game.records).filter((s) => s === "Level_Screen").length;
  // Each Back while the card shows closes the card, and the game stays where it is.
  for (const [how, back] of [["Escape", () => game.page.keyboard.press("Escape")], ["the history's Back", () => game.page.goBack()]]) {
    await finger.tap(682.72, 266.19); // Play
    await until(game, "the level screen", () => levelScreens() === (how === "Escape" ? 1 : 2), 10);
    await game.page.waitForSelector("#ad:not([hidden])", { timeout: 10000 });
    await reach(game, "Level_Screen"); // where the game would take a Back
    const at = game.records.length ? game.records[game.records.length - 1].frame : 0;
    await back();
    await game.page.waitForSelector("#ad[hidden]", { timeout: 5000 });
    await until(game, "frames after " + how, (rs) => rs.length && rs[rs.length - 1].frame > at + 60, 10);
    const last = scenes(game.records);
    assert(last[last.length - 1] === "Level_Screen", how + " reached the game: " + last);
    // With the card gone, Back is the game's again: home to the title.
    await game.page.keyboard.press("Escape");
    await until(game, "the title after " + how, (rs) => scenes(rs)[scenes(rs).length - 1] === "Main_Screen", 10);
    await reach(game, "Main_Screen");
  }
  noErrors(game);
}));

/// WCAG contrast of two CSS rgb() colours.
function contrast(a, b) {
  const lum = (c) => {
    const [r, g, bl] = c.match(/\d+/g).slice(0, 3).map((v) => {
      const x = Number(v) / 255;
      return x <= 0.03928 ? x / 12.92 : ((x + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * bl;
  };
  const [hi, lo] = [lum(a), lum(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

const pageWords = (page) => page.evaluate(() => {
  const turn = document.getElementById("turn");
  const style = getComputedStyle(turn);
  return { lang: document.documentElement.lang, turn: document.getElementById("turn-words").textContent,
           colour: style.color, ground: style.backgroundColor };
});

test("page_words", () => withGame(async ({ server, browser }) => {
  // No stored choice: the device's language where the title has a picture for it, else English.
  for (const [device, lang, turn] of [["de", "de", "Dreh das Gerät"], ["ar", "ar", "أدِر الجهاز"], ["hi", "en", "Turn the device"],
                                      ["ja", "ja", "たんまつを よこに してね"]]) {
    const context = await browser.createBrowserContext();
    const game = await openGame(context, `${server.url}?language=${device}&no-offline`, { width: 500, height: 900 });
    const w = await pageWords(game.page);
    assert(w.lang === lang && w.turn === turn, `device ${device}: ${JSON.stringify(w)}`);
    assert(contrast(w.colour, w.ground) >= 4.5, `"${turn}" at contrast ${contrast(w.colour, w.ground).toFixed(2)}`);
    await context.close();
  }
  // A language chosen in the game (French) wins over the device's, in the words and the exit dialog.
  const game = await openGame(browser, `${server.url}?trace&speed=8&language=en&script=/scripts/frontend_language_and_back.txt`);
  await scriptDone(game);
  await copied(game.page);
  game.records.length = 0;
  await game.page.goto(`${server.url}?trace&language=en`, { waitUntil: "load" });
  await reach(game, "Main_Screen");
  const dialogs = [];
  game.onDialog = (d) => { dialogs.push(d.message()); d.dismiss(); };
  await game.page.keyboard.press("Escape");
  await until(game, "the exit dialog", () => dialogs.length === 1, 5);
  assert(dialogs[0] === "Quitter le jeu ?", "the exit dialog asks " + JSON.stringify(dialogs[0]));
  await game.page.setViewport({ width: 500, height: 900 });
  await game.page.waitForFunction(() => document.body.classList.contains("portrait"), { timeout: 5000 });
  const w = await pageWords(game.page);
  assert(w.lang === "fr" && w.turn === "Tourne l’appareil", "chosen French: " + JSON.stringify(w));
  noErrors(game);
}));

/// The build a page says it runs (its "page: build ID" line), and the hashed files it asked for.
function buildOf(game) {
  const ids = game.lines.filter((l) => l.startsWith("info: page: build ")).map((l) => l.slice("info: page: build ".length));
  return [...new Set(ids)];
}

test("deploy_never_mixes", async () => {
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), "trelvask-deploy-"));
  const served = path.join(tmp, "www");
  try {
    // Build B: another wasm module (a custom section appended) and another pack (a byte of a
    // picture no screen of this test shows), then the page made again.
    const second = path.join(tmp, "b");
    const assetsB = path.join(tmp, "assets");
    fs.cpSync(SITE, second, { recursive: true });
    fs.cpSync(path.join(ROOT, "assets"), assetsB, { recursive: true });
    fs.appendFileSync(path.join(second, "trelvask.wasm"), Buffer.from([0, 7, 5, ...Buffer.from("build"), 0x42]));
    const picture = fs.readFileSync(path.join(assetsB, "rate_title.png"));
    picture[200] ^= 0xff;
    fs.writeFileSync(path.join(assetsB, "rate_title.png"), picture);
    const { spawnSync } = await import("node:child_process");
    const made = spawnSync(fs.existsSync("/usr/bin/python3") ? "/usr/bin/python3" : "python3",
                           [path.join(ROOT, "web/build_site.py"), path.join(ROOT, "web/site"), assetsB, second]);
    assert(made.status === 0, "build_site.py: " + made.stderr);
    const hashed = (dir) => new Set(fs.readdirSync(dir).filter((n) => /\.[0-9a-f]{12}\./.test(n)));
    const [filesA, filesB] = [hashed(SITE), hashed(second)];
    assert(![...filesB].some((n) => filesA.has(n) && /wasm|pack/.test(n)), "the rebuild kept a name: " + [...filesB]);
    const deploy = (from, { leaveOut = null } = {}) => {
      fs.rmSync(served, { recursive: true, force: true });
      fs.cpSync(from, served, { recursive: true, filter: (f) => !leaveOut || !leaveOut(path.basename(f)) });
    };
    deploy(SITE);
    const server = await startServer(served);
    const { browser, close } = await startBrowser();
    try {
      const visit = async (what) => {
        const game = await openGame(browser, null);
        const asked = [];
        game.page.on("request", (r) => asked.push(path.basename(new URL(r.url()).pathname)));
        await game.page.goto(server.url + "?trace&language=en", { waitUntil: "load" });
        return { game, asked, what };
      };
      const started = (v) => v.game.page.waitForFunction("Module.trelvaskFrames > 30", { timeout: 30000, polling: 50 });
      const onlyFrom = (v, mine, other) => {
        const wrong = v.asked.filter((n) => other.has(n) && !mine.has(n));
        assert(wrong.length === 0, v.what + " asked for the other build's " + wrong);
      };
      // A first visit: build A, the worker caches it.
      const a = await visit("the first visit");
      await started(a);
      await a.game.page.evaluate(async () => {
        await navigator.serviceWorker.ready;
        for (let t = 0; t < 300; ++t) {
          for (const k of await caches.keys()) if ((await (await caches.open(k)).keys()).length >= 10) return;
          await new Promise((r) => setTimeout(r, 100));
        }
      });
      const idA = buildOf(a.game);
      assert(idA.length === 1, "the first visit ran builds " + idA);
      onlyFrom(a, filesA, filesB);
      await a.game.page.close();
      // B deployed half way (its code not there yet): the page does not start on A's.
      deploy(second, { leaveOut: (n) => n.endsWith(".wasm") && filesB.has(n) });
      const cut = await visit("the cut visit");
      await sleep(3000);
      assert(!(await cut.game.page.evaluate(() => Module.trelvaskFrames > 0)), "the cut visit played");
      onlyFrom(cut, filesB, filesA);
      await cut.game.page.close();
      // B whole: the next visit runs B, and only B.
      deploy(second);
      const b = await visit("the second visit");
      await started(b);
      const idB = buildOf(b.game);
      assert(idB.length === 1 && idB[0] !== idA[0], "the second visit ran builds " + idB + " (first: " + idA + ")");
      onlyFrom(b, filesB, filesA);
      noErrors(b.game);
    } finally {
      await close();
      await server.stop();
    }
  } finally {
    fs.rmSync(tmp, { recursive: true, force: true });
  }
});

test("pack_streams", () => withGame(async ({ server, browser }) => {
  // The pack's rest held back on the way: the loading screen plays without it, then holds.
  const game = await openGame(browser, null);
  const held = [];
  await game.page.setRequestInterception(true);
  game.page.on("request", (r) => (/trelvask-rest\./.test(r.url()) ? held.push(r) : r.continue()));
  await game.page.goto(server.url + "?trace&language=en&no-offline", { waitUntil: "load" });
  await game.page.waitForFunction("Module.trelvaskFrames > 0", { timeout: 30000, polling: 50 });
  await until(game, "the request for the rest", () => held.length === 1, 10);
  const waits = (rs) => rs.some((r) => r.ev === "log" && r.text === "web: the loading screen waits for the rest of the pack");
  await until(game, "the loading screen's end", waits, 40);
  // Held: its last frame stays on the canvas, nothing moves on.
  const frames = await game.page.evaluate(() => Module.trelvaskFrames);
  await sleep(1000);
  assert(await game.page.evaluate((n) => Module.trelvaskFrames === n, frames), "the loading screen did not hold");
  assert(!scenes(game.records).includes("Main_Screen"), "the title came without its pictures");
  held[0].continue();
  await reach(game, "Main_Screen");
  const missing = game.records.filter((r) => r.ev === "log" && /cannot load|cannot decode/.test(r.text)).map((r) => r.text);
  assert(missing.length === 0, "asked for before it was there: " + missing);
  assert(game.records.filter((r) => r.ev === "log" && r.text.startsWith("web: the loading")).length === 1, "not one waiting line");
  noErrors(game);
}));

main();
