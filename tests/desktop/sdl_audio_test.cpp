// SDL_mixer backend on the dummy audio driver: volumes, channels, pan, missing sounds, music state,
// and the limiter on its output.
#include "platform/sdl/SdlAudioBackend.hpp"

#include "audio/AudioEngine.hpp"
#include "core/Log.hpp"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string kAssets = std::string(TRELVASK_SOURCE_DIR) + "/assets/";

class SdlAudio : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "dummy", 0); // no sound card needed, the mixer still mixes
        m_audio.reset(eng::SdlAudioBackend::create());
        if (!m_audio) {
            GTEST_SKIP() << "no audio driver, not even the dummy one";
        }
    }
    void TearDown() override { m_audio.reset(); }
    std::unique_ptr<eng::SdlAudioBackend> m_audio;
};

TEST(SdlAudioLevels, VolumeMapsOntoTheMixerRange) {
    const struct {
        float volume;
        int mixer;
    } table[] = {{0, 0}, {0.3f, 38}, {0.5f, 64}, {1, 128}, {1.5f, 128}, {-1, 0}, {NAN, 0}};
    for (const auto& row : table) {
        EXPECT_EQ(eng::SdlAudioBackend::mixerVolume(row.volume), row.mixer) << row.volume;
    }
}

TEST(SdlAudioLevels, PanMovesTheSoundBetweenLeftAndRight) {
    const struct {
        float pan;
        int left, right;
    } table[] = {{0, 255, 255},     {-1, 255, 0}, {1, 0, 255},    {0.5f, 128, 255},
                 {-0.5f, 255, 128}, {3, 0, 255},  {NAN, 255, 255}};
    for (const auto& row : table) {
        int l = -1;
        int r = -1;
        eng::SdlAudioBackend::panLevels(row.pan, l, r);
        EXPECT_EQ(l, row.left) << row.pan;
        EXPECT_EQ(r, row.right) << row.pan;
    }
}

TEST_F(SdlAudio, EffectsPlayOnTheirOwnChannelsAtVolumeTimesGain) {
    m_audio->setEffectsVolume(0.5f);
    const unsigned a = m_audio->playEffect(kAssets + "Tap sound.mp3", false, 1, 0, 1);
    const unsigned b = m_audio->playEffect(kAssets + "spa_glitter.mp3", false, 1, 0, 0.5f);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    const int ca = eng::SdlAudioBackend::channelOf(a);
    const int cb = eng::SdlAudioBackend::channelOf(b);
    EXPECT_NE(ca, cb);
    EXPECT_EQ(Mix_Playing(ca), 1);
    EXPECT_EQ(Mix_Playing(cb), 1);
    EXPECT_EQ(Mix_Volume(ca, -1), 64);
    EXPECT_EQ(Mix_Volume(cb, -1), 32);
    // The effects volume reaches the effects already playing, and the ones after.
    m_audio->setEffectsVolume(1.0f);
    EXPECT_EQ(Mix_Volume(ca, -1), 128);
    EXPECT_EQ(Mix_Volume(cb, -1), 64);
    m_audio->setEffectsVolume(0.0f);
    const unsigned c = m_audio->playEffect(kAssets + "Tap sound.mp3", false, 1, 0, 1);
    EXPECT_EQ(Mix_Volume(eng::SdlAudioBackend::channelOf(c), -1), 0);
    m_audio->stopAllEffects();
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(SdlAudio, AMissingOrUnreadableSoundIsOneLogLineAndNoCrash) {
    eng::log::Capture log;
    const std::string missing = kAssets + "no such sound.mp3";
    const std::string notSound = kAssets + "MANIFEST.txt";
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m_audio->playEffect(missing, false, 1, 0, 1), 0u);
        EXPECT_EQ(m_audio->playEffect(notSound, false, 1, 0, 1), 0u);
    }
    EXPECT_EQ(log.countContaining("SdlAudio: cannot load " + missing), 1);
    EXPECT_EQ(log.countContaining("SdlAudio: cannot load " + notSound), 1);
    m_audio->playMusic(missing, true);
    EXPECT_EQ(log.countContaining("SdlAudio: cannot load " + missing), 2);
    m_audio->pauseMusic(); // nothing loaded: still fine
    m_audio->resumeMusic();
    EXPECT_EQ(Mix_PlayingMusic(), 0);
}

