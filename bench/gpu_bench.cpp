// The OpenGL ES 2.0 renderer on every screen's busiest steady state, next to the software renderer on
// the same frames: CPU time to submit a frame, draw calls against texture runs, and the whole frame
// (glFinish) on the context EGL gives here (Mesa's llvmpipe without a GPU), at two frame sizes.
#include "support/GameRun.hpp"
#include "support/Player.hpp"

#include "HotelRoomCleaning.hpp"
#include "Loading_Screen.hpp"

#include "platform/egl/EglContext.hpp"
#include "render/SoftwareRenderer.hpp"
#include "render/gles2/Gles2Renderer.hpp"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace bench {
namespace {

constexpr int kWarmFrames = 5; // the first draws upload the screen's pictures
constexpr int kFrames = 120;

enum class Screen { Loading, MainStrip, Level, Cleaning1, Cleaning2, Decoration3, Decoration4 };

double threadCpuUs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

double wallUs() {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

/// Brings a launched game to `which` through its own road; returns the per-frame step.
std::function<void()> reach(GameRun& g, Screen which, std::string& why) {
    Player p(g);
    struct Why {
        Player& p;
        std::string& why;
        ~Why() { why = p.failure(); }
    } keep{p, why};
    auto loop = [&g] { g.rt().runFrames(1); }; // as the window steps: through the platform
    if (which == Screen::Loading) {
        // Five seconds in: the animations run, the replacement is not due yet.
        p.wait(5.0);
        return loop;
    }
    if (!p.toMainScreen()) {
        return {};
    }
    if (which == Screen::MainStrip) {
        return p.openMainStrip() ? (p.wait(2.0), loop) : std::function<void()>{};
    }
    if (!p.toLevelScreen()) {
        return {};
    }
    int level = 0;
    switch (which) {
    case Screen::Level:
        p.wait(2.0);
        return loop;
    case Screen::Cleaning2:
        if (!p.unlockLevel2()) {
            return {};
        }
        level = 2;
        break;
    case Screen::Decoration3:
        level = 3;
        break;
    case Screen::Decoration4:
        level = 4;
        break;
    default:
        level = 1;
        break;
    }
    if (!p.toLevel(level)) {
        return {};
    }
    p.wait(3.0);
    if (level != 1) {
        return loop;
    }
    // Level 1 with a piece of trash carried in a small circle, one move a frame.
    auto* c = g.screen<HotelRoomCleaning>();
    if (!c || !c->image_garbauge[1]) {
        return {};
    }
    const eng::Vec2 from = eng::HeadlessRuntime::centreOf(c->image_garbauge[1]);
    g.rt().touchDown(from);
    auto step = std::make_shared<int>(0);
    return [&g, from, step] {
        const float a = static_cast<float>(++*step) * 0.2f;
        g.rt().touchMove({from.x + 12.0f * std::cos(a), from.y + 12.0f * std::sin(a)});
    };
}

/// Passes every call on to the GPU renderer, timing its endFrame (where the GL calls are made).
class IssueTimer : public eng::Renderer {
public:
    explicit IssueTimer(eng::Gles2Renderer& gpu) : m_gpu(gpu) {}
    void beginFrame(eng::Size f) override { m_gpu.beginFrame(f); }
    void drawTexture(const eng::Texture& t, const eng::AffineTransform& m, eng::Color4 c,
                     eng::BlendMode b) override {
        m_gpu.drawTexture(t, m, c, b);
    }
    void fillRect(const eng::Rect& r, eng::Color4 c) override { m_gpu.fillRect(r, c); }
    void beginSectorMask(eng::Vec2 c, float from, float sweep) override {
        m_gpu.beginSectorMask(c, from, sweep);
    }
    void endMask() override { m_gpu.endMask(); }
    void endFrame() override {
        const double t0 = threadCpuUs();
        m_gpu.endFrame();
        m_issueUs = threadCpuUs() - t0;
    }
    [[nodiscard]] double issueUs() const { return m_issueUs; }

private:
    eng::Gles2Renderer& m_gpu;
    double m_issueUs = 0;
};

double percentile(std::vector<double> v, double q) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(static_cast<double>(v.size()) * q))];
}

double mean(const std::vector<double>& v) {
    double s = 0;
    for (double x : v) {
        s += x;
    }
    return v.empty() ? 0 : s / static_cast<double>(v.size());
}

