// Web Audio through the page: one context, a music gain and an effects gain, buffers decoded once.
#include "platform/web/WebAudioBackend.hpp"

#include <emscripten.h>

// The JavaScript half lives on Module.trelvaskAudio so the page and the tests can see its state.
// clang-format off
EM_JS(void, web_audio_init, (), {
    if (Module.trelvaskAudio) return;
    var Ctx = window.AudioContext || window.webkitAudioContext;
    var a = {
        context: Ctx ? new Ctx() : null, buffers: {}, music: null, effects: new Set(), generation: 0,
        decodeFailures: 0
    };
    Module.trelvaskAudio = a;
    if (!a.context) {
        Module.trelvaskLog("audio: this browser has no Web Audio: playing silently");
        return;
    }
    a.musicGain = a.context.createGain();
    a.musicGain.connect(a.context.destination);
    a.effectsGain = a.context.createGain();
    a.effectsGain.connect(a.context.destination);
    // Browsers start a context suspended until the player does something.
    var wake = function() {
        if (a.context.state !== "running") a.context.resume().catch(function() {});
    };
    ["pointerdown", "pointerup", "touchstart", "touchend", "mousedown", "keydown"].forEach(function(type) {
        window.addEventListener(type, wake, { capture: true, passive: true });
    });
    // Decoded once; a failure is remembered, so it is one log line, not one per request.
    // A file of the pack's rest still on its way is asked for again when the next file lands (the
    // loading screen's music streams right after the first frame).
    a.load = function(path, then) {
        var entry = a.buffers[path];
        if (!entry) {
            var bytes;
            try {
                bytes = FS.readFile(path);
            } catch (e) {
                bytes = null;
            }
            if (!bytes && !Module.trelvaskPackReady && Module.trelvaskWhenArrived) {
                Module.trelvaskWhenArrived(function() { a.load(path, then); });
                return;
            }
            entry = a.buffers[path] = { buffer: null, failed: false, waiting: [] };
            var failed = function() {
                entry.failed = true;
                entry.waiting = [];
                a.decodeFailures++;
                Module.trelvaskLog("audio: cannot decode " + path.split("/").pop());
            };
            if (!bytes) {
                failed();
            } else {
                var copy = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
                a.context.decodeAudioData(copy).then(function(buffer) {
                    entry.buffer = buffer;
                    var w = entry.waiting;
                    entry.waiting = [];
                    w.forEach(function(f) { f(buffer); });
                }, failed);
            }
        }
        if (entry.buffer) then(entry.buffer);
        else if (!entry.failed) entry.waiting.push(then);
    };
    a.startMusic = function() {
        var m = a.music;
        if (!m || m.paused || m.source || !m.buffer) return;
        var s = a.context.createBufferSource();
        s.buffer = m.buffer;
        s.loop = m.loop;
        s.connect(a.musicGain);
        var offset = m.offset % m.buffer.duration;
        s.start(0, offset);
        m.source = s;
        m.startedAt = a.context.currentTime - offset;
        s.onended = function() { if (m.source === s && !m.loop) { m.source = null; m.offset = 0; m.ended = true; } };
    };
    a.stopMusicSource = function() {
        var m = a.music;
        if (m && m.source) {
            m.offset = a.context.currentTime - m.startedAt;
            m.source.onended = null;
            try { m.source.stop(); } catch (e) {}
            m.source.disconnect();
            m.source = null;
        }
    };
});

EM_JS(void, web_audio_play_music, (const char* path, int loop), {
    var a = Module.trelvaskAudio;
    if (!a.context) return;
    a.stopMusicSource();
    var m = a.music = { path: UTF8ToString(path), loop: !!loop, offset: 0, paused: false, source: null, buffer: null };
    a.load(m.path, function(buffer) {
        if (a.music !== m) return;
        m.buffer = buffer;
        a.startMusic();
    });
});

EM_JS(void, web_audio_pause_music, (), {
    var a = Module.trelvaskAudio;
    if (!a.context || !a.music) return;
    a.stopMusicSource();
    a.music.paused = true;
});

EM_JS(void, web_audio_resume_music, (), {
    var a = Module.trelvaskAudio;
    if (!a.context || !a.music) return;
    a.music.paused = false;
    a.startMusic();
});

EM_JS(void, web_audio_stop_music, (), {
    var a = Module.trelvaskAudio;
    if (!a.context) return;
    a.stopMusicSource();
    a.music = null;
});

EM_JS(void, web_audio_music_volume, (float volume), {
    var a = Module.trelvaskAudio;
    if (a.context) a.musicGain.gain.value = volume;
});

EM_JS(void, web_audio_play_effect, (const char* path, int loop, float pitch, float pan, float gain), {
    var a = Module.trelvaskAudio;
    if (!a.context) return;
    var generation = a.generation;
    var asked = a.context.currentTime;
    a.load(UTF8ToString(path), function(buffer) {
        // Stopped meanwhile, or so late that it would sound out of place.
        if (a.generation !== generation || a.context.currentTime - asked > 1.0) return;
        var s = a.context.createBufferSource();
        s.buffer = buffer;
        s.loop = !!loop;
        s.playbackRate.value = pitch;
        var g = a.context.createGain();
        g.gain.value = gain;
        var out = g;
        if (a.context.createStereoPanner) {
            var p = a.context.createStereoPanner();
            p.pan.value = pan;
            g.connect(p);
            out = p;
        }
        out.connect(a.effectsGain);
        s.connect(g);
        a.effects.add(s);
        s.onended = function() { a.effects.delete(s); out.disconnect(); };
        s.start();
    });
});

EM_JS(void, web_audio_effects_volume, (float volume), {
    var a = Module.trelvaskAudio;
    if (a.context) a.effectsGain.gain.value = volume;
});

EM_JS(void, web_audio_stop_effects, (), {
    var a = Module.trelvaskAudio;
    if (!a.context) return;
    a.generation++;
    a.effects.forEach(function(s) { try { s.stop(); } catch (e) {} });
    a.effects.clear();
});

EM_JS(void, web_audio_close, (), {
    var a = Module.trelvaskAudio;
    if (!a) return;
    if (a.context) a.context.close();
    Module.trelvaskAudio = null;
});
// clang-format on

namespace eng {

WebAudioBackend::WebAudioBackend() {
    web_audio_init();
}

WebAudioBackend::~WebAudioBackend() {
    web_audio_close();
}

void WebAudioBackend::playMusic(const std::string& path, bool loop) {
    web_audio_play_music(path.c_str(), loop ? 1 : 0);
}

void WebAudioBackend::pauseMusic() {
    web_audio_pause_music();
}

void WebAudioBackend::resumeMusic() {
    web_audio_resume_music();
}

void WebAudioBackend::stopMusic() {
    web_audio_stop_music();
}

void WebAudioBackend::setMusicVolume(float volume) {
    web_audio_music_volume(volume);
}

unsigned WebAudioBackend::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
    web_audio_play_effect(path.c_str(), loop ? 1 : 0, pitch, pan, gain);
    return m_nextId++;
}

void WebAudioBackend::setEffectsVolume(float volume) {
    web_audio_effects_volume(volume);
}

void WebAudioBackend::stopAllEffects() {
    web_audio_stop_effects();
}

} // namespace eng