TEST_F(SdlAudio, MusicLoopsPausesResumesAndTakesItsVolume) {
    m_audio->playMusic(kAssets + "Baby_care.mp3", true);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    m_audio->setMusicVolume(0.3f);
    EXPECT_EQ(Mix_VolumeMusic(-1), 38);
    m_audio->pauseMusic();
    EXPECT_EQ(Mix_PausedMusic(), 1);
    m_audio->resumeMusic();
    EXPECT_EQ(Mix_PausedMusic(), 0);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    m_audio->setMusicVolume(0.0f); // sound off: silent but still running
    EXPECT_EQ(Mix_VolumeMusic(-1), 0);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    m_audio->stopMusic();
    EXPECT_EQ(Mix_PlayingMusic(), 0);
}

// --- the limiter on the mixer's output

struct Signal {
    const char* label;
    float level;     // amplitude of a 441 Hz sine, 1 = full scale
    bool turnedDown; // the limiter has work to do
};

class Limiter : public ::testing::TestWithParam<Signal> {};

TEST_P(Limiter, StaysUnderTheCeilingAndLeavesQuietSoundAlone) {
    const Signal sig = GetParam();
    constexpr int kFrames = 44100;
    std::vector<float> in(2 * kFrames);
    for (int f = 0; f < kFrames; ++f) {
        const float v = sig.level * std::sin(2.0f * 3.14159265f * 441.0f * static_cast<float>(f) / 44100.0f);
        in[2 * f] = v;
        in[2 * f + 1] = -v;
    }
    std::vector<float> out = in;
    eng::PeakLimiter lim(2, 44100);
    for (int at = 0; at < kFrames; at += 1024) { // in the mixer's buffers
        lim.process(out.data() + 2 * at, std::min(1024, kFrames - at));
    }
    const int delay = eng::PeakLimiter::kLookAhead;
    float peak = 0;
    for (int f = 0; f < kFrames; ++f) {
        peak = std::max(peak, std::fabs(out[2 * f]));
        if (!sig.turnedDown && f >= delay) {
            ASSERT_EQ(out[2 * f], in[2 * (f - delay)]) << "frame " << f << ": changed, not only delayed";
            ASSERT_EQ(out[2 * f + 1], in[2 * (f - delay) + 1]);
        }
    }
    EXPECT_LE(peak, eng::PeakLimiter::kCeiling);
    EXPECT_EQ(lim.limitedFrames() > 0, sig.turnedDown);
    if (sig.turnedDown) {
        // Turned down, not cut off: the loud sine keeps its shape at the ceiling's level.
        EXPECT_NEAR(peak, eng::PeakLimiter::kCeiling, 0.01f);
    }
}

const Signal kSignals[] = {
    {"quiet", 0.5f, false},
    {"just_under_the_ceiling", 0.89f, false},
    {"full_scale", 1.0f, true},
    {"four_times_full_scale", 4.0f, true},
};

INSTANTIATE_TEST_SUITE_P(Levels, Limiter, ::testing::ValuesIn(kSignals),
                         [](const auto& info) { return std::string(info.param.label); });

