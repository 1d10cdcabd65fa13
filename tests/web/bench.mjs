// The browser's figures for scripts/bench, as one JSON object on standard output: the frame
// workloads inside Chromium, navigation to the first drawn frame, what a first visit downloads
// (compressed, the service worker's copies included) and before its first frame, the first frame
// and the title screen on a slow mobile network, the pack's size, the wasm heap over a scripted
// road, the loading screen in real time on three screens with the browser pinned to two CPUs, and
// the title screen's frames on a phone and a tablet with those two CPUs kept busy (stress-ng).
//   node tests/web/bench.mjs [--road FILE] [--cpus LIST] [--screens-only] [--title-only]
import { spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { ROOT, SITE, openGame, scriptDone, startBrowser, startServer } from "./support.mjs";

const BENCH = path.join(path.dirname(SITE), "bench");
const roadArg = process.argv.indexOf("--road");
const road = roadArg > 0 ? path.resolve(process.argv[roadArg + 1]) : null;
const cpusArg = process.argv.indexOf("--cpus");
const cpus = cpusArg > 0 ? process.argv[cpusArg + 1] : "0,1";
const screensOnly = process.argv.includes("--screens-only");
const titleOnly = process.argv.includes("--title-only");
// A busy phone: its two cores 60 % taken by other work, the title screen's first 3 s counted.
const BUSY_SCREENS = [[844, 390, 3], [1180, 820, 2]];
const BUSY_SECONDS = 3;
// A phone, a tablet and a small laptop: CSS pixels and pixel ratio.
const SCREENS = [[844, 390, 3], [1180, 820, 2], [1024, 768, 1]];
const RUNS = 3; // a screen's figures are the median run's (by wall time)
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const out = {};

const also = { "/bench/": BENCH };
if (road) also["/road/"] = path.dirname(road);
const server = await startServer(SITE, also);
const { browser, close } = await startBrowser();
const served = async () => (await (await fetch(server.url + ".served")).json()).bytes;
/// The loading screen (10 s of the game's clock) in real time: from its scene record to the title
/// screen's, as the page itself timed them, with the steps run and the frames drawn meanwhile.
async function loadingScreen(width, height, scale) {
  const { browser: pinned, close: closePinned } = await startBrowser([], { cpus });
  try {
    const game = await openGame(pinned, null, { width, height, scale });
    await game.page.evaluateOnNewDocument(() => {
      window.trelvaskScenes = {};
      const log = console.log;
      console.log = function (text) {
        const m = typeof text === "string" && text.match(/"ev":"scene","layer":"(\w+)"/);
        if (m && window.Module && !window.trelvaskScenes[m[1]]) {
          window.trelvaskScenes[m[1]] = { at: performance.now(), steps: Module.trelvaskSteps, drawn: Module.trelvaskFrames };
        }
        return log.apply(this, arguments);
      };
    });
    await game.page.goto(server.url + "?trace&language=en", { waitUntil: "load" });
    await game.page.waitForFunction("window.trelvaskScenes && trelvaskScenes.Main_Screen", { timeout: 300000, polling: 100 });
    const r = await game.page.evaluate(() => ({ scenes: trelvaskScenes, buffer: Module.trelvaskBuffer, frame: Module.trelvaskFrame,
                                                renderer: Module.trelvaskRenderer }));
    const [a, b] = [r.scenes.Loading_Screen, r.scenes.Main_Screen];
    const seconds = (b.at - a.at) / 1000;
    return { screen: `${width}x${height}@${scale}`, frame: r.frame, buffer: r.buffer, renderer: r.renderer,
             loading_s: +seconds.toFixed(3), steps_per_s: +((b.steps - a.steps) / seconds).toFixed(2),
             drawn_per_s: +((b.drawn - a.drawn) / seconds).toFixed(2) };
  } finally {
    await closePinned();
  }
}

/// The title screen's first seconds with the browser and stress-ng on the same two CPUs: the
/// page's animation-frame callbacks and the frames drawn a second, and the drawing buffer's size
/// each time it changed (ms after the title came, width, height).
async function titleUnderLoad(width, height, scale) {
  const load = spawn("taskset", ["-c", cpus, "stress-ng", "--cpu", "2", "--cpu-load", "60", "--quiet"], { stdio: "ignore" });
  const { browser: pinned, close: closePinned } = await startBrowser([], { cpus });
  try {
    const game = await openGame(pinned, null, { width, height, scale });
    await game.page.evaluateOnNewDocument((seconds) => {
      const log = console.log;
      console.log = function (text) {
        if (typeof text === "string" && text.includes('"ev":"scene","layer":"Main_Screen"') && !window.trelvaskTitle) {
          const t0 = performance.now();
          const title = (window.trelvaskTitle = { callbacks: 0, drawn0: Module.trelvaskFrames, buffer: [], done: false });
          const tick = () => {
            const now = performance.now() - t0;
            if (now >= seconds * 1000) {
              title.drawn = Module.trelvaskFrames - title.drawn0;
              title.done = true;
              return;
            }
            title.callbacks++;
            const b = Module.trelvaskBuffer || [0, 0];
            const last = title.buffer[title.buffer.length - 1];
            if (!last || last[1] !== b[0] || last[2] !== b[1]) title.buffer.push([Math.round(now), b[0], b[1]]);
            requestAnimationFrame(tick);
          };
          requestAnimationFrame(tick);
        }
        return log.apply(this, arguments);
      };
    }, BUSY_SECONDS);
    await game.page.goto(server.url + "?trace&language=en", { waitUntil: "load" });
    await game.page.waitForFunction("window.trelvaskTitle && trelvaskTitle.done", { timeout: 300000, polling: 200 });
    const t = await game.page.evaluate(() => window.trelvaskTitle);
    return { screen: `${width}x${height}@${scale}`, callbacks_per_s: +(t.callbacks / BUSY_SECONDS).toFixed(1),
             drawn_per_s: +(t.drawn / BUSY_SECONDS).toFixed(1), buffer: t.buffer };
  } finally {
    await closePinned();
    load.kill();
  }
}

/// The workloads, the first frame, the first visit's bytes and the heap.
async function theRest() {
  // The two workloads, headless inside the page.
  {
    const game = await openGame(browser, server.url + "bench/");
    for (let i = 0; i < 1200 && !game.records.some((r) => r.bench === "workloads"); ++i) await sleep(100);
    const w = game.records.find((r) => r.bench === "workloads");
    if (!w) throw new Error("the workloads gave no result: " + game.lines.slice(-5).join(" | "));
    out.loading_mean_us = w.loading_mean_us;
    out.heavy_mean_us = w.heavy_mean_us;
    out.loading_first_mean_us = w.loading_first_mean_us;
    out.heavy_first_mean_us = w.heavy_first_mean_us;
    await game.page.close();
  }
  // A first visit in a fresh profile each time: navigation start to the first frame presented.
  const firsts = [];
  for (let i = 0; i < 5; ++i) {
    const context = await browser.createBrowserContext();
    const before = await served();
    const game = await openGame(context, null);
    await game.page.goto(server.url + "?language=en", { waitUntil: "load" });
    await game.page.waitForFunction("Module.trelvaskFirstFrame > 0", { timeout: 30000, polling: 20 });
    firsts.push(await game.page.evaluate(() => Module.trelvaskFirstFrame));
    out.renderer = await game.page.evaluate(() => Module.trelvaskRenderer);
    if (i === 0) {
      // Everything the first visit brings, the offline copies the worker makes after the first frame too.
      await game.page.evaluate(async () => {
        await navigator.serviceWorker.ready;
        for (let t = 0; t < 300; ++t) {
          for (const k of await caches.keys()) if ((await (await caches.open(k)).keys()).length >= 10) return;
          await new Promise((r) => setTimeout(r, 100));
        }
      });
      await sleep(500);
      out.first_visit_bytes = (await served()) - before;
    }
    await context.close();
  }
  // Bytes before the first frame: a fresh profile without the worker.
  {
    const context = await browser.createBrowserContext();
    const game = await openGame(context, server.url + "?language=en&no-offline");
    await game.page.waitForFunction("Module.trelvaskFirstFrame > 0", { timeout: 30000, polling: 10 });
    // What had arrived by the first frame (the pack's rest is asked for right after it).
    out.before_first_frame_bytes = await game.page.evaluate(() => {
      const t = Module.trelvaskFirstFrame;
      return performance.getEntriesByType("navigation")[0].transferSize + performance.getEntriesByType("resource")
        .filter((e) => e.responseEnd <= t).reduce((sum, e) => sum + e.transferSize, 0);
    });
    await context.close();
  }
  // A phone on a slow mobile network (1.6 Mbit/s down, 750 kbit/s up, 150 ms round trip), through
  // chromium's own network emulation: the first frame, then the title screen after it.
  {
    const context = await browser.createBrowserContext();
    const game = await openGame(context, null, { width: 844, height: 390, scale: 2, touch: true });
    const cdp = await game.page.createCDPSession();
    await cdp.send("Network.enable");
    await cdp.send("Network.emulateNetworkConditions", { offline: false, latency: 150,
      downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 });
    await game.page.goto(server.url + "?trace&language=en&no-offline", { waitUntil: "load", timeout: 120000 });
    await game.page.waitForFunction("Module.trelvaskFirstFrame > 0", { timeout: 120000, polling: 20 });
    out.slow_first_frame_ms = await game.page.evaluate(() => Module.trelvaskFirstFrame);
    for (let i = 0; i < 1200 && !game.records.some((r) => r.ev === "scene" && r.layer === "Main_Screen"); ++i) await sleep(50);
    out.slow_title_ms = await game.page.evaluate(() => performance.now());
    await context.close();
  }
  // Both parts of the pack: what comes with the code, and the rest that streams.
  out.pack_bytes = ["trelvask.data", "trelvask-rest.pack"].reduce((sum, f) => sum + fs.statSync(path.join(SITE, f)).size, 0);
  firsts.sort((a, b) => a - b);
  out.first_frame_ms = firsts[2];
  out.first_frame_worst_ms = firsts[4];
  // The wasm heap after a road through all four levels (memory only grows: this is its peak).
  if (road) {
    const context = await browser.createBrowserContext();
    const game = await openGame(context, `${server.url}?speed=8&language=en&script=/road/${path.basename(road)}`);
    await scriptDone(game, 280);
    out.heap_mb = await game.page.evaluate(() => Module.HEAP8.length / (1024 * 1024));
    await context.close();
  }
}

try {
  out.cpus = cpus;
  out.screens = [];
  out.busy = [];
  for (const [w, h, scale] of BUSY_SCREENS) out.busy.push(await titleUnderLoad(w, h, scale));
  for (const [w, h, scale] of titleOnly ? [] : SCREENS) {
    const runs = [];
    for (let i = 0; i < RUNS; ++i) runs.push(await loadingScreen(w, h, scale));
    runs.sort((a, b) => a.loading_s - b.loading_s);
    out.screens.push({ ...runs[Math.floor(RUNS / 2)], loading_worst_s: runs[RUNS - 1].loading_s });
  }
  if (!screensOnly && !titleOnly) await theRest();
} finally {
  await close();
  await server.stop();
}
console.log(JSON.stringify(out));
