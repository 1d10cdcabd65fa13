// The frame loop on a backend that records what it is asked: one frame's order, idle frames,
// quitting, resizing, and the services a platform brings for the loop's lifetime.
#include "support/TempFolder.hpp"

#include "audio/AudioEngine.hpp"
#include "audio/RecordingAudioBackend.hpp"
#include "bridge/AppSide.hpp"
#include "bridge/detail/JniAppSide.hpp"
#include "core/Trace.hpp"
#include "events/EventListener.hpp"
#include "platform/FrameLoop.hpp"
#include "render/Renderer.hpp"
#include "render/Texture.hpp"
#include "scene/Application.hpp"
#include "scene/GLView.hpp"
#include "scene/Layer.hpp"
#include "scene/Scene.hpp"
#include "scene/Sprite.hpp"
#include "storage/SettingsStore.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Draw calls join the platform's log, so the order of everything in a step shows in one list.
class LoggingRenderer : public eng::Renderer {
public:
    // The renderer keeps a reference to the caller's log rather than a copy, so the log has to
    // outlive it.
    explicit LoggingRenderer(Log& log) : m_log(log) {}
    void beginFrame(eng::Size s) override {
        m_log.push_back("begin " + std::to_string(static_cast<int>(s.width)) + "x" +
                        std::to_string(static_cast<int>(s.height)));
    }
    // The transform, tint and blend mode are ignored. The log shows which texture was drawn and
    // when, not where or how.
    void drawTexture(const eng::Texture& t, const eng::AffineTransform&, eng::Color4,
                     eng::BlendMode) override {
        m_log.push_back("texture " + t.name());
    }
    void fillRect(const eng::Rect&, eng::Color4) override { m_log.push_back("fill"); }
    void endFrame() override { m_log.push_back("end"); }

private:
    Log& m_log;
};

// A platform whose answers are plain public fields. A test sets them, steps the loop and compares
// `log`, which the platform and its renderer both write to.
class FakePlatform : public eng::Platform {
public:
    // `log` is declared before `m_renderer`, so it is already built when the renderer takes its
    // reference, and it is destroyed after the renderer.
    FakePlatform() : m_renderer(log) {}
    [[nodiscard]] const char* name() const override { return "fake"; }
    [[nodiscard]] bool canOpenWindow(std::string* why) const override {
        *why = "fake";
        return false;
    }
    // "pump" is logged before the hook runs, so it stands ahead of whatever the events cause. The
    // hook stays set until a test clears it, so the same events come again at the next pump.
    void pumpEvents(eng::PlatformEvents& sink) override {
        log.push_back("pump");
        if (onPump) {
            onPump(sink);
        }
    }
    // The clock stands still: these tests decide how many steps run by calling the loop
    // themselves.
    [[nodiscard]] double now() const override { return 0; }
    void run(eng::FrameStep& frame) override {
        while (frame.step()) {
        }
    }
    // This reads the public field, so a test resizes by changing `frame` and then sending
    // `resized()`.
    [[nodiscard]] eng::Size frameSize() const override { return frame; }
    [[nodiscard]] eng::Renderer* renderer() override { return &m_renderer; }
    // The marker goes in first and then one fill through the renderer passed in, so "overlay",
    // "fill" between "begin" and "end" shows that the overlay was drawn into the same frame as the
    // scene.
    void drawOverlay(eng::Renderer& r) override {
        log.push_back("overlay");
        r.fillRect({0, 0, 4, 4}, {});
    }
    void present() override { log.push_back("present"); }
    // The title is stored but not logged, so setting it does not disturb the comparisons of the
    // whole log.
    void setTitle(const std::string& t) override { title = t; }
    [[nodiscard]] eng::AudioBackend* audio() override { return audioBackend; }
    [[nodiscard]] eng::bridge::AppSide* appSide() override { return side; }

    Log log;
    std::function<void(eng::PlatformEvents&)> onPump;
    eng::Size frame{320, 240};
    std::string title;
    // Null means the platform brings no such service. A test that wants one must set it before it
    // builds the loop, because the services are expected to be in place right after construction.
    eng::AudioBackend* audioBackend = nullptr;
    eng::bridge::AppSide* side = nullptr;

private:
    LoggingRenderer m_renderer;
};

