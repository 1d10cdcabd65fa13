// The cost of building each screen (create and init), with a cold and with a warm texture cache.
#include "support/GameRun.hpp"

#include "Catalogue.hpp"

#include "core/Ref.hpp"
#include "render/Texture.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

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

void buildScreen(benchmark::State& state, catalogue::SceneBuilder createScene, bool cold) {
    game();
    eng::TextureCache::instance().clear();
    eng::AutoreleasePool::drain();
    if (!cold) {
        createScene(); // fills the cache
        eng::AutoreleasePool::drain();
    }
    double worst = 0;
    for (auto _ : state) {
        if (cold) {
            eng::TextureCache::instance().clear();
        }
        const auto t0 = std::chrono::steady_clock::now();
        eng::Scene* scene = createScene();
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(scene);
        const double s = std::chrono::duration<double>(t1 - t0).count();
        worst = std::max(worst, s * 1e6);
        state.SetIterationTime(s);
        eng::AutoreleasePool::drain(); // the scene was never shown: it goes now
    }
    state.counters["worst_us"] = worst;
}

/// BM_Build_<screen>_cold and _warm for every screen of the catalogue, the levels' play areas too.
void registerBuilds(const char* name, catalogue::SceneBuilder createScene) {
    for (const bool cold : {true, false}) {
        const std::string bm = std::string("BM_Build_") + name + (cold ? "_cold" : "_warm");
        benchmark::RegisterBenchmark(
            bm.c_str(), [createScene, cold](benchmark::State& s) { buildScreen(s, createScene, cold); })
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond)
            ->MinTime(0.2);
    }
}

} // namespace
} // namespace bench

int main(int argc, char** argv) {
    for (const catalogue::ScreenEntry& s : catalogue::screens()) {
        bench::registerBuilds(s.name, s.createScene);
    }
    for (const catalogue::Level& l : catalogue::levels()) {
        bench::registerBuilds(l.name, l.createScene);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
