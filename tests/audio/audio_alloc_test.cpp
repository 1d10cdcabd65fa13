// Effects and volume calls allocate nothing in steady state while no trace listens.
#include "audio/AudioEngine.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define TRELVASK_COUNT_ALLOCS 0
#else
#define TRELVASK_COUNT_ALLOCS 1
#endif

#if TRELVASK_COUNT_ALLOCS
namespace {
std::atomic<long> g_allocs{0};
}
// Not inlined, so a tool that replaces new and delete (valgrind) sees matching pairs.
__attribute__((noinline)) void* operator new(std::size_t n) {
    ++g_allocs;
    if (void* p = std::malloc(n ? n : 1)) {
        return p;
    }
    throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p) noexcept {
    std::free(p);
}
// Through the unsized one: valgrind replaces that but not this in the program itself.
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept {
    ::operator delete(p);
}

namespace {
/// False where something else serves operator new (valgrind): counting would then prove nothing.
bool countingWorks() {
    const long before = g_allocs.load();
    auto* probe = new std::string(100, 'x');
    const bool seen = g_allocs.load() > before;
    delete probe;
    return seen;
}
} // namespace
#endif

namespace {

/// Plays nothing and keeps nothing, so only the facade's own allocations count.
class SilentBackend : public eng::AudioBackend {
public:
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
    if (!countingWorks()) {
        GTEST_SKIP() << "operator new is served elsewhere here";
    }
    eng::AudioEngine audio;
    SilentBackend silent;
    audio.setBackend(&silent);
    const std::string glitter = "spa_glitter.mp3";
    const std::string tap = "Tap sound.mp3";
    audio.playEffect(glitter); // warms the path buffer
    const long before = g_allocs.load();
    for (int i = 0; i < 100; ++i) {
        audio.stopAllEffects();
        audio.playEffect(glitter);
        audio.playEffect(tap);
        audio.setEffectsVolume(i % 2 ? 1.0f : 0.0f);
        audio.setBackgroundMusicVolume(0.3f);
        audio.pauseBackgroundMusic();
        audio.resumeBackgroundMusic();
    }
    EXPECT_EQ(g_allocs.load() - before, 0);
#endif
}

} // namespace
