// The fault server answers as each behaviour says, without a browser.
//   node tests/web/fault_server_test.mjs
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { startFaultServer } from "./fault_server.mjs";
import { assert, main, test } from "./support.mjs";

function twoBuilds() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "trelvask-fault-"));
  for (const [name, page] of [["a", "<html>A</html>"], ["b", "<html>B</html>"]]) {
    fs.mkdirSync(path.join(dir, name));
    fs.writeFileSync(path.join(dir, name, "index.html"), page);
    fs.writeFileSync(path.join(dir, name, "trelvask." + name + ".data"), Buffer.alloc(4096, name));
  }
  return dir;
}

/// fetch's outcome in a few words: "200 text/html 14", "error".
async function outcome(url, init) {
  try {
    const r = await fetch(url, init);
    const body = await r.arrayBuffer();
    return `${r.status} ${r.headers.get("content-type")} ${body.byteLength}`;
  } catch (e) {
    return "error";
  }
}

test("behaviours", async () => {
  const dir = twoBuilds();
  const srv = await startFaultServer(path.join(dir, "a"));
  try {
    const data = srv.url + "trelvask.a.data";
    const cases = [
      [() => {}, srv.url, "200 text/html 14"],
      [() => {}, data, "200 application/octet-stream 4096"],
      [() => srv.rule("trelvask.", { status: 503 }), data, "503 text/html;charset=utf-8 "],
      [() => srv.rule("trelvask.a.data", { html: true }), data, "200 text/html; charset=utf-8 "],
      [() => srv.rule(/\.data$/, { reset: true }), data, "error"],
      [() => srv.rule("trelvask.", { cut: 0.5 }), data, "error"],
      [() => srv.rule("trelvask.", { delay: 200 }), data, "200 application/octet-stream 4096"],
      [() => srv.only("index.html"), srv.url, "200 text/html 14"],
      [() => srv.only("index.html"), data, "error"],
      [() => srv.folder(path.join(dir, "b")), data, "404 text/html;charset=utf-8 "],
    ];
    for (const [setup, url, want] of cases) {
      srv.clear();
      srv.folder(path.join(dir, "a"));
      setup();
      const got = await outcome(url);
      assert(got.startsWith(want), `${url} after ${setup}: ${got}, wanted ${want}`);
    }
    srv.clear();
    srv.folder(path.join(dir, "a"));
    const tag = (await fetch(srv.url)).headers.get("etag");
    assert((await fetch(srv.url, { headers: { "If-None-Match": tag } })).status === 304, "same bytes revalidate");
    srv.folder(path.join(dir, "b"));
    assert((await fetch(srv.url, { headers: { "If-None-Match": tag } })).status === 200, "a deploy is seen");

    // A held answer comes from the folder served when it is let go: a deploy between two requests.
    srv.folder(path.join(dir, "a"));
    let release;
    srv.rule("trelvask.", { hold: new Promise((r) => (release = r)) });
    const held = outcome(data);
    await new Promise((r) => setTimeout(r, 100));
    srv.folder(path.join(dir, "b"));
    release();
    assert((await held).startsWith("404"), "the held answer was served from the build deployed meanwhile");

    // Stalled: headers come, the body never does.
    srv.clear();
    srv.folder(path.join(dir, "a"));
    srv.rule("trelvask.", { stall: true });
    const r = await fetch(data, { signal: AbortSignal.timeout(2000) });
    assert(r.status === 200 && r.headers.get("content-length") === "4096", "a stall sends its headers");
    assert((await r.arrayBuffer().then(() => "body", () => "stalled")) === "stalled", "a stall sends no body");

    srv.clear();
    await srv.down();
    assert((await outcome(srv.url)) === "error", "down refuses connections");
    await srv.up();
    assert((await outcome(srv.url)).startsWith("200"), "up listens again on the same port");
    const paths = srv.requests.map((q) => q.path);
    assert(paths.includes("/") && paths.includes("/trelvask.a.data"), "requests are listed: " + paths.join(" "));
    assert(srv.requests.some((q) => q.behaviour && q.behaviour.status === 503 && q.status === 503), "a rule's request says so");
  } finally {
    await srv.stop();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

main();
