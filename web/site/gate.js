// The grown-ups' gate. Whatever leaves the game (a store page, another site, a share sheet, an
// advertisement) waits for a grown-up: a sum written in words, its two-digit answer typed on a
// keypad. The page acts only on a request a tap made; the title screen's own request for more
// games, made by itself after every build of the screen, is dropped.
"use strict";
(function () {
  // Numbers 2 to 9 in words, a sum of two, the gate's heading, Back and the page's lines.
  const WORDS = {
    ar: { n: "اثنان ثلاثة أربعة خمسة ستة سبعة ثمانية تسعة",
          sum: (a, b) => a + " و" + b, ask: "للكبار: اكتب الجواب", back: "رجوع",
          nothing: "لا يوجد ما يُفتح هنا.", noVideo: "لا يوجد فيديو الآن.", copied: "تم نسخ رابط اللعبة." },
    zh: { n: "二 三 四 五 六 七 八 九",
          sum: (a, b) => a + "加" + b, ask: "请家长输入答案", back: "返回",
          nothing: "这里没有可以打开的内容。", noVideo: "现在没有视频。", copied: "游戏链接已复制。" },
    en: { n: "two three four five six seven eight nine",
          sum: (a, b) => a + " and " + b, ask: "For grown-ups: type the answer", back: "Back",
          nothing: "There is nothing to open here.", noVideo: "There is no video now.", copied: "The game's link is copied." },
    fr: { n: "deux trois quatre cinq six sept huit neuf",
          sum: (a, b) => a + " et " + b, ask: "Pour les adultes : écris la réponse", back: "Retour",
          nothing: "Il n’y a rien à ouvrir ici.", noVideo: "Pas de vidéo pour le moment.", copied: "Le lien du jeu est copié." },
    de: { n: "zwei drei vier fünf sechs sieben acht neun",
          sum: (a, b) => a + " und " + b, ask: "Für Erwachsene: Gib die Antwort ein", back: "Zurück",
          nothing: "Hier gibt es nichts zu öffnen.", noVideo: "Gerade gibt es kein Video.", copied: "Der Link zum Spiel ist kopiert." },
    hi: { n: "दो तीन चार पाँच छह सात आठ नौ",
          sum: (a, b) => a + " और " + b, ask: "बड़ों के लिए: उत्तर लिखें", back: "वापस",
          nothing: "यहाँ खोलने के लिए कुछ नहीं है।", noVideo: "अभी कोई वीडियो नहीं है।", copied: "खेल का लिंक कॉपी हो गया।" },
    id: { n: "dua tiga empat lima enam tujuh delapan sembilan",
          sum: (a, b) => a + " tambah " + b, ask: "Untuk orang dewasa: ketik jawabannya", back: "Kembali",
          nothing: "Tidak ada yang bisa dibuka di sini.", noVideo: "Belum ada video sekarang.", copied: "Tautan permainan sudah disalin." },
    ja: { n: "二 三 四 五 六 七 八 九",
          sum: (a, b) => a + " たす " + b, ask: "おとなの方へ：答えを入力してください", back: "もどる",
          nothing: "ここで開くものはありません。", noVideo: "いまは動画がありません。", copied: "ゲームのリンクをコピーしました。" },
    ko: { n: "이 삼 사 오 육 칠 팔 구",
          sum: (a, b) => a + " 더하기 " + b, ask: "어른만: 답을 입력하세요", back: "뒤로",
          nothing: "여기에는 열 수 있는 것이 없어요.", noVideo: "지금은 동영상이 없어요.", copied: "게임 링크를 복사했어요." },
    ru: { n: "два три четыре пять шесть семь восемь девять",
          sum: (a, b) => a + " плюс " + b, ask: "Для взрослых: введите ответ", back: "Назад",
          nothing: "Здесь нечего открыть.", noVideo: "Сейчас видео нет.", copied: "Ссылка на игру скопирована." },
    es: { n: "dos tres cuatro cinco seis siete ocho nueve",
          sum: (a, b) => a + " y " + b, ask: "Para adultos: escribe la respuesta", back: "Volver",
          nothing: "Aquí no hay nada que abrir.", noVideo: "Ahora no hay ningún vídeo.", copied: "El enlace del juego está copiado." },
  };
  const LOWEST = 2; // the first of the number words
  const number = (w, n) => w.n.split(" ")[n - LOWEST];

  // A request answers a tap when the browser says the player just acted (where it can say) and
  // the canvas took a touch or a click in the last half second: the game answers a tap within
  // the frame after it, the title screen's own request comes a second after the screen is built.
  const TAP_MS = 500;
  let lastTap = -Infinity;
  const onCanvas = (e) => { if (e.target && e.target.id === "canvas") lastTap = performance.now(); };
  for (const type of ["pointerdown", "pointerup", "touchstart", "touchend", "mousedown", "mouseup"]) {
    window.addEventListener(type, onCanvas, { capture: true, passive: true });
  }
  const askedByTap = () => performance.now() - lastTap <= TAP_MS &&
    (!navigator.userActivation || navigator.userActivation.isActive);

  // An address the site sets on the page (<html data-rate-url="https://...">): http(s) only.
  const address = (key) => {
    const text = document.documentElement.dataset[key];
    if (!text) return null;
    try {
      const url = new URL(text, location.href);
      if (url.protocol === "https:" || url.protocol === "http:") return url.href;
    } catch (e) { /* not an address */ }
    console.warn("page: data-" + key.replace(/[A-Z]/g, (c) => "-" + c.toLowerCase()) + " is not an http(s) address: nothing is opened");
    return null;
  };

  const STYLE = "#gate{position:fixed;inset:0;display:flex;align-items:center;justify-content:center;background:#000b;z-index:2;" +
    "font:20px sans-serif}.card{width:min(92vw,420px);padding:8px 16px;border-radius:16px;background:#fff;color:#134;" +
    "text-align:center}#gate p{margin:4px 0}.sum{font-size:24px}.typed{font:28px monospace;min-height:1.2em}.keys{display:grid;" +
    "grid-template-columns:repeat(5,1fr);gap:6px;margin:8px 0}#gate button{min-height:44px;border:0;border-radius:10px;" +
    "background:#1a6496;color:#fff;font:bold 22px sans-serif}#gate .back{width:100%;background:#567}#told{position:fixed;" +
    "inset:0 0 auto;margin:0;padding:8px;font:16px sans-serif;background:#000c;color:#fff;text-align:center;z-index:10;" +
    "pointer-events:none}";
  let styled = false;
  const style = () => {
    if (styled) return;
    styled = true;
    const s = document.createElement("style");
    s.textContent = STYLE;
    document.head.appendChild(s);
  };

  // One line at the page's top for a few seconds, in the page's language.
  let toldTimer = 0;
  const tell = (text) => {
    style();
    let line = document.getElementById("told");
    if (!line) {
      line = document.createElement("p");
      line.id = "told";
      line.setAttribute("role", "status");
      document.body.appendChild(line);
    }
    line.textContent = text;
    line.hidden = false;
    clearTimeout(toldTimer);
    toldTimer = setTimeout(() => { line.hidden = true; }, 6000);
  };

  let open = null; // the gate on show: { root, close }
  const random = (lo, hi) => lo + Math.floor(Math.random() * (hi - lo + 1));

  // Shows the gate; `pass` runs on the right answer, inside the grown-up's own tap.
  const gate = (w, pass, say) => {
    if (open) return;
    style();
    let a, b;
    do { a = random(LOWEST, 9); b = random(LOWEST, 9); } while (a + b < 10);
    const answer = String(a + b);
    const root = document.createElement("div");
    root.id = "gate";
    root.setAttribute("role", "dialog");
    root.setAttribute("aria-modal", "true");
    const card = document.createElement("div");
    card.className = "card";
    const line = (cls, text) => {
      const p = document.createElement("p");
      p.className = cls;
      p.textContent = text;
      card.appendChild(p);
      return p;
    };
    line("ask", w.ask);
    line("sum", w.sum(number(w, a), number(w, b)));
    const typed = line("typed", "");
    typed.setAttribute("aria-live", "polite");
    const keys = document.createElement("div");
    keys.className = "keys";
    let entry = "";
    const close = (why) => {
      if (open !== state) return;
      open = null;
      root.remove();
      say("the grown-ups' gate: " + why);
    };
    const key = (digit) => {
      if (open !== state) return;
      entry += digit;
      typed.textContent = entry;
      if (entry.length < answer.length) return;
      if (entry !== answer) {
        close("a wrong answer, closed");
        return;
      }
      close("passed");
      pass();
    };
    for (const d of "1234567890") {
      const k = document.createElement("button");
      k.type = "button";
      k.textContent = d;
      k.addEventListener("click", (e) => { e.stopPropagation(); key(d); });
      keys.appendChild(k);
    }
    card.appendChild(keys);
    const back = document.createElement("button");
    back.type = "button";
    back.className = "back";
    back.textContent = w.back;
    back.addEventListener("click", (e) => { e.stopPropagation(); close("Back, closed"); });
    card.appendChild(back);
    root.appendChild(card);
    // A tap beside the card closes it; nothing under the gate takes a touch meanwhile.
    root.addEventListener("click", (e) => { if (e.target === root) close("a tap outside, closed"); });
    const state = { close, key, answer };
    open = state;
    document.body.appendChild(root);
    say("the grown-ups' gate: shown");
  };

  // Back (Escape, the phone's Back button) closes the gate before it reaches the game; a
  // grown-up with a keyboard may type the digits. These listeners come before the game's.
  let keyTaken = false;
  window.addEventListener("keydown", (e) => {
    if (!open) return;
    e.stopImmediatePropagation();
    e.preventDefault();
    keyTaken = true;
    if (e.key === "Escape") open.close("Back, closed");
    else if (/^[0-9]$/.test(e.key)) open.key(e.key);
  }, true);
  window.addEventListener("keyup", (e) => {
    if (!keyTaken) return;
    keyTaken = false;
    e.stopImmediatePropagation();
  }, true);
  window.addEventListener("popstate", (e) => {
    if (!open) return;
    e.stopImmediatePropagation();
    history.pushState({ trelvask: "back" }, "");
    open.close("Back, closed");
  });

  // The four requests that lead out, as the page answers them. `site` holds what a site's own
  // services answer instead (window.trelvaskSite); `video` shows the page's stand-in, if any.
  function guard(appSide, { say, language, site = {}, video = null }) {
    const words = () => WORDS[language()] || WORDS.en;
    const link = () => location.origin + location.pathname;
    const share = () => {
      if (navigator.share) {
        say("shareApp: the system's share sheet");
        navigator.share({ title: document.title || "Trelvask", url: link() }).catch(() => {});
      } else if (navigator.clipboard && navigator.clipboard.writeText) {
        navigator.clipboard.writeText(link()).then(() => { say("shareApp: the link copied"); tell(words().copied); },
                                                   () => { say("shareApp: the link shown"); tell(link()); });
      } else {
        say("shareApp: the link shown");
        tell(link());
      }
    };
    const openAddress = (method, key) => () => {
      const url = address(key);
      if (!url) return null;
      return () => { say(method + ": opens " + url); window.open(url, "_blank", "noopener"); };
    };
    // Each: what leaves, or null when nothing can (then one line and no gate).
    const leaving = {
      rateUs: site.rateUs ? () => site.rateUs : openAddress("rateUs", "rateUrl"),
      moreGames: site.moreGames ? () => site.moreGames : openAddress("moreGames", "moreGamesUrl"),
      shareApp: () => site.shareApp || share,
      displayVideoAds: () => site.displayVideoAds || video,
    };
    const nothing = { rateUs: "nothing", moreGames: "nothing", shareApp: "nothing", displayVideoAds: "noVideo" };
    for (const method of Object.keys(leaving)) {
      appSide[method] = () => {
        if (!askedByTap()) {
          say(method + ": not asked by a tap, dropped");
          return;
        }
        const go = leaving[method]();
        if (!go) {
          say(method + ": nothing to open here");
          tell(words()[nothing[method]]);
          return;
        }
        gate(words(), () => {
          try { go(); } catch (e) { console.warn("page: " + method + " threw " + e.message); }
        }, say);
      };
    }
  }

  window.trelvaskGate = { guard, tell, isOpen: () => !!open };
})();
