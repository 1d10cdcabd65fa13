// What a flush costs the game thread: written at once (two fsyncs under the folder's lock), and
// handed to the background writer as the desktop does it.
#include "storage/SettingsStore.hpp"
#include "support/TempFolder.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

void flushes(benchmark::State& state, bool background) {
    test_support::TempFolder dir("trelvask-store-bench");
    eng::SettingsStore::setDataDir(dir.path());
    eng::SettingsStore store;
    store.setInteger("temp", 1); // a first run's file
    store.setInteger("level_open", 1);
    store.flush();
    store.setBackgroundWrites(background);
    std::vector<double> ms;
    int n = 0;
    for (auto _ : state) {
        store.setInteger("set_language", 1 + n++ % 11);
        const auto t0 = std::chrono::steady_clock::now();
        store.flush();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        ms.push_back(s * 1000.0);
        if (background) {
            // One flush a frame at most in play: let the writer catch up outside the timed part.
            state.PauseTiming();
            store.waitForWrites();
            state.ResumeTiming();
        }
    }
    store.setBackgroundWrites(false);
    eng::SettingsStore::setDataDir("");
    std::sort(ms.begin(), ms.end());
    if (!ms.empty()) {
        state.counters["median_ms"] = ms[ms.size() / 2];
        state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
        state.counters["worst_ms"] = ms.back();
    }
}

void BM_Flush_now(benchmark::State& state) {
    flushes(state, false);
}
void BM_Flush_background(benchmark::State& state) {
    flushes(state, true);
}

BENCHMARK(BM_Flush_now)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(400);
BENCHMARK(BM_Flush_background)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(400);

} // namespace

BENCHMARK_MAIN();
