// The same cases in every browser engine a phone or tablet runs (Chromium, Firefox, WebKit), each
// through the engine's own input, and what WebKit on iPhones and iPads needs of the page. Cases
// named "emulated" make in the test an iOS behaviour the desktop engine does not show.
//   node tests/web/engines_test.mjs ENGINE [CASE]      (ctest: one test a case, one browser a suite)
import path from "node:path";
import { withSuiteTab } from "./drivers.mjs";
import { ROOT, SITE, assert, main, settledOn, startServer, test } from "./support.mjs";

const ENGINE = process.argv[2];
const SCRIPTS = { "/scripts/": path.join(ROOT, "tests/app/scripts"), "/web-scripts/": path.join(ROOT, "tests/web/scripts") };

/// The suite's browser, a fresh server and a tab.
function withTab(fn) {
  return withSuiteTab(ENGINE, async (tab) => {
    const server = await startServer(SITE, SCRIPTS);
    try {
      await fn(tab, server);
    } finally {
      await server.stop();
    }
  });
}

const scenes = (records) => records.filter((r) => r.ev === "scene").map((r) => r.layer);
const noErrors = (tab) => assert(tab.errors.length === 0, "errors in the page:\n" + tab.errors.join("\n"));
const logs = (tab) => tab.records.filter((r) => r.ev === "log").map((r) => r.text);

/// Waits for `layer` to run with its input on (its input back after it came, or 90 of its frames
/// with no switch at all).
function reach(tab, layer, seconds = 60) {
  return tab.until(layer, settledOn(layer), seconds);
}

/// Records that came after `from` (an index into the records).
const since = (from) => (rs) => rs.slice(from);

/// From launch to a level's play area with the player's own taps: Play, the thumbnail (no
/// advertisement card in a page: the request is dropped).
async function playLevel(tab, thumbnail, layer) {
  await reach(tab, "Main_Screen");
  await tab.tap(682.72, 266.19); // Play
  await tab.until("the level screen", (rs) => scenes(rs).includes("Level_Screen"), 20);
  await reach(tab, "Level_Screen");
  assert(await tab.run(() => document.getElementById("ad").hidden), "a card covers the level map");
  await tab.frames(70); // the thumbnails fly in
  await tab.tap(...thumbnail);
  await reach(tab, layer);
  await tab.frames(90); // the room's own entrance
}

test("title_drawn_with_webgl", () => withTab(async (tab, server) => {
  await tab.goto(server.url + "?trace&language=en");
  await reach(tab, "Main_Screen");
  const renderer = await tab.run(() => Module.trelvaskRenderer);
  assert(renderer === "webgl", "the page draws with " + renderer + ": " + logs(tab).filter((t) => t.startsWith("web:")));
  assert(tab.records.some((r) => r.ev === "music" && r.op === "play" && r.file === "Baby_care.mp3"), "no title music");
  const [w, h] = await tab.run(() => [Module.canvas.width, Module.canvas.height, devicePixelRatio]);
  assert(w >= 1024 && h >= 768, "the canvas is " + w + " x " + h);
  noErrors(tab);
}));

test("drag_trash_into_dustbin", () => withTab(async (tab, server) => {
  await tab.goto(server.url + "?trace&seed=7&language=en");
  await playLevel(tab, [450, 501], "HotelRoomCleaning");
  // A piece dropped short of the dustbin stays out (the game logs where it lies); one dropped
  // in it bursts, with praise, once the piece has flown in.
  for (const [x2, y2, lands] of [[500, 600, false], [142, 192, true]]) {
    const from = tab.records.length;
    await tab.drag(792, 168, x2, y2, 12);
    await tab.until("the drop at " + x2 + "," + y2, (rs) => since(from)(rs).some((r) => (r.ev === "input" && r.enabled) ||
                    (r.ev === "log" && r.text.startsWith("image_garbauge"))), 20);
    await tab.frames(30);
    const burst = since(from)(tab.records).filter((r) => r.ev === "particle" && r.file === "ExplodingRing.plist");
    assert(burst.length === (lands ? 1 : 0), "a drop at " + x2 + "," + y2 + " gave " + JSON.stringify(burst));
    if (lands) {
      assert(Math.abs(burst[0].x - 115) < 40 && Math.abs(burst[0].y - 130) < 40, "the burst is not at the dustbin: " + JSON.stringify(burst[0]));
      assert(since(from)(tab.records).some((r) => r.ev === "effect" && r.file === "nice.mp3"), "no praise for the piece");
    }
  }
  noErrors(tab);
}));

test("decoration_tap", () => withTab(async (tab, server) => {
  await tab.goto(server.url + "?trace&seed=3&language=en");
  await playLevel(tab, [450.15, 300.12], "RoomDecoration");
  const from = tab.records.length;
  await tab.tap(50, 100); // the bed's button
  await tab.until("the bed's new look", (rs) => since(from)(rs).some((r) => r.ev === "particle" && r.file === "Tool_Completion.plist"), 20);
  assert(since(from)(tab.records).some((r) => r.ev === "effect" && r.file === "spa_glitter.mp3"), "no glitter for the tap");
  noErrors(tab);
}));

