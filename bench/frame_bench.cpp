// Frame-loop benchmarks on the game's own screens: the two fixed workloads, every screen's busiest
// steady state (updated, and drawn by the software renderer), long plays and a scripted road.
#include "support/GameRun.hpp"
#include "support/Player.hpp"

#include "BathRoomDecoration.hpp"
#include "HotelRoomCleaning.hpp"
#include "Level_Screen.hpp"
#include "Loading_Screen.hpp"
#include "Main_Screen.hpp"
#include "RoomCleaning.hpp"
#include "RoomDecoration.hpp"

#include "particles/ParticleSystem.hpp"
#include "render/SoftwareRenderer.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#ifndef TRELVASK_BENCH_DATA
// The fallback is a relative path, so it resolves only when the program is started from the
// directory that holds `bench`.
#define TRELVASK_BENCH_DATA "bench/data"
#endif

namespace bench {
namespace {

// Set by `main` before the benchmarks run; while it is empty, BM_Road writes no script.
std::string g_roadScript; // --road-script=FILE: where the road's inputs are written

constexpr int kWorkloadFrames = 36000;
constexpr int kScreenFrames = 6000;
constexpr int kDrawFrames = 300;
constexpr int kEffects = 50;
constexpr int kRetriggerFrames = 120; // 2 s
constexpr int kSteadyFrom = 600;      // the loading screen's timeline has played once by 10 s
constexpr double kFrameBudgetUs = 1e6 * eng::kFrameTime;

// --- the two fixed workloads

/// The loading screen held on screen: its replacement after 10 s unscheduled (the game is unchanged).
Loading_Screen* holdLoading(GameRun& g) {
    g.rt().runFrames(1);
    auto* ls = g.screen<Loading_Screen>();
    if (ls) {
        // The swap would come at about frame 600 of 36000. Without this line the rest of the run
        // would time another screen, and the effects added to this one would go with it.
        ls->unschedule(&Loading_Screen::Replace_scene);
    }
    return ls;
}

void workload(benchmark::State& state, bool heavy) {
    for (auto _ : state) {
        GameRun g;
        Loading_Screen* ls = holdLoading(g);
        if (!ls) {
            state.SkipWithError("no loading screen");
            return;
        }
        std::vector<eng::ParticleSystem*> fx;
        if (heavy) {
            const std::string file = std::string(TRELVASK_BENCH_DATA) + "/heavy_30.plist";
            for (int i = 0; i < kEffects; ++i) {
                eng::ParticleSystem* p = eng::ParticleSystem::create(file);
                if (!p) {
                    state.SkipWithError("heavy_30.plist did not load");
                    return;
                }
                p->setPosition(100.0f + 80.0f * static_cast<float>(i % 10),
                               150.0f + 120.0f * static_cast<float>(i / 10));
                ls->addChild(p, 100);
                fx.push_back(p);
            }
        }
        FrameClock clock(kWorkloadFrames);
        const std::uint64_t allocs0 = alloc_counter::allocations();
        for (int f = 0; f < kWorkloadFrames; ++f) {
            if (f == kSteadyFrom) {
                clock.startCounting();
            }
            clock.frame([&] {
                // Each effect again every 2 s, spread evenly over the 2 s.
                for (int i = 0; i < static_cast<int>(fx.size()); ++i) {
                    if ((f + i * kRetriggerFrames / kEffects) % kRetriggerFrames == 0 && f > 0) {
                        fx[static_cast<std::size_t>(i)]->resetSystem();
                    }
                }
                g.rt().runFrames(1);
            });
        }
        clock.stopCounting();
        report(state, clock.stats());
        // The first cycle of each frame animation reads its pictures' headers once.
        state.counters["allocs_all_frames"] = static_cast<double>(alloc_counter::allocations() - allocs0);
    }
}

void BM_Workload_loading(benchmark::State& state) {
    workload(state, false);
}
void BM_Workload_heavy(benchmark::State& state) {
    workload(state, true);
}
// A single iteration is already a full run of 36000 frames, so the library is told not to repeat
// it.
BENCHMARK(BM_Workload_loading)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Workload_heavy)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// --- every screen in its busiest steady state

enum class ScreenState { MainStrip, Level, CleaningDrag, Decoration };

/// Brings a launched game to `which` through the game's own road; returns the per-frame step to time.
std::function<void()> reach(GameRun& g, ScreenState which, std::string& why) {
    Player p(g);
    struct Why {
        Player& p;
        std::string& why;
        ~Why() { why = p.failure(); }
    } keep{p, why};
    auto loop = [&g] { g.rt().runFrames(1); }; // as the window steps: through the platform
    if (!p.toMainScreen()) {
        return {};
    }
    if (which == ScreenState::MainStrip) {
        if (!p.openMainStrip()) {
            return {};
        }
        p.wait(2.0);
        return loop;
    }
    if (!p.toLevelScreen()) {
        return {};
    }
    if (which == ScreenState::Level) {
        p.wait(2.0);
        return loop;
    }
    if (which == ScreenState::Decoration) {
        if (!p.toLevel(3)) {
            return {};
        }
        p.wait(3.0);
        return loop;
    }
    if (!p.toLevel(1)) {
        return {};
    }
    p.wait(3.0);
    auto* c = g.screen<HotelRoomCleaning>();
    if (!c || !c->image_garbauge[1]) {
        return {};
    }
    // A piece held and carried in a small circle, one move a frame, never reaching the dustbin.
    const eng::Vec2 from = eng::HeadlessRuntime::centreOf(c->image_garbauge[1]);
    g.rt().touchDown(from);
    if (c->selected_trash != 1) {
        return {};
    }
    auto step = std::make_shared<int>(0);
    return [&g, from, step] {
        const float a = static_cast<float>(++*step) * 0.2f;
        g.rt().touchMove({from.x + 12.0f * std::cos(a), from.y + 12.0f * std::sin(a)});
    };
}

void screenBench(benchmark::State& state, ScreenState which, bool draw, eng::Size frame = {1024, 768},
                 unsigned threads = 0) {
    for (auto _ : state) {
        GameRun g(true, frame);
        std::string why;
        std::function<void()> step = reach(g, which, why);
        if (!step) {
            state.SkipWithError(("the screen could not be reached: " + why).c_str());
            return;
        }
        eng::SoftwareRenderer renderer(threads);
        if (draw) {
            g.rt().platform().drawEachFrame(true, &renderer);
            for (int i = 0; i < 5; ++i) {
                step(); // first frames size the pixel buffer
            }
        }
        const int frames = draw ? kDrawFrames : kScreenFrames;
        FrameClock clock(static_cast<std::size_t>(frames));
        clock.startCounting();
        const double cpu0 = processCpuSeconds();
        for (int f = 0; f < frames; ++f) {
            clock.frame(step);
        }
        const double cpu = processCpuSeconds() - cpu0;
        clock.stopCounting();
        g.rt().platform().drawEachFrame(false);
        report(state, clock.stats());
        state.counters["cpu_us_per_frame"] = cpu * 1e6 / frames;
        state.counters["threads"] = renderer.threads();
    }
}

#define TRELVASK_SCREEN_BENCH(name, which)                                                                   \
    void BM_Screen_##name(benchmark::State& s) {                                                             \
        screenBench(s, ScreenState::which, false);                                                           \
    }                                                                                                        \
    void BM_Draw_##name(benchmark::State& s) {                                                               \
        screenBench(s, ScreenState::which, true);                                                            \
    }                                                                                                        \
    BENCHMARK(BM_Screen_##name)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);              \
    BENCHMARK(BM_Draw_##name)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond)

TRELVASK_SCREEN_BENCH(main_strip, MainStrip);
TRELVASK_SCREEN_BENCH(level, Level);
TRELVASK_SCREEN_BENCH(cleaning_drag, CleaningDrag);
TRELVASK_SCREEN_BENCH(decoration, Decoration);

// The busiest drawn screen at a tablet's and a phone's frame, on one thread and on the default pool:
// wall and CPU time (all threads) per frame.
void BM_DrawSize_decoration(benchmark::State& s) {
    // The arguments are width, height and thread count, in the order of the `Args` lists below.
    const eng::Size frame{static_cast<float>(s.range(0)), static_cast<float>(s.range(1))};
    screenBench(s, ScreenState::Decoration, true, frame, static_cast<unsigned>(s.range(2)));
}
BENCHMARK(BM_DrawSize_decoration)
    ->Args({1024, 768, 1})
    ->Args({1024, 768, 0})
    ->Args({2400, 1080, 1})
    ->Args({2400, 1080, 0})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// --- a decoration level after 1 and after many taps (the sparkles are never removed)

void BM_Decoration_taps(benchmark::State& state) {
    const int taps = static_cast<int>(state.range(0));
    for (auto _ : state) {
        GameRun g(false);
        eng::Director::instance().runWithScene(RoomDecoration::createScene());
        g.rt().runSeconds(1.0);
        auto* room = g.screen<RoomDecoration>();
        if (!room || !room->item_btn[0]) {
            state.SkipWithError("no decoration level");
            return;
        }
        // The first category leaves input on: a tap every two frames, as fast as a child can.
        const eng::Vec2 at = eng::HeadlessRuntime::centreOf(room->item_btn[0]);
        FrameClock tapping(static_cast<std::size_t>(taps) * 2);
        for (int t = 0; t < taps; ++t) {
            tapping.frame([&] { g.rt().touchDown(at); });
            tapping.frame([&] { g.rt().touchUp(at); });
        }
        g.rt().runFrames(180);
        FrameClock clock(kScreenFrames);
        clock.startCounting();
        for (int f = 0; f < kScreenFrames; ++f) {
            clock.frame([&] { g.rt().runFrames(1); });
        }
        clock.stopCounting();
        report(state, clock.stats());
        state.counters["tapping_worst_us"] = tapping.stats().worst;
        state.counters["tree_children"] = static_cast<double>(room->children().size());
    }
}
BENCHMARK(BM_Decoration_taps)
    ->Arg(1)
    ->Arg(5000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// --- a cleaning level whose completion repeats on every move (its touch end was lost)

void BM_Cleaning_completion_repeated(benchmark::State& state) {
    const int repeats = static_cast<int>(state.range(0));
    for (auto _ : state) {
        GameRun g(false);
        eng::Director::instance().runWithScene(HotelRoomCleaning::createScene());
        g.rt().runFrames(1);
        auto* c = g.screen<HotelRoomCleaning>();
        if (!c) {
            state.SkipWithError("no cleaning level");
            return;
        }
        Player p(g);
        const eng::Vec2 last = p.clearRoom(*c);
        if (!p.ok()) {
            state.SkipWithError("the room could not be cleared");
            return;
        }
        FrameClock moves(static_cast<std::size_t>(repeats));
        for (int m = 0; m < repeats; ++m) {
            moves.frame([&] { g.rt().touchMove({last.x + ((m % 2) ? 1.0f : -1.0f), last.y}); });
        }
        g.rt().runFrames(180);
        FrameClock clock(kScreenFrames);
        clock.startCounting();
        for (int f = 0; f < kScreenFrames; ++f) {
            clock.frame([&] { g.rt().runFrames(1); });
        }
        clock.stopCounting();
        report(state, clock.stats());
        const Stats ms = moves.stats();
        state.counters["repeat_mean_us"] = ms.mean;
        state.counters["repeat_worst_us"] = ms.worst;
    }
}
BENCHMARK(BM_Cleaning_completion_repeated)
    ->Arg(1000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// --- a scripted road through every screen and all four levels, screen changes included

void BM_Road(benchmark::State& state) {
    for (auto _ : state) {
        GameRun g;
        FrameClock clock(200000);
        std::string script;
        // The player gets the clock and times the frames as it plays, and it writes its inputs
        // into `script`. Both are declared before it and so outlive it.
        Player p(g, &clock, &script);
        p.playAllLevels();
        if (!p.ok()) {
            state.SkipWithError(("the road broke: " + p.failure()).c_str());
            return;
        }
        const Stats s = clock.stats();
        report(state, s);
        state.counters["worst_at_frame"] = static_cast<double>(s.worstAt);
        int over = 0;
        for (double us : clock.times()) {
            // The limit is a flat 16000 microseconds, a little under the frame budget that
            // BM_RoadDrawn uses. A frame of 16300 counts here but not there, so the two counters
            // cannot be compared directly.
            over += us > 16000.0 ? 1 : 0;
        }
        state.counters["frames_over_16ms"] = over;
        if (!g_roadScript.empty()) {
            // Reached only when the whole road was played, so a broken run leaves an earlier
            // script file untouched. The temporary stream closes the file at the end of the
            // statement.
            std::ofstream(g_roadScript) << script;
        }
    }
}
BENCHMARK(BM_Road)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// --- the same road drawn by the software renderer, as the window draws it: first visits of every screen
// with their pictures still to decode. Run alone in its process for the memory figures (scripts/bench
// does).

void BM_RoadDrawn(benchmark::State& state) {
    const eng::Size frame{static_cast<float>(state.range(0)), static_cast<float>(state.range(1))};
    for (auto _ : state) {
        const eng::DecodingAhead decoding; // as the window does
        GameRun g(true, frame);
        eng::SoftwareRenderer renderer;
        g.rt().platform().drawEachFrame(true, &renderer);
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
            over += us > kFrameBudgetUs ? 1 : 0;
        }
        state.counters["worst_at_frame"] = static_cast<double>(s.worstAt);
        state.counters["frames_over_budget"] = over;
        state.counters["first_us"] = t.empty() ? 0.0 : t.front();
        state.counters["cpu_us_per_frame"] = s.frames ? cpu * 1e6 / static_cast<double>(s.frames) : 0.0;
        state.counters["peak_rss_kb"] = static_cast<double>(statusKb("VmHWM"));
        state.counters["end_rss_kb"] = static_cast<double>(statusKb("VmRSS"));
    }
}
BENCHMARK(BM_RoadDrawn)
    ->Args({1024, 768})
    ->Args({2400, 1080})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace bench

// The road flag is this program's own, so it is taken out and the library gets the remaining
// arguments, program name included. The file name must follow the equals sign directly; given
// twice, the last one wins.
int main(int argc, char** argv) {
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        constexpr const char* kFlag = "--road-script=";
        if (std::strncmp(argv[i], kFlag, std::strlen(kFlag)) == 0) {
            bench::g_roadScript = argv[i] + std::strlen(kFlag);
        } else {
            args.push_back(argv[i]);
        }
    }
    int n = static_cast<int>(args.size());
    // Takes the library's own flags out of the list and lowers `n` to match. This has to come
    // before the run, which depends on filters and output options set here.
    benchmark::Initialize(&n, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