// One layer with one picture and a touch listener; the lifecycle stops and starts the animation
// as the game's delegate does.
class ProbeApp : public eng::Application {
public:
    // The texture goes into the cache as "dot.png" before the sprite asks for that name, so no
    // image file is needed. The same name comes back in the log as "texture dot.png".
    bool applicationDidFinishLaunching() override {
        eng::Director& d = eng::Director::instance();
        d.setOpenGLView(eng::GLView::create("Probe"));
        eng::TextureCache::instance().add("dot.png",
                                          eng::Texture::create(1, 1, {255, 255, 255, 255}, "dot.png"));
        auto* scene = eng::Scene::create();
        layer = eng::Layer::create();
        layer->addChild(eng::Sprite::create("dot.png"));
        scene->addChild(layer);
        auto* listener = eng::TouchListener::create();
        // The lambda captures `this`, so the app has to outlive the listener. In the fixture it
        // does: the app is a member, while the loop that tears the director down is local to a
        // test.
        listener->onTouchBegan = [this](eng::Touch*, eng::Event*) {
            touchedInFrame = eng::Director::instance().frameIndex();
            if (onTouch) {
                onTouch();
            }
            return true;
        };
        d.eventDispatcher().addListenerWithSceneGraphPriority(listener, layer);
        d.runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {
        ++backgrounds;
        eng::Director::instance().stopAnimation();
    }
    void applicationWillEnterForeground() override {
        ++foregrounds;
        eng::Director::instance().startAnimation();
    }

    eng::Layer* layer = nullptr;
    // -1 stands for no touch so far; the quit test relies on it to show that a touch was dropped.
    std::int64_t touchedInFrame = -1;
    std::function<void()> onTouch;
    int backgrounds = 0;
    int foregrounds = 0;
};

class FrameLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is set before the reset, so the store starts from the empty temporary folder
        // and not from values an earlier test left in memory.
        eng::SettingsStore::setDataDir(m_data.path());
        eng::SettingsStore::instance().reset();
        // The trace attached before the test is remembered and put back in TearDown, so `m_trace`
        // is no longer attached when the fixture destroys it.
        m_prev = eng::Trace::active();
        eng::Trace::attach(&m_trace);
    }
    void TearDown() override {
        eng::Trace::attach(m_prev);
        eng::SettingsStore::setDataDir("");
    }
    // Launches the probe and settles it (its first frame runs the scene) with the log cleared.
    void launch(eng::FrameLoop& loop) {
        // A failed ASSERT here returns from `launch` and not from the calling test, which would go
        // on with its own steps.
        ASSERT_TRUE(loop.launch(m_app));
        ASSERT_TRUE(loop.step());
        m_platform.log.clear();
    }
    // Counts the store's "flush" records since SetUp. Each test gets a new fixture and so a new
    // trace, and the count starts at zero.
    int flushes() const {
        int n = 0;
        for (const eng::TraceRecord& r : m_trace.ofKind(eng::TraceKind::Store)) {
            n += r.op == "flush" ? 1 : 0;
        }
        return n;
    }

    test_support::TempFolder m_data{"trelvask-frameloop"};
    eng::Trace m_trace;
    eng::Trace* m_prev = nullptr;
    FakePlatform m_platform;
    ProbeApp m_app;
};

TEST_F(FrameLoopTest, AStepPumpsRunsTheFrameDrawsWithTheOverlayThenPresents) {
    eng::FrameLoop loop(m_platform);
    launch(loop);
    m_platform.onPump = [](eng::PlatformEvents& sink) { sink.touch(eng::TouchPhase::Began, 0, {160, 120}); };
    const std::int64_t before = eng::Director::instance().frameIndex();
    // One step gives the whole list: the pump, a frame in which the touch arrives, then the
    // drawing with the overlay inside begin and end, then the present.
    ASSERT_TRUE(loop.step());
    EXPECT_EQ(eng::Director::instance().frameIndex(), before + 1);
    EXPECT_EQ(m_app.touchedInFrame, before + 1) << "pumped input reaches the game in that step's frame";
    const Log expected{"pump", "begin 320x240", "texture dot.png", "overlay", "fill", "end", "present"};
    EXPECT_EQ(m_platform.log, expected);
    EXPECT_EQ(m_platform.title, "Probe");
}

TEST_F(FrameLoopTest, UpdatesCatchUpWithoutDrawingThenOneDrawShowsTheLatestFrame) {
    eng::FrameLoop loop(m_platform);
    launch(loop);
    std::vector<std::int64_t> touched;
    m_app.onTouch = [&touched] { touched.push_back(eng::Director::instance().frameIndex()); };
    // The hook stays set for all three updates, so each pump sends a touch, and each touch must be
    // seen in its own frame: before + 1, + 2 and + 3.
    m_platform.onPump = [](eng::PlatformEvents& sink) { sink.touch(eng::TouchPhase::Began, 0, {160, 120}); };
    const std::int64_t before = eng::Director::instance().frameIndex();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(loop.update());
    }
    EXPECT_EQ(m_platform.log, (Log{"pump", "pump", "pump"})) << "nothing drawn nor presented by updates";
    EXPECT_EQ(touched, (std::vector<std::int64_t>{before + 1, before + 2, before + 3}));
    m_platform.onPump = nullptr;
    loop.draw();
    EXPECT_EQ(eng::Director::instance().frameIndex(), before + 3) << "a draw runs no frame";
    const Log expected{"pump",    "pump", "pump", "begin 320x240", "texture dot.png",
                       "overlay", "fill", "end",  "present"};
    // Still three pumps: the draw adds its own calls behind them and asks for no input.
    EXPECT_EQ(m_platform.log, expected);
}

