// Effects and volume calls allocate nothing in steady state while no trace listens.
#include "audio/AudioEngine.hpp"
#include "support/AllocCounter.hpp"

#include <gtest/gtest.h>

#include <string>

#if defined(__SANITIZE_ADDRESS__)
// With the address sanitizer on, the test body is compiled out and the test reports itself as
// skipped.
#define TRELVASK_COUNT_ALLOCS 0
#else
#define TRELVASK_COUNT_ALLOCS 1
#endif

namespace {

/// Plays nothing and keeps nothing, so only the facade's own allocations count.
class SilentBackend : public eng::AudioBackend {
public:
    // The overrides ignore their arguments and store nothing, unlike the recording backend, whose
    // growing call list would itself allocate.
    void playMusic(const std::string&, bool) override {}
    void pauseMusic() override {}
    void resumeMusic() override {}
    void stopMusic() override {}
    void setMusicVolume(float) override {}
    unsigned playEffect(const std::string&, bool, float, float, float) override { return 1; }
    void setEffectsVolume(float) override {}
    void stopAllEffects() override {}
};

TEST(AudioAllocation, SteadyStateCallsAllocateNothing) {
#if !TRELVASK_COUNT_ALLOCS
    GTEST_SKIP() << "allocation counting is off under the address sanitizer";
#else
    // If the counter cannot see allocations, a difference of zero would prove nothing, so the test
    // skips.
    if (!alloc_counter::countingWorks()) {
        GTEST_SKIP() << "operator new is served elsewhere here";
    }
    eng::AudioEngine audio;
    SilentBackend silent;
    audio.setBackend(&silent);
    // Both strings are built before counting starts. The longer name, 15 characters against 13,
    // does the warming.
    const std::string glitter = "spa_glitter.mp3";
    const std::string tap = "Tap sound.mp3";
    audio.playEffect(glitter); // warms the path buffer
    const long before = alloc_counter::allocations();
    // Seven calls a round make 700 in all, with effects volume alternating between 0 and 1. No
    // music is started, so pause and resume run without any.
    for (int i = 0; i < 100; ++i) {
        audio.stopAllEffects();
        audio.playEffect(glitter);
        audio.playEffect(tap);
        audio.setEffectsVolume(i % 2 ? 1.0f : 0.0f);
        audio.setBackgroundMusicVolume(0.3f);
        audio.pauseBackgroundMusic();
        audio.resumeBackgroundMusic();
    }
    EXPECT_EQ(alloc_counter::allocations() - before, 0);
#endif
}

} // namespace
