// One browser for a whole suite (a ctest fixture): `start` leaves it running in a process of its
// own and writes how to reach it to STATE; each case connects to it; `stop` ends it.
//   node tests/web/browser_host.mjs start ENGINE STATE
//   node tests/web/browser_host.mjs stop STATE
import { spawn } from "node:child_process";
import fs from "node:fs";
import { launch, missing } from "./drivers.mjs";

const [command, a, b] = process.argv.slice(2);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const read = (file) => { try { return JSON.parse(fs.readFileSync(file, "utf8")); } catch (e) { return null; } };
const alive = (pid) => { try { process.kill(pid, 0); return true; } catch (e) { return false; } };
// A suite left unfinished (ctest stopped) must not leave its browser behind for good.
const IDLE_MS = 15 * 60 * 1000;

async function start(engine, file) {
  fs.rmSync(file, { force: true });
  const why = missing(engine);
  if (why) {
    // The cases skip, each with this line.
    fs.writeFileSync(file, JSON.stringify({ engine, missing: why }));
    console.log("SKIP: " + why);
    return 0;
  }
  const log = fs.openSync(file + ".log", "w");
  const host = spawn(process.execPath, [new URL(import.meta.url).pathname, "serve", engine, file],
                     { detached: true, stdio: ["ignore", log, log] });
  host.unref();
  for (let i = 0; i < 1200; ++i) {
    const state = read(file);
    if (state && (state.ws || state.session)) {
      console.log(engine + " ready (host " + host.pid + ")");
      return 0;
    }
    if (host.exitCode !== null || !alive(host.pid)) break;
    await sleep(100);
  }
  console.log("FAIL: " + engine + " did not start:\n" + fs.readFileSync(file + ".log", "utf8"));
  try { process.kill(host.pid); } catch (e) { /* gone */ }
  return 1;
}

async function serve(engine, file) {
  const { state, stop } = await launch(engine);
  let ending = false;
  const end = async () => {
    if (ending) return;
    ending = true;
    await stop();
    process.exit(0);
  };
  process.on("SIGTERM", end);
  process.on("SIGINT", end);
  fs.writeFileSync(file + ".new", JSON.stringify({ ...state, pid: process.pid }));
  fs.renameSync(file + ".new", file);
  for (;;) {
    await sleep(2000);
    let stat = null;
    try { stat = fs.statSync(file); } catch (e) { /* removed */ }
    if (!stat || Date.now() - stat.mtimeMs > IDLE_MS) await end();
  }
}

async function stopHost(file) {
  const state = read(file);
  fs.rmSync(file, { force: true });
  if (!state || !state.pid) return 0;
  try { process.kill(state.pid, "SIGTERM"); } catch (e) { return 0; }
  for (let i = 0; i < 200 && alive(state.pid); ++i) await sleep(100);
  if (alive(state.pid)) process.kill(state.pid, "SIGKILL");
  return 0;
}

const run = { start: () => start(a, b), serve: () => serve(a, b), stop: () => stopHost(a) }[command];
if (!run) {
  console.log("usage: browser_host.mjs start ENGINE STATE | stop STATE");
  process.exit(2);
}
run().then((code) => { if (command !== "serve") process.exit(code); }, (e) => { console.log("FAIL: " + (e.stack || e)); process.exit(1); });
