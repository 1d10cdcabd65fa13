// Plays the game's music and sound effects through SDL_mixer.
#pragma once

#include "audio/AudioBackend.hpp"

#include <string>
#include <unordered_map>
#include <vector>

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace eng {

/// Opens the audio device on create(); null when there is none (the game then stays on the silent
/// recording backend). Music volume 0..1 maps onto the mixer's 0..128; each effect gets a channel
/// of its own whose volume is the effects volume times the effect's gain, kept up to date when the
/// effects volume changes. Each sound file is read once: a missing or unreadable file writes one
/// log line ("SdlAudio: cannot load <path>: <reason>") and is never tried again.
class SdlAudioBackend : public AudioBackend {
public:
    static constexpr int kChannels = 16;

    static SdlAudioBackend* create();
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    void playMusic(const std::string& path, bool loop) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void stopMusic() override;
    void setMusicVolume(float volume) override;
    unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
    void setEffectsVolume(float volume) override;
    void stopAllEffects() override;

    /// 0..1 onto the mixer's 0..128, rounded.
    [[nodiscard]] static int mixerVolume(float volume);
    /// Pan -1 (left) .. 1 (right) onto the mixer's left and right levels (0..255).
    static void panLevels(float pan, int& left, int& right);
    /// The mixer channel an effect id plays on (-1 when the id was never played).
    [[nodiscard]] static int channelOf(unsigned id) {
        return id == 0 ? -1 : static_cast<int>((id - 1) % kChannels);
    }

private:
    SdlAudioBackend() = default;
    [[nodiscard]] Mix_Chunk* chunk(const std::string& path);

    Mix_Music* m_music = nullptr;
    std::string m_musicPath;
    std::unordered_map<std::string, Mix_Chunk*> m_chunks; // null: could not be read
    std::vector<float> m_gain;                            // per channel
    float m_effectsVolume = 1.0f;
    unsigned m_plays = 0;
    bool m_ownsAudioSubsystem = false;
};

} // namespace eng
