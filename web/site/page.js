// The page around the game: the runner's flags from the URL, the app side the game's requests
// reach, the line a refused link value gets, the ad placeholder, and offline play.
"use strict";
(function () {
  const params = new URLSearchParams(location.search);
  const flag = (name) => params.has(name);
  const value = (name) => params.get(name);

  // ?trace, ?seed=N, ?language=CODE, ?script=FILE, ?verbose: the runner's own flags, one
  // "--flag=value" each, so the game can refuse one value alone and start without it.
  // ?speed=N plays a script N frames per animation frame; ?banner=F answers getScaleLevel.
  const args = [];
  if (flag("trace")) args.push("--trace=-");
  if (flag("verbose")) args.push("--verbose");
  if (flag("seed")) args.push("--seed=" + value("seed"));
  if (flag("language")) args.push("--language=" + value("language"));
  if (flag("speed")) args.push("--steps-per-frame=" + value("speed"));
  // ?fit=keep keeps every picture's proportions; a site can make it its default with
  // <html data-fit="keep">, and ?fit=class brings the frame classes back.
  const fit = flag("fit") ? value("fit") : document.documentElement.dataset.fit;
  if (fit) args.push("--fit=" + fit);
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

  // The ad placeholder: shown full screen until the player closes it.
  const ad = document.getElementById("ad");
  document.getElementById("ad-close").addEventListener("click", () => { ad.hidden = true; });
  const showAd = (kind) => {
    document.getElementById("ad-kind").textContent = kind;
    ad.hidden = false;
  };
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
      if (window.confirm("Leave the game?")) Module.trelvaskLeave();
    },
    getScaleLevel() { return hasBanner ? banner : 1.0; },
    moreGames() { say("moreGames: the more-games page"); },
    rateUs() { say("rateUs: the store's rating page"); },
    shareApp() {
      if (navigator.share) {
        say("shareApp: the system's share sheet");
        navigator.share({ title: "Trelvask", url: location.origin + location.pathname }).catch(() => {});
      } else {
        say("shareApp: this browser cannot share");
      }
    },
    showFullAd() { say("showFullAd"); showAd("Full-screen advertisement"); },
    displayVideoAds() { say("displayVideoAds"); showAd("Video advertisement"); },
    AppLovin_FullAd() { say("AppLovin_FullAd"); showAd("Full-screen advertisement"); },
  };
  window.trelvaskAppSide = appSide;

  const registerWorker = () => {
    if ("serviceWorker" in navigator && !flag("no-offline")) {
      navigator.serviceWorker.register("sw.js").catch((e) => console.warn("offline play unavailable: " + e));
    }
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

  window.Module = {
    canvas: document.getElementById("canvas"),
    arguments: args,
    appSide: appSide,
    trelvaskSafeArea: safeArea,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    // Caching every file for offline play starts once the game is on screen, so it never
    // competes with the first visit's own downloads.
    onFirstFrame: registerWorker,
    trelvaskRefused: showRefused,
    preRun: [function () {
      const FS = Module.FS;
      const lang = (navigator.language || "en").replace("-", "_");
      Module.ENV.LANG = lang + ".UTF-8";
      // The settings folder, filled from the browser's storage before the game starts (storage.js).
      Module.trelvaskStorage = window.trelvaskStorage;
      Module.trelvaskStore = window.trelvaskStorage.state;
      Module.addRunDependency("settings");
      window.trelvaskStorage.prepare(Module, () => Module.removeRunDependency("settings"));
      if (scriptOk) {
        FS.mkdir("/run");
        Module.addRunDependency("script");
        fetch(script)
          .then((r) => (r.ok ? r.text() : Promise.reject(new Error(r.status + " " + r.statusText))))
          .then((text) => FS.writeFile("/run/script.txt", text),
                (e) => { console.warn("script " + script + ": " + e.message); FS.writeFile("/run/script.txt", ""); })
          .then(() => Module.removeRunDependency("script"));
      }
    }],
  };
})();
