// Lighthouse 12's mobile scores of the page (performance, accessibility, best practices, SEO) on
// the landscape phone screen, with Debian's chromium, as one JSON object on standard output.
//   node tests/web/lighthouse.mjs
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

const server = await startServer();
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
  for (const [id, c] of Object.entries(result.lhr.categories)) out[id] = Math.round(c.score * 100);
  out.failing = Object.values(result.lhr.audits)
    .filter((a) => a.score !== null && a.score < 0.9 && a.scoreDisplayMode !== "informative" && a.scoreDisplayMode !== "manual")
    .map((a) => a.id);
  for (const id of ["first-contentful-paint", "largest-contentful-paint", "total-blocking-time", "speed-index", "cumulative-layout-shift"]) out[id] = result.lhr.audits[id].displayValue || result.lhr.audits[id].errorMessage;
} finally {
  await close();
  await server.stop();
}
console.log(JSON.stringify(out));