TEST(FramePacer, StepsOwedKeepWallTimeAndDropWhatAStallOwes) {
    const double f = 1.0 / 60.0;
    const struct {
        const char* what;
        std::vector<double> gaps; // seconds between display frames, after the first
        std::vector<int> steps;   // steps each frame owes, the first included
    } table[] = {
        {"60 Hz", {f, f, f}, {1, 1, 1, 1}},
        {"60 Hz with jitter", {0.8 * f, 1.2 * f, 0.9 * f, 1.1 * f}, {1, 1, 1, 1, 1}},
        {"120 Hz", {f / 2, f / 2, f / 2, f / 2}, {1, 0, 1, 0, 1}},
        {"slow drawing, 10 frames a second", {0.1, 0.1, 0.1}, {1, 6, 6, 6}},
        {"uneven slow drawing keeps the sum", {2.5 * f, 2.5 * f}, {1, 2, 3}},
        {"a stall of 2 s: 0.25 s caught up, the rest dropped", {2.0, f}, {1, 15, 1}},
    };
    for (const auto& row : table) {
        eng::FramePacer pacer;
        double now = 100.0;
        // The first call owes one step whatever the clock says, so `got` has one entry more than
        // `gaps`.
        std::vector<int> got{pacer.stepsOwed(now)};
        for (double gap : row.gaps) {
            now += gap;
            got.push_back(pacer.stepsOwed(now));
        }
        EXPECT_EQ(got, row.steps) << row.what;
    }
    // The limit matches the stall row: 0.25 s at 60 steps a second is 15.
    EXPECT_EQ(eng::FramePacer::maxSteps(), 15);

    eng::FramePacer started;
    started.start(100.0);
    // 0.2 s is 12 steps, and the first frame's own step makes 13. Without `start` the first call
    // would owe just 1.
    EXPECT_EQ(started.stepsOwed(100.0 + 0.2), 13) << "a launch's first frame 0.2 s late owes its time too";
    EXPECT_EQ(started.stepsOwed(100.0 + 0.2 + f), 1);
}

TEST_F(FrameLoopTest, InTheBackgroundNoFrameRunsAndTheLastFrameIsShownAgain) {
    eng::FrameLoop loop(m_platform);
    launch(loop);
    m_platform.onPump = [](eng::PlatformEvents& sink) { sink.background(); };
    const std::int64_t before = eng::Director::instance().frameIndex();
    // The event arrives in this step's own pump, and already this step runs no frame: the index
    // stays at `before`, and the log has a present without a begin.
    ASSERT_TRUE(loop.step());
    EXPECT_EQ(m_app.backgrounds, 1);
    EXPECT_TRUE(loop.idle());
    m_platform.onPump = nullptr;
    ASSERT_TRUE(loop.step());
    EXPECT_EQ(eng::Director::instance().frameIndex(), before);
    EXPECT_EQ(m_platform.log, (Log{"pump", "present", "pump", "present"}));

    m_platform.log.clear();
    m_platform.onPump = [](eng::PlatformEvents& sink) { sink.foreground(); };
    ASSERT_TRUE(loop.step());
    EXPECT_EQ(m_app.foregrounds, 1);
    EXPECT_FALSE(loop.idle());
    EXPECT_EQ(eng::Director::instance().frameIndex(), before + 1);
    // Entry 0 is the pump, so entry 1 shows that drawing resumes in the very step that brought the
    // foreground event.
    EXPECT_EQ(m_platform.log.at(1), "begin 320x240");
}

TEST_F(FrameLoopTest, AQuitRequestEndsTheLoopBeforeTheFrameAndWritesTheStoreOnce) {
    eng::FrameLoop loop(m_platform);
    launch(loop);
    eng::SettingsStore::instance().setInteger("temp", 1);
    m_platform.onPump = [](eng::PlatformEvents& sink) {
        sink.quitRequested();
        sink.touch(eng::TouchPhase::Began, 0, {10, 10}); // after the request: never delivered
    };
    const std::int64_t before = eng::Director::instance().frameIndex();
    EXPECT_FALSE(loop.step());
    // The hook is still set, so this step asks to quit a second time. It must return false again
    // without a second flush.
    EXPECT_FALSE(loop.step());
    EXPECT_EQ(eng::Director::instance().frameIndex(), before);
    EXPECT_EQ(m_app.touchedInFrame, -1);
    EXPECT_EQ(flushes(), 1);
    EXPECT_EQ(m_platform.log, (Log{"pump", "pump"}));
    // The reset drops the values held in memory, so the read below has to find the number on disk.
    eng::SettingsStore::instance().reset();
    EXPECT_EQ(eng::SettingsStore::instance().getInteger("temp"), 1) << "written to the data folder";
}

