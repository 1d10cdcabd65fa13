// The browser backend's side in the page: the phone's Back button, the page leaving and coming
// back, a new pixel ratio, and what the game draws on (the canvas, the title, the exit question).
// The game's WebPlatform calls these; it hands over its own address, which goes back with each
// event so the game knows which platform it is for.
"use strict";
(function () {
  let M = null;
  let platform = 0; // the game's WebPlatform, 0 once it is gone
  const call = (name, args) => {
    if (platform) M.ccall(name, null, ["number"].concat(args.map(() => "number")), [platform].concat(args));
  };

  function init(module, self) {
    M = module;
    platform = self;
    M.trelvaskLog = (text) => M.ccall("trelvask_web_log", null, ["string"], [String(text)]);
    // The phone's Back button walks the history: keep one entry of ours on top and count each
    // time it is taken as a Back key.
    M.trelvaskLeaving = false;
    history.pushState({ trelvask: "back" }, "");
    window.addEventListener("popstate", () => {
      if (M.trelvaskLeaving) return;
      history.pushState({ trelvask: "back" }, "");
      call("trelvask_web_back", []);
    });
    window.addEventListener("pagehide", (e) => call("trelvask_web_page_left", [e.persisted ? 1 : 0]));
    window.addEventListener("pageshow", (e) => { if (e.persisted) call("trelvask_web_page_back", []); });
    // The exit dialog's "yes": leave the page (close an installed app's window, else go back
    // past our own history entries, else a blank page).
    M.trelvaskLeave = () => {
      M.trelvaskLeaving = true;
      call("trelvask_web_page_left", [0]);
      try { window.close(); } catch (e) {}
      history.go(-2);
      setTimeout(() => location.replace("about:blank"), 300);
    };
    // A new pixel ratio with the same CSS size (another screen, a zoom) fires no resize.
    const watchRatio = () => {
      const q = window.matchMedia("(resolution: " + window.devicePixelRatio + "dppx)");
      q.addEventListener("change", () => { call("trelvask_web_resized", []); watchRatio(); }, { once: true });
    };
    watchRatio();
    M.trelvaskFrames = 0;
    M.trelvaskSteps = 0;
    M.trelvaskGameFrame = 0;
  }

  // The bridge's call of one app-side method (Module.appSide, the page's stand-in for the Java
  // side): code 0 with its answer (NaN when it is no number), 1 no such method, 2 it threw (its
  // message in error), 3 no app side at all.
  window.trelvaskBridge = {
    call(module, name) {
      const side = module.appSide;
      if (!side) return { code: 3, answer: NaN, error: null };
      const fn = side[name];
      if (typeof fn !== "function") return { code: 1, answer: NaN, error: null };
      try {
        const result = fn.call(side);
        return { code: 0, answer: typeof result === "number" ? result : NaN, error: null };
      } catch (e) {
        return { code: 2, answer: NaN, error: String(e && e.message ? e.message : e) };
      }
    },
  };

  window.trelvaskPlatform = {
    init,
    detach() { platform = 0; },
    // For tests and measurements: the classified frame, the drawing buffer and its budget.
    frameSized(width, height, bufferWidth, bufferHeight, budgetWidth, budgetHeight) {
      M.trelvaskFrame = [width, height];
      M.trelvaskBuffer = [bufferWidth, bufferHeight];
      M.trelvaskBufferBudget = [budgetWidth, budgetHeight];
    },
    // For tests: the last pointer events handed to the game, as {source, phase, id}.
    touched(source, phase, id) {
      const list = M.trelvaskTouches || (M.trelvaskTouches = []);
      list.push({ source: ["touch", "mouse", "key"][source], phase: ["began", "moved", "ended", "cancelled"][phase], id });
      if (list.length > 64) list.shift();
    },
    // When a drawn frame counts for the buffer's steps; a test sets Module.trelvaskDrawClock to
    // play a slow or a fast device.
    drawClock(seconds) { return M.trelvaskDrawClock ? Number(M.trelvaskDrawClock(seconds)) : seconds; },
    // What the tests wait on: engine steps run, and the game's frame number.
    frameStepped(steps, gameFrame) {
      M.trelvaskSteps += steps;
      M.trelvaskGameFrame = gameFrame;
    },
    // The page measures the insets (Module.trelvaskSafeArea, in CSS pixels); none without it.
    safeArea() {
      const s = M.trelvaskSafeArea ? M.trelvaskSafeArea() : null;
      const v = s ? [s.left, s.top, s.right, s.bottom] : [0, 0, 0, 0];
      return v.map((x) => Number(x) || 0);
    },
    showPortrait(on) { document.body.classList.toggle("portrait", !!on); },
    confirm(text) { return window.confirm(text); },
    blit(data, width, height) {
      const ctx = M.trelvaskContext2d || (M.trelvaskContext2d = M.canvas.getContext("2d"));
      ctx.putImageData(new ImageData(data, width, height), 0, 0);
    },
    setTitle(title) { document.title = title; },
    // True for the first frame shown: the caller then names its renderer (firstFrame).
    presented() { return M.trelvaskFrames++ === 0; },
    canvasWaiting() { M.canvas.classList.add("waiting"); },
    firstFrame(renderer) {
      M.canvas.classList.remove("waiting");
      M.trelvaskRenderer = renderer;
      M.trelvaskFirstFrame = performance.now();
      if (M.onFirstFrame) M.onFirstFrame();
    },
    // After a restore the context's extensions are new objects: the GL layer looks them up again.
    glRestored(gl, context) {
      const c = gl.contexts[context];
      if (c) {
        c.initExtensionsDone = false;
        gl.initExtensions(c);
      }
    },
    // A canvas that had WebGL gives no 2D context: the software renderer draws on a fresh one.
    freshCanvas(renderer) {
      const old = M.canvas;
      const canvas = old.cloneNode(false);
      old.parentNode.replaceChild(canvas, old);
      M.canvas = canvas;
      M.trelvaskContext2d = null;
      M.trelvaskRenderer = renderer;
    },
  };
})();
