// How long the software renderer takes to draw whole game frames (the desktop needs 60 a second).
#include "Globals.hpp"

#include "bridge/Jni.hpp"
#include "core/Device.hpp"
#include "platform/headless/HeadlessRuntime.hpp"
#include "render/SoftwareRenderer.hpp"
#include "scene/Application.hpp"
#include "storage/SettingsStore.hpp"

#include <benchmark/benchmark.h>
#include <jni.h>

#include <cstdlib>
#include <memory>

namespace {

// One launched game at the given frame, advanced `seconds` (2: loading screen, 12: main screen).
void drawFrames(benchmark::State& state, eng::Size frame, double seconds) {
    // A writable array, since mkdtemp puts the chosen name over the six X's in place.
    char dir[] = "/tmp/trelvask-bench-XXXXXX";
    if (!::mkdtemp(dir)) {
        state.SkipWithError("no temp folder");
        return;
    }
    // The benchmark library may call this function several times in one process while it settles
    // the iteration count, so each call starts from cleared state and its own folder.
    resetSharedGlobals();
    eng::SettingsStore::setDataDir(dir);
    eng::SettingsStore::instance().reset();
    eng::Device::setLanguageOverride("en");
    {
        // The runtime and renderer live in this inner scope so both are destroyed before
        // JNI_OnUnload and the folder's removal.
        eng::HeadlessRuntime rt(frame);
        JNI_OnLoad(eng::jni::javaVM(), nullptr);
        rt.launch(*eng::Application::instance());
        rt.runSeconds(seconds);
        eng::SoftwareRenderer r;
        // Only this loop is timed; launching and advancing the game stay outside the measurement.
        for (auto _ : state) {
            rt.loop().drawFrame(r);
            benchmark::DoNotOptimize(r.pixels().data());
        }
    }
    JNI_OnUnload(eng::jni::javaVM(), nullptr);
    std::system((std::string("rm -rf ") + dir).c_str());
}

void BM_Loading1024(benchmark::State& s) {
    drawFrames(s, {1024, 768}, 2);
}
void BM_Loading2400x1080(benchmark::State& s) {
    // 2,592,000 pixels against 786,432 at 1024 x 768, about 3.3 times as many.
    drawFrames(s, {2400, 1080}, 2);
}
void BM_Main1024(benchmark::State& s) {
    drawFrames(s, {1024, 768}, 12);
}
void BM_Main1280x1024(benchmark::State& s) {
    drawFrames(s, {1280, 1024}, 12);
}
// Milliseconds compare directly with the 1000 / 60 = 16.7 ms available per frame.
BENCHMARK(BM_Loading1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Loading2400x1080)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Main1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Main1280x1024)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
