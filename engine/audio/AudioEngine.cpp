// The audio facade's state rules, tracing and path resolution.
#include "audio/AudioEngine.hpp"

#include "core/Assets.hpp"
#include "core/Trace.hpp"

namespace eng {

// Keeps the music state, file name, loop flag and volumes here and forwards calls to the current
// backend. Music calls move between Stopped, Playing and Paused, and one that doesn't fit the
// state ends after its trace. File names pass through resolve() on their way to the backend, while
// traces and m_musicFile keep the plain name. This stored state is what lets setBackend() bring a
// new backend up to date.
AudioEngine::AudioEngine() {
    m_path.reserve(256);
}

AudioEngine& AudioEngine::instance() {
    static AudioEngine engine;
    return engine;
}

float AudioEngine::clampVolume(float v) {
    if (!(v > 0.0f)) { // NaN fails every comparison
        return 0.0f;
    }
    return v > 1.0f ? 1.0f : v;
}

// The returned reference points at m_path, which the next call overwrites; use it at once or copy
// it.
const std::string& AudioEngine::resolve(const std::string& file) {
    // Same rule as Assets::path(): absolute names are kept, others sit under the asset root.
    if (!file.empty() && file[0] == '/') {
        m_path.assign(file);
    } else {
        const std::string& root = Assets::root();
        m_path.assign(root);
        m_path += '/';
        m_path += file;
    }
    return m_path;
}

void AudioEngine::setBackend(AudioBackend* backend) {
    m_backend = backend ? backend : &m_recording;
    // Volumes go first, so music carried over starts at the right loudness.
    m_backend->setMusicVolume(m_musicVolume);
    m_backend->setEffectsVolume(m_effectsVolume);
    // The music carries over, so the facade's state stays true for the new backend.
    if (m_musicState != MusicState::Stopped) {
        // The backend has no way to start paused, so paused music is started and then paused.
        // Playback begins again from the start, as no position is kept.
        m_backend->playMusic(resolve(m_musicFile), m_musicLoop);
        if (m_musicState == MusicState::Paused) {
            m_backend->pauseMusic();
        }
    }
}

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    trace::musicPlay(file, loop);
    m_musicFile = file;
    m_musicLoop = loop;
    m_musicState = MusicState::Playing;
    m_backend->playMusic(resolve(file), loop);
}

void AudioEngine::pauseBackgroundMusic() {
    // Traced before the state check, so a call that changes nothing still shows in the trace.
    trace::musicOp("pause");
    if (m_musicState != MusicState::Playing) {
        return;
    }
    m_musicState = MusicState::Paused;
    m_backend->pauseMusic();
}

void AudioEngine::resumeBackgroundMusic() {
    trace::musicOp("resume");
    if (m_musicState != MusicState::Paused) {
        return;
    }
    m_musicState = MusicState::Playing;
    m_backend->resumeMusic();
}

void AudioEngine::stopBackgroundMusic() {
    trace::musicOp("stop");
    if (m_musicState == MusicState::Stopped) {
        return;
    }
    // m_musicFile stays set, but a later resume does nothing because the state is no longer
    // Paused.
    m_musicState = MusicState::Stopped;
    m_backend->stopMusic();
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    // Clamped before tracing, so trace, getter and backend all see the same value: 1.5 is reported
    // as 1.
    m_musicVolume = clampVolume(volume);
    trace::musicVolume(m_musicVolume);
    m_backend->setMusicVolume(m_musicVolume);
}

unsigned AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    trace::effect(file);
    return m_backend->playEffect(resolve(file), loop, pitch, pan, gain);
}

void AudioEngine::setEffectsVolume(float volume) {
    m_effectsVolume = clampVolume(volume);
    trace::effectsVolume(m_effectsVolume);
    m_backend->setEffectsVolume(m_effectsVolume);
}

void AudioEngine::stopAllEffects() {
    trace::stopEffects();
    m_backend->stopAllEffects();
}

void AudioEngine::reset() {
    m_recording.clear();
    // A backend set earlier is dropped without a call, so the caller has to silence it.
    m_backend = &m_recording;
    m_musicState = MusicState::Stopped;
    m_musicFile.clear();
    m_musicLoop = false;
    m_musicVolume = 1.0f;
    m_effectsVolume = 1.0f;
}

} // namespace eng
