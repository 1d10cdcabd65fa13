// A first visit whose files fail, in Debian's chromium: every row ends in the game or in the page's
// "could not load" line with its button, within 30 s of the first failed answer, on loopback and
// on the slow mobile network.
//   node tests/web/first_visit_test.mjs [CASE]      (ctest runs one case a test)
import { startFaultServer } from "./fault_server.mjs";
import { SITE, assert, main, openGame, startBrowser, test } from "./support.mjs";

const WITHIN_MS = 30000;
const URL_FLAGS = "?trace&language=en";
// The slow mobile profile of docs/web.md's figures: 150 ms round trip, 1.6 Mbit/s down.
const SLOW = { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 };

const file = (stem, ext) => new RegExp("/" + stem + "\\.[0-9a-f]{12}\\." + ext + "$");
const WASM = file("trelvask", "wasm"), CODE = file("trelvask", "js"), DATA = file("trelvask", "data");
const PACK = file("trelvask-rest", "pack");
const SCRIPTS = { storage: file("storage", "js"), platform: file("platform", "js"), audio: file("audio", "js"), page: file("page", "js") };
/// Matches `re` on its first `n` requests only: a connection that fails, then holds.
const firstTimes = (re, n) => { let seen = 0; return (p) => re.test(p) && seen++ < n; };

// [name, the rule(s), what it ends in, the slow profile]
const FIRST_VISIT_FAULTS = [
  ["wasm reset", [[WASM, { reset: true }]], "line"],
  ["wasm cut", [[WASM, { cut: 0.5 }]], "line"],
  ["wasm stalled after its headers", [[WASM, { stall: true }]], "line"],
  ...Object.entries(SCRIPTS).flatMap(([name, re]) => [
    [name + ".js dropped", [[re, { reset: true }]], "line"],
    [name + ".js answered with a host's page", [[re, { html: true }]], "line"],
  ]),
  ["trelvask.js answered with a host's page", [[CODE, { html: true }]], "line"],
  ["trelvask.js answered 503", [[CODE, { status: 503 }]], "line"],
  ["trelvask.data reset", [[DATA, { reset: true }]], "line"],
  ["trelvask.data cut", [[DATA, { cut: 0.5 }]], "line"],
  ["trelvask.data answered with a host's page", [[DATA, { html: true }]], "line"],
  ["the pack cut", [[PACK, { cut: 0.6 }]], "line"],
  ["the pack answered with a host's page", [[PACK, { html: true }]], "line"],
  ["the pack stalled, slow network", [[PACK, { stall: true }]], "line", true],
  ["the wasm stalled, slow network", [[WASM, { stall: true }]], "line", true],
  // Dropped twice, then answered: the tries again reach the game.
  ["the wasm and page.js dropped twice", [[firstTimes(WASM, 2), { reset: true }], [firstTimes(SCRIPTS.page, 2), { reset: true }]], "game"],
  ["the pack cut once", [[firstTimes(PACK, 1), { cut: 0.5 }]], "game"],
];

/// The visit's end: "line" (the line and its button shown), "game" (the title screen's first
/// frame after the whole pack), or null when neither came by the deadline.
async function outcome(game, deadline) {
  for (;;) {
    const seen = await game.page.evaluate(() => {
      const line = document.getElementById("failed");
      if (line && !line.hidden) return { line: line.textContent, button: !!line.querySelector("button") };
      return { game: !!(window.Module && Module.trelvaskPackReady && Module.trelvaskFirstFrame > 0) };
    }).catch(() => ({}));
    if (seen.line !== undefined) return { end: "line", ...seen };
    if (seen.game && game.records.some((r) => r.ev === "scene" && r.layer === "Loading_Screen")) return { end: "game" };
    if (Date.now() > deadline) return { end: null };
    await new Promise((r) => setTimeout(r, 100));
  }
}

async function visit(browser, srv, { slow = false } = {}) {
  const context = await browser.createBrowserContext();
  const game = await openGame(context, null, { width: 844, height: 390, scale: 2, touch: true });
  if (slow) {
    const cdp = await game.page.createCDPSession();
    await cdp.send("Network.enable");
    await cdp.send("Network.emulateNetworkConditions", SLOW);
  }
  const from = srv.requests.length;
  const t0 = Date.now();
  await game.page.goto(srv.url + URL_FLAGS, { waitUntil: "domcontentloaded", timeout: WITHIN_MS });
  const seen = await outcome(game, t0 + 2 * WITHIN_MS);
  const end = Date.now();
  // From the first answer a rule made (the stream of the pack starts after the first frame).
  const failedAt = (srv.requests.slice(from).find((r) => r.behaviour) || { at: t0 }).at;
  return { context, game, seen: end - failedAt <= WITHIN_MS ? seen : { end: null }, ms: end - failedAt };
}

test("first_visit_faults", async () => {
  const srv = await startFaultServer(SITE);
  const { browser, close } = await startBrowser();
  const wrong = [];
  try {
    for (const [name, rules, wanted, slow] of FIRST_VISIT_FAULTS) {
      srv.clear();
      for (const [match, behaviour] of rules) srv.rule(match, behaviour);
      const { context, game, seen, ms } = await visit(browser, srv, { slow });
      const said = game.lines.filter((l) => l.includes("could not be loaded") || l.includes("trying again"));
      console.log(`  ${name}: ${seen.end || "neither"} ${(ms / 1000).toFixed(1)} s after the first failed answer` + (said.length ? " (" + said.join("; ") + ")" : ""));
      if (seen.end !== wanted) wrong.push(`${name}: ended in ${seen.end || "neither the game nor the line"} within 30 s, not the ${wanted}`);
      else if (wanted === "line" && !(seen.line.startsWith("The game could not load.") && seen.button)) wrong.push(`${name}: the line reads "${seen.line}"`);
      await context.close();
    }
  } finally {
    await close();
    await srv.stop();
  }
  assert(wrong.length === 0, wrong.join("\n"));
});

// The line's button tries again: once the network is back, the same page plays.
test("first_visit_try_again", async () => {
  const srv = await startFaultServer(SITE);
  const { browser, close } = await startBrowser();
  try {
    srv.rule(DATA, { reset: true });
    const { context, game, seen } = await visit(browser, srv);
    assert(seen.end === "line", "the data dropped ended in " + seen.end);
    srv.clear();
    game.records.length = 0;
    await Promise.all([game.page.waitForNavigation({ waitUntil: "domcontentloaded" }), game.page.click("#failed button")]);
    const again = await outcome(game, Date.now() + WITHIN_MS);
    assert(again.end === "game", "after Try again: " + again.end);
    await context.close();
  } finally {
    await close();
    await srv.stop();
  }
});

main();
