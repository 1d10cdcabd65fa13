// SDL_mixer backend on the dummy audio driver: volumes, channels, pan, missing sounds, music state.
#include "platform/sdl/SdlAudioBackend.hpp"

#include "audio/AudioEngine.hpp"
#include "core/Log.hpp"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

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
