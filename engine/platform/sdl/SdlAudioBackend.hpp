// Plays the game's music and sound effects through SDL_mixer.
#pragma once

#include "audio/AudioBackend.hpp"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace eng {

/// Look-ahead peak limiter on interleaved float frames: the output never goes past `kCeiling`. Before
/// a peak the gain falls in a straight line over the look-ahead, after it the gain recovers over about
/// 80 ms, so a loud moment is turned down instead of clipped. Anything below the ceiling passes
/// unchanged, delayed by the look-ahead.
///
///     PeakLimiter lim(2, 44100);
///     lim.process(samples, frames); // in place
class PeakLimiter {
public:
    static constexpr float kCeiling = 0.891f; // -1 dBFS
    static constexpr int kLookAhead = 64;     // frames: 1.5 ms at 44.1 kHz

    PeakLimiter(int channels, int rate);
    void process(float* samples, int frames);

    /// Highest level that came in and went out, and the frames the gain was below 1 for.
    [[nodiscard]] float peakIn() const { return m_peakIn; }
    [[nodiscard]] float peakOut() const { return m_peakOut; }
    [[nodiscard]] std::uint64_t limitedFrames() const { return m_limited; }

private:
    int m_channels;
    float m_release;            // share of the way back to 1 per frame
    std::vector<float> m_delay; // kLookAhead + 1 frames, a ring
    std::vector<float> m_need;  // the gain each frame in the ring needs
    int m_head = 0;             // oldest frame of the ring
    int m_needy = 0;            // frames in the ring that need a gain below 1
    float m_cut = 0.0f;         // 1 - the gain of the last frame
    float m_peakIn = 0.0f;
    float m_peakOut = 0.0f;
    std::uint64_t m_limited = 0;
};

/// Opens the audio device on create(); null when there is none (the game then stays on the silent
/// recording backend). Music volume 0..1 maps onto the mixer's 0..128; each effect gets a channel
/// of its own whose volume is the effects volume times the effect's gain, kept up to date when the
/// effects volume changes. Each sound file is read once: a missing or unreadable file writes one
/// log line ("SdlAudio: cannot load <path>: <reason>") and is never tried again.
///
/// The mixer mixes in 32-bit float, so a sum of loud sounds keeps its shape past full scale instead
/// of being cut off, and a `PeakLimiter` on the mixer's output (Mix_SetPostMix) brings it back under
/// full scale before the device gets it.
class SdlAudioBackend : public AudioBackend {
public:
    static constexpr int kChannels = 16;

    /// What the mixer's output has seen so far (read from any thread).
    struct MixStats {
        std::uint64_t frames = 0;        ///< frames handed to the device
        float peakIn = 0.0f;             ///< highest level of the mix before the limiter (1 = full scale)
        float peakOut = 0.0f;            ///< ... and after it
        std::uint64_t limitedFrames = 0; ///< frames the limiter turned down
        bool limiting = false;           ///< false when the device could only be opened without float mixing
    };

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

    [[nodiscard]] MixStats mixStats() const;

private:
    SdlAudioBackend() = default;
    [[nodiscard]] Mix_Chunk* chunk(const std::string& path);
    /// The mixer's output, on the audio thread.
    static void postMix(void* self, unsigned char* stream, int bytes);

    // Audio thread only, once the device runs.
    std::optional<PeakLimiter> m_limiter; // none: no float mixing, nothing to limit
    int m_outChannels = 2;
    // Written by the audio thread, read by any.
    std::atomic<std::uint64_t> m_frames{0};
    std::atomic<std::uint64_t> m_limitedFrames{0};
    std::atomic<float> m_peakIn{0.0f};
    std::atomic<float> m_peakOut{0.0f};

    Mix_Music* m_music = nullptr;
    std::string m_musicPath;
    std::unordered_map<std::string, Mix_Chunk*> m_chunks; // null: could not be read
    std::vector<float> m_gain;                            // per channel
    float m_effectsVolume = 1.0f;
    unsigned m_plays = 0;
    bool m_ownsAudioSubsystem = false;
};

} // namespace eng