TEST_F(FrameLoopTest, AQuitWithNoFrameToComeWritesTheStoreAtOnceAndTheLoopStillEnds) {
    eng::FrameLoop loop(m_platform);
    launch(loop);
    eng::SettingsStore::instance().setInteger("temp", 2);
    loop.quitNow(); // a browser tab closing: no animation frame may follow
    EXPECT_EQ(flushes(), 1);
    const std::int64_t before = eng::Director::instance().frameIndex();
    // The store was already written by `quitNow`, so the step that ends the loop must not write it
    // again: the count stays at 1.
    EXPECT_FALSE(loop.step());
    EXPECT_EQ(eng::Director::instance().frameIndex(), before);
    EXPECT_EQ(flushes(), 1);
    eng::SettingsStore::instance().reset();
    EXPECT_EQ(eng::SettingsStore::instance().getInteger("temp"), 2) << "written to the data folder";
}

TEST_F(FrameLoopTest, AQuitAskedDuringTheFrameSkipsItsDraw) {
    eng::FrameLoop loop(m_platform);
    launch(loop);
    // The lambda holds the local loop by reference, so it must not be called once this test has
    // returned.
    m_app.onTouch = [&loop] { loop.quitRequested(); }; // the Java side's "yes" arrives mid-frame
    m_platform.onPump = [](eng::PlatformEvents& sink) { sink.touch(eng::TouchPhase::Began, 0, {160, 120}); };
    EXPECT_FALSE(loop.step());
    // The touch arrives through the pump and the quit is asked inside the frame. The log ends at
    // "pump", so neither a draw nor a present follows.
    EXPECT_EQ(m_platform.log, (Log{"pump"}));
    EXPECT_EQ(flushes(), 1);
}

TEST_F(FrameLoopTest, AResizeGivesTheViewTheNewFrameAndRedrawsEvenWhenIdle) {
    eng::FrameLoop loop(m_platform);
    launch(loop);
    // The loop is made idle first, so the redraw below can come from the resize alone.
    m_platform.onPump = [](eng::PlatformEvents& sink) { sink.background(); };
    ASSERT_TRUE(loop.step());
    m_platform.log.clear();
    m_platform.onPump = [this](eng::PlatformEvents& sink) {
        // The new size is set before the event is sent, so that it is there when the loop asks for
        // `frameSize()`.
        m_platform.frame = {640, 480};
        sink.resized();
    };
    ASSERT_TRUE(loop.step());
    EXPECT_EQ(eng::Director::instance().openGLView()->frameSize(), (eng::Size{640, 480}));
    EXPECT_EQ(m_platform.log.at(1), "begin 640x480");
}

class FakeAppSide : public eng::bridge::AppSide {
public:
    bool callStatic(const char*, const char*, const char*, eng::bridge::Returns, float*) override {
        return false;
    }
};

TEST_F(FrameLoopTest, ThePlatformsServicesServeWhileTheLoopLives) {
    eng::AudioEngine::instance().reset();
    eng::RecordingAudioBackend speaker;
    FakeAppSide page;
    // The services are declared outside the inner block, so they outlive the loop that uses them.
    m_platform.audioBackend = &speaker;
    m_platform.side = &page;
    m_platform.frame = {800, 600};
    {
        eng::FrameLoop loop(m_platform);
        EXPECT_EQ(&eng::AudioEngine::instance().backend(), &speaker);
        EXPECT_EQ(&eng::bridge::appSide(), &page);
        EXPECT_EQ(eng::GLView::platformFrameSize(), (eng::Size{800, 600}))
            << "what the game's view will report";
        launch(loop);
        EXPECT_EQ(eng::Director::instance().openGLView()->frameSize(), (eng::Size{800, 600}));
    }
    // Once the loop is gone the defaults must be back, or the engine would keep pointers to locals
    // of this test.
    EXPECT_EQ(&eng::AudioEngine::instance().backend(), &eng::AudioEngine::instance().recordingBackend());
    EXPECT_NE(dynamic_cast<eng::bridge::JniAppSide*>(&eng::bridge::appSide()), nullptr);
    EXPECT_EQ(eng::Director::instance().runningScene(), nullptr) << "the loop tears the director down";
    eng::AudioEngine::instance().reset();
}

} // namespace
