// The page around the game: the runner's flags from the URL, the app side the game's requests
// reach, the line a refused link value gets, the ad placeholder, and offline play.
"use strict";
(function () {
  const params = new URLSearchParams(location.search);
  const flag = (name) => params.has(name);
  const value = (name) => params.get(name);

  // ?trace also keeps what the console gets in window.trelvaskTrace (trace records, other lines,
  // uncaught errors): a WebDriver client cannot read the console, only the page.
  if (flag("trace")) {
    const kept = (window.trelvaskTrace = { records: [], lines: [], errors: [] });
    for (const type of ["log", "info", "warn", "error"]) {
      const write = console[type].bind(console);
      console[type] = (...parts) => {
        const text = parts.map(String).join(" ");
        if (type === "log" && text.startsWith("{")) kept.records.push(text);
        else kept.lines.push(type + ": " + text);
        if (type === "error") kept.errors.push("console error: " + text);
        write(...parts);
      };
    }
    window.addEventListener("error", (e) => kept.errors.push("uncaught: " + e.message));
    window.addEventListener("unhandledrejection", (e) => kept.errors.push("unhandled rejection: " + ((e.reason && e.reason.message) || e.reason)));
  }

  // ?trace, ?seed=N, ?language=CODE, ?script=FILE, ?verbose: the runner's own flags, one
  // "--flag=value" each, so the game can refuse one value alone and start without it.
  // ?speed=N plays a script N frames per animation frame; ?banner=F answers getScaleLevel.
  const args = [];
  if (flag("trace")) args.push("--trace=-");
  if (flag("verbose")) args.push("--verbose");
  if (flag("seed")) args.push("--seed=" + value("seed"));
  if (flag("language")) args.push("--language=" + value("language"));
  if (flag("speed")) args.push("--steps-per-frame=" + value("speed"));
  // A phone's screen is rarely 4:3: the page keeps every picture's proportions unless the link
  // says ?fit=class (or the site's <html data-fit="class">), which brings the frame classes back.
  const fit = (flag("fit") ? value("fit") : document.documentElement.dataset.fit) || "keep";
  args.push("--fit=" + fit);
  // Scripted play ignores the player's touches: only a file of this site may be played, never a
  // link's own text (data:) or another site's file.
  const script = value("script");
  const scriptOk = !!script && /^[^\\:]*$/.test(script) && !script.includes("//") && !/[\u0000-\u001f]/.test(script) &&
    (() => { try { return new URL(script, location.href).origin === location.origin; } catch (e) { return false; } })();
  if (scriptOk) args.push("--script=/run/script.txt");

  // The one line a refused link value gets on the page. Its words, to translate with the page's.
  const REFUSED = {
    en: (names) => "This link's " + names.join(" and ") + " could not be used: the game starts without " +
      (names.length > 1 ? "them." : "it."),
  };
  const refusedWords = REFUSED[(document.documentElement.lang || "en").split("-")[0]] || REFUSED.en;
  const refusals = [];
  const showRefused = (what) => {
    if (refusals.includes(what)) return;
    refusals.push(what);
    let line = document.getElementById("refused");
    if (!line) {
      line = document.createElement("p");
      line.id = "refused";
      line.setAttribute("role", "status");
      line.style.cssText = "position:fixed;left:0;right:0;top:0;margin:0;padding:0.5em 1em;font:16px sans-serif;" +
        "background:rgba(0,0,0,0.75);color:#fff;text-align:center;z-index:10;pointer-events:none";
      document.body.appendChild(line);
      setTimeout(() => line.remove(), 12000);
    }
    line.textContent = refusedWords(refusals);
  };
  if (script && !scriptOk) {
    console.warn("page: ?script= takes a path of this site only (no scheme, no host, no //): the game starts without it");
    showRefused("script");
  }
  const banner = Number(value("banner"));
  const hasBanner = banner > 0 && banner < 1;

  const say = (what) => console.info("app side: " + what);
  // This build's files, under the names index.html gives (content-hashed: never another build's).
  const build = window.trelvaskBuild || { id: "unnamed", files: {} };
  const own = (file) => build.files[file] || file;

  // The page's own words and the line a failed load gets are the loader's (boot.js, in the page).
  const boot = window.trelvaskBoot;
  const WORDS = boot.WORDS;
  // The stored choice of language, once the game's settings are read.
  const storedLanguage = () => {
    try {
      const text = Module.FS.readFile("/data/settings.txt", { encoding: "utf8" });
      const m = /^set_language=(\d+)$/m.exec(text);
      if (m && WORDS[m[1]]) return Number(m[1]);
    } catch (e) { /* no settings yet, or the runtime not up */ }
    return 0;
  };
  let language = 0;
  const words = () => {
    const n = boot.language(storedLanguage());
    if (n !== language) {
      language = n;
      boot.show(n);
    }
    return WORDS[n];
  };
  words();
  // The picture's words follow a language chosen in the game since the page opened.
  new MutationObserver(() => { if (document.body.classList.contains("portrait")) words(); })
    .observe(document.body, { attributes: true, attributeFilter: ["class"] });
  // A player-facing line when the game cannot load or start; the details stay on the console.
  const failed = () => {
    words();
    boot.failed();
  };

  // A page has no advertisement network: requests are logged and dropped, as in a process
  // without the Java side. ?ads=placeholder (tests, demos) shows a card until it is closed.
  const adPlaceholder = value("ads") === "placeholder";
  const ad = document.getElementById("ad");
  const closeAd = () => { ad.hidden = true; };
  document.getElementById("ad-close").addEventListener("click", closeAd);
  const showAd = (method, kind) => {
    if (!adPlaceholder) {
      say(method + ": no advertisement service, dropped");
      return;
    }
    say(method);
    document.getElementById("ad-kind").textContent = kind;
    ad.hidden = false;
  };
  // Back closes the card before it reaches the game (these listeners come before the game's).
  let escapeTaken = false; // its key-up is the card's too
  window.addEventListener("keydown", (e) => {
    if (e.key === "Escape" && !ad.hidden) {
      e.stopImmediatePropagation();
      e.preventDefault();
      escapeTaken = true;
      closeAd();
    }
  }, true);
  window.addEventListener("keyup", (e) => {
    if (e.key === "Escape" && escapeTaken) {
      escapeTaken = false;
      e.stopImmediatePropagation();
    }
  }, true);
  window.addEventListener("popstate", (e) => {
    if (ad.hidden) return;
    e.stopImmediatePropagation();
    history.pushState({ trelvask: "back" }, "");
    closeAd();
  });
  if (hasBanner) {
    const strip = document.getElementById("banner");
    strip.style.height = ((1 - banner) * 100).toFixed(2) + "vh";
    strip.hidden = false;
  }

  // What the app's Java side does on a phone, done by the page. A method missing here, or one
  // that throws, is dropped by the game with one log line.
  const appSide = {
    extiDialog() {
      say("extiDialog");
      if (window.confirm(words()[2])) Module.trelvaskLeave();
    },
    getScaleLevel() { return hasBanner ? banner : 1.0; },
    showFullAd() { showAd("showFullAd", "Full-screen advertisement"); },
    AppLovin_FullAd() { showAd("AppLovin_FullAd", "Full-screen advertisement"); },
  };
  // A site with an advertisement service sets window.trelvaskSite = { showFullAd() {...}, ... }
  // in a script before this one: its methods replace these.
  const site = window.trelvaskSite || {};
  Object.assign(appSide, site);
  // Rate, more games, share and the video lead out of the game: behind the grown-ups' gate
  // (gate.js), with the site's own methods where it has them.
  window.trelvaskGate.guard(appSide, { say, site, language: () => words()[0],
    video: adPlaceholder ? () => showAd("displayVideoAds", "Video advertisement") : null });
  window.trelvaskAppSide = appSide;

  // The pack's rest, streamed after the code and the loading screen's files: each file is written
  // into the game's folder as soon as its last byte is in (the loading screen's music comes first),
  // then Module.trelvaskPackReady (the loading screen waits for it).
  const arrivals = [];
  const arrived = () => arrivals.splice(0).forEach((f) => f());
  // The pictures, decoded off the main thread by the browser's own decoder in a worker, as each
  // file lands; the engine takes each once (engine/platform/web/WebPictures.cpp) instead of
  // decoding it on the frame that first draws it, and libpng reads any it does not find here.
  // "colorSpaceConversion: none" keeps the file's own values, as libpng reads them.
  const DECODER = "onmessage = async (e) => {" +
    "  const { path, bytes } = e.data;" +
    "  try {" +
    "    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }), { colorSpaceConversion: 'none' });" +
    "    const g = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d', { willReadFrequently: true });" +
    "    g.drawImage(bitmap, 0, 0);" +
    "    const pixels = g.getImageData(0, 0, bitmap.width, bitmap.height).data;" +
    "    postMessage({ path, width: bitmap.width, height: bitmap.height, pixels }, [pixels.buffer]);" +
    "  } catch (x) { postMessage({ path }); }" +
    "};";
  // Pixels decoded and not yet taken stay under this (bytes): past it the engine decodes itself.
  // The loading screen's take 7.5 MB; the pack's pictures are far bigger decoded than packed.
  const AHEAD_BYTES = 32 << 20;
  const held = new Map();
  let heldBytes = 0;
  // What the engine asks (WebPictures.cpp): a picture once, then it is the engine's.
  const pictures = {
    get: (path) => held.get(path),
    delete: (path) => {
      const p = held.get(path);
      if (p) heldBytes -= p.bytes;
      held.delete(path);
    },
  };
  const pending = new Map(); // path -> its promise's resolve
  let decoder = null;
  try {
    decoder = new Worker(URL.createObjectURL(new Blob([DECODER], { type: "text/javascript" })));
    decoder.onmessage = (e) => {
      const { path, width, height, pixels } = e.data;
      const done = pending.get(path);
      pending.delete(path);
      if (done) done.resolve(pixels ? { width, height, pixels, bytes: done.bytes } : null);
    };
  } catch (e) {
    console.info("page: no picture decoder worker here (" + e.message + "), the game decodes its pictures itself");
  }
  /// A PNG file's decoded size from its header (0 if it is not one).
  const pixelBytes = (b) => (b.length > 24 && b[1] === 0x50 && b[2] === 0x4e && b[3] === 0x47
    ? new DataView(b.buffer, b.byteOffset).getUint32(16) * new DataView(b.buffer, b.byteOffset).getUint32(20) * 4 : 0);
  /// `bytes` (a picture file's, its own buffer) decoded by the worker and held for the engine;
  /// resolves once the worker answered (or at once when it is not asked).
  const decodePicture = (path, bytes) => {
    const size = pixelBytes(bytes);
    if (!decoder || !size || heldBytes + size > AHEAD_BYTES || held.has(path) || pending.has(path)) return Promise.resolve();
    heldBytes += size;
    return new Promise((resolve) => {
      pending.set(path, { bytes: size, resolve });
      decoder.postMessage({ path, bytes }, [bytes.buffer]);
    }).then((p) => {
      if (p) held.set(path, p);
      else heldBytes -= size;
    });
  };

  /// A consumer of the pack's bytes as they come; `done()` says whether every file was in it.
  const unpacker = () => {
    const FS = Module.FS;
    let bytes = new Uint8Array(0);
    let list = null;
    let at = 0;
    let next = 0;
    const take = (chunk) => {
      const joined = new Uint8Array(bytes.length + chunk.length);
      joined.set(bytes);
      joined.set(chunk, bytes.length);
      bytes = joined;
      if (!list && bytes.length >= 4) {
        const headLength = new DataView(bytes.buffer).getUint32(0, true);
        if (bytes.length < 4 + headLength) return;
        list = JSON.parse(new TextDecoder().decode(bytes.subarray(4, 4 + headLength)));
        try { FS.mkdir("/assets"); } catch (e) { /* the first part made it */ }
        at = 4 + headLength;
      }
      let wrote = false;
      while (list && next < list.length && bytes.length - at >= list[next][1]) {
        const [name, size] = list[next++];
        FS.writeFile("/assets/" + name, bytes.subarray(at, at + size));
        decodePicture("/assets/" + name, bytes.slice(at, at + size));
        at += size;
        wrote = true;
      }
      // What is written leaves the buffer, so it holds one file at most.
      if (list) {
        bytes = bytes.slice(at);
        at = 0;
      }
      if (wrote) arrived();
    };
    take.done = () => !!list && next === list.length && bytes.length === 0;
    return take;
  };
  // Checked as every file is (boot.js); a try cut short starts the files again from the first.
  let streaming = null;
  const streamRest = () => streaming || (streaming = (() => {
    let take = null;
    return boot.load(own("trelvask-rest.pack"), () => (take = unpacker()))
      .then(() => {
        if (!take.done()) throw new Error("its list and its files do not agree");
        Module.trelvaskPackReady = true;
        arrived();
      })
      .catch((e) => { console.warn("the pack's rest cannot be loaded: " + e.message); failed(); });
  })());

  // Offline play (sw.js). The browser fetches the worker itself, past its HTTP cache; a failed
  // update check leaves the installed worker in place.
  const registerWorker = () => {
    if ("serviceWorker" in navigator && !flag("no-offline")) {
      navigator.serviceWorker.register("sw.js", { updateViaCache: "none" })
        .catch((e) => console.warn("offline play unavailable: " + e));
    }
  };
  // Said once, when a first visit's copy becomes whole.
  const PLAYS_OFFLINE = {
    ar: "أصبحت اللعبة تعمل الآن دون اتصال بالإنترنت.", zh: "现在没有网络也能玩这个游戏了。",
    en: "The game now plays offline too.", fr: "Le jeu marche maintenant aussi hors ligne.",
    de: "Das Spiel läuft jetzt auch offline.", hi: "अब यह खेल बिना इंटरनेट के भी चलता है।",
    id: "Permainan ini sekarang juga bisa dimainkan tanpa internet.", ja: "このゲームは オフラインでも あそべるように なりました。",
    ko: "이제 인터넷 없이도 게임을 할 수 있어요.", ru: "Теперь в игру можно играть и без интернета.",
    es: "Ahora el juego también funciona sin conexión.",
  };
  const announceOffline = () => {
    try {
      if (localStorage.getItem("trelvask-offline")) return;
      localStorage.setItem("trelvask-offline", build.id);
    } catch (e) { /* storage refused: said on this page only */ }
    if (document.getElementById("offline")) return;
    const line = document.createElement("p");
    line.id = "offline";
    line.setAttribute("role", "status");
    line.textContent = PLAYS_OFFLINE[words()[0]] || PLAYS_OFFLINE.en;
    line.style.cssText = "position:fixed;left:0;right:0;bottom:0;margin:0;padding:0.5em 1em;font:16px sans-serif;" +
      "background:rgba(0,0,0,0.75);color:#fff;text-align:center;z-index:10;pointer-events:none";
    document.body.appendChild(line);
    setTimeout(() => line.remove(), 8000);
    console.info("page: the game now plays offline (build " + build.id + ")");
  };
  // The worker asks each open page its build before it deletes an older build's copy; a page
  // tells it when it opens and when it goes for good.
  const answerWorker = () => {
    const sw = navigator.serviceWorker;
    if (!sw) return;
    sw.addEventListener("message", (e) => {
      const m = e.data || {};
      if (m.ask === "build" && e.ports[0]) e.ports[0].postMessage({ build: build.id });
      if (m.offline === build.id) announceOffline();
    });
    sw.startMessages();
    const tell = (what) => { if (sw.controller) sw.controller.postMessage(what); };
    tell({ opened: build.id });
    window.addEventListener("pagehide", (e) => { if (!e.persisted) tell({ closed: build.id }); });
  };
  answerWorker();

  // Progress in storage the browser may clear when short of space, unless asked to keep it:
  // asked once, at the first save, never waited for. Firefox asks the person (no API says an
  // engine would), so it is asked there only where the game runs installed.
  let keepAsked = false;
  const askToKeep = () => {
    if (keepAsked) return;
    keepAsked = true;
    const storage = navigator.storage;
    if (!storage || typeof storage.persist !== "function") {
      console.info("page: persist: not asked, this browser has no navigator.storage.persist");
      return;
    }
    const installed = ["standalone", "fullscreen"].some((m) => matchMedia("(display-mode: " + m + ")").matches);
    if ("mozInnerScreenX" in window && !installed) {
      console.info("page: persist: not asked, this browser would ask the player over the game (asked once the game is installed)");
      return;
    }
    storage.persist().then(
      (kept) => console.info(kept ? "page: persist: granted, the browser keeps the progress"
                                  : "page: persist: refused, the browser may clear the progress when short of space"),
      (e) => console.info("page: persist: failed (" + e + ")"));
  };

  // The notch and rounded corners: CSS env(safe-area-inset-*), measured on a probe the game
  // asks at each resize (in CSS pixels).
  const probe = document.createElement("div");
  probe.style.cssText = "position:fixed;visibility:hidden;pointer-events:none;" +
    "padding:env(safe-area-inset-top) env(safe-area-inset-right) env(safe-area-inset-bottom) env(safe-area-inset-left)";
  document.documentElement.appendChild(probe);
  const safeArea = () => {
    const s = getComputedStyle(probe);
    return { left: parseFloat(s.paddingLeft) || 0, top: parseFloat(s.paddingTop) || 0,
             right: parseFloat(s.paddingRight) || 0, bottom: parseFloat(s.paddingBottom) || 0 };
  };

  window.Module = Object.assign(window.Module, {
    canvas: document.getElementById("canvas"),
    arguments: args,
    appSide: appSide,
    trelvaskSafeArea: safeArea,
    // A file of the pack's rest asked for before it is in: `f` runs again as the next one lands.
    trelvaskWhenArrived: (f) => arrivals.push(f),
    print: (text) => console.log(text),
    printErr: (text) => {
      console.warn(text);
      if (text.startsWith("trelvask: ")) failed(); // the game could not start
    },
    // Caching every file for offline play starts once the game is on screen, so it never
    // competes with the first visit's own downloads.
    onFirstFrame: () => {
      setTimeout(() => { document.getElementById("name").hidden = true; }, 3000); // read, then out of the way
      words();
      streamRest().then(registerWorker);
    },
    onAbort: failed,
    trelvaskRefused: showRefused,
    preRun: [function () {
      const FS = Module.FS;
      const lang = (navigator.language || "en").replace("-", "_");
      Module.ENV.LANG = lang + ".UTF-8";
      // The loading screen's pictures (trelvask.data, in the folder by now) decoded before the game
      // starts: its first frame draws them without decoding any.
      Module.trelvaskPictures = pictures;
      Module.addRunDependency("pictures");
      setTimeout(() => {
        const names = (() => { try { return FS.readdir("/assets"); } catch (e) { return []; } })();
        const all = names.filter((n) => /\.png$/i.test(n)).map((n) => decodePicture("/assets/" + n, FS.readFile("/assets/" + n)));
        // A worker that never answers costs at most a second.
        Promise.race([Promise.all(all), new Promise((r) => setTimeout(r, 1000))]).then(() => Module.removeRunDependency("pictures"));
      }, 0);
      // The settings folder, filled from the browser's storage before the game starts (storage.js).
      const storage = window.trelvaskStorage;
      Module.trelvaskStorage = { ...storage, saved: () => { askToKeep(); storage.saved(); } };
      Module.trelvaskStore = window.trelvaskStorage.state;
      Module.addRunDependency("settings");
      window.trelvaskStorage.prepare(Module, () => Module.removeRunDependency("settings"));
      if (scriptOk) {
        // A script starts on the whole pack, so that its trace is the same on any network.
        Module.addRunDependency("pack");
        streamRest().then(() => Module.removeRunDependency("pack"));
        try { FS.mkdir("/run"); } catch (e) { /* the store made it */ }
        Module.addRunDependency("script");
        fetch(script)
          .then((r) => (r.ok ? r.text() : Promise.reject(new Error(r.status + " " + r.statusText))))
          .then((text) => FS.writeFile("/run/script.txt", text),
                (e) => { console.warn("script " + script + ": " + e.message); FS.writeFile("/run/script.txt", ""); })
          .then(() => Module.removeRunDependency("script"));
      }
    }],
  });

  // The game's code after the page's first paint, so that nothing of it holds that paint up: the
  // wasm compiles while it streams, its hash checked beside the stream, and the module runs only
  // once the hash holds; the loading screen's files come whole before the code runs.
  Module.locateFile = (file) => own(file);
  console.info("page: build " + build.id);
  const startCode = () => {
    let feed = null;
    let compiling = null;
    const wasm = boot.load(own("trelvask.wasm"), () => {
      if (feed) try { feed.error(new Error("tried again")); } catch (e) { /* its compile ended it */ }
      const stream = new ReadableStream({ start(c) { feed = c; } });
      const fed = feed;
      compiling = WebAssembly.compileStreaming(new Response(stream, { headers: { "Content-Type": "application/wasm" } }));
      compiling.catch(() => {}); // a try cut short: its compile is dropped with it
      return (chunk) => fed.enqueue(chunk);
    }).then(() => {
      feed.close();
      return compiling;
    });
    wasm.catch(() => {}); // said by the loader, once
    const data = boot.load(own("trelvask.data"));
    Module.getPreloadedPackage = () => Module.trelvaskData.buffer;
    Module.instantiateWasm = (imports, receive) => {
      wasm.then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
        .catch((e) => { console.warn("trelvask.wasm: " + e.message); failed(); });
      return {};
    };
    Promise.all([data, boot.load(own("trelvask.js"))])
      .then(([bytes, code]) => {
        Module.trelvaskData = bytes;
        return boot.run(own("trelvask.js"), code);
      })
      .catch(() => {}); // said by the loader, once
  };
  // After the first paint is on screen (its paint entry comes once it is presented); a browser
  // without paint entries waits two frames.
  let asked = false;
  const afterPaint = () => { if (!asked) { asked = true; setTimeout(startCode, 0); } };
  if (window.PerformanceObserver && (PerformanceObserver.supportedEntryTypes || []).includes("paint")) {
    new PerformanceObserver((list, seen) => { seen.disconnect(); afterPaint(); }).observe({ type: "paint", buffered: true });
    setTimeout(afterPaint, 3000); // a page opened behind another tab paints once it is shown
  } else {
    requestAnimationFrame(() => requestAnimationFrame(afterPaint));
  }
})();
