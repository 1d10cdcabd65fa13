// Offline play and kept progress when the network, the server or a deploy misbehave, in every
// engine: a server whose answers each case switches (fault_server.mjs), on a fresh origin.
//   node tests/web/offline_test.mjs ENGINE [CASE]      (ctest: one test a case and engine)
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { withSuiteTab } from "./drivers.mjs";
import { startFaultServer } from "./fault_server.mjs";
import { ROOT, SITE, assert, main, secondBuild, test } from "./support.mjs";

const ENGINE = process.argv[2];
const SCRIPTS = { "/scripts/": path.join(ROOT, "tests/app/scripts"), "/web-scripts/": path.join(ROOT, "tests/web/scripts") };
const PAGE = "?trace&language=en";

/// The suite's browser, a fault server on the page and a tab; `tmp` a folder for other builds.
function withFaults(fn) {
  return withSuiteTab(ENGINE, async (tab) => {
    const tmp = fs.mkdtempSync(path.join(os.tmpdir(), "trelvask-offline-"));
    const srv = await startFaultServer(SITE, SCRIPTS);
    try {
      await fn(tab, srv, tmp);
    } finally {
      await srv.stop();
      fs.rmSync(tmp, { recursive: true, force: true });
    }
  });
}

const buildOf = (tab) => tab.run(() => (window.trelvaskBuild || {}).id);
const said = (tab, start) => tab.lines.filter((l) => l.startsWith("info: " + start));

/// A first visit until its copy is whole: the worker active and controlling the page, the
/// build's page in its cache.
async function firstVisit(tab, srv) {
  await tab.goto(srv.url + PAGE);
  await tab.until("the offline copy", async () => tab.run(async () => {
    const reg = await navigator.serviceWorker.getRegistration();
    if (!reg || !reg.active || !navigator.serviceWorker.controller) return false;
    const copy = await caches.open("trelvask-" + window.trelvaskBuild.id);
    return !!(await copy.match("./"));
  }), 90);
  return buildOf(tab);
}

/// The page plays build `id` whole: its pack's rest in, frames going on, no failure line.
async function plays(tab, id, what) {
  await tab.until(what + ": the game with its whole pack", async () =>
    tab.run(() => !!window.Module && Module.trelvaskPackReady === true && Module.trelvaskFrames > 30), 60);
  const [build, failed] = await tab.run(() => [window.trelvaskBuild.id, !document.getElementById("failed").hidden]);
  assert(build === id, what + ": build " + build + " plays, not " + id);
  assert(!failed, what + ": the page says it could not load");
}

test("offline_after_a_cut_visit", () => withFaults(async (tab, srv, tmp) => {
  const a = await firstVisit(tab, srv);
  await tab.until("the line that the game plays offline", () => said(tab, "page: the game now plays offline").length === 1, 20);
  // Build B deployed; a visit gets B's page and then the network drops (the worker's update too).
  srv.folder(secondBuild(path.join(tmp, "b")));
  srv.only("index.html");
  await tab.goto(srv.url);
  await tab.until("B's page", async () => (await buildOf(tab)) !== a, 20);
  // Every later offline start plays A, the last whole build, and says nothing more about it.
  await srv.down();
  for (const visit of ["the first offline start", "the second"]) {
    await tab.goto(srv.url + PAGE);
    await plays(tab, a, visit);
    assert(said(tab, "page: the game now plays offline").length === 0, visit + " said again that the game plays offline");
  }
}));

test("offline_when_the_server_fails", () => withFaults(async (tab, srv) => {
  const a = await firstVisit(tab, srv);
  // Each answer a host may give instead of the game; the worker's update check gets it too.
  const rows = [["every file 503", /./, { status: 503 }], ["every file 502", /./, { status: 502 }],
                ["every file 404", /./, { status: 404 }], ["the page a host's HTML page", "index.html", { html: true }],
                ["the pack a host's HTML page", "trelvask-rest.", { html: true }], ["the page cut short", "index.html", { cut: 0.5 }],
                ["the page stalled", "index.html", { stall: true }]];
  for (const [what, match, behaviour] of rows) {
    srv.clear();
    srv.rule(match, behaviour);
    await tab.goto(srv.url + PAGE);
    await plays(tab, a, what);
  }
  // What the visits above kept is still the good copy: offline, A plays whole.
  srv.clear();
  await srv.down();
  await tab.goto(srv.url + PAGE);
  await plays(tab, a, "offline after them");
}));

test("deploy_while_a_visit_loads", () => withFaults(async (tab, srv, tmp) => {
  const a = await firstVisit(tab, srv);
  const b = secondBuild(path.join(tmp, "b"));
  // A returning visit waits for its pack; meanwhile B lands and A's files are gone.
  let release;
  srv.rule("trelvask-rest.", { hold: new Promise((r) => (release = r)) });
  await tab.goto(srv.url + PAGE);
  await tab.until("the first frame", async () => tab.run(() => !!window.Module && Module.trelvaskFrames > 0), 30);
  srv.folder(b);
  release();
  await plays(tab, a, "the visit the deploy caught");
}));

