// Web Audio through the page: one context, a music gain and an effects gain, buffers decoded once.
#include "platform/web/WebAudioBackend.hpp"

#include <emscripten.h>

// The JavaScript half is web/site/audio.js (its state on Module.trelvaskAudio, for the page and
// the tests); these only carry values across.
// clang-format off
EM_JS(void, web_audio_init, (), {
    trelvaskAudioSide.init(Module, function(path) {
        try { return FS.readFile(path); } catch (e) { return null; }
    });
});

EM_JS(void, web_audio_play_music, (const char* path, int loop), {
    trelvaskAudioSide.playMusic(UTF8ToString(path), !!loop);
});

EM_JS(void, web_audio_pause_music, (), { trelvaskAudioSide.pauseMusic(); });
EM_JS(void, web_audio_resume_music, (), { trelvaskAudioSide.resumeMusic(); });
EM_JS(void, web_audio_stop_music, (), { trelvaskAudioSide.stopMusic(); });
EM_JS(void, web_audio_music_volume, (float volume), { trelvaskAudioSide.musicVolume(volume); });

EM_JS(void, web_audio_play_effect, (const char* path, int loop, float pitch, float pan, float gain), {
    trelvaskAudioSide.playEffect(UTF8ToString(path), !!loop, pitch, pan, gain);
});

EM_JS(void, web_audio_effects_volume, (float volume), { trelvaskAudioSide.effectsVolume(volume); });
EM_JS(void, web_audio_stop_effects, (), { trelvaskAudioSide.stopEffects(); });
EM_JS(void, web_audio_close, (), { trelvaskAudioSide.close(); });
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

// Ids count up from 1 for each request, even one that stays silent, and are not passed to the
// page.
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
