// The game's one audio facade: background music and sound effects, with state rules, volumes and tracing.
#pragma once

#include "audio/AudioBackend.hpp"
#include "audio/RecordingAudioBackend.hpp"

#include <string>

namespace eng {

/// Keeps the music state itself, so the rules hold whatever backend plays the sound:
/// pause without playing music does nothing, resume only resumes paused music, volumes clamp
/// to [0,1] (NaN reads as 0). Every call is traced with the plain file name; the backend gets
/// the name resolved against the asset folder.
class AudioEngine {
public:
    enum class MusicState { Stopped, Playing, Paused };

    AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    [[nodiscard]] static AudioEngine& instance();

    /// Not owning; null goes back to the internal recording backend. The new backend is told the
    /// volumes and the current music (started, and paused if it was); the old one is not called.
    void setBackend(AudioBackend* backend);
    [[nodiscard]] AudioBackend& backend() const { return *m_backend; }
    /// The internal backend used while no other is set (tests and headless runs read it).
    [[nodiscard]] RecordingAudioBackend& recordingBackend() { return m_recording; }

    void playBackgroundMusic(const std::string& file, bool loop);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void stopBackgroundMusic();
    void setBackgroundMusicVolume(float volume);
    [[nodiscard]] float backgroundMusicVolume() const { return m_musicVolume; }
    /// Playing and not paused.
    [[nodiscard]] bool isBackgroundMusicPlaying() const { return m_musicState == MusicState::Playing; }
    [[nodiscard]] MusicState backgroundMusicState() const { return m_musicState; }
    /// The plain name of the music last started (kept while paused or stopped).
    [[nodiscard]] const std::string& backgroundMusicFile() const { return m_musicFile; }

    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f);
    void setEffectsVolume(float volume);
    [[nodiscard]] float effectsVolume() const { return m_effectsVolume; }
    void stopAllEffects();

    /// Tests: music stopped, volumes 1, internal backend again and emptied.
    void reset();

    /// [0,1], NaN -> 0.
    [[nodiscard]] static float clampVolume(float v);

private:
    /// Asset path of `file` in a reused buffer, so steady-state calls do not allocate.
    const std::string& resolve(const std::string& file);

    RecordingAudioBackend m_recording;
    AudioBackend* m_backend = &m_recording;
    MusicState m_musicState = MusicState::Stopped;
    std::string m_musicFile;
    std::string m_path;
    bool m_musicLoop = false;
    float m_musicVolume = 1.0f;
    float m_effectsVolume = 1.0f;
};

} // namespace eng