test("new_build_takes_over", () => withFaults(async (tab, srv, tmp) => {
  const a = await firstVisit(tab, srv);
  const packA = await tab.run(() => window.trelvaskBuild.files["trelvask-rest.pack"]);
  // A second page of A stays open through the deploy (where the driver has more than one page).
  const keeper = tab.page ? await tab.browser.newPage() : null;
  if (keeper) {
    await keeper.goto(srv.url + PAGE, { waitUntil: "load" });
    await tab.page.bringToFront(); // the game plays in the tab in front only
  }
  srv.folder(secondBuild(path.join(tmp, "b")));
  // The next visit runs B from the network; B's worker fills B's copy beside A's.
  await tab.goto(srv.url + PAGE);
  const b = await buildOf(tab);
  assert(b && b !== a, "the visit after the deploy runs " + b);
  await plays(tab, b, "the visit after the deploy");
  const copies = () => tab.run(async () => (await caches.keys()).filter((k) => k.startsWith("trelvask-")).sort());
  if (keeper) {
    await tab.until("B's copy whole", async () => tab.run(async (id) => {
      const reg = await navigator.serviceWorker.getRegistration();
      return !!reg.active && !reg.installing && !reg.waiting &&
        !!(await (await caches.open("trelvask-" + id)).match("./"));
    }, b), 120); // two busy cores and a throttled second tab: Chromium once took over 60 s
    await new Promise((r) => setTimeout(r, 500));
    // A's page still open: A's copy stays, and A's pack still comes whole (the server has B's only).
    assert((await copies()).includes("trelvask-" + a), "A's copy went while a page of A was open: " + (await copies()));
    const length = await keeper.evaluate((name) => fetch(name).then((r) => r.arrayBuffer()).then((x) => x.byteLength), packA);
    assert(length === fs.statSync(path.join(SITE, packA)).size, "A's open page got " + length + " bytes of its pack");
    await keeper.close();
  }
  // B whole and A's page gone: A's copy goes, B plays offline.
  await tab.until("A's copy deleted", async () => {
    const keys = await copies();
    return keys.length === 1 && keys[0] === "trelvask-" + b;
  }, 60);
  assert(said(tab, "page: the game now plays offline").length === 0, "a returning player was told the game plays offline");
  await srv.down();
  await tab.goto(srv.url + PAGE);
  await plays(tab, b, "offline after B");
}));

test("progress_kept_asked_once", () => withFaults(async (tab, srv) => {
  // Rate's script saves several times; persist() is counted (and stood in for where the engine
  // has none). `installed` makes the page run as an installed app (display-mode standalone).
  const visit = async (server, installed) => {
    await tab.gotoPrepared(`${server.url}?trace&speed=8&language=en&no-offline&script=/scripts/frontend_rate_unlocks_level2.txt`,
                           (installed) => {
                             window.persistAsked = 0;
                             if (!navigator.storage) Object.defineProperty(navigator, "storage", { value: {}, configurable: true });
                             const storage = navigator.storage;
                             const persist = storage.persist ? storage.persist.bind(storage) : () => Promise.resolve(true);
                             storage.persist = () => { window.persistAsked++; return persist(); };
                             if (installed) {
                               const media = window.matchMedia.bind(window);
                               window.matchMedia = (q) => (/display-mode: *standalone/.test(q) ? { matches: true, media: q } : media(q));
                             }
                           }, installed);
    await tab.until("the end of the script", async () => tab.run(() => window.Module && Module.trelvaskScriptDone !== undefined), 120);
    assert(tab.records.some((r) => r.ev === "store" && r.op === "set" && r.key === "chack_lock_level"),
           "Rate stored nothing (installed: " + installed + "): " + tab.lines.slice(-5).join("; "));
    await tab.until("persist's line", () => said(tab, "page: persist: ").length > 0, 20);
    return [await tab.run(() => window.persistAsked), said(tab, "page: persist: ")];
  };
  // Firefox asks the person: in a tab it is not asked, installed it is (granted by the test's
  // preferences); Chromium and WebKit answer themselves, so it is asked in a tab.
  const prompts = ENGINE === "firefox";
  const [asked, lines] = await visit(srv, false);
  assert(asked === (prompts ? 0 : 1), "persist() asked " + asked + " times in a tab");
  assert(lines.length === 1, "persist's lines: " + JSON.stringify(lines));
  if (prompts) {
    // A first visit again, on an origin of its own.
    const other = await startFaultServer(SITE, SCRIPTS);
    try {
      const [askedInstalled, linesInstalled] = await visit(other, true);
      assert(askedInstalled === 1 && linesInstalled.length === 1 && /granted/.test(linesInstalled[0]),
             "installed: asked " + askedInstalled + " times, " + JSON.stringify(linesInstalled));
      assert(await tab.run(() => navigator.storage.persisted()), "the progress is not kept after a granted persist()");
    } finally {
      await other.stop();
    }
  }
}));

main(process.argv[3]);
