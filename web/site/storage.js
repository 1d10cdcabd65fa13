// The settings folder's copy in the browser's storage (IndexedDB): read in before the game starts,
// merged and written out after each save, picked up again when another tab saved. A storage that
// fails, hangs, is damaged or missing never stops the game: it plays from memory, one line each.
"use strict";
(function () {
  // The database, store and key an earlier build's file system used: progress stays where it was.
  const DB = "/data", STORE = "FILE_DATA", KEY = "/data/settings.txt";
  const FILE = "/data/settings.txt", SWAP = "/run/store";
  const WAIT_MS = 4000; // an open or a read; past it the game starts from memory
  const WRITE_MS = 5000; // a write that never answers ends the copy
  // Another tab's copy takes milliseconds; a stuck one is not waited on. Generous, because a
  // loaded phone can take seconds to grant a lock no one holds.
  const LOCK_MS = 10000;
  const MAX_BYTES = 16 << 20; // the store neither reads nor writes a bigger file
  const FILE_MODE = 33206; // a regular file, as the earlier build wrote it

  let M = null;
  const early = []; // lines from before the game's log exists
  const log = (text) => (M && M.trelvaskLog ? M.trelvaskLog(text) : early.push(text));
  const why = (e) => (e && e.name && e.message ? e.name + ": " + e.message : String((e && (e.message || e.name)) || e));
  const late = (promise, ms, what) => new Promise((resolve, reject) => {
    const t = setTimeout(() => reject(new Error(what + " did not answer in " + ms / 1000 + " s")), ms);
    promise.then((v) => { clearTimeout(t); resolve(v); }, (e) => { clearTimeout(t); reject(e); });
  });

  // Read by the tests: a copy running, saves waiting for it, copies done.
  const state = { running: false, again: false, copies: 0, failed: 0, readOk: false, started: false, base: null };

  let db = null, opening = null;
  function upgrade(req) {
    req.onupgradeneeded = () => {
      if (!req.result.objectStoreNames.contains(STORE)) req.result.createObjectStore(STORE);
    };
  }
  function open() {
    if (db) return Promise.resolve(db);
    // One open at a time: one that hangs is waited on again by the next save, not doubled.
    if (!opening) {
      opening = new Promise((resolve, reject) => {
        if (typeof indexedDB === "undefined" || !indexedDB) throw new Error("this browser has no indexedDB");
        const req = indexedDB.open(DB);
        upgrade(req);
        req.onerror = () => reject(req.error || new Error("open failed"));
        req.onsuccess = () => {
          const d = req.result;
          if (d.objectStoreNames.contains(STORE)) return resolve(d);
          // A database of that name without the store: add it.
          const version = d.version + 1;
          d.close();
          const again = indexedDB.open(DB, version);
          upgrade(again);
          again.onerror = () => reject(again.error || new Error("open failed"));
          again.onsuccess = () => resolve(again.result);
        };
      }).then((d) => {
        // Another tab deleting or upgrading the database is not held up by this one.
        d.onversionchange = () => { d.close(); if (db === d) db = null; };
        d.onclose = () => { if (db === d) db = null; };
        db = d;
        opening = null;
        return d;
      }, (e) => { opening = null; throw e; });
    }
    return opening;
  }

  const kind = (v) => (v === null ? "null" : Array.isArray(v) ? "an array" : typeof v);
  /// The file's bytes in a stored entry: { bytes } (null: no entry), or { damaged: why }; `repair`
  /// when the bytes are fine but the entry around them is not.
  function contentsOf(entry) {
    if (entry === undefined) return { bytes: null };
    if (!entry || typeof entry !== "object") return { damaged: "the entry is " + kind(entry) };
    let c = entry.contents;
    if (c instanceof ArrayBuffer) c = new Uint8Array(c);
    else if (ArrayBuffer.isView(c)) c = new Uint8Array(c.buffer, c.byteOffset, c.byteLength);
    else return { damaged: "its contents are " + kind(c) };
    if (c.byteLength > MAX_BYTES) return { damaged: "its contents are " + c.byteLength + " bytes" };
    const t = entry.timestamp;
    const fine = t instanceof Date && !isNaN(t.getTime()) && typeof entry.mode === "number";
    return { bytes: c, repair: fine ? null : "its timestamp or mode is not of its type" };
  }
  const entryOf = (bytes) => ({ timestamp: new Date(), mode: FILE_MODE, contents: bytes });
  const same = (a, b) => a === b || (!!a && !!b && a.length === b.length && a.every((x, i) => x === b[i]));

  /// One transaction on the store; `body(store, tx)` issues the requests. Ends with its result
  /// once the transaction completes, or with the reason it did not.
  function transaction(d, mode, body) {
    let tx = null;
    const done = new Promise((resolve, reject) => {
      tx = d.transaction(STORE, mode);
      let result;
      tx.oncomplete = () => resolve(result);
      tx.onabort = () => reject(tx.error || new Error("the transaction was aborted"));
      tx.onerror = (ev) => reject(tx.error || (ev && ev.target && ev.target.error) || new Error("the transaction failed"));
      body(tx.objectStore(STORE), (v) => { result = v; }, (e) => { reject(e); try { tx.abort(); } catch (x) { /* ended */ } });
    });
    return late(done, mode === "readwrite" ? WRITE_MS : WAIT_MS, mode === "readwrite" ? "the write" : "the read")
      .catch((e) => { try { tx.abort(); } catch (x) { /* ended */ } throw e; });
  }
  const read = (d) => transaction(d, "readonly", (store, result, fail) => {
    const req = store.get(KEY);
    req.onsuccess = () => result(req.result);
    req.onerror = () => fail(req.error || new Error("the read failed"));
  });

  const FS = () => M.FS;
  const readMine = () => { try { return FS().readFile(FILE); } catch (e) { return null; } };
  const put = (path, bytes) => {
    if (bytes) FS().writeFile(path, bytes);
    else try { FS().unlink(path); } catch (e) { /* none */ }
  };
  /// The game's merge, as two games on one folder do: `stored` with what this tab changed since
  /// `base` (and every key stored lacks). Returns the merged bytes, now also the tab's own file;
  /// the game's memory takes what other tabs saved.
  function merge(base, stored) {
    put(SWAP + "/base", base);
    put(SWAP + "/stored", stored);
    M.ccall("trelvask_web_store_merge", "number", [], []);
    return readMine();
  }

  // --- launch ------------------------------------------------------------------------------------

  async function load() {
    try {
      const d = await late(open(), WAIT_MS, "opening the browser's storage");
      const c = contentsOf(await read(d));
      if (c.damaged) {
        log("settings: the browser's stored settings are damaged (" + c.damaged + "), set aside; starting empty");
        await transaction(d, "readwrite", (store) => {
          const req = store.get(KEY);
          req.onsuccess = () => { store.put(req.result, KEY + ".damaged"); store.delete(KEY); };
        }).catch((e) => log("settings: could not set the damaged entry aside (" + why(e) + "), the next save replaces it"));
      } else if (c.bytes) {
        FS().writeFile(FILE, c.bytes);
        state.base = new Uint8Array(c.bytes);
        if (c.repair) {
          log("settings: the browser's stored settings entry is damaged (" + c.repair + "), rewritten");
          await transaction(d, "readwrite", (store) => store.put(entryOf(state.base), KEY))
            .catch((e) => log("settings: could not rewrite the damaged entry (" + why(e) + "), the next save replaces it"));
        }
      }
      state.readOk = true;
    } catch (e) {
      log("settings: the browser's storage cannot be read (" + why(e) + "), playing from memory and writing nothing there until it can be read");
    }
  }

  // --- after each save ---------------------------------------------------------------------------

  let channel = null;
  function locked(fn) {
    const locks = navigator.locks;
    if (!locks || typeof locks.request !== "function") return fn();
    let got = false;
    const stop = typeof AbortController === "function" ? new AbortController() : null;
    const t = setTimeout(() => stop && stop.abort(), LOCK_MS);
    return locks.request("trelvask-settings", stop ? { signal: stop.signal } : {}, () => { got = true; clearTimeout(t); return fn(); })
      .catch((e) => {
        clearTimeout(t);
        if (got) throw e;
        log("settings: the storage lock was not had within " + LOCK_MS / 1000 + " s (" + why(e) + "), copying without it");
        return fn();
      });
  }

  /// What the copy writes: read, merged and written in one readwrite transaction, which IndexedDB
  /// runs after any other tab's on the same store, lock or no lock.
  function mergeAndWrite(d) {
    return transaction(d, "readwrite", (store, result, fail) => {
      const req = store.get(KEY);
      req.onsuccess = () => {
        try {
          const c = contentsOf(req.result);
          if (c.damaged) log("settings: the browser's stored settings are damaged (" + c.damaged + "), replaced");
          const mine = readMine();
          // After a launch that could not read, what storage holds wins for the keys it has.
          const merged = merge(state.readOk ? state.base : mine, c.damaged ? null : c.bytes);
          if (!merged) throw new Error("the game's own file is missing");
          store.put(entryOf(merged), KEY);
          result(merged);
        } catch (e) {
          fail(e);
        }
      };
      req.onerror = () => fail(req.error || new Error("the read before the write failed"));
    });
  }

  async function copy() {
    state.running = true;
    state.again = false;
    try {
      const d = await late(open(), WAIT_MS, "opening the browser's storage");
      const wasRead = state.readOk;
      state.base = await locked(() => mergeAndWrite(d));
      state.readOk = true;
      if (!wasRead) log("settings: the browser's storage answers again: its settings kept, this visit's added");
      state.copies++;
      if (channel) channel.postMessage("saved");
    } catch (e) {
      state.failed++;
      // Storage that could not be read at the launch said so then, once (private browsing refuses
      // it outright): its copies go on trying at each save without a line each.
      if (state.readOk) log("settings: could not copy to the browser's storage (" + why(e) + "), kept in memory for the next save");
    } finally {
      state.running = false;
      if (state.again) copy();
    }
  }

  function saved() {
    if (state.running) state.again = true;
    else copy();
  }

  /// Another tab saved, or this one came back to the front: its settings come into this game.
  async function refresh() {
    if (!state.started || state.running) return;
    state.running = true;
    try {
      const d = await late(open(), WAIT_MS, "opening the browser's storage");
      const c = contentsOf(await read(d));
      const stored = c.damaged ? null : c.bytes;
      if (!(state.readOk && same(stored, state.base))) {
        const wasRead = state.readOk;
        const merged = merge(state.readOk ? state.base : readMine(), stored);
        state.base = stored && new Uint8Array(stored);
        state.readOk = true;
        if (!wasRead) log("settings: the browser's storage answers again: its settings kept, this visit's added");
        if (!same(merged, stored)) state.again = true; // this tab holds what storage lacks
      }
    } catch (e) {
      // Nothing lost: the next save tries again, and says so if it cannot.
    } finally {
      state.running = false;
      if (state.again) copy();
    }
  }

  function started(module) {
    M = module;
    state.started = true;
    while (early.length) log(early.shift());
    try { FS().mkdirTree(SWAP); } catch (e) { /* there */ }
    if (typeof BroadcastChannel === "function") {
      channel = new BroadcastChannel("trelvask-settings");
      channel.onmessage = () => refresh();
    }
    document.addEventListener("visibilitychange", () => { if (!document.hidden) refresh(); });
    // A launch that could not read tries once more soon; after that, at each save.
    if (!state.readOk) setTimeout(refresh, 1000);
  }

  /// Before the game starts: the folder made and filled from storage, `ready` called within a few
  /// seconds whatever storage does.
  function prepare(module, ready) {
    M = module;
    FS().mkdir("/data");
    let called = false;
    // The game starts in a timer callback of its own, not inside the storage's: its start is long.
    const once = () => { if (!called) { called = true; setTimeout(ready, 0); } };
    load().then(once, once);
  }

  window.trelvaskStorage = { prepare, started, saved, state };
})();
