// The cost of building each screen (create and init), with a cold and with a warm texture cache.
#include "support/GameRun.hpp"

#include "BathRoomDecoration.hpp"
#include "HotelRoomCleaning.hpp"
#include "Level_Screen.hpp"
#include "Loading_Screen.hpp"
#include "Main_Screen.hpp"
#include "RoomCleaning.hpp"
#include "RoomDecoration.hpp"

#include "core/Ref.hpp"
#include "render/Texture.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace bench {
namespace {

/// One game launched for the whole program: the director has its view and design resolution.
GameRun& game() {
    // Built by the lambda on the first call only. Later calls, from whichever benchmark, get the
    // same game back, so the launch and its first frame are paid once and never inside a timed
    // section.
    static std::unique_ptr<GameRun> g = [] {
        auto run = std::make_unique<GameRun>();
        run->rt().runFrames(1);
        return run;
    }();
    return *g;
}

// Only `createScene` lies between the two clock readings. Clearing the cache, filling it and
// freeing the scene happen outside them, so they cost run time but do not enter the result.
template <class C> void buildScreen(benchmark::State& state, bool cold) {
    game();
    eng::TextureCache::instance().clear();
    eng::AutoreleasePool::drain();
    if (!cold) {
        // A throwaway build: its scene is released by the drain below, and what it loaded stays
        // for the timed builds.
        C::createScene(); // fills the cache
        eng::AutoreleasePool::drain();
    }
    double worst = 0;
    for (auto _ : state) {
        if (cold) {
            // Repeated before each build, since the build before it has filled the cache again.
            eng::TextureCache::instance().clear();
        }
        const auto t0 = std::chrono::steady_clock::now();
        eng::Scene* scene = C::createScene();
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(scene);
        const double s = std::chrono::duration<double>(t1 - t0).count();
        // Seconds to microseconds: a build of 0.0015 s counts as 1500. The slowest build is kept
        // because the library's own figure is a mean that hides it.
        worst = std::max(worst, s * 1e6);
        // Manual timing takes its time from here, so each pass of the loop has to set it.
        state.SetIterationTime(s);
        eng::AutoreleasePool::drain(); // the scene was never shown: it goes now
    }
    state.counters["worst_us"] = worst;
}

// `C` is pasted into the function names, so it must be a bare class name without a namespace. The
// last line has no semicolon; the one after each use ends it.
#define TRELVASK_BUILD_BENCH(C)                                                                              \
    void BM_Build_##C##_cold(benchmark::State& s) {                                                          \
        buildScreen<C>(s, true);                                                                             \
    }                                                                                                        \
    void BM_Build_##C##_warm(benchmark::State& s) {                                                          \
        buildScreen<C>(s, false);                                                                            \
    }                                                                                                        \
    BENCHMARK(BM_Build_##C##_cold)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(0.2);            \
    BENCHMARK(BM_Build_##C##_warm)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(0.2)

TRELVASK_BUILD_BENCH(Loading_Screen);
TRELVASK_BUILD_BENCH(Main_Screen);
TRELVASK_BUILD_BENCH(Level_Screen);
TRELVASK_BUILD_BENCH(HotelRoomCleaning);
TRELVASK_BUILD_BENCH(RoomCleaning);
TRELVASK_BUILD_BENCH(RoomDecoration);
TRELVASK_BUILD_BENCH(BathRoomDecoration);

} // namespace
} // namespace bench

BENCHMARK_MAIN();
