// The game in Debian's chromium: the title screen, real touch play, the runner's trace, the
// screenshots, saved progress, the page's lifecycle, the app side and offline play.
//   node tests/web/browser_test.mjs [CASE]      (ctest runs one case a test)
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { ROOT, SITE, assert, frames, lastIndex, main, nativeTrace, openGame, scriptDone, secondBuild, settledOn, startBrowser, startServer, test,
         until }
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

/// The drawing buffer's budget is `budget`; the canvas is within it, and no smaller than `floor`
/// (one device pixel per CSS pixel): a slow machine steps it down.
function assertBuffer(sizes, budget, floor) {
  assert(sizes.budget[0] === budget[0] && sizes.budget[1] === budget[1], "the drawing buffer's budget is " + sizes.budget);
  const [w, h] = sizes.canvas;
  assert(w <= budget[0] && h <= budget[1] && w >= floor[0] && h >= floor[1], "the drawing buffer is " + sizes.canvas);
}

const noErrors = (game) => assert(game.errors.length === 0, "errors on the console:\n" + game.errors.join("\n"));
const scenes = (records) => records.filter((r) => r.ev === "scene").map((r) => r.layer);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/// Input switched on again after the record at index `from`.
const inputBackAfter = (from) => (rs) => rs.slice(from + 1).some((r) => r.ev === "input" && r.enabled);

/// Waits for a screen to run with its input on: its input switched back on after it came, or
/// 1.5 s of its frames with no switch at all.
async function reach(game, layer, seconds = 120) {
  await until(game, layer, settledOn(layer), seconds);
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
  await page.waitForSelector("#ad:not([hidden])", { timeout: 60000 });
  await page.tap("#ad-close");
  await page.waitForSelector("#ad[hidden]", { hidden: false, timeout: 60000 });
}

test("title_screen", () => withGame(async ({ server, browser }) => {
  // A screen of two device pixels per CSS pixel: the frame the launch classifies is in device
  // pixels (2048 x 1536, exact fit), the drawing buffer that frame scaled into 2.1 million pixels.
  const game = await openGame(browser, server.url + "?trace&language=en", { scale: 2 });
  await until(game, "the loading screen", (rs) => scenes(rs).includes("Loading_Screen"), 120);
  await until(game, "the title screen", (rs) => scenes(rs).includes("Main_Screen"), 240);
  const title = game.records.find((r) => r.ev === "scene" && r.layer === "Main_Screen");
  assert(title.frame >= 600, "the title screen came at frame " + title.frame + ", before the loading screen's 10 s");
  const [drawn, steps] = await game.page.evaluate(() => [Module.trelvaskFrames, Module.trelvaskSteps]);
  assert(drawn > 0 && drawn <= steps, drawn + " frames drawn in " + steps + " steps");
  const sizes = await game.page.evaluate(() => ({ frame: Module.trelvaskFrame, canvas: [Module.canvas.width, Module.canvas.height],
                                                  budget: Module.trelvaskBufferBudget,
                                                  css: [Module.canvas.clientWidth, Module.canvas.clientHeight] }));
  assert(sizes.frame[0] === 2048 && sizes.frame[1] === 1536, "at a pixel ratio of 2 the frame is " + sizes.frame);
  assertBuffer(sizes, [1673, 1254], [1024, 768]);
  assert(sizes.css[0] === 1024 && sizes.css[1] === 768, "the canvas shows at " + sizes.css + " CSS pixels");
  assert(game.records.some((r) => r.ev === "music" && r.op === "play" && r.file === "Baby_care.mp3"), "no music");
  noErrors(game);
}));

test("start_in_slices", () => withGame(async ({ server, browser }) => {
  // A phone four times slower than this machine: the loading screen's pictures go up over several
  // animation frames, none of them shown until the frame is whole; the sound's context waits.
  const game = await openGame(browser, null, { scale: 2 });
  const cdp = await game.page.target().createCDPSession();
  await cdp.send("Emulation.setCPUThrottlingRate", { rate: 4 });
  await game.page.evaluateOnNewDocument(() => {
    window.seen = [];
    document.addEventListener("DOMContentLoaded", () => {
      const canvas = document.getElementById("canvas");
      new MutationObserver(() => {
        const M = window.Module, a = M.trelvaskAudio;
        window.seen.push({ waiting: canvas.classList.contains("waiting"), shown: M.trelvaskFrames || 0,
                           drawn: M.trelvaskGameFrame || 0, context: !!(a && a.context),
                           pending: a && a.pending ? a.pending.length : -1 });
      }).observe(canvas, { attributes: true, attributeFilter: ["class"] });
    });
  });
  await game.page.goto(server.url + "?trace&language=en", { waitUntil: "load" });
  await until(game, "the loading screen", (rs) => scenes(rs).includes("Loading_Screen"), 120);
  for (let i = 0; !(await game.page.evaluate(() => Module.trelvaskFrames > 0)); ++i) {
    assert(i < 1200, "no frame was shown");
    await sleep(50);
  }
  await cdp.send("Emulation.setCPUThrottlingRate", { rate: 1 });
  const seen = await game.page.evaluate(() => window.seen);
  const at = JSON.stringify(seen);
  assert(seen.length === 2 && seen[0].waiting && !seen[1].waiting, "the canvas was not held back once: " + at);
  assert(seen[0].shown === 0 && seen[1].shown === 1, "a frame was shown before the first whole one: " + at);
  assert(seen[1].drawn > 1, "the pictures went up in one frame, not in slices: " + at);
  assert(!seen[1].context && seen[1].pending > 0, "the sound's context was made in the start, or nothing waited for it: " + at);
  // Made at the first touch or key, not before; the loading screen's music, asked for at the
  // launch, is the one that plays then.
  await sleep(1000);
  assert(!(await game.page.evaluate(() => !!Module.trelvaskAudio.context)), "the sound's context was made before a touch");
  await game.page.keyboard.press("Shift");
  for (let i = 0; !(await game.page.evaluate(() => !!Module.trelvaskAudio.context)); ++i) {
    assert(i < 600, "the sound's context was not made at the first key");
    await sleep(50);
  }
  const music = await game.page.evaluate(() => Module.trelvaskAudio.music && Module.trelvaskAudio.music.path);
  assert(/Baby_care\.mp3$/.test(music || ""), "the music asked for at the launch is not the one waiting: " + music);
  noErrors(game);
}));

