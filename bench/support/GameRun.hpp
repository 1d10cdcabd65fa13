// A headless run of the game for the benchmarks: launched as the app starts, no trace attached,
// with frame timing and statistics.
#pragma once

#include "Globals.hpp"
#include "support/TempFolder.hpp"

#include "audio/AudioEngine.hpp"
#include "bridge/Jni.hpp"
#include "core/Device.hpp"
#include "core/Random.hpp"
#include "core/Trace.hpp"
#include "platform/headless/HeadlessRuntime.hpp"
#include "render/Texture.hpp"
#include "scene/Application.hpp"
#include "scene/Director.hpp"
#include "scene/Node.hpp"
#include "scene/Scene.hpp"
#include "storage/SettingsStore.hpp"
#include "support/AllocCounter.hpp"

#include <benchmark/benchmark.h>
#include <jni.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace bench {

/// CPU time of the whole process (every thread) so far.
inline double processCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

/// A memory figure of this process from /proc/self/status in kB: "VmHWM" the most ever resident,
/// "VmRSS" resident now (0 where it cannot be read). Unlike getrusage's maxrss, VmHWM leaves out
/// the memory of whatever process this one was started from.
inline long statusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    const std::size_t n = std::strlen(field);
    for (std::string line; std::getline(status, line);) {
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':') {
            return std::strtol(line.c_str() + n + 1, nullptr, 10);
        }
    }
    return 0;
}

/// Figures of a run of frames, in microseconds.
struct Stats {
    double mean = 0;
    double median = 0;
    double p99 = 0;
    double worst = 0;
    double total_s = 0;
    double allocsPerFrame = 0;
    std::size_t frames = 0;
    std::size_t worstAt = 0; // index of the worst frame in the run
};

/// Times frames one by one; storage is reserved up front so timing allocates nothing.
class FrameClock {
public:
    explicit FrameClock(std::size_t frames) { m_us.reserve(frames); }

    template <class F> void frame(F&& f) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        const auto t1 = std::chrono::steady_clock::now();
        m_us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    /// Allocation counting covers what runs between these two calls.
    void startCounting() {
        m_allocs0 = alloc_counter::allocations();
        m_countFrom = m_us.size();
    }
    void stopCounting() {
        m_allocs = alloc_counter::allocations() - m_allocs0;
        m_counted = m_us.size() - m_countFrom;
    }

    /// Microseconds of each frame, in order.
    [[nodiscard]] const std::vector<double>& times() const { return m_us; }

    [[nodiscard]] Stats stats() const {
        Stats s;
        s.frames = m_us.size();
        if (m_us.empty()) {
            return s;
        }
        s.worstAt = static_cast<std::size_t>(std::max_element(m_us.begin(), m_us.end()) - m_us.begin());
        std::vector<double> v = m_us;
        std::sort(v.begin(), v.end());
        double sum = 0;
        for (double x : v) {
            sum += x;
        }
        s.total_s = sum / 1e6;
        s.mean = sum / static_cast<double>(v.size());
        s.median = v[v.size() / 2];
        s.p99 = v[std::min(v.size() - 1, static_cast<std::size_t>(static_cast<double>(v.size()) * 0.99))];
        s.worst = v.back();
        s.allocsPerFrame = m_counted ? static_cast<double>(m_allocs) / static_cast<double>(m_counted) : 0.0;
        return s;
    }

private:
    std::vector<double> m_us;
    std::uint64_t m_allocs0 = 0;
    std::uint64_t m_allocs = 0;
    std::size_t m_countFrom = 0;
    std::size_t m_counted = 0;
};

/// Puts the figures on the benchmark (JSON counters) and its manual time.
inline void report(benchmark::State& state, const Stats& s) {
    state.SetIterationTime(std::max(s.total_s, 1e-9));
    state.counters["mean_us"] = s.mean;
    state.counters["median_us"] = s.median;
    state.counters["p99_us"] = s.p99;
    state.counters["worst_us"] = s.worst;
    state.counters["allocs_per_frame"] = s.allocsPerFrame;
    state.counters["frames"] = static_cast<double>(s.frames);
}

/// The game on a fresh runtime and data folder. As on a phone, no trace listens and no sound
/// history is kept; without a Java VM the banner factor never arrives, so every screen keeps
/// polling for it (the dearest case).
class GameRun {
public:
    explicit GameRun(bool launchGame = true, eng::Size frame = {1024, 768}) {
        resetSharedGlobals();
        eng::SettingsStore::setDataDir(m_data.path());
        eng::SettingsStore::instance().reset();
        eng::AudioEngine::instance().reset();
        eng::AudioEngine::instance().recordingBackend().setKeepHistory(false);
        eng::Device::setLanguageOverride("en");
        eng::Random::seed(20240607);
        m_rt = std::make_unique<eng::HeadlessRuntime>(frame);
        eng::Trace::attach(nullptr);
        if (launchGame) {
            JNI_OnLoad(eng::jni::javaVM(), nullptr);
            eng::Application* app = eng::Application::instance();
            m_launched = app != nullptr && m_rt->launch(*app);
        }
    }
    ~GameRun() {
        m_rt.reset();
        JNI_OnUnload(eng::jni::javaVM(), nullptr);
    }
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    [[nodiscard]] bool launched() const { return m_launched; }
    [[nodiscard]] eng::HeadlessRuntime& rt() { return *m_rt; }
    [[nodiscard]] static eng::Director& director() { return eng::Director::instance(); }

    /// The screen layer of the running scene, if it is a `C`.
    template <class C> [[nodiscard]] C* screen() { return m_rt->screen<C>(); }
    [[nodiscard]] std::string screenClass() { return m_rt->screenClass(); }
    /// Runs frames until `layerClass` is the running screen and no transition runs.
    bool advanceTo(const std::string& layerClass, double maxSeconds = 30.0) {
        return m_rt->advanceTo(layerClass, maxSeconds);
    }

private:
    test_support::TempFolder m_data{"trelvask-bench"};
    std::unique_ptr<eng::HeadlessRuntime> m_rt;
    bool m_launched = false;
};

} // namespace bench