// A burst over a quiet tone: the gain eases down before it and back after it, never in a jump.
TEST(LimiterShape, TheGainEasesDownBeforeABurstAndRecoversAfter) {
    constexpr int kFrames = 60000; // the gain is back within 0.001 dB some 0.75 s after
    std::vector<float> in(kFrames, 0.25f);
    for (int f = 10000; f < 10100; ++f) {
        in[f] = 2.0f; // 100 frames at twice full scale
    }
    std::vector<float> out = in;
    eng::PeakLimiter lim(1, 44100);
    lim.process(out.data(), kFrames);
    const int delay = eng::PeakLimiter::kLookAhead;
    float lastGain = 1.0f;
    float biggestDrop = 0.0f;
    for (int f = delay; f < kFrames; ++f) {
        const float gain = out[f] / in[f - delay];
        biggestDrop = std::max(biggestDrop, lastGain - gain);
        lastGain = gain;
    }
    const float need = eng::PeakLimiter::kCeiling / 2.0f;
    EXPECT_LE(biggestDrop, (1.0f - need) / eng::PeakLimiter::kLookAhead + 1e-4f) << "a jump in the gain";
    // Output frame f is input frame f - delay; the gain starts to fall once the burst is in sight.
    EXPECT_EQ(out[9999], 0.25f) << "untouched until the look-ahead reaches the burst";
    EXPECT_LT(out[10000], 0.25f);
    EXPECT_NEAR(out[10050 + delay], eng::PeakLimiter::kCeiling, 1e-5f) << "the burst at the ceiling";
    EXPECT_LT(out[10100 + delay + 10], 0.25f) << "still turned down just after";
    EXPECT_EQ(out[kFrames - 1], 0.25f) << "back to unchanged";
    EXPECT_EQ(lim.peakIn(), 2.0f);
    EXPECT_LE(lim.peakOut(), eng::PeakLimiter::kCeiling);
}

TEST(LimiterShape, ABrokenSampleIsSilenceNotNoise) {
    std::vector<float> s = {NAN, INFINITY, -INFINITY, 0.5f};
    eng::PeakLimiter lim(1, 44100);
    std::vector<float> flush(eng::PeakLimiter::kLookAhead, 0.0f);
    lim.process(s.data(), 4);
    lim.process(flush.data(), static_cast<int>(flush.size()));
    for (float v : s) {
        EXPECT_EQ(v, 0.0f);
    }
    EXPECT_EQ(flush[flush.size() - 4], 0.0f);
    EXPECT_EQ(flush[flush.size() - 3], 0.0f);
    EXPECT_EQ(flush[flush.size() - 2], 0.0f);
    EXPECT_EQ(flush[flush.size() - 1], 0.5f);
}

// Four loud words at once on the real mixer: the float mix keeps the sum, the limiter brings it under
// full scale.
TEST_F(SdlAudio, LoudSoundsTogetherAreTurnedDownNotClipped) {
    ASSERT_TRUE(m_audio->mixStats().limiting) << "the mixer should take a float mix";
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(m_audio->playEffect(kAssets + "good.mp3", false, 1, 0, 1), 0u);
    }
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (m_audio->mixStats().limitedFrames == 0 && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const eng::SdlAudioBackend::MixStats m = m_audio->mixStats();
    EXPECT_GT(m.peakIn, 1.0f) << "the sum past full scale, kept whole";
    EXPECT_LE(m.peakOut, eng::PeakLimiter::kCeiling);
    EXPECT_GT(m.limitedFrames, 0u);
}

// Through the game's audio facade: file names resolve to the asset folder and the facade's
// state carries over to the mixer.
TEST_F(SdlAudio, TheAudioFacadePlaysThroughIt) {
    eng::AudioEngine& engine = eng::AudioEngine::instance();
    engine.reset();
    engine.playBackgroundMusic("Baby_care.mp3", true);
    engine.setBackgroundMusicVolume(0.3f);
    engine.setBackend(m_audio.get());
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_EQ(Mix_VolumeMusic(-1), 38);
    const unsigned id = engine.playEffect("Tap sound.mp3");
    EXPECT_NE(id, 0u);
    engine.pauseBackgroundMusic();
    EXPECT_EQ(Mix_PausedMusic(), 1);
    engine.setBackend(nullptr);
    engine.reset();
}

} // namespace