const scriptDone = (tab, seconds = 120) => tab.until("the end of the script", async () =>
  (await tab.run(() => Module.trelvaskScriptDone !== undefined)), seconds);
/// The page's copy of the saved settings to the browser's storage has ended.
const copied = (tab) => tab.until("the copy to the browser's storage", async () =>
  tab.run(() => !!Module.trelvaskStore && Module.trelvaskStore.copies > 0 && !Module.trelvaskStore.running), 30);

test("progress_kept_across_reload", () => withTab(async (tab, server) => {
  await tab.goto(`${server.url}?trace&speed=8&language=en&script=/scripts/frontend_rate_unlocks_level2.txt`);
  await scriptDone(tab);
  assert(tab.records.some((r) => r.ev === "store" && r.op === "set" && r.key === "chack_lock_level"), "Rate stored nothing");
  await copied(tab);
  // A new page: level 2 opens at once, no rate popup, no first run again.
  await tab.goto(`${server.url}?trace&speed=8&language=en&script=/web-scripts/level2_after_reload.txt`);
  await scriptDone(tab);
  assert(!tab.records.some((r) => r.ev === "store" && r.key === "temp"), "the reload was a first run again");
  assert(scenes(tab.records).includes("RoomCleaning"), "level 2 did not open after the reload: " + scenes(tab.records));
  noErrors(tab);
}));

test("offline_after_first_visit", () => withTab(async (tab, server) => {
  await tab.goto(server.url + "?trace&language=en");
  await tab.until("the first frame", async () => tab.run(() => Module.trelvaskFrames > 0), 60);
  // The worker installs after the first frame and caches every file.
  await tab.until("the worker's cache", async () => tab.run(async () => {
    if (!navigator.serviceWorker) throw new Error("no service worker here (isSecureContext " + isSecureContext + ")");
    const reg = await navigator.serviceWorker.getRegistration();
    if (!reg || !reg.active) return false;
    for (const k of await caches.keys()) if (k.startsWith("trelvask-") && (await (await caches.open(k)).keys()).length >= 10) return true;
    return false;
  }), 60);
  await server.stop();
  await tab.reload();
  await reach(tab, "Loading_Screen");
  await tab.until("frames offline", (rs) => rs.some((r) => r.frame > 30), 60);
  // The worker's own update check fails offline, as it should; nothing else may.
  tab.errors = tab.errors.filter((e) => !/sw\.js|ServiceWorker|Failed to fetch|NetworkError|Load failed|ERR_CONNECTION_REFUSED|net::ERR/.test(e));
  noErrors(tab);
}));

test("no_uncaught_error", () => withTab(async (tab, server) => {
  // Level 1 to its end and a decoration level, scripted at speed, then the player's own taps.
  for (const [script, seed] of [["cleaning_level1_to_the_end.txt", 7], ["decoration_level4_tub_and_pause.txt", 3]]) {
    await tab.goto(`${server.url}?trace&speed=8&seed=${seed}&language=en&script=/scripts/${script}`);
    await scriptDone(tab);
    assert(!tab.lines.some((l) => /^(warn|error): /.test(l) && !/^warn: (audio|page|app side):/.test(l)),
           script + ": warnings: " + tab.lines.filter((l) => /^(warn|error): /.test(l)));
    noErrors(tab);
  }
}));

// --- What WebKit on iPhones and iPads needs of the page

test("audio_unlocks_on_touch_end_emulated", () => withTab(async (tab, server) => {
  await tab.goto(server.url + "?trace&language=en");
  await reach(tab, "Main_Screen");
  // iOS resumes Web Audio only inside the end of a touch: the test's lock on the context (it reads
  // "suspended" until then) refuses a resume at any other moment.
  // The context is made at that first touch: the lock is on every context.
  await tab.run(() => {
    const Ctx = window.AudioContext || window.webkitAudioContext;
    const resume = Ctx.prototype.resume;
    window.unlock = { asks: [], by: null };
    Object.defineProperty(Ctx.prototype, "state", { configurable: true, get: () => (window.unlock.by ? "running" : "suspended") });
    Ctx.prototype.resume = function () {
      const type = window.event ? window.event.type : "none";
      window.unlock.asks.push(type);
      if (type !== "touchend" && type !== "pointerup") return Promise.reject(new DOMException("not now", "NotAllowedError"));
      window.unlock.by = window.unlock.by || type;
      return resume.call(this);
    };
  });
  await tab.tap(682.72, 266.19); // Play
  await tab.until("the sound unlocked", async () => tab.run(() => !!window.unlock.by), 20)
    .catch(async (e) => { throw new Error(e.message + "; resumes asked in: " + (await tab.run(() => window.unlock.asks))); });
  await tab.until("the level screen", (rs) => scenes(rs).includes("Level_Screen"), 20);
  // Its file decoded since the touch made the context.
  await tab.until("the level screen's music", () => tab.run(() => !!(Module.trelvaskAudio.music && Module.trelvaskAudio.music.source)), 20);
  noErrors(tab);
}));