test("touch_play", () => withGame(async ({ server, browser }) => {
  const game = await openGame(browser, server.url + "?trace&seed=7&language=en&ads=placeholder", { touch: true });
  const finger = await new Finger(game.page).init();
  await reach(game, "Main_Screen");
  const audio = () => game.page.evaluate(() => ({ state: Module.trelvaskAudio.context && Module.trelvaskAudio.context.state,
                                                   music: !!(Module.trelvaskAudio.music && Module.trelvaskAudio.music.source) }));
  // The sound's context waits for the player's first touch (a phone would hold it back until then).
  const atFirst = (await audio()).state;
  assert(atFirst === null, "the sound's context was made before the first touch: " + atFirst);
  await frames(game, 18);
  await finger.tap(682.72, 266.19); // Play
  await until(game, "the level screen", (rs) => scenes(rs).includes("Level_Screen"), 60);
  await closeAd(game.page);
  // The music's file is decoded after the touch made the context: it plays within moments.
  let a = await audio();
  for (let i = 0; !(a.state === "running" && a.music) && i < 100; ++i) {
    await sleep(100);
    a = await audio();
  }
  assert(a.state === "running" && a.music, "the first touch did not start the sound: " + JSON.stringify(a));
  await reach(game, "Level_Screen");
  await frames(game, 72);
  await finger.tap(450, 501); // level 1
  await reach(game, "HotelRoomCleaning");
  await frames(game, 96);
  const trash = [[792, 168], [253, 161], [324, 299], [505, 190], [597, 148], [370, 190], [197, 278], [339, 105]];
  for (const [x, y] of trash) {
    const from = game.records.length - 1;
    await finger.drag(x, y, 142, 192, 12);
    await until(game, "the drop of the piece at " + x + "," + y, inputBackAfter(from), 60);
    await frames(game, 9);
  }
  await frames(game, 132); // the broom wakes up, the dustbin slides away
  await finger.send("touchStart", 950, 330);
  for (const [x, y] of [[600, 525], [294, 367], [666, 299]]) {
    for (let i = 0; i < 56; ++i) {
      await sleep(17);
      await finger.send("touchMove", i % 2 ? x + 12 : x, y);
    }
  }
  await until(game, "the room clean", (rs) => rs.some((r) => r.ev === "particle" && r.file === "Orlix_bg.plist"), 60);
  await finger.send("touchEnd", 672, 299);
  // Back to the level screen (Escape is Back), then a decoration level for a few taps.
  await frames(game, 120);
  await game.page.keyboard.press("Escape");
  await until(game, "the level screen again", (rs) => scenes(rs).filter((s) => s === "Level_Screen").length === 2, 60);
  await closeAd(game.page);
  await reach(game, "Level_Screen");
  await frames(game, 36);
  await finger.tap(450.15, 300.12); // level 3
  await reach(game, "RoomDecoration");
  await frames(game, 90);
  const glitter = () => game.records.filter((r) => r.ev === "effect" && r.file === "spa_glitter.mp3").length;
  const before = glitter();
  for (const [i, x] of [50, 850, 250].entries()) { // bed, wall, floor
    await finger.tap(x, 100);
    await until(game, "the glitter of tap " + (i + 1), () => glitter() - before >= i + 1, 60);
    await frames(game, 96);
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
  // What only says how busy the machine was (a lock granted late), not what the game did.
  const machineLine = (text) => text.startsWith("settings: the storage lock was not had within");
  return records
    .filter((r) => !(r.ev === "log" && (platformLines.has(r.text) || machineLine(r.text) || r.text.startsWith("Get Scale Height"))))
    .map((r) => (r.ev === "log" ? { ...r, text: r.text.replace(/ at \S*settings\.txt/, " at DIR/settings.txt") } : r))
    .map((r) => (r.ev === "bridge" ? JSON.stringify({ ...r, found: undefined }) : JSON.stringify(r)));
}

test("script_trace", () => withGame(async ({ server, browser }) => {
  // The page keeps proportions by default, the runner only when asked: both sides play one fit.
  for (const [script, seed, fit] of [["cleaning_level1_to_the_end.txt", 7, "keep"], ["decoration_level4_tub_and_pause.txt", 3, "keep"],
                                     ["frontend_language_and_back.txt", 11, "keep"], ["cleaning_level1_to_the_end.txt", 7, "class"]]) {
    const want = comparable(nativeTrace(NATIVE, path.join(ROOT, "tests/app/scripts", script),
                                        ["--seed", String(seed), "--language", "en", "--fit", fit]), true);
    // A fresh profile each: every script starts as a first run, as the runner's new data folder does.
    const context = await browser.createBrowserContext();
    const link = fit === "keep" ? "" : "&fit=" + fit;
    const game = await openGame(context, `${server.url}?trace&speed=8&seed=${seed}&language=en${link}&script=/scripts/${script}`);
    await scriptDone(game);
    const got = comparable(game.records);
    for (let i = 0; i < Math.max(want.length, got.length); ++i) {
      assert(want[i] === got[i], `${script} (${fit}): record ${i} differs:\n  runner:  ${want[i]}\n  browser: ${got[i]}`);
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
/// The screenshot script's pictures drawn by the native game into `dir`; returns the script's path.
async function nativeShots(dir) {
  const script = path.join(ROOT, "tests/desktop/screenshots.txt");
  const { spawnSync } = await import("node:child_process");
  // The page's default layout keeps proportions.
  const r = spawnSync(NATIVE, ["--headless", "--language", "en", "--fit", "keep", "--data-dir", dir, "--script", script, "--trace", "/dev/null"],
                      { cwd: dir, encoding: "utf8" });
  assert(r.status === 0, "the native screenshots failed: " + r.stderr);
  return script;
}

const MIN_PSNR = 40, MAX_BLOCK_MEAN = 4;

test("screenshots", () => withGame(async ({ server, browser }) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "trelvask-shots-"));
  try {
    const script = await nativeShots(dir);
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
                                             { timeout: 60000, polling: 50 });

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
    await until(game, "Rate's save", (rs) => rs.some((r) => r.ev === "store" && r.key === "chack_lock_level"), 120);
    await sleep(delay);
    game.records.length = 0;
    await game.page.goto(`${server.url}?trace&language=en`, { waitUntil: "load" });
    await until(game, "the launch", (rs) => scenes(rs).includes("Loading_Screen"), 60);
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
  await until(game, "the pause", () => music("pause") === pauses + 1, 60);
  await setHidden(false);
  await until(game, "the resume", () => music("resume") === resumes + 1, 60);
  // Held upright: the picture that asks to turn the device, the game paused; turned back: on again.
  await game.page.setViewport({ width: 500, height: 900 });
  await until(game, "the pause upright", () => music("pause") === pauses + 2, 60);
  assert(await game.page.evaluate(() => document.body.classList.contains("portrait") &&
                                        getComputedStyle(document.getElementById("turn")).display !== "none"),
         "no turn-the-device picture");
  await game.page.setViewport({ width: 1024, height: 768 });
  await until(game, "the resume in landscape", () => music("resume") === resumes + 2, 60);
  assert(await game.page.evaluate(() => !document.body.classList.contains("portrait")), "the picture stayed");
  const frame = await game.page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
  assert(frame[0] === 1024 && frame[1] === 768, "the canvas is " + frame);
  // Escape is Back: on the title screen it asks for the exit dialog; "no" stays. The bridge's
  // record of the call is written when the page's method returns, so after the dialog has
  // closed: it is waited for, not looked for as the dialog shows.
  const dialogs = [];
  const exitCalls = () => game.records.filter((r) => r.ev === "bridge" && r.method === "extiDialog");
  game.onDialog = (d) => { dialogs.push(d.message()); d.dismiss(); };
  await game.page.keyboard.press("Escape");
  await until(game, "the exit dialog", () => dialogs.length === 1, 60);
  await until(game, "the bridge's record of extiDialog", () => exitCalls().length === 1, 60);
  assert(exitCalls()[0].found, "extiDialog did not reach the page");
  await frames(game, 18);
  assert(game.page.url().startsWith(server.url), "'no' left the page");
  // The phone's Back button (the history's back): the dialog again; "yes" leaves the page.
  game.onDialog = (d) => { dialogs.push(d.message()); d.accept(); };
  await game.page.goBack();
  await until(game, "the exit dialog on Back", () => dialogs.length === 2, 60);
  for (let i = 0; i < 1200 && game.page.url().startsWith(server.url); ++i) await sleep(50);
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
  // A sound the browser cannot decode: one log line, however often it is asked for (the sound's
  // context comes with a key).
  await game.page.keyboard.press("Shift");
  await game.page.evaluate(() => { const a = Module.trelvaskAudio; a.load("/assets/Bird-1.png", () => {}); a.load("/assets/Bird-1.png", () => {}); });
  await until(game, "the decode failure", (rs) => rs.some((r) => r.ev === "log" && r.text === "audio: cannot decode Bird-1.png"), 60);
  await game.page.evaluate(() => Module.trelvaskAudio.load("/assets/Bird-1.png", () => {}));
  await sleep(300);
  assert(game.records.filter((r) => r.ev === "log" && r.text.startsWith("audio: cannot decode")).length === 1, "more than one line");
  noErrors(game);
}));

test("offline", () => withGame(async ({ server, browser }) => {
  const game = await openGame(browser, server.url + "?trace&language=en");
  await game.page.waitForFunction("Module.trelvaskFrames > 0", { timeout: 120000 });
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
  await until(game, "the loading screen offline", (rs) => scenes(rs).includes("Loading_Screen"), 60);
  await until(game, "frames offline", (rs) => {
    const i = rs.findIndex((r) => r.ev === "scene" && r.layer === "Loading_Screen");
    return i >= 0 && rs.slice(i).some((r) => r.frame > 30);
  }, 60);
  // The worker's own update check fails offline, as it should; nothing else may.
  game.errors = game.errors.filter((e) => !/sw\.js|ServiceWorker|Failed to fetch|ERR_CONNECTION_REFUSED|net::ERR/.test(e));
  noErrors(game);
}));

// ?fit=keep on a long phone (2340 x 1080 canvas pixels): the keep-proportions layout says so once
// in the trace, the QA script plays through in its 1024 x 768 coordinates, and the page's safe
// area reaches the game (the strip moves right by a notch's width).
test("fit_keep", () => withGame(async ({ server, browser }) => {
  const game = await openGame(browser, null, { width: 1170, height: 540, scale: 2 });
  await game.page.goto(`${server.url}?trace&fit=keep&speed=8&language=en&script=/scripts/frontend_rate_unlocks_level2.txt`,
                       { waitUntil: "load" });
  await scriptDone(game);
  const designs = game.records.filter((r) => r.ev === "design");
  assert(designs.length === 1 && designs[0].width === 1024 && designs[0].height === 768 && designs[0].fit === "keep",
         "design records: " + JSON.stringify(designs));
  assert(scenes(game.records).includes("RoomCleaning"), "the script did not reach level 2: " + scenes(game.records));
  await game.page.close();
  // Played for real (a script's end stops the frames): the title screen with its strip unfolded.
  const live = await openGame(browser, `${server.url}?trace&fit=keep&language=en`, { width: 1170, height: 540, scale: 2 });
  await reach(live, "Main_Screen");
  await frames(live, 90); // the strip unfolds
  const strip = async () => {
    live.records.length = 0;
    await live.page.evaluate(() => Module.ccall("trelvask_web_dump", null, [], []));
    const tree = live.records.find((r) => r.ev === "tree");
    const gear = tree && tree.nodes.find((n) => n.picture === "Setting_Setting.png");
    assert(gear, "no strip on the screen");
    return gear.box[0];
  };
  const before = await strip();
  // A notch of 40 CSS pixels on the left, as env(safe-area-inset-left) would report it.
  await live.page.evaluate(() => { Module.trelvaskSafeArea = () => ({ left: 40, top: 0, right: 0, bottom: 0 });
                                   window.dispatchEvent(new Event("resize")); });
  // 40 CSS px = 80 canvas px = 80 / (1080 / 768) design units; the next frame moves it.
  const notch = 80 * 768 / 1080;
  let after = before;
  for (let i = 0; i < 200 && Math.abs(after - before - notch) >= 0.5; ++i) {
    await frames(live, 2);
    after = await strip();
  }
  assert(Math.abs(after - before - notch) < 0.5, `the strip moved ${after - before}, not out of the notch`);
  noErrors(game);
  noErrors(live);
}));

// --- the drawing buffer smaller than the frame

test("touch_through_a_smaller_buffer", () => withGame(async ({ server, browser }) => {
  // At pixel ratio 3 a 1024 x 768 page classifies a 3072 x 2304 frame and draws it into 2.1 million
  // pixels; a touch still lands where the player sees the button.
  const game = await openGame(browser, server.url + "?trace&language=en", { scale: 3, touch: true });
  const finger = await new Finger(game.page).init();
  await reach(game, "Main_Screen");
  const sizes = await game.page.evaluate(() => ({ frame: Module.trelvaskFrame, canvas: [Module.canvas.width, Module.canvas.height],
                                                  budget: Module.trelvaskBufferBudget }));
  assert(sizes.frame[0] === 3072 && sizes.frame[1] === 2304, "the frame is " + sizes.frame);
  assertBuffer(sizes, [1673, 1254], [1024, 768]);
  await finger.tap(682.72, 266.19); // Play
  await until(game, "the level screen", (rs) => scenes(rs).includes("Level_Screen"), 60);
  noErrors(game);
}));

test("mouse_and_finger_take_their_own_ids", () => withGame(async ({ server, browser }) => {
  // A finger down, then the mouse pressed beside it: each pointer takes the lowest free id, and
  // the game hears which is which (the mouse once took a fixed id 0, the finger's).
  const game = await openGame(browser, server.url + "?trace&language=en", { touch: true });
  const finger = await new Finger(game.page).init();
  await reach(game, "Main_Screen");
  await game.page.evaluate(() => { Module.trelvaskTouches = []; });
  await finger.send("touchStart", 500, 600);
  await game.page.mouse.move(300, 300);
  await game.page.mouse.down();
  await game.page.mouse.move(310, 300);
  await game.page.mouse.up();
  await finger.send("touchEnd", 500, 600);
  await frames(game, 3);
  const got = await game.page.evaluate(() => Module.trelvaskTouches.map((t) => t.source + " " + t.phase + " " + t.id));
  const want = ["touch began 0", "mouse began 1", "mouse moved 1", "mouse ended 1", "touch ended 0"];
  assert(JSON.stringify(got) === JSON.stringify(want), "the pointers reached the game as " + JSON.stringify(got));
  noErrors(game);
}));

// --- storage that fails, two tabs, links and values the page refuses, a lost GPU context ------

const FAST = "?trace&speed=16&language=en";
/// The page's storage at rest: no copy running, none waiting.
const storageIdle = (page) => page.waitForFunction("Module.trelvaskStore && Module.trelvaskStore.started && " +
                                                   "!Module.trelvaskStore.running && !Module.trelvaskStore.again",
                                                   { timeout: 60000, polling: 50 });
const logged = (game, re) => game.records.some((r) => r.ev === "log" && re.test(r.text));

/// One visit: a page of `context`, `inject` run before the page's own scripts, a script played
/// to its end and the storage at rest; the page is closed after `then`, as a player leaves.
async function visit(context, url, { inject = null, then = null } = {}) {
  // A small frame: every scripted step is drawn, and what is judged here is not the picture.
  const game = await openGame(context, null, { width: 256, height: 192 });
  if (inject) await game.page.evaluateOnNewDocument(inject);
  await game.page.goto(url, { waitUntil: "load" });
  await scriptDone(game);
  await storageIdle(game.page);
  if (then) await then(game);
  noErrors(game);
  await game.page.close();
  return game;
}

/// What a later visit finds: the title's picture and whether level 2 opens.
async function nextVisit(context, server) {
  const game = await visit(context, `${server.url}${FAST}&script=/web-scripts/next_visit.txt`);
  const tree = game.records.find((r) => r.ev === "tree");
  const title = tree && tree.nodes.find((n) => n.picture && n.picture.startsWith("Language_title_"));
  return { language4: !!title && title.picture === "Language_title_4.png", level2: scenes(game.records).includes("RoomCleaning") };
}

// Faults made in the page before its scripts run. Each takes the count of calls it spoils.
const fault = {
  failReads: (n) => `(() => { const get = IDBObjectStore.prototype.get; let k = 0;
    IDBObjectStore.prototype.get = function (key) {
      if (k++ >= ${n}) return get.call(this, key);
      // As a failed request does: the transaction aborts, naming its error.
      const tx = this.transaction;
      Object.defineProperty(tx, "error", { value: new DOMException("the disk did not answer", "UnknownError") });
      tx.abort();
      const req = {};
      return req;
    }; })()`,
  abortWrites: (n) => `(() => { const put = IDBObjectStore.prototype.put; let k = 0;
    IDBObjectStore.prototype.put = function (...a) { const r = put.apply(this, a); if (k++ < ${n}) this.transaction.abort(); return r; }; })()`,
  throwWrites: (n) => `(() => { const put = IDBObjectStore.prototype.put; let k = 0;
    IDBObjectStore.prototype.put = function (...a) {
      if (k++ < ${n}) throw new DOMException("the disk is full", "QuotaExceededError");
      return put.apply(this, a); }; })()`,
  hangWrites: (n) => `(() => { const tx = IDBDatabase.prototype.transaction; let k = 0;
    IDBDatabase.prototype.transaction = function (s, mode) {
      if (mode !== "readwrite" || k++ >= ${n}) return tx.call(this, s, mode);
      return { objectStore: () => ({ get: () => ({}), put: () => ({}), delete: () => ({}) }), abort() {} };
    }; })()`,
  hangOpen: () => "IDBFactory.prototype.open = function () { return {}; };",
  noStorage: () => "Object.defineProperty(window, 'indexedDB', { value: undefined, configurable: true });",
};

// Every row: visit 1 taps Rate (level 2 saved), then visit 2 picks language 2 and then 4 (two
// saves) with the fault, then a clean visit says what was kept.
const STORAGE_FAULTS = [
  { fault: "a launch read that fails once", inject: fault.failReads(1), line: /cannot be read \(UnknownError: the disk did not answer/, level2: true, language4: true },
  { fault: "every read failing", inject: fault.failReads(1e9), line: /cannot be read \(UnknownError/, level2: true, language4: false },
  { fault: "a write aborted", inject: fault.abortWrites(1), line: /could not copy .*AbortError/, level2: true, language4: true },
  { fault: "a write that throws", inject: fault.throwWrites(1), line: /could not copy .*QuotaExceededError/, level2: true, language4: true },
  { fault: "a write that never answers", inject: fault.hangWrites(1), line: /could not copy .*did not answer/, level2: true, language4: true },
  { fault: "storage that never opens", inject: fault.hangOpen(), line: /cannot be read .*did not answer/, level2: true, language4: false },
  { fault: "no indexedDB at all", inject: fault.noStorage(), line: /cannot be read .*no indexedDB/, level2: true, language4: false },
  // Entries damaged in storage itself between the visits.
  { fault: "a timestamp that is a number", damage: "(e) => ({ ...e, timestamp: 1234 })", line: /entry is damaged .*rewritten/, level2: true, language4: true },
  { fault: "a timestamp that is a string", damage: "(e) => ({ ...e, timestamp: 'yesterday' })", line: /entry is damaged .*rewritten/, level2: true, language4: true },
  { fault: "contents that are a string", damage: "(e) => ({ ...e, contents: 'level_open=4' })", line: /damaged \(its contents are string\), set aside/, level2: false, language4: true },
  { fault: "an entry that is null", damage: "() => null", line: /damaged \(the entry is null\), set aside/, level2: false, language4: true },
  { fault: "contents that are not a settings file", damage: "(e) => ({ ...e, contents: new Uint8Array([116, 101, 109, 112, 10]) })", line: /settings: .*failed its check \(no end line\), kept as .*kept the 0 settings/, level2: false, language4: true },
  { fault: "contents with one bit flipped", damage: "(e) => { const c = new Uint8Array(e.contents); c[c.length - 20] ^= 4; return { ...e, contents: c }; }", line: /settings: .*failed its check \(checksum mismatch\), kept as .*kept the 3 settings/, level2: true, language4: true },
];

test("storage_faults", () => withGame(async ({ server, browser }) => {
  const failed = [];
  for (const row of STORAGE_FAULTS) {
    const context = await browser.createBrowserContext();
    try {
      await visit(context, `${server.url}${FAST}&script=/scripts/frontend_rate_unlocks_level2.txt`);
      if (row.damage) {
        const page = await context.newPage();
        await page.goto(server.url + "manifest.webmanifest");
        await page.evaluate((damage) => new Promise((resolve, reject) => {
          const req = indexedDB.open("/data");
          req.onerror = () => reject(req.error);
          req.onsuccess = () => {
            const tx = req.result.transaction("FILE_DATA", "readwrite"), store = tx.objectStore("FILE_DATA");
            const get = store.get("/data/settings.txt");
            get.onsuccess = () => store.put((0, eval)(damage)(get.result), "/data/settings.txt");
            tx.oncomplete = () => { req.result.close(); resolve(); };
            tx.onerror = () => reject(tx.error);
          };
        }), row.damage);
        await page.close();
      }
      const t0 = Date.now();
      const second = await visit(context, `${server.url}${FAST}&script=/web-scripts/two_languages.txt`, { inject: row.inject });
      const started = second.records.find((r) => r.ev === "scene");
      const got = await nextVisit(context, server);
      const lineOk = logged(second, row.line);
      console.log(`  ${row.fault}: ${lineOk ? "its line" : "NO LINE"}, level 2 ${got.level2 ? "open" : "locked"}, ` +
                  `language 4 ${got.language4 ? "kept" : "not kept"} (visit ${((Date.now() - t0) / 1000).toFixed(1)} s)`);
      if (!started || !lineOk || got.level2 !== row.level2 || got.language4 !== row.language4) {
        failed.push(row.fault + ": " + JSON.stringify({ got, lineOk, lines: second.records.filter((r) => r.ev === "log" && /^settings/.test(r.text)).map((r) => r.text) }));
      }
    } finally {
      await context.close();
    }
  }
  assert(failed.length === 0, "storage faults not survived:\n" + failed.join("\n"));
}));

test("two_tabs", () => withGame(async ({ server, browser }) => {
  const context = await browser.createBrowserContext();
  // Tab B waits on the title screen while tab A taps Rate.
  const b = await openGame(context, server.url + "?trace&language=en", { touch: true });
  const finger = await new Finger(b.page).init();
  await reach(b, "Main_Screen");
  await visit(context, `${server.url}${FAST}&script=/scripts/frontend_rate_unlocks_level2.txt`);
  await b.page.bringToFront();
  // Back in tab B the player picks language 4.
  const copies = await b.page.evaluate(() => Module.trelvaskStore.copies);
  await finger.tap(80.3, 195.31);
  await sleep(1500);
  await finger.tap(310, 510);
  await until(b, "the language saved", (rs) => rs.some((r) => r.ev === "store" && r.key === "set_language"), 10);
  await b.page.waitForFunction((n) => Module.trelvaskStore.copies > n && !Module.trelvaskStore.running, { timeout: 30000 }, copies);
  // Tab B's own level map shows the unlock tab A saved: its padlock goes ("5").
  await reach(b, "Main_Screen");
  await sleep(300);
  await finger.tap(682.72, 266.19);
  await until(b, "tab B's level map", (rs) => scenes(rs).includes("Level_Screen"), 10);
  const i = lastIndex(b.records, (r) => r.ev === "scene" && r.layer === "Level_Screen");
  await until(b, "the padlock gone in tab B", (rs) => rs.slice(i).some((r) => r.ev === "log" && r.text === "5"), 10);
  noErrors(b);
  await b.page.close();
  const got = await nextVisit(context, server);
  assert(got.level2 && got.language4, "a new tab found " + JSON.stringify(got));
  await context.close();
}));

test("title_follows_another_tab", () => withGame(async ({ server, browser }) => {
  const context = await browser.createBrowserContext();
  // Tab A waits on the title screen while another tab picks language 4.
  const a = await openGame(context, server.url + "?trace&language=en");
  await reach(a, "Main_Screen");
  const titles = () => a.records.filter((r) => r.ev === "scene" && r.layer === "Main_Screen").length;
  const before = titles();
  await visit(context, `${server.url}${FAST}&script=/scripts/frontend_language_and_back.txt`);
  await a.page.bringToFront();
  // Its save reaches tab A, whose title screen is built again with that language's title.
  await until(a, "tab A's title in language 4",
              (rs) => rs.some((r) => r.ev === "log" && r.text === "settings: another game chose language 4"), 30);
  await until(a, "tab A's new title screen", () => titles() === before + 1, 30);
  await frames(a, 30);
  assert(titles() === before + 1, "the title screen was built " + (titles() - before) + " times");
  noErrors(a);
  await context.close();
}));

test("script_links_refused", () => withGame(async ({ server, browser }) => {
  const links = ["data:text/plain,wait%2086400", "//127.0.0.1:9/x.txt", server.url + "scripts/loading_then_main.txt",
                 "/\\127.0.0.1/x.txt", "javascript:alert(1)", "https:x.txt"];
  for (const [k, link] of links.entries()) {
    const game = await openGame(browser, null, { touch: true });
    await game.page.goto(`${server.url}?trace&language=en&script=${encodeURIComponent(link)}`, { waitUntil: "load" });
    await until(game, "the launch with " + link, (rs) => scenes(rs).includes("Loading_Screen"), 30);
    assert(game.lines.some((l) => l.startsWith("warn: page: ?script= takes a path of this site only")), link + ": no line");
    const shown = await game.page.$eval("#refused", (e) => e.textContent).catch(() => "");
    assert(/script/.test(shown), link + ": the page says " + JSON.stringify(shown));
    if (k === 0) {
      // The player's touches work: Play opens the level map.
      const finger = await new Finger(game.page).init();
      await reach(game, "Main_Screen");
      await sleep(300);
      await finger.tap(682.72, 266.19);
      await until(game, "the level screen by touch", (rs) => scenes(rs).includes("Level_Screen"), 10);
    }
    noErrors(game);
    await game.page.close();
  }
}));

test("refused_values", () => withGame(async ({ server, browser }) => {
  const rows = [["seed=-1", "seed"], ["seed=abc", "seed"], ["language=%00", "language"],
                ["script=/web-scripts/bad_line.txt", "script"], ["seed=" + "9".repeat(100000), "seed"]];
  for (const [query, name] of rows) {
    const game = await openGame(browser, null);
    await game.page.goto(`${server.url}?trace&${query}`, { waitUntil: "load" });
    await until(game, "the launch with " + query.slice(0, 40), (rs) => scenes(rs).includes("Loading_Screen"), 30);
    assert(logged(game, new RegExp("^web: the link's " + name + " was not used")), query.slice(0, 40) + ": no log line");
    const shown = await game.page.$eval("#refused", (e) => e.textContent).catch(() => "");
    assert(shown.includes(name) && !shown.includes("abc"), query.slice(0, 40) + ": the page says " + JSON.stringify(shown));
    await until(game, "frames after the refusal", (rs) => rs.some((r) => r.frame > 60), 20);
    noErrors(game);
    await game.page.close();
  }
  // A value of any length plays.
  const game = await openGame(browser, `${server.url}?trace&language=${"x".repeat(100000)}`);
  await until(game, "the launch with a 100,000-character language", (rs) => scenes(rs).includes("Loading_Screen"), 30);
  noErrors(game);
}));

// A restore refused: the GPU renderer cannot be made again in the context given back.
const REFUSE_RESTORE = "window.addEventListener('webglcontextlost', () => { WebGLRenderingContext.prototype.getShaderParameter = () => false; }, true);";

test("context_lost", () => withGame(async ({ server, browser }) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "trelvask-shots-"));
  try {
    const script = await nativeShots(dir);
    const names = fs.readFileSync(script, "utf8").split("\n").filter((l) => l.startsWith("screenshot ")).map((l) => l.slice(11).trim());
    for (const [inject, renderer, line] of [[null, "webgl", "web: the WebGL context is back, every picture uploaded again"],
                                            [REFUSE_RESTORE, "software", "web: drawing with the software renderer: "]]) {
      const game = await openGame(browser, null);
      if (inject) await game.page.evaluateOnNewDocument(inject);
      await game.page.goto(`${server.url}?trace&speed=2&language=en&script=/desktop/screenshots.txt`, { waitUntil: "load" });
      // Lost right after the first picture, given back as soon as the game saw it go.
      await game.page.waitForFunction((n) => Module.trelvaskShots && Module.trelvaskShots[n], { timeout: 60000, polling: 20 }, names[0]);
      await game.page.evaluate(() => {
        window.lose = Module.canvas.getContext("webgl").getExtension("WEBGL_lose_context");
        window.lose.loseContext();
      });
      await until(game, "the loss seen", (rs) => logged(game, /^web: the WebGL context was lost/), 20);
      await game.page.evaluate(() => window.lose.restoreContext());
      await until(game, "the picture back", () => game.records.some((r) => r.ev === "log" && r.text.startsWith(line)), 20);
      await scriptDone(game);
      const got = await game.page.evaluate(() => [Module.trelvaskRenderer, Module.trelvaskShots]);
      assert(got[0] === renderer, "drawn with " + got[0] + ", not " + renderer);
      for (const name of names.slice(1)) {
        assert(got[1][name], "no picture for " + name);
        const native = "data:image/png;base64," + fs.readFileSync(path.join(dir, name)).toString("base64");
        const a = await agreement(game.page, native, got[1][name]);
        console.log(`  ${renderer} after the loss, ${name}: PSNR ${a.psnr.toFixed(1)} dB, worst block ${a.worstBlock.toFixed(2)}`);
        assert(a.psnr >= MIN_PSNR && a.worstBlock <= MAX_BLOCK_MEAN, name + " after the loss differs: " + JSON.stringify(a));
      }
      noErrors(game);
      await game.page.close();
    }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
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
    const second = secondBuild(path.join(tmp, "b"));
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
  // The pack's rest held back on the way: the loading screen plays without it, then holds. Held
  // longer than a stalled connection is given, so the page is told to wait longer.
  const game = await openGame(browser, null);
  await game.page.evaluateOnNewDocument(() => { window.trelvaskIdleMs = 120000; });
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
  // The music streams with the rest: asked for at the start, it waits for its file instead of
  // failing (once a key has made the sound's context).
  await game.page.keyboard.press("Shift");
  const music = () => game.page.evaluate(() => {
    const a = Module.trelvaskAudio;
    return { waiting: !!(a.music && !a.music.buffer), failures: a.decodeFailures, decoded: !!(a.music && a.music.buffer) };
  });
  const waiting = await music();
  assert(waiting.waiting && waiting.failures === 0, "the music did not wait for its file: " + JSON.stringify(waiting));
  held[0].continue();
  for (let i = 0; !(await music()).decoded; ++i) {
    assert(i < 1200, "the music never came with the rest of the pack");
    await sleep(50);
  }
  await reach(game, "Main_Screen");
  const missing = game.records.filter((r) => r.ev === "log" && /cannot load|cannot decode/.test(r.text)).map((r) => r.text);
  assert(missing.length === 0, "asked for before it was there: " + missing);
  assert(game.records.filter((r) => r.ev === "log" && r.text.startsWith("web: the loading")).length === 1, "not one waiting line");
  noErrors(game);
}));

// --- the frame's edges, a paused page, the drawing buffer's steps, the grown-ups' gate -------

/// The outermost two columns and rows of a PNG data URL that are black from end to end.
const blackEdges = (page, url) => page.evaluate(async (url) => {
  const img = new Image();
  img.src = url;
  await img.decode();
  const c = new OffscreenCanvas(img.width, img.height);
  const ctx = c.getContext("2d");
  ctx.drawImage(img, 0, 0);
  const { width: w, height: h } = img;
  const d = ctx.getImageData(0, 0, w, h).data;
  const black = (x, y) => { const i = (y * w + x) * 4; return Math.max(d[i], d[i + 1], d[i + 2]) < 12; };
  const out = [];
  for (const x of [0, 1, w - 2, w - 1]) { let all = true; for (let y = 0; y < h && all; ++y) all = black(x, y); if (all) out.push("column " + x); }
  for (const y of [0, 1, h - 2, h - 1]) { let all = true; for (let x = 0; x < w && all; ++x) all = black(x, y); if (all) out.push("row " + y); }
  return out;
}, url);

// The page keeps proportions by default: from the loading screen's first frame on (its wide
// background comes with the code), on every screen, no black column or row at 4:3, 19.5:9, 64:27.
test("keep_by_default_no_black_edges", () => withGame(async ({ server, browser }) => {
  // Played for real on the widest screen, the pack's rest held back as a slow phone network
  // would: the page's own pictures in the loading screen's first second come from the first pack.
  const live = await openGame(browser, null, { width: 1280, height: 540 });
  const held = [];
  await live.page.setRequestInterception(true);
  live.page.on("request", (r) => (/trelvask-rest\./.test(r.url()) ? held.push(r) : r.continue()));
  await live.page.goto(`${server.url}?trace&language=en&no-offline`, { waitUntil: "load" });
  await live.page.waitForFunction("Module.trelvaskFirstFrame > 0", { timeout: 120000, polling: 20 });
  const design = live.records.find((r) => r.ev === "design");
  assert(design && design.fit === "keep", "the page's default layout: " + JSON.stringify(design));
  for (let i = 0; i < 4; ++i) {
    const shot = "data:image/png;base64," + await live.page.screenshot({ encoding: "base64" });
    const edges = await blackEdges(live.page, shot);
    assert(edges.length === 0, "the loading screen, shot " + i + ": black " + edges.join(", "));
    await sleep(250);
  }
  for (const r of held) r.continue();
  noErrors(live);
  await live.page.close();
  for (const [width, height] of [[1024, 768], [1170, 540], [1280, 540]]) {
    const context = await browser.createBrowserContext();
    const game = await openGame(context, `${server.url}?speed=8&language=en&script=/web-scripts/every_screen.txt`, { width, height });
    await scriptDone(game);
    const shots = await game.page.evaluate(() => Module.trelvaskShots || {});
    assert(Object.keys(shots).length === 10, width + " x " + height + ": " + Object.keys(shots).length + " pictures");
    for (const [name, url] of Object.entries(shots)) {
      const edges = await blackEdges(game.page, url);
      assert(edges.length === 0, `${width} x ${height}, ${name}: black ${edges.join(", ")}`);
    }
    noErrors(game);
    await context.close();
  }
}));

// Upright (behind "Turn the device") the page draws at most a frame a second and the game's clock
// stands still; turned back, it draws at once.
test("paused_draws_once_a_second", () => withGame(async ({ server, browser }) => {
  const game = await openGame(browser, server.url + "?trace&language=en");
  await reach(game, "Main_Screen");
  const counts = () => game.page.evaluate(() => [Module.trelvaskFrames, Module.trelvaskGameFrame, performance.now()]);
  const pauses = () => game.records.filter((r) => r.ev === "music" && r.op === "pause").length;
  const before = pauses();
  await game.page.setViewport({ width: 500, height: 900 });
  await until(game, "the pause upright", () => pauses() === before + 1, 60);
  const [drawn0, clock0] = await counts();
  await sleep(5000);
  const [drawn1, clock1] = await counts();
  assert(drawn1 - drawn0 <= 5, (drawn1 - drawn0) + " frames drawn in 5 s upright");
  assert(clock1 === clock0, "the game's clock went on upright: frame " + clock0 + " to " + clock1);
  await game.page.setViewport({ width: 1024, height: 768 });
  const [, , t0] = await counts();
  await game.page.waitForFunction((n) => Module.trelvaskFrames > n + 2, { timeout: 60000, polling: "raf" }, drawn1);
  const [, , t1] = await counts();
  assert(t1 - t0 < 900, "turned back, three frames took " + (t1 - t0).toFixed(0) + " ms");
  noErrors(game);
}));

// The drawing buffer follows the frame rate: a stand-in clock plays a device drawing 60 frames a
// second, then 30, then 60 again. Down step by step (each 0.7 of the area) to one device pixel per CSS pixel and
// no further; up again to the budget. The frame the layout sees never changes.
test("buffer_follows_the_frame_rate", () => withGame(async ({ server, browser }) => {
  const game = await openGame(browser, server.url + "?trace&language=en", { scale: 2 });
  await reach(game, "Main_Screen");
  await game.page.evaluate(() => {
    let t = 0;
    window.drawStep = 1 / 60;
    window.bufferSeen = [];
    Module.trelvaskDrawClock = () => {
      const b = Module.trelvaskBuffer.join("x");
      if (window.bufferSeen[window.bufferSeen.length - 1] !== b) window.bufferSeen.push(b);
      return (t += window.drawStep);
    };
  });
  const seen = () => game.page.evaluate(() => [...window.bufferSeen, Module.trelvaskBuffer.join("x")]);
  const settled = async (want) => {
    const end = Date.now() + 120000;
    while ((await game.page.evaluate(() => Module.trelvaskBuffer.join("x"))) !== want) {
      if (Date.now() > end) throw new Error("the buffer never reached " + want + ": " + (await seen()).join(" "));
      await sleep(100);
    }
  };
  // A busy machine may have stepped it down already: first a fast device, at the budget.
  await settled("1673x1254");
  await game.page.evaluate(() => { window.drawStep = 1 / 30; window.bufferSeen = []; });
  await settled("1024x768");
  await frames(game, 120); // two more slow windows at the floor: no step below it
  const down = [...new Set(await seen())];
  assert(JSON.stringify(down) === JSON.stringify(["1673x1254", "1399x1049", "1171x877", "1024x768"]),
         "the steps down: " + down.join(" "));
  await game.page.evaluate(() => { window.drawStep = 1 / 60; window.bufferSeen = []; });
  await settled("1673x1254");
  const up = [...new Set(await seen())];
  assert(JSON.stringify(up) === JSON.stringify(["1024x768", "1171x877", "1399x1049", "1673x1254"]), "the steps up: " + up.join(" "));
  const sizes = await game.page.evaluate(() => ({ frame: Module.trelvaskFrame, budget: Module.trelvaskBufferBudget }));
  assert(sizes.frame.join("x") === "2048x1536" && sizes.budget.join("x") === "1673x1254", "the frame moved: " + JSON.stringify(sizes));
  noErrors(game);
}));

// The title strip's buttons that lead out and the title's video button, in design points.
const WAYS_OUT = { rate: [170, 80], more: [370, 80], share: [470, 80], video: [950, 200] };
const ADDRESSES = { rateUrl: "https://example.org/rate", moreGamesUrl: "https://example.org/more" };
const EN_NUMBERS = "two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen sixteen seventeen eighteen nineteen".split(" ");
/// The gate's sum, read as a grown-up reads it ("seven and five" is 12).
const gateAnswer = async (page) => {
  const sum = await page.$eval("#gate .sum", (e) => e.textContent);
  const [a, b] = sum.split(" and ").map((w) => EN_NUMBERS.indexOf(w) + 2);
  assert(a >= 2 && b >= 2 && a + b >= 10, "the sum " + sum);
  return a + b;
};
/// Digits typed on the gate's keypad (1 to 9, then 0).
const typeOnGate = async (page, digits) => {
  for (const d of String(digits)) await page.click(`#gate .keys button:nth-child(${d === "0" ? 10 : Number(d)})`);
};

/// A title screen played by touch, with what would leave the page caught in `window.leftTo`.
async function titleWithWaysOut(browser, server, addresses, link = "") {
  const game = await openGame(browser, server.url + "?trace&language=en" + link, { touch: true });
  const finger = await new Finger(game.page).init();
  await reach(game, "Main_Screen");
  await frames(game, 90); // the strip unfolds; the title's own moreGames comes at 1 s
  await game.page.evaluate((addresses) => {
    window.leftTo = [];
    window.open = (url) => { window.leftTo.push("open " + url); return null; };
    navigator.share = (data) => { window.leftTo.push("share " + data.url); return Promise.resolve(); };
    Object.assign(document.documentElement.dataset, addresses);
  }, addresses);
  const state = () => game.page.evaluate(() => ({ gate: !!document.getElementById("gate"), left: window.leftTo,
                                                   told: (document.querySelector("#told:not([hidden])") || {}).textContent || "" }));
  return { game, finger, state };
}

test("gate_on_every_way_out", () => withGame(async ({ server, browser }) => {
  const { game, finger, state } = await titleWithWaysOut(browser, server, ADDRESSES);
  // Unasked: the title's own request is logged and dropped, no gate.
  assert(game.records.some((r) => r.ev === "bridge" && r.method === "moreGames"), "no moreGames from the title");
  assert(game.lines.includes("info: app side: moreGames: not asked by a tap, dropped"), "the unasked request's line");
  assert(!(await state()).gate, "a gate over the title, unasked");
  // Each way out shows the gate, nothing leaves on one tap, and each way of closing it closes it.
  const closings = {
    back: () => game.page.click("#gate .back"),
    outside: () => finger.tap(10, 10),
    wrong: async () => typeOnGate(game.page, (await gateAnswer(game.page)) + 1),
    escape: () => game.page.keyboard.press("Escape"),
  };
  for (const [way, closing] of [["rate", "back"], ["more", "outside"], ["share", "wrong"], ["more", "escape"]]) {
    await finger.tap(...WAYS_OUT[way]);
    await game.page.waitForSelector("#gate", { timeout: 30000 });
    await frames(game, 30);
    let s = await state();
    assert(s.gate && s.left.length === 0, way + ": " + JSON.stringify(s));
    await closings[closing]();
    await game.page.waitForSelector("#gate", { hidden: true, timeout: 30000 });
    s = await state();
    assert(s.left.length === 0, way + " closed by " + closing + ": " + JSON.stringify(s));
    await frames(game, 70); // the strip takes taps again after 1 s
  }
  assert(!game.records.some((r) => r.ev === "bridge" && r.method === "extiDialog"), "Escape on the gate reached the game");
  // No video service, no address: one line each, no gate.
  await finger.tap(...WAYS_OUT.video);
  await game.page.waitForSelector("#told:not([hidden])", { timeout: 30000 });
  let s = await state();
  assert(!s.gate && s.told === "There is no video now.", "the video: " + JSON.stringify(s));
  await frames(game, 70);
  await game.page.evaluate(() => { delete document.documentElement.dataset.rateUrl; });
  await finger.tap(...WAYS_OUT.rate);
  await game.page.waitForFunction(() => (document.querySelector("#told:not([hidden])") || {}).textContent === "There is nothing to open here.",
                                  { timeout: 30000 });
  assert(!(await state()).gate, "a gate with no address to open");
  await frames(game, 70);
  // A grown-up's answer: the address opens; the share sheet opens (the video's card, below).
  for (const [way, want] of [["more", "open " + ADDRESSES.moreGamesUrl], ["share", "share " + server.url]]) {
    await finger.tap(...WAYS_OUT[way]);
    await game.page.waitForSelector("#gate", { timeout: 30000 });
    await typeOnGate(game.page, await gateAnswer(game.page));
    await game.page.waitForFunction((want) => window.leftTo.includes(want), { timeout: 30000 }, want);
    await frames(game, 70);
  }
  noErrors(game);
  await game.page.close();
  // A video service (here the placeholder card): the gate first, the card only after the answer.
  const video = await titleWithWaysOut(browser, server, {}, "&ads=placeholder");
  await video.finger.tap(...WAYS_OUT.video);
  await video.game.page.waitForSelector("#gate", { timeout: 30000 });
  assert(await video.game.page.$eval("#ad", (e) => e.hidden), "the video's card came before the gate's answer");
  await typeOnGate(video.game.page, await gateAnswer(video.game.page));
  await video.game.page.waitForSelector("#ad:not([hidden])", { timeout: 30000 });
  noErrors(video.game);
}));

// Random taps and holds on the gate, from a seed: it is opened again each time it closes, and
// nothing ever leaves. TRELVASK_GATE_SECONDS (15 by default) sets how long.
test("gate_random_taps", () => withGame(async ({ server, browser }) => {
  const { game, finger, state } = await titleWithWaysOut(browser, server, ADDRESSES);
  let seed = 20270104;
  const random = () => { seed = (seed * 1103515245 + 12345) % 2147483648; return seed / 2147483648; };
  const seconds = Number(process.env.TRELVASK_GATE_SECONDS || 15);
  const end = Date.now() + seconds * 1000;
  let openings = 0, taps = 0, holds = 0, chance = 1;
  while (Date.now() < end) {
    if (!(await state()).gate) {
      // A tap on the sky, and the request it answers.
      await finger.tap(880, 700);
      await game.page.evaluate(() => Module.appSide.moreGames());
      await game.page.waitForSelector("#gate", { timeout: 30000 });
      ++openings;
    }
    if (openings === 1 && chance === 1) {
      // A tap anywhere: a key (typed), the card around the keys (nothing), Back or beside the card
      // (closed). One opening passes when the first two taps that count are the answer's keys.
      const odds = await game.page.evaluate(() => {
        const area = (e) => { const r = e.getBoundingClientRect(); return r.width * r.height; };
        const page = innerWidth * innerHeight;
        return { key: area(document.querySelector("#gate .keys button")) / page,
                 close: (page - area(document.querySelector("#gate .card")) + area(document.querySelector("#gate .back"))) / page };
      });
      chance = (odds.key / (10 * odds.key + odds.close)) ** 2;
    }
    const [x, y] = [random() * 1024, random() * 768];
    if (random() < 0.25) {
      ++holds;
      await finger.send("touchStart", x, y);
      await sleep(300 + random() * 900);
      await finger.send("touchEnd", x, y);
    } else {
      ++taps;
      await finger.tap(x, y);
    }
  }
  const s = await state();
  console.log(`  ${seconds} s: ${taps} taps, ${holds} holds, the gate opened ${openings} times, passed ${s.left.length}; ` +
              `a random tap passes one opening with a chance of 1 in ${Math.round(1 / chance)}`);
  assert(chance < 0.002, "random taps pass one opening with a chance of " + chance);
  assert(s.left.length === 0, "random touches passed the gate: " + s.left.join(", "));
  assert(openings >= 3, "the gate opened only " + openings + " times");
  noErrors(game);
}));

main();