/// Lets the pictures read ahead finish (at most 10 s), as they do during the loading screen.
void waitForReadAhead() {
    for (int i = 0; i < 10000 &&
                    eng::TextureCache::instance().readAheadDone() < eng::TextureCache::instance().readAhead();
         ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void gpuBench(benchmark::State& state, Screen which) {
    const eng::Size frame{static_cast<float>(state.range(0)), static_cast<float>(state.range(1))};
    for (auto _ : state) {
        const eng::DecodingAhead decoding; // as the window does
        std::string why;
        std::unique_ptr<eng::EglContext> context = eng::EglContext::create(&why);
        if (!context) {
            state.SkipWithError(("no OpenGL ES context: " + why).c_str());
            return;
        }
        auto gpu = eng::Gles2Renderer::create(&why);
        if (!gpu) {
            state.SkipWithError(why.c_str());
            return;
        }
        eng::Gles2Target target;
        gpu->setTarget(&target);
        eng::SoftwareRenderer software;
        IssueTimer timed(*gpu);
        {
            GameRun g(true, frame);
            std::function<void()> step = reach(g, which, why);
            if (!step) {
                state.SkipWithError(("the screen could not be reached: " + why).c_str());
                return;
            }
            // The road here ran faster than real time: let the pictures read ahead finish, as
            // they do during the loading screen's ten seconds, so no decoding runs beside the
            // measured frames (nor allocates).
            waitForReadAhead();
            for (int i = 0; i < kWarmFrames; ++i) {
                step();
                g.rt().loop().drawFrame(*gpu);
                glFinish();
                g.rt().loop().drawFrame(software);
            }
            std::vector<double> submit; // steady frames: nothing uploaded
            std::vector<double> record;
            std::vector<double> submitAll; // every frame, first draws of pictures included
            std::vector<double> whole;
            std::vector<double> soft;
            int drawCalls = 0;
            int runs = 0;
            int quads = 0;
            int excess = 0; // frames with more draw calls than texture runs
            std::uint64_t submitAllocs = 0;
            for (int f = 0; f < kFrames; ++f) {
                step();
                // The same frame, drawn by each renderer in turn.
                const std::uint64_t a0 = alloc_counter::allocations();
                const double w0 = wallUs();
                const double c0 = threadCpuUs();
                g.rt().loop().drawFrame(timed);
                const double c1 = threadCpuUs();
                submitAllocs += alloc_counter::allocations() - a0;
                glFinish();
                const double w1 = wallUs();
                g.rt().loop().drawFrame(software);
                const double w2 = wallUs();
                const auto& s = gpu->lastFrame();
                submitAll.push_back(c1 - c0);
                if (s.uploads == 0) {
                    submit.push_back(c1 - c0);
                    record.push_back(c1 - c0 - timed.issueUs());
                }
                whole.push_back(w1 - w0);
                soft.push_back(w2 - w1);
                if (s.quads >= quads) {
                    quads = s.quads;
                    drawCalls = s.drawCalls;
                    runs = s.textureRuns;
                }
                excess += s.drawCalls > s.textureRuns ? 1 : 0;
            }
            state.SetIterationTime(std::max(1e-9, mean(whole) * kFrames / 1e6));
            state.counters["submit_cpu_mean_us"] = mean(submit);
            state.counters["submit_cpu_p99_us"] = percentile(submit, 0.99);
            state.counters["submit_cpu_worst_us"] = percentile(submit, 1.0);
            state.counters["record_cpu_mean_us"] = mean(record);
            state.counters["record_cpu_p99_us"] = percentile(record, 0.99);
            state.counters["steady_frames"] = static_cast<double>(submit.size());
            state.counters["submit_all_cpu_mean_us"] = mean(submitAll);
            state.counters["submit_all_cpu_worst_us"] = percentile(submitAll, 1.0);
            state.counters["gpu_frame_mean_ms"] = mean(whole) / 1000.0;
            state.counters["software_frame_mean_ms"] = mean(soft) / 1000.0;
            state.counters["software_over_gpu"] = mean(soft) / std::max(1e-9, mean(whole));
            state.counters["busiest_quads"] = quads;
            state.counters["busiest_draw_calls"] = drawCalls;
            state.counters["busiest_texture_runs"] = runs;
            state.counters["frames_over_runs"] = excess;
            state.counters["submit_allocs_per_frame"] = static_cast<double>(submitAllocs) / kFrames;
            state.counters["software_threads"] = software.threads();
            state.SetLabel(gpu->description());
        }
        gpu.reset();
    }
}

// One benchmark per screen, at a 4:3 tablet's frame and a long phone's.
#define TRELVASK_SCREEN_BENCH(kind, run, name, which)                                                        \
    void BM_##kind##_##name(benchmark::State& s) {                                                           \
        run(s, Screen::which);                                                                               \
    }                                                                                                        \
    BENCHMARK(BM_##kind##_##name)                                                                            \
        ->Args({1024, 768})                                                                                  \
        ->Args({2400, 1080})                                                                                 \
        ->Iterations(1)                                                                                      \
        ->UseManualTime()                                                                                    \
        ->Unit(benchmark::kMillisecond)
#define TRELVASK_GPU_BENCH(name, which) TRELVASK_SCREEN_BENCH(Gpu, gpuBench, name, which)

TRELVASK_GPU_BENCH(loading, Loading);
TRELVASK_GPU_BENCH(main_strip, MainStrip);
TRELVASK_GPU_BENCH(level, Level);
TRELVASK_GPU_BENCH(cleaning_1_drag, Cleaning1);
TRELVASK_GPU_BENCH(cleaning_2, Cleaning2);
TRELVASK_GPU_BENCH(decoration_3, Decoration3);
TRELVASK_GPU_BENCH(decoration_4, Decoration4);

// Fill: the loading screen and a decoration level (each a full-frame background picture under
// its art) drawn by the GPU renderer (glFinish after each frame) and by the software renderer on
// one thread, medians of 120 frames, wall and CPU time: what the pixels cost. scripts/bench runs it
// with LP_NUM_THREADS=1 too, llvmpipe rasterizing on one thread.
void fillBench(benchmark::State& state, Screen which) {
    const eng::Size frame{static_cast<float>(state.range(0)), static_cast<float>(state.range(1))};
    for (auto _ : state) {
        const eng::DecodingAhead decoding;
        std::string why;
        std::unique_ptr<eng::EglContext> context = eng::EglContext::create(&why);
        if (!context) {
            state.SkipWithError(("no OpenGL ES context: " + why).c_str());
            return;
        }
        auto gpu = eng::Gles2Renderer::create(&why);
        if (!gpu) {
            state.SkipWithError(why.c_str());
            return;
        }
        gpu->warmUp();
        eng::Gles2Target target;
        gpu->setTarget(&target);
        eng::SoftwareRenderer software(1);
        {
            GameRun g(true, frame);
            std::function<void()> step = reach(g, which, why);
            if (!step) {
                state.SkipWithError(("the screen could not be reached: " + why).c_str());
                return;
            }
            waitForReadAhead();
            for (int i = 0; i < kWarmFrames; ++i) {
                step();
                g.rt().loop().drawFrame(*gpu);
                glFinish();
                g.rt().loop().drawFrame(software);
            }
            std::vector<double> whole;
            std::vector<double> wholeCpu; // every thread of the process: llvmpipe's rasterizers too
            std::vector<double> submit;
            std::vector<double> soft;
            std::vector<double> softCpu;
            for (int f = 0; f < kFrames; ++f) {
                step();
                const double w0 = wallUs();
                const double p0 = processCpuSeconds();
                const double c0 = threadCpuUs();
                g.rt().loop().drawFrame(*gpu);
                const double c1 = threadCpuUs();
                glFinish();
                const double p1 = processCpuSeconds();
                const double w1 = wallUs();
                g.rt().loop().drawFrame(software);
                const double c2 = threadCpuUs();
                const double w2 = wallUs();
                whole.push_back(w1 - w0);
                wholeCpu.push_back((p1 - p0) * 1e6);
                submit.push_back(c1 - c0);
                soft.push_back(w2 - w1);
                softCpu.push_back(c2 - c1);
            }
            // Medians and CPU time: a machine shared with other work moves wall-time means most.
            state.SetIterationTime(std::max(1e-9, mean(whole) * kFrames / 1e6));
            state.counters["gpu_frame_median_ms"] = percentile(whole, 0.5) / 1000.0;
            state.counters["gpu_frame_mean_ms"] = mean(whole) / 1000.0;
            state.counters["gpu_frame_cpu_median_ms"] = percentile(wholeCpu, 0.5) / 1000.0;
            state.counters["submit_cpu_median_us"] = percentile(submit, 0.5);
            state.counters["software_1_median_ms"] = percentile(soft, 0.5) / 1000.0;
            state.counters["software_1_mean_ms"] = mean(soft) / 1000.0;
            state.counters["software_1_cpu_median_ms"] = percentile(softCpu, 0.5) / 1000.0;
            state.SetLabel(gpu->description());
        }
        gpu.reset();
    }
}

#define TRELVASK_FILL_BENCH(name, which) TRELVASK_SCREEN_BENCH(Fill, fillBench, name, which)

TRELVASK_FILL_BENCH(loading, Loading);
TRELVASK_FILL_BENCH(decoration_3, Decoration3);

/// The GPU renderer, each frame waited for (glFinish) as a window's swap would.
class FinishedFrames : public eng::Renderer {
public:
    explicit FinishedFrames(eng::Gles2Renderer& gpu) : m_gpu(gpu) {}
    void beginFrame(eng::Size f) override { m_gpu.beginFrame(f); }
    void drawTexture(const eng::Texture& t, const eng::AffineTransform& m, eng::Color4 c,
                     eng::BlendMode b) override {
        m_gpu.drawTexture(t, m, c, b);
    }
    void fillRect(const eng::Rect& r, eng::Color4 c) override { m_gpu.fillRect(r, c); }
    void beginSectorMask(eng::Vec2 c, float from, float sweep) override {
        m_gpu.beginSectorMask(c, from, sweep);
    }
    void endMask() override { m_gpu.endMask(); }
    void endFrame() override {
        m_gpu.endFrame();
        glFinish();
        m_uploads += m_gpu.lastFrame().uploads;
    }
    [[nodiscard]] int uploads() const { return m_uploads; }

private:
    eng::Gles2Renderer& m_gpu;
    int m_uploads = 0;
};

// The scripted road through all four levels drawn by the GPU renderer as the window draws it (pictures
// decoded ahead, uploaded at their first draw and then freed on the CPU side): first visits and screen
// changes included. Run alone in its process for the memory figures (scripts/bench does).
void BM_GpuRoad(benchmark::State& state) {
    const eng::Size frame{static_cast<float>(state.range(0)), static_cast<float>(state.range(1))};
    for (auto _ : state) {
        // As the window: pictures decode from before the context is made.
        const eng::DecodingAhead decoding;
        std::string why;
        std::unique_ptr<eng::EglContext> context = eng::EglContext::create(&why);
        if (!context) {
            state.SkipWithError(("no OpenGL ES context: " + why).c_str());
            return;
        }
        auto gpu = eng::Gles2Renderer::create(&why);
        if (!gpu) {
            state.SkipWithError(why.c_str());
            return;
        }
        gpu->warmUp(); // as the window and the runner do
        eng::Gles2Target target;
        gpu->setTarget(&target);
        // A window has its framebuffer before its first frame: so has this target.
        target.bind(static_cast<int>(frame.width), static_cast<int>(frame.height));
        FinishedFrames finished(*gpu);
        {
            GameRun g(true, frame);
            g.rt().platform().drawEachFrame(true, &finished);
            FrameClock clock(200000);
            Player p(g, &clock);
            const double cpu0 = processCpuSeconds();
            p.playAllLevels();
            const double cpu = processCpuSeconds() - cpu0;
            g.rt().platform().drawEachFrame(false);
            if (!p.ok()) {
                state.SkipWithError(("the road broke: " + p.failure()).c_str());
                return;
            }
            const Stats s = clock.stats();
            report(state, s);
            const std::vector<double>& t = clock.times();
            int over = 0;
            for (double us : t) {
                over += us > 1e6 * eng::kFrameTime ? 1 : 0;
            }
            state.counters["worst_at_frame"] = static_cast<double>(s.worstAt);
            state.counters["frames_over_budget"] = over;
            state.counters["first_us"] = t.empty() ? 0.0 : t.front();
            state.counters["cpu_us_per_frame"] = s.frames ? cpu * 1e6 / static_cast<double>(s.frames) : 0.0;
            state.counters["uploads"] = finished.uploads();
            state.counters["peak_rss_kb"] = static_cast<double>(statusKb("VmHWM"));
            state.counters["end_rss_kb"] = static_cast<double>(statusKb("VmRSS"));
            state.SetLabel(gpu->description());
        }
        gpu.reset();
    }
}
BENCHMARK(BM_GpuRoad)
    ->Args({1024, 768})
    ->Args({2400, 1080})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace bench

BENCHMARK_MAIN();
