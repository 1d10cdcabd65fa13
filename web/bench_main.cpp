// The engine's two fixed frame workloads inside the browser, for scripts/bench: the same game,
// frames and effects as bench/frame_bench.cpp's BM_Workload_loading / BM_Workload_heavy,
// headless (no drawing), timed as a whole over the steady frames. Each runs twice and the second
// run counts: the browser first runs wasm through its quick baseline compiler and swaps in the
// optimised code a moment later, which a native build never waits for.
#include "AppDelegate.hpp"
#include "Globals.hpp"
#include "Loading_Screen.hpp"

#include "audio/AudioEngine.hpp"
#include "core/Device.hpp"
#include "core/Random.hpp"
#include "core/Trace.hpp"
#include "particles/ParticleSystem.hpp"
#include "platform/headless/HeadlessRuntime.hpp"
#include "scene/Application.hpp"
#include "scene/Director.hpp"
#include "storage/SettingsStore.hpp"

#include <emscripten.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// As in bench/frame_bench.cpp.
constexpr int kWorkloadFrames = 36000;
constexpr int kEffects = 50;
constexpr int kRetriggerFrames = 120;
constexpr int kSteadyFrom = 600;

/// Mean microseconds of one frame update over the steady frames; negative when the run failed.
double workload(bool heavy) {
    resetSharedGlobals();
    eng::SettingsStore::setDataDir("/tmp/bench-data");
    eng::SettingsStore::instance().reset();
    eng::AudioEngine::instance().reset();
    eng::AudioEngine::instance().recordingBackend().setKeepHistory(false);
    eng::Device::setLanguageOverride("en");
    eng::Random::seed(20240607);
    double mean = -1;
    {
        eng::HeadlessRuntime rt({1024, 768});
        eng::Trace::attach(nullptr);
        new AppDelegate;
        if (!rt.launch(*eng::Application::instance())) {
            return -1;
        }
        rt.runFrames(1);
        auto* ls = rt.screen<Loading_Screen>();
        if (!ls) {
            return -1;
        }
        ls->unschedule(&Loading_Screen::Replace_scene);
        std::vector<eng::ParticleSystem*> fx;
        for (int i = 0; heavy && i < kEffects; ++i) {
            eng::ParticleSystem* p = eng::ParticleSystem::create("/bench/heavy_30.plist");
            if (!p) {
                return -1;
            }
            p->setPosition(100.0f + 80.0f * static_cast<float>(i % 10),
                           150.0f + 120.0f * static_cast<float>(i / 10));
            ls->addChild(p, 100);
            fx.push_back(p);
        }
        double start = 0;
        for (int f = 0; f < kWorkloadFrames; ++f) {
            if (f == kSteadyFrom) {
                start = emscripten_get_now();
            }
            for (int i = 0; i < static_cast<int>(fx.size()); ++i) {
                if ((f + i * kRetriggerFrames / kEffects) % kRetriggerFrames == 0 && f > 0) {
                    fx[static_cast<std::size_t>(i)]->resetSystem();
                }
            }
            eng::Director::instance().mainLoop();
        }
        mean = (emscripten_get_now() - start) * 1000.0 / (kWorkloadFrames - kSteadyFrom);
    }
    delete eng::Application::instance();
    return mean;
}

} // namespace

int main() {
    const double loadingFirst = workload(false);
    const double loading = workload(false);
    const double heavyFirst = workload(true);
    const double heavy = workload(true);
    std::printf("{\"bench\":\"workloads\",\"loading_mean_us\":%.4f,\"heavy_mean_us\":%.4f,"
                "\"loading_first_mean_us\":%.4f,\"heavy_first_mean_us\":%.4f,\"frames\":%d}\n",
                loading, heavy, loadingFirst, heavyFirst, kWorkloadFrames - kSteadyFrom);
    return 0;
}
