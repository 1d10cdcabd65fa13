// The scheduler's timing rule on the virtual frame clock.
#include "scene/SceneTestSupport.hpp"

namespace scenetest {
namespace {

// These tests pin down in which frame a scheduled callback runs and what elapsed time it is given,
// on a clock that moves 1/60 second per frame. A table of delays covers one-time callbacks,
// requested either before the scene runs or while it is running. The other tests cover repeated
// calls, schedule changes made inside a callback, nodes leaving the scene and a stopped animation.
// Probe nodes record the frame index and elapsed time of each call, so the tests compare exact
// frames and never wait for real time.
struct OnceCase {
    // Becomes part of the test's name, so it has to be unique and use only letters, digits and
    // underscores.
    const char* label;
    double delay;
    bool requestBeforeSceneRuns;
    int expectedFrame; // relative to the request frame, or to the scene's first frame
};

class OnceTiming : public SceneTest, public ::testing::WithParamInterface<OnceCase> {};

TEST_P(OnceTiming, FiresInTheFirstFrameAtOrAfterTheDelay) {
    const OnceCase& c = GetParam();
    rt->runFrames(3); // the clock is somewhere, no scene yet
    auto* scene = Scene::create();
    auto* layer = ProbeLayer::make("L");
    scene->addChild(layer);
    std::int64_t from = 0;
    if (c.requestBeforeSceneRuns) {
        // The node is not running yet, so the delay starts with the scene's first frame. A zero
        // delay then fires in that very frame, at offset 0.
        layer->scheduleOnce(&ProbeLayer::tick, c.delay);
        Director::instance().runWithScene(scene);
        from = Director::instance().frameIndex() + 1; // the scene starts next frame
    } else {
        Director::instance().runWithScene(scene);
        rt->runFrames(2);
        from = Director::instance().frameIndex();
        // Requested while running, a zero delay waits for the next frame, at offset 1.
        layer->scheduleOnce(&ProbeLayer::tick, c.delay);
    }
    // Longer than the longest delay in the table, 600 frames, with room left for an unwanted
    // second call to show.
    rt->runFrames(700);
    ASSERT_EQ(layer->ticks.size(), 1u);
    EXPECT_EQ(layer->ticks[0] - from, c.expectedFrame);
    // The callback gets the time that really passed, not the delay asked for: 0.02 s fires after
    // two frames and reports about 0.033.
    EXPECT_NEAR(layer->dts[0], std::max<double>(c.expectedFrame, 0) / 60.0, 1e-5);
}

// Delays round up to whole frames of about 0.0167 s: 0.01 takes one and 0.02 takes two. 0.3 s is
// exactly 18 frames, so a rounding error in the summed time must not push it to 19.
INSTANTIATE_TEST_SUITE_P(
    Table, OnceTiming,
    ::testing::Values(OnceCase{"zero_next_frame", 0, false, 1}, OnceCase{"one_frame", 1.0 / 60, false, 1},
                      OnceCase{"part_of_a_frame", 0.01, false, 1},
                      OnceCase{"just_over_a_frame", 0.02, false, 2}, OnceCase{"half_second", 0.5, false, 30},
                      OnceCase{"point_three", 0.3, false, 18}, OnceCase{"ten_seconds", 10, false, 600},
                      OnceCase{"before_run_zero", 0, true, 0}, OnceCase{"before_run_half", 0.5, true, 30},
                      OnceCase{"before_run_ten", 10, true, 600}),
    [](const auto& info) { return std::string(info.param.label); });

using SchedulerTest = SceneTest;

TEST_F(SchedulerTest, OnceWhileWaitingChangesNothing) {
    auto* layer = startScene();
    const auto k = Director::instance().frameIndex();
    layer->scheduleOnce(&ProbeLayer::tick, 1.0);
    rt->runFrames(30);
    // Ignored because the first request is still waiting. Had it replaced that one, the call would
    // come at k + 36 instead of k + 60.
    layer->scheduleOnce(&ProbeLayer::tick, 0.1);
    rt->runFrames(100);
    EXPECT_EQ(layer->ticks, (std::vector<std::int64_t>{k + 60}));
}

TEST_F(SchedulerTest, EveryFrameGetsTheTimeSinceTheLastCall) {
    auto* layer = startScene();
    const auto k = Director::instance().frameIndex();
    layer->schedule(&ProbeLayer::tick);
    rt->runFrames(5);
    EXPECT_EQ(layer->ticks, (std::vector<std::int64_t>{k + 1, k + 2, k + 3, k + 4, k + 5}));
    for (float dt : layer->dts) {
        EXPECT_NEAR(dt, 1.0 / 60, 1e-6);
    }
    EXPECT_TRUE(layer->isScheduled(&ProbeLayer::tick));
    layer->unschedule(&ProbeLayer::tick);
    rt->runFrames(3);
    EXPECT_EQ(layer->ticks.size(), 5u);
}

TEST_F(SchedulerTest, IntervalAndInitialDelay) {
    auto* layer = startScene();
    const auto k = Director::instance().frameIndex();
    layer->schedule(&ProbeLayer::tick, 0.5);
    // Interval 0 means every frame, here after an initial second: frames k + 60 to k + 92, both
    // included, make 33 calls.
    layer->schedule(&ProbeLayer::other, 0, 1.0);
    rt->runFrames(92);
    EXPECT_EQ(layer->ticks, (std::vector<std::int64_t>{k + 30, k + 60, k + 90}));
    ASSERT_EQ(layer->otherTicks.size(), 33u);
    EXPECT_EQ(layer->otherTicks.front(), k + 60);
    EXPECT_NEAR(layer->dts[1], 0.5, 1e-5);
}

// A layer whose callbacks change the schedule from inside.
class Juggler : public ProbeLayer {
public:
    // The returned object belongs to the autorelease pool, so a caller that needs it beyond its
    // scene has to retain it.
    static Juggler* make() {
        auto* j = new Juggler();
        j->init();
        j->autorelease();
        return j;
    }
    // Removes the very timer that is being run, which the scheduler has to tolerate while it goes
    // through its timers.
    void selfStop(float) {
        ++selfStops;
        unschedule(&Juggler::selfStop);
    }
    // A zero delay requested inside a callback runs in the next frame, not later in the same one.
    void chain(float) {
        ++chains;
        scheduleOnce(&Juggler::chained, 0);
    }
    void chained(float) { chainedAt.push_back(Director::instance().frameIndex()); }
    void swapScene(float) {
        auto* s = Scene::create();
        s->addChild(ProbeLayer::make("next"));
        Director::instance().replaceScene(s);
    }
    int selfStops = 0;
    int chains = 0;
    std::vector<std::int64_t> chainedAt;
};

TEST_F(SchedulerTest, CallbacksMayUnscheduleThemselvesScheduleOthersAndReplaceTheScene) {
    auto* scene = Scene::create();
    auto* j = Juggler::make();
    scene->addChild(j);
    Director::instance().runWithScene(scene);
    j->schedule(&Juggler::selfStop);
    j->scheduleOnce(&Juggler::chain, 0.1);
    j->scheduleOnce(&Juggler::swapScene, 0.5);
    rt->runFrames(1);
    // Taken after the first frame, in which the scene enters and the waiting delays begin to
    // count.
    const auto start = Director::instance().frameIndex();
    rt->runFrames(10);
    EXPECT_EQ(j->selfStops, 1);
    EXPECT_EQ(j->chains, 1);
    // 0.1 s is 6 frames, so chain runs at start + 6 and the callback it schedules one frame later.
    EXPECT_EQ(j->chainedAt, (std::vector<std::int64_t>{start + 6 + 1}));
    // The scene change at start + 30 drops the old tree. This reference keeps j readable for the
    // checks after it.
    j->retain();
    rt->runFrames(30);
    EXPECT_NE(Director::instance().runningScene(), scene);
    EXPECT_FALSE(j->isRunning());
    EXPECT_EQ(Director::instance().scheduler().timerCount(), 0u);
    j->release();
}

TEST_F(SchedulerTest, CallbacksOfANodeStopWhenItLeavesTheRunningScene) {
    auto* layer = startScene();
    auto* n = ProbeNode::make("N");
    layer->addChild(n);
    n->schedule(&ProbeNode::tick);
    // The removal would otherwise free the node before its tick count is read.
    n->retain();
    rt->runFrames(3);
    n->removeFromParent();
    rt->runFrames(3);
    EXPECT_EQ(n->ticks.size(), 3u);
    n->release();
}

TEST_F(SchedulerTest, NoFramesTickWhileTheAnimationIsStopped) {
    auto* layer = startScene();
    layer->schedule(&ProbeLayer::tick);
    const auto k = Director::instance().frameIndex();
    Director::instance().stopAnimation();
    rt->runFrames(10);
    EXPECT_EQ(Director::instance().frameIndex(), k);
    EXPECT_TRUE(layer->ticks.empty());
    Director::instance().startAnimation();
    // The first frame after the restart is k + 1: the ten stopped ones moved neither the frame
    // index nor the time.
    rt->runFrames(1);
    EXPECT_EQ(layer->ticks, (std::vector<std::int64_t>{k + 1}));
    EXPECT_DOUBLE_EQ(Director::instance().time(), static_cast<double>(k + 1) / 60.0);
}

} // namespace
} // namespace scenetest
