// The page around the game: the runner's flags from the URL, the app side the game's requests
// reach, the settings folder on IndexedDB, the ad placeholder, and offline play.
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

  // ?trace, ?seed=N, ?language=CODE, ?script=FILE, ?verbose: the runner's own flags.
  // ?speed=N plays a script N frames per animation frame; ?banner=F answers getScaleLevel.
  const args = [];
  if (flag("trace")) args.push("--trace", "-");
  if (flag("verbose")) args.push("--verbose");
  if (value("seed")) args.push("--seed", value("seed"));
  if (value("language")) args.push("--language", value("language"));
  if (value("script")) args.push("--script", "/run/script.txt");
  if (value("speed")) args.push("--steps-per-frame", value("speed"));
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

  window.Module = {
    canvas: document.getElementById("canvas"),
    arguments: args,
    appSide: appSide,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    // Caching every file for offline play starts once the game is on screen, so it never
    // competes with the first visit's own downloads.
    onFirstFrame: registerWorker,
    preRun: [function () {
      const FS = Module.FS;
      const lang = (navigator.language || "en").replace("-", "_");
      Module.ENV.LANG = lang + ".UTF-8";
      // The settings folder: IndexedDB copied in before the game starts, out after each save.
      FS.mkdir("/data");
      FS.mount(FS.filesystems.IDBFS, {}, "/data");
      Module.addRunDependency("settings");
      FS.syncfs(true, (err) => {
        if (err) console.warn("settings: the browser's storage cannot be read: " + err);
        Module.removeRunDependency("settings");
      });
      const script = value("script");
      if (script) {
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
