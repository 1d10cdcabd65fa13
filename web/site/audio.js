// The browser backend's sound in the page: one Web Audio context, a music gain and an effects
// gain, each file decoded once. The game's WebAudioBackend calls these through short shims; the
// state lives on Module.trelvaskAudio so the page and the tests can see it.
"use strict";
(function () {
  let M = null;
  let readFile = null; // the game's file system: a path's bytes, or null

  function init(module, read) {
    M = module;
    readFile = read;
    if (M.trelvaskAudio) return;
    const a = {
      context: null, buffers: {}, music: null, effects: new Set(), generation: 0, decodeFailures: 0,
      // The calls asked before the context is made, run in order once it is.
      pending: [],
    };
    // The page and the tests load a file as the game does.
    a.load = (path, then) => load(a, path, then);
    M.trelvaskAudio = a;
    // The context is made at the first touch (or key): before it a phone's browser would keep it
    // suspended and play nothing, and making it blocks the page for tens of milliseconds (longer
    // than a frame on a slow phone), which the start cannot afford.
    const wake = () => {
      make();
      if (a.context && a.context.state !== "running") a.context.resume().catch(() => {});
    };
    for (const type of ["pointerdown", "pointerup", "touchstart", "touchend", "mousedown", "keydown"]) {
      window.addEventListener(type, wake, { capture: true, passive: true });
    }
  }

  // At the first touch; never inside the game's start.
  function make() {
    const a = M && M.trelvaskAudio;
    if (!a || !a.pending) return;
    const waiting = a.pending;
    a.pending = null;
    const Ctx = window.AudioContext || window.webkitAudioContext;
    if (!Ctx) {
      M.trelvaskLog("audio: this browser has no Web Audio: playing silently");
      return;
    }
    a.context = new Ctx();
    a.musicGain = a.context.createGain();
    a.musicGain.connect(a.context.destination);
    a.effectsGain = a.context.createGain();
    a.effectsGain.connect(a.context.destination);
    waiting.forEach((f) => f());
  }

  // Decoded once; a failure is remembered, so it is one log line, not one per request. A file of
  // the pack's rest still on its way is asked for again when the next file lands (the loading
  // screen's music streams right after the first frame).
  function load(a, path, then) {
    let entry = a.buffers[path];
    if (!entry) {
      const bytes = readFile(path);
      if (!bytes && !M.trelvaskPackReady && M.trelvaskWhenArrived) {
        M.trelvaskWhenArrived(() => load(a, path, then));
        return;
      }
      entry = a.buffers[path] = { buffer: null, failed: false, waiting: [] };
      const failed = () => {
        entry.failed = true;
        entry.waiting = [];
        a.decodeFailures++;
        M.trelvaskLog("audio: cannot decode " + path.split("/").pop());
      };
      if (!bytes) {
        failed();
      } else {
        const copy = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
        a.context.decodeAudioData(copy).then((buffer) => {
          entry.buffer = buffer;
          const w = entry.waiting;
          entry.waiting = [];
          w.forEach((f) => f(buffer));
        }, failed);
      }
    }
    if (entry.buffer) then(entry.buffer);
    else if (!entry.failed) entry.waiting.push(then);
  }

  function startMusic(a) {
    const m = a.music;
    if (!m || m.paused || m.source || !m.buffer) return;
    const s = a.context.createBufferSource();
    s.buffer = m.buffer;
    s.loop = m.loop;
    s.connect(a.musicGain);
    const offset = m.offset % m.buffer.duration;
    s.start(0, offset);
    m.source = s;
    m.startedAt = a.context.currentTime - offset;
    s.onended = () => {
      if (m.source === s && !m.loop) {
        m.source = null;
        m.offset = 0;
        m.ended = true;
      }
    };
  }

  function stopMusicSource(a) {
    const m = a.music;
    if (m && m.source) {
      m.offset = a.context.currentTime - m.startedAt;
      m.source.onended = null;
      try { m.source.stop(); } catch (e) {}
      m.source.disconnect();
      m.source = null;
    }
  }

  // Each call's context, or null where there is no sound (no Web Audio, or closed).
  const live = () => (M && M.trelvaskAudio && M.trelvaskAudio.context ? M.trelvaskAudio : null);

  const side = {
    playMusic(path, loop) {
      const a = live();
      if (!a) return;
      stopMusicSource(a);
      const m = a.music = { path, loop, offset: 0, paused: false, source: null, buffer: null };
      load(a, m.path, (buffer) => {
        if (a.music !== m) return;
        m.buffer = buffer;
        startMusic(a);
      });
    },
    pauseMusic() {
      const a = live();
      if (!a || !a.music) return;
      stopMusicSource(a);
      a.music.paused = true;
    },
    resumeMusic() {
      const a = live();
      if (!a || !a.music) return;
      a.music.paused = false;
      startMusic(a);
    },
    stopMusic() {
      const a = live();
      if (!a) return;
      stopMusicSource(a);
      a.music = null;
    },
    musicVolume(volume) {
      const a = live();
      if (a) a.musicGain.gain.value = volume;
    },
    playEffect(path, loop, pitch, pan, gain) {
      const a = live();
      if (!a) return;
      const generation = a.generation;
      const asked = a.context.currentTime;
      load(a, path, (buffer) => {
        // Stopped meanwhile, or so late that it would sound out of place.
        if (a.generation !== generation || a.context.currentTime - asked > 1.0) return;
        const s = a.context.createBufferSource();
        s.buffer = buffer;
        s.loop = loop;
        s.playbackRate.value = pitch;
        const g = a.context.createGain();
        g.gain.value = gain;
        let out = g;
        if (a.context.createStereoPanner) {
          const p = a.context.createStereoPanner();
          p.pan.value = pan;
          g.connect(p);
          out = p;
        }
        out.connect(a.effectsGain);
        s.connect(g);
        a.effects.add(s);
        s.onended = () => {
          a.effects.delete(s);
          out.disconnect();
        };
        s.start();
      });
    },
    effectsVolume(volume) {
      const a = live();
      if (a) a.effectsGain.gain.value = volume;
    },
    stopEffects() {
      const a = live();
      if (!a) return;
      a.generation++;
      a.effects.forEach((s) => { try { s.stop(); } catch (e) {} });
      a.effects.clear();
    },
  };
  // Before the context is made a call waits for it (the music asked for at the launch starts at
  // the first touch, where a phone would have started it); an effect does not: the taps of a
  // minute would all sound at once.
  const later = (f, name) => (...args) => {
    const a = M && M.trelvaskAudio;
    if (a && a.pending) {
      if (name !== "playEffect") a.pending.push(() => f(...args));
    } else {
      f(...args);
    }
  };
  window.trelvaskAudioSide = { init };
  for (const name of Object.keys(side)) window.trelvaskAudioSide[name] = later(side[name], name);
  window.trelvaskAudioSide.close = () => {
    const a = M && M.trelvaskAudio;
    if (!a) return;
    if (a.context) a.context.close();
    M.trelvaskAudio = null;
  };
})();
