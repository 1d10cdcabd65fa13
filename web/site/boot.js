// The page's first script, inside index.html (build_site.py puts it there): it loads every other
// file of the page checked on arrival, tries a dropped or stalled one again, and says the one line
// "could not load" with a button when a file cannot be had. Being inside the page, it is there
// whatever the network does to the page's other files.
"use strict";
(function () {
  // The page's own words, in the game's languages, numbered as the game's "set_language": the
  // turn picture's, the leave question's, the line a failed load gets and its button's.
  const WORDS = {
    1: ["ar", "أدِر الجهاز", "هل تريد مغادرة اللعبة؟", "تعذّر تحميل اللعبة.", "حاول مجددًا"],
    2: ["zh", "请把设备横过来", "要离开游戏吗？", "游戏无法加载。", "再试一次"],
    3: ["en", "Turn the device", "Leave the game?", "The game could not load.", "Try again"],
    4: ["fr", "Tourne l’appareil", "Quitter le jeu ?", "Le jeu n’a pas pu se charger.", "Réessayer"],
    5: ["de", "Dreh das Gerät", "Spiel verlassen?", "Das Spiel konnte nicht laden.", "Noch einmal versuchen"],
    6: ["hi", "डिवाइस घुमाएँ", "खेल छोड़ें?", "खेल लोड नहीं हो सका।", "फिर से कोशिश करें"],
    7: ["id", "Putar perangkat", "Keluar dari permainan?", "Permainan tidak dapat dimuat.", "Coba lagi"],
    8: ["ja", "たんまつを よこに してね", "ゲームを やめますか？", "ゲームを読み込めませんでした。", "もう一度"],
    9: ["ko", "기기를 돌려 주세요", "게임을 나갈까요?", "게임을 불러오지 못했어요.", "다시 시도"],
    10: ["ru", "Поверните устройство", "Выйти из игры?", "Игра не загрузилась.", "Попробовать снова"],
    11: ["es", "Gira el dispositivo", "¿Salir del juego?", "El juego no se pudo cargar.", "Intentar de nuevo"],
  };
  // As the game picks its title picture: the stored choice (remembered beside the page, for the
  // words shown before the game's settings are read), else the device's language among those the
  // title knows, else English.
  const DEVICE = { ar: 1, zh: 2, en: 3, fr: 4, de: 5, ja: 8, ko: 9, ru: 10, es: 11 };
  const language = (stored) => {
    let n = 0;
    try {
      if (stored) localStorage.setItem("trelvask-language", String(stored));
      n = Number(localStorage.getItem("trelvask-language"));
    } catch (e) { n = stored; } // storage refused
    if (WORDS[n]) return n;
    const asked = new URLSearchParams(location.search).get("language");
    return DEVICE[(asked || navigator.language || "en").slice(0, 2).toLowerCase()] || 3;
  };

  /// The page in language `n`: its lang, its direction, the turn picture's words.
  const show = (n) => {
    const [code, turn] = WORDS[n];
    document.documentElement.lang = code;
    document.documentElement.dir = code === "ar" ? "rtl" : "ltr";
    document.getElementById("turn-words").textContent = turn;
  };
  // From the first paint on, before the page's scripts are in.
  show(language(0));

  /// The player-facing line when the game cannot load or start, once; the details go to the console.
  let shown = false;
  const failed = () => {
    if (shown) return;
    shown = true;
    const [, , , line, again] = WORDS[language(0)];
    const box = document.getElementById("failed");
    const words = document.createElement("span");
    words.textContent = line + " ";
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = again;
    button.addEventListener("click", () => location.reload());
    box.replaceChildren(words, button);
    box.hidden = false;
  };

  // --- loading a file, checked -------------------------------------------------------------------

  const TRIES = 3;
  // No byte for this long is a stalled connection: three of them still end in the line well
  // within 30 s, and a slow phone network sends something every fraction of a second.
  // (A test that holds a file back on purpose sets window.trelvaskIdleMs before the page runs.)
  const IDLE_MS = window.trelvaskIdleMs || 6000;
  const TYPES = { js: ["text/javascript", "application/javascript"], wasm: ["application/wasm"],
                  data: ["application/octet-stream"], pack: ["application/octet-stream"] };
  const hex = (buffer) => Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, "0")).join("");
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  // A task of the page's start stays well under the 50 ms that a slow phone's touch would wait.
  const SLICE_MS = 8;
  const PIECE = 64 << 10;
  let sliceStart = performance.now();
  const nextTask = () => new Promise((r) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => { sliceStart = performance.now(); r(); };
    channel.port2.postMessage(0);
  });

  /// One try at `name`: its bytes once every check holds. `each(chunk)` sees the bytes as they come.
  async function once(name, each) {
    const stop = new AbortController();
    let timer = 0;
    const idle = () => {
      clearTimeout(timer);
      timer = setTimeout(() => stop.abort(), IDLE_MS);
    };
    idle();
    try {
      const r = await fetch(name, { signal: stop.signal });
      if (r.status !== 200) throw new Error("answered " + r.status);
      const type = (r.headers.get("Content-Type") || "").split(";")[0].trim().toLowerCase();
      const wanted = TYPES[name.slice(name.lastIndexOf(".") + 1)];
      if (wanted && !wanted.includes(type)) throw new Error("answered " + (type || "no type") + ", not " + wanted[0]);
      // A compressed answer's length is not its body's.
      const header = r.headers.get("Content-Length");
      const length = header === null || r.headers.get("Content-Encoding") ? NaN : Number(header);
      const chunks = [];
      let got = 0;
      const reader = r.body.getReader();
      for (;;) {
        idle();
        const { done, value } = await reader.read();
        if (done) break;
        chunks.push(value);
        got += value.length;
        // Bytes already in arrive in one go: their consumer (the pack's files written into the
        // game's folder) runs in pieces, each its own task, so the page keeps answering.
        for (let at = 0; each && at < value.length; at += PIECE) {
          if (performance.now() - sliceStart > SLICE_MS) await nextTask();
          each(value.subarray(at, at + PIECE));
        }
      }
      if (length >= 0 && got !== length) throw new Error("cut short: " + got + " of " + length + " bytes");
      const bytes = new Uint8Array(got);
      let at = 0;
      for (const c of chunks) { bytes.set(c, at); at += c.length; }
      const named = /\.([0-9a-f]{12})\.[a-z]+$/.exec(name);
      // Only a secure page has the digest (the player's https and loopback both are).
      if (named && window.crypto && crypto.subtle) {
        const hash = hex(await crypto.subtle.digest("SHA-256", bytes)).slice(0, 12);
        if (hash !== named[1]) throw new Error("its bytes are not the file (hash " + hash + ")");
      }
      return bytes;
    } catch (e) {
      throw stop.signal.aborted ? new Error("no byte for " + IDLE_MS / 1000 + " s") : e;
    } finally {
      clearTimeout(timer);
    }
  }

  /// `name`'s bytes, tried up to three times; `start()` runs before each try and returns that
  /// try's `each(chunk)` (a stream's consumer starts again). Rejects after the last try, with the
  /// line shown.
  async function load(name, start = () => null) {
    for (let n = 1; ; ++n) {
      try {
        return await once(name, start());
      } catch (e) {
        const why = (e && e.message) || String(e);
        if (n >= TRIES) {
          console.warn("page: " + name + " could not be loaded (" + why + ")");
          failed();
          throw e;
        }
        console.warn("page: " + name + ": " + why + ", trying again");
        await sleep(500 * n);
      }
    }
  }

  /// Runs a script's checked bytes; resolves once it ran.
  function runScript(name, bytes) {
    return new Promise((resolve, reject) => {
      const s = document.createElement("script");
      s.src = URL.createObjectURL(new Blob([bytes], { type: "text/javascript" }));
      s.dataset.file = name;
      s.onload = () => { URL.revokeObjectURL(s.src); resolve(); };
      s.onerror = () => { failed(); reject(new Error(name + " did not run")); };
      document.body.appendChild(s);
    });
  }
  // The game's module object exists from here on, empty until page.js fills it in: whatever reads
  // it while the page's scripts are still on their way finds it, not a missing name.
  window.Module = window.Module || {};
  window.trelvaskBoot = { WORDS, language, show, failed, load, run: runScript };

  const build = window.trelvaskBuild || { files: {} };
  const own = (file) => build.files[file] || file;
  // The page's own scripts, fetched together, run in this order.
  const order = ["storage.js", "platform.js", "audio.js", "gate.js", "page.js"].map((f) => ({ name: own(f), bytes: load(own(f)) }));
  for (const f of order) f.bytes.catch(() => {}); // each said by the loader; the chain stops at the first
  let chain = Promise.resolve();
  for (const f of order) chain = chain.then(() => f.bytes).then((b) => runScript(f.name, b));
  chain.catch(() => {}); // the line is shown
})();