test("back_forward_cache_resume_emulated", () => withTab(async (tab, server) => {
  await tab.goto(server.url + "?trace&language=en");
  await reach(tab, "Main_Screen");
  const music = (op) => tab.records.filter((r) => r.ev === "music" && r.op === op).length;
  // The page kept in the back-forward cache and shown again: "pagehide" and "pageshow" persisted.
  const [pauses, resumes] = [music("pause"), music("resume")];
  await tab.run(() => window.dispatchEvent(new PageTransitionEvent("pagehide", { persisted: true })));
  await tab.until("the pause", () => music("pause") === pauses + 1, 10);
  const frames = await tab.run(() => Module.trelvaskFrames);
  await tab.run(() => window.dispatchEvent(new PageTransitionEvent("pageshow", { persisted: true })));
  await tab.until("the resume", () => music("resume") === resumes + 1, 10);
  await tab.frames(30);
  assert((await tab.run(() => Module.trelvaskFrames)) > frames, "no frames after the page came back");
  // The game takes the player's touches again.
  const from = tab.records.length;
  await tab.tap(682.72, 266.19); // Play
  await tab.until("Play after the return", (rs) => scenes(since(from)(rs)).includes("Level_Screen"), 20);
  noErrors(tab);
}));

test("no_fullscreen_request", () => withTab(async (tab, server) => {
  await tab.goto(server.url + "?trace&seed=7&language=en");
  // Fullscreen on iPhone is for videos only: the game never asks for it, at launch or on a touch.
  await tab.until("the page's script", async () => tab.run(() => !!window.Module), 30);
  await tab.run(() => {
    window.fullscreenAsks = [];
    for (const [owner, names] of [[Element.prototype, ["requestFullscreen", "webkitRequestFullscreen", "webkitRequestFullScreen", "mozRequestFullScreen"]],
                                  [Document.prototype, ["exitFullscreen", "webkitExitFullscreen", "mozCancelFullScreen"]]]) {
      for (const name of names) if (owner[name]) owner[name] = function () { window.fullscreenAsks.push(name); return Promise.resolve(); };
    }
  });
  await playLevel(tab, [450, 501], "HotelRoomCleaning");
  const from = tab.records.length;
  await tab.drag(792, 168, 142, 192, 12);
  await tab.until("the piece in the dustbin", (rs) => since(from)(rs).some((r) => r.ev === "particle" && r.file === "ExplodingRing.plist"), 20);
  const asks = await tab.run(() => window.fullscreenAsks);
  assert(asks.length === 0, "the page asked for fullscreen: " + asks);
  assert(await tab.run(() => !document.fullscreenElement && !document.webkitFullscreenElement), "the page is fullscreen");
  noErrors(tab);
}));

/// What the page says beyond the trace's own lines: its log records and console warnings.
const said = (tab) => [...logs(tab), ...tab.lines.filter((l) => /^(warn|error): /.test(l))];

/// Plays Rate's script with `prepare` run before the page's scripts; what it said that a run
/// with working storage did not say.
async function rateWith(tab, server, prepare) {
  const url = `${server.url}?trace&speed=8&language=en&script=/scripts/frontend_rate_unlocks_level2.txt`;
  await tab.goto(url);
  await scriptDone(tab);
  const usual = said(tab);
  await tab.gotoPrepared(url, prepare);
  await tab.until("the launch", (rs) => scenes(rs).includes("Loading_Screen"), 60);
  await scriptDone(tab);
  assert(scenes(tab.records).includes("RoomCleaning"), "the game did not play on to level 2: " + scenes(tab.records));
  return said(tab).filter((t) => !usual.includes(t));
}

test("storage_refused_plays_on_emulated", () => withTab(async (tab, server) => {
  // iOS's private browsing refused storage outright: opening IndexedDB throws.
  const extra = await rateWith(tab, server, () => {
    IDBFactory.prototype.open = () => { throw new DOMException("The operation is insecure.", "SecurityError"); };
  });
  assert(extra.length === 1, "storage refused: " + extra.length + " lines instead of one:\n" + extra.join("\n"));
  noErrors(tab);
}));

test("storage_first_open_hangs_emulated", () => withTab(async (tab, server) => {
  // iOS's first IndexedDB open of a page sometimes never answers.
  const extra = await rateWith(tab, server, () => {
    const open = IDBFactory.prototype.open;
    let first = true;
    IDBFactory.prototype.open = function (...args) {
      if (!first) return open.apply(this, args);
      first = false;
      return { addEventListener() {}, removeEventListener() {} };
    };
  });
  assert(extra.length === 1, "a hanging open: " + extra.length + " lines instead of one:\n" + extra.join("\n"));
  noErrors(tab);
}));

main(process.argv[3]);
