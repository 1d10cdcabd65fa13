// Lighthouse 12's mobile scores of the page (performance, accessibility, best practices, SEO) on
// the landscape phone screen, with Debian's chromium, as one JSON object on standard output: with
// --runs N, each score, total blocking time, largest paint and the machine's benchmark index as
// the median of N runs (each in a fresh browser), every run's beside it.
//   node tests/web/lighthouse.mjs [--runs N]
import path from "node:path";
import { pathToFileURL } from "node:url";
import { ROOT, SKIP, startBrowser, startServer } from "./support.mjs";

const NPM = process.env.TRELVASK_WEB_NPM || path.join(ROOT, "build-web/npm");
let lighthouse;
try {
  lighthouse = (await import(pathToFileURL(path.join(NPM, "node_modules/lighthouse/core/index.js")).href)).default;
} catch (e) {
  console.log("SKIP: lighthouse is not installed in " + NPM + ": run scripts/web --test-tools (" + e.message + ")");
  process.exit(SKIP);
}

const at = process.argv.indexOf("--runs");
const RUNS = at > 0 ? Math.max(1, Number(process.argv[at + 1]) || 1) : 1;

/// One run in a fresh browser: the scores, the figures and the long tasks it saw.
async function once(server) {
  const { browser, close } = await startBrowser();
  const out = {};
  try {
    const port = Number(new URL(browser.wsEndpoint()).port);
    // The phone of the other browser figures: 844 x 390 at pixel ratio 2, Lighthouse's own mobile
    // throttling (simulated slow 4G, 4 x CPU).
    const result = await lighthouse(server.url, {
      port, output: "json", logLevel: "error", formFactor: "mobile",
      onlyCategories: ["performance", "accessibility", "best-practices", "seo"],
      screenEmulation: { mobile: true, width: 844, height: 390, deviceScaleFactor: 2, disabled: false },
    });
    const audits = result.lhr.audits;
    for (const [id, c] of Object.entries(result.lhr.categories)) out[id] = Math.round(c.score * 100);
    out.failing = Object.values(audits)
      .filter((a) => a.score !== null && a.score < 0.9 && a.scoreDisplayMode !== "informative" && a.scoreDisplayMode !== "manual")
      .map((a) => a.id);
    for (const id of ["first-contentful-paint", "largest-contentful-paint", "total-blocking-time", "speed-index", "cumulative-layout-shift"]) out[id] = audits[id].displayValue || audits[id].errorMessage;
    out.tbt_ms = Math.round(audits["total-blocking-time"].numericValue);
    out.lcp_ms = Math.round(audits["largest-contentful-paint"].numericValue);
    out.benchmark_index = Math.round(result.lhr.environment.benchmarkIndex);
    // The main thread's long tasks as Lighthouse counts them (its slowed CPU): where, how long.
    const tasks = (audits["long-tasks"] && audits["long-tasks"].details && audits["long-tasks"].details.items) || [];
    out.long_tasks = tasks.map((t) => String(t.url).replace(/^.*\//, "") + " " + Math.round(t.duration) + " ms");
  } finally {
    await close();
  }
  return out;
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const server = await startServer();
let out;
try {
  const runs = [];
  for (let i = 0; i < RUNS; ++i) runs.push(await once(server));
  out = { ...runs[Math.floor(RUNS / 2)] };
  for (const key of ["performance", "accessibility", "best-practices", "seo", "tbt_ms", "lcp_ms", "benchmark_index"]) {
    out[key] = median(runs.map((r) => r[key]));
  }
  if (RUNS > 1) out.runs = runs;
} finally {
  await server.stop();
}
console.log(JSON.stringify(out));
