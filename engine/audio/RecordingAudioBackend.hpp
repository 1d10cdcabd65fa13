// An audio backend that plays nothing and remembers every call and the state they leave (tests, headless
// runs).
#pragma once

#include "audio/AudioBackend.hpp"

#include <string>
#include <vector>

namespace eng {

class RecordingAudioBackend : public AudioBackend {
public:
    enum class MusicState { Stopped, Playing, Paused };
    enum class Op {
        PlayMusic,
        PauseMusic,
        ResumeMusic,
        StopMusic,
        MusicVolume,
        PlayEffect,
        EffectsVolume,
        StopEffects
    };

    /// One call as received. Fields not used by `op` keep their defaults.
    struct Call {
        Op op = Op::PlayMusic;
        std::string path;
        bool loop = false;
        float volume = 0;
        float pitch = 1;
        float pan = 0;
        float gain = 1;
    };

    struct Effect {
        unsigned id = 0;
        std::string path;
        bool loop = false;
        float pitch = 1;
        float pan = 0;
        float gain = 1;
        bool stopped = false; ///< set by stopAllEffects
    };

    void playMusic(const std::string& path, bool loop) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void stopMusic() override;
    void setMusicVolume(float volume) override;
    unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
    void setEffectsVolume(float volume) override;
    void stopAllEffects() override;

    [[nodiscard]] const std::vector<Call>& calls() const { return m_calls; }
    [[nodiscard]] const std::vector<Effect>& effects() const { return m_effects; }
    [[nodiscard]] const std::string& musicPath() const { return m_musicPath; }
    [[nodiscard]] MusicState musicState() const { return m_musicState; }
    [[nodiscard]] bool musicLoops() const { return m_musicLoop; }
    [[nodiscard]] float musicVolume() const { return m_musicVolume; }
    [[nodiscard]] float effectsVolume() const { return m_effectsVolume; }
    [[nodiscard]] int stopAllCount() const { return m_stopAllCount; }

    /// Long headless runs may turn the call and effect lists off; the state is still kept.
    void setKeepHistory(bool keep) { m_keepHistory = keep; }
    /// Back to a fresh backend: no calls, music stopped, volumes 1.
    void clear();

private:
    void add(Op op, const std::string* path = nullptr, bool loop = false, float volume = 0);

    std::vector<Call> m_calls;
    std::vector<Effect> m_effects;
    std::string m_musicPath;
    MusicState m_musicState = MusicState::Stopped;
    bool m_musicLoop = false;
    float m_musicVolume = 1.0f;
    float m_effectsVolume = 1.0f;
    int m_stopAllCount = 0;
    unsigned m_nextEffectId = 1;
    bool m_keepHistory = true;
};

} // namespace eng
