// The recording audio backend.
#include "audio/RecordingAudioBackend.hpp"

#include <utility>

namespace eng {

// Each request updates the playback state first and then goes through this helper, which appends a
// call to the history unless history is off. State, effect ids and the stop count therefore stay
// current without history, while the call and effect lists stop growing. A null path leaves the
// recorded one empty.
void RecordingAudioBackend::add(Op op, const std::string* path, bool loop, float volume) {
    if (m_keepHistory) {
        Call c;
        c.op = op;
        if (path) {
            c.path = *path;
        }
        c.loop = loop;
        c.volume = volume;
        m_calls.push_back(std::move(c));
    }
}

void RecordingAudioBackend::playMusic(const std::string& path, bool loop) {
    m_musicPath = path;
    m_musicLoop = loop;
    m_musicState = MusicState::Playing;
    add(Op::PlayMusic, &path, loop);
}

void RecordingAudioBackend::pauseMusic() {
    // Only playing music can pause, so pausing after a stop leaves it stopped; the request is
    // recorded either way.
    if (m_musicState == MusicState::Playing) {
        m_musicState = MusicState::Paused;
    }
    add(Op::PauseMusic);
}

void RecordingAudioBackend::resumeMusic() {
    if (m_musicState == MusicState::Paused) {
        m_musicState = MusicState::Playing;
    }
    add(Op::ResumeMusic);
}

void RecordingAudioBackend::stopMusic() {
    m_musicState = MusicState::Stopped;
    add(Op::StopMusic);
}

void RecordingAudioBackend::setMusicVolume(float volume) {
    m_musicVolume = volume;
    add(Op::MusicVolume, nullptr, false, volume);
}

unsigned RecordingAudioBackend::playEffect(const std::string& path, bool loop, float pitch, float pan,
                                           float gain) {
    // Ids advance even with history off, so they stay distinct until the counter wraps or clear()
    // restarts it at 1.
    const unsigned id = m_nextEffectId++;
    if (m_keepHistory) {
        m_effects.push_back(Effect{id, path, loop, pitch, pan, gain, false});
        m_calls.push_back(Call{Op::PlayEffect, path, loop, 0, pitch, pan, gain});
    }
    return id;
}

void RecordingAudioBackend::setEffectsVolume(float volume) {
    m_effectsVolume = volume;
    add(Op::EffectsVolume, nullptr, false, volume);
}

void RecordingAudioBackend::stopAllEffects() {
    ++m_stopAllCount;
    for (auto& e : m_effects) {
        e.stopped = true;
    }
    add(Op::StopEffects);
}

void RecordingAudioBackend::clear() {
    // Read before the assignment below, which resets the flag to true along with everything else.
    const bool keep = m_keepHistory;
    *this = RecordingAudioBackend();
    m_keepHistory = keep;
}

} // namespace eng
