// The application delegate: design resolution by frame, first-run seeding, music, the first scene,
// background and foreground.
#include "game/support/GameFixture.hpp"

#include "AppDelegate.hpp"
#include "Loading_Screen.hpp"

#include "scene/GLView.hpp"

#include <cmath>

namespace {

using game_test::GameFixture;
using game_test::StartOptions;

// One window size and what launch must derive from it: the design size, the scaling policy and the
// isiphone5 flag.
struct FrameCase {
    const char* label;
    eng::Size frame;
    eng::Size design;
    eng::ResolutionPolicy policy;
    bool iphone5;
};

// The size must match exactly. 1136 x 640 gets half its size, 568 x 320, as design size, but one
// more row (1136 x 641) or swapped sides (640 x 1136) fall back to 1024 x 768 with ExactFit.
const FrameCase kFrames[] = {
    {"default_1024x768", {1024, 768}, {1024, 768}, eng::ResolutionPolicy::ExactFit, false},
    {"iphone5_1136x640", {1136, 640}, {568, 320}, eng::ResolutionPolicy::ShowAll, true},
    {"iphone5_568x320", {568, 320}, {568, 320}, eng::ResolutionPolicy::ShowAll, true},
    {"iphone4_960x640", {960, 640}, {480, 320}, eng::ResolutionPolicy::ShowAll, false},
    {"iphone_480x320", {480, 320}, {480, 320}, eng::ResolutionPolicy::ShowAll, false},
    {"hd_1280x720", {1280, 720}, {1024, 768}, eng::ResolutionPolicy::ExactFit, false},
    {"portrait_640x1136", {640, 1136}, {1024, 768}, eng::ResolutionPolicy::ExactFit, false},
    {"near_miss_1136x641", {1136, 641}, {1024, 768}, eng::ResolutionPolicy::ExactFit, false},
};

// GameFixture already brings the GoogleTest base class, so this adds just the parameter interface;
// TestWithParam would bring in a second one.
class DesignResolution : public GameFixture, public ::testing::WithParamInterface<FrameCase> {
protected:
    void SetUp() override {
        StartOptions o;
        o.frame = GetParam().frame;
        // The frame size has to be in the options before the start, since launch chooses the
        // design resolution from it. This override does not call the fixture's own SetUp.
        start(o);
    }
};

TEST_P(DesignResolution, FollowsTheFrameSize) {
    const FrameCase& c = GetParam();
    eng::GLView* view = director().openGLView();
    // ASSERT, because the lines below dereference the view.
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->name(), "Trelvask");
    EXPECT_EQ(view->frameSize(), c.frame);
    EXPECT_EQ(winSize(), c.design);
    EXPECT_EQ(view->resolutionPolicy(), c.policy);
    EXPECT_EQ(isiphone5, c.iphone5);
    // "dovrin and" belongs to the exact-fit branch alone.
    const bool exactFit = c.policy == eng::ResolutionPolicy::ExactFit;
    // Exactly one line is expected, so the branch must also run no more than once per launch.
    EXPECT_EQ(logCount("dovrin and"), exactFit ? 1 : 0);
    EXPECT_FALSE(director().displayStats());
    EXPECT_DOUBLE_EQ(director().animationInterval(), 1.0 / 60.0);
}

INSTANTIATE_TEST_SUITE_P(Frames, DesignResolution, ::testing::ValuesIn(kFrames),
                         [](const auto& info) { return std::string(info.param.label); });

class Launch : public GameFixture {};

TEST_F(Launch, AsksForTheContextAttributesBeforeLaunching) {
    StartOptions o;
    o.launch = false;
    start(o);
    // Six values that differ from the expected ones. Had launch left the attributes alone, these
    // would come back, so the checks below cannot pass on defaults.
    eng::GLView::setGLContextAttrs({1, 2, 3, 4, 5, 6});
    ASSERT_TRUE(launch());
    const eng::GLContextAttrs a = eng::GLView::glContextAttrs();
    EXPECT_EQ(a.red, 8);
    EXPECT_EQ(a.green, 8);
    EXPECT_EQ(a.blue, 8);
    EXPECT_EQ(a.alpha, 8);
    EXPECT_EQ(a.depth, 24);
    EXPECT_EQ(a.stencil, 8);
}

TEST_F(Launch, KeepsAViewTheEngineAlreadyMade) {
    StartOptions o;
    o.launch = false;
    start(o);
    eng::GLView* own = eng::GLView::create("Given");
    // The view is handed over between start and launch, the point at which an existing one can be
    // noticed. Launch must keep the same object and name, yet still give it a design resolution.
    director().setOpenGLView(own);
    ASSERT_TRUE(launch());
    EXPECT_EQ(director().openGLView(), own);
    EXPECT_EQ(own->name(), "Given");
    EXPECT_TRUE(own->hasDesignResolution());
}

// The first run's records, in this order, all before the first frame.
TEST_F(Launch, FirstRunSeedsTheStoreThenStartsMusicThenTheLoadingScreen) {
    std::vector<std::string> seen;
    for (const eng::TraceRecord& r : trace().records()) {
        // Log records are left out so that the expected list holds effects alone and does not
        // change with the wording of messages.
        if (r.kind == eng::TraceKind::Log) {
            continue;
        }
        EXPECT_EQ(r.frame, 0);
        switch (r.kind) {
        case eng::TraceKind::Store:
            // Just "set" carries a key and value, giving "store set temp=1"; a flush becomes plain
            // "store flush".
            seen.push_back(
                "store " + r.op +
                (r.op == "set" ? " " + r.name + "=" + std::to_string(static_cast<int>(r.value)) : ""));
            break;
        case eng::TraceKind::Music:
            // Volumes are written as rounded tenths, so 0.3f becomes "3" and no float digits get
            // into the comparison.
            seen.push_back("music " + r.op +
                           (r.op == "play" ? " " + r.name + (r.flag ? " loop" : " once")
                                           : " " + std::to_string(std::lround(r.value * 10))));
            break;
        case eng::TraceKind::EffectsVolume:
            seen.push_back("effects " + std::to_string(std::lround(r.value * 10)));
            break;
        case eng::TraceKind::Scene:
            seen.push_back("scene " + r.name + " " + r.op);
            break;
        default:
            // A record of an unexpected kind still adds an entry, which makes the list comparison
            // fail instead of passing unnoticed.
            seen.push_back("other");
            break;
        }
    }
    // Each set has its own flush, and "temp" is stored before "level_open". Comparing the whole
    // list checks order, count and values at once.
    const std::vector<std::string> expected = {
        "store set temp=1",
        "store flush",
        "store set level_open=1",
        "store flush",
        "music play Baby_care.mp3 loop",
        "music volume 3",
        "effects 10",
        "scene Loading_Screen none",
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(store().getInteger("temp"), 1);
    EXPECT_EQ(store().getInteger("level_open"), 1);
    // No record above writes these two keys, so they read as 0 for want of a value.
    EXPECT_EQ(store().getInteger("set_language"), 0);
    EXPECT_EQ(store().getInteger("chack_lock_level"), 0);
}

TEST_F(Launch, SecondRunWritesNothingAndKeepsProgress) {
    // The fixture's first run has already left "temp" at 1, so this adds progress only and the
    // next start counts as a second run.
    store().setInteger("level_open", 6);
    store().flush();
    start();
    EXPECT_EQ(trace().count(eng::TraceKind::Store), 0);
    EXPECT_EQ(store().getInteger("level_open"), 6);
    EXPECT_EQ(store().getInteger("temp"), 1);
}

// Anything but exactly 1 under "temp" seeds again, overwriting "level_open".
TEST_F(Launch, AnyOtherFirstRunMarkerSeedsAgain) {
    // Zero is also what a key that was never written reads as, so it stands for a first run; the
    // other values show that the test is for exactly 1, not for non-zero.
    for (int marker : {0, 2, -1, 7}) {
        SCOPED_TRACE(marker);
        store().setInteger("temp", marker);
        store().setInteger("level_open", 5);
        store().flush();
        start();
        // Four records are two sets and two flushes. The same count on every pass relies on start
        // beginning a fresh trace while the store keeps its contents.
        EXPECT_EQ(trace().count(eng::TraceKind::Store), 4);
        EXPECT_EQ(store().getInteger("temp"), 1);
        EXPECT_EQ(store().getInteger("level_open"), 1);
    }
}

TEST_F(Launch, EveryRunStartsWithSoundOnWhateverTheLastChose) {
    // Leaves the state of a player who turned sound off, so the checks after start show that
    // launch itself resets the flag and both volumes.
    is_music_on = false;
    audio().setBackgroundMusicVolume(0);
    audio().setEffectsVolume(0);
    start();
    EXPECT_TRUE(is_music_on);
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    EXPECT_EQ(audio().backgroundMusicFile(), "Baby_care.mp3");
    EXPECT_FLOAT_EQ(audio().backgroundMusicVolume(), 0.3f);
    EXPECT_FLOAT_EQ(audio().effectsVolume(), 1.0f);
}

TEST_F(Launch, TheFirstSceneIsTheLoadingScreenRunNotReplaced) {
    const auto scenes = records(eng::TraceKind::Scene);
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].name, "Loading_Screen");
    EXPECT_EQ(scenes[0].op, "none");
    // The screen is looked up after one frame has run; the trace check above needs none.
    runtime().runFrames(1);
    EXPECT_NE(screen<Loading_Screen>(), nullptr);
    EXPECT_FALSE(director().isInTransition());
}

TEST_F(Launch, TheNativeEntryMakesTheOneDelegateAndLogsUnderMain) {
    EXPECT_NE(dynamic_cast<AppDelegate*>(eng::Application::instance()), nullptr);
    EXPECT_EQ(log().countContaining("JNI_OnLoad"), 1);
}

class Lifecycle : public GameFixture {};

TEST_F(Lifecycle, BackgroundStopsFramesAndPausesMusicForegroundResumesWithSoundOn) {
    runtime().runFrames(10);
    runtime().enterBackground();
    EXPECT_FALSE(director().isAnimating());
    EXPECT_EQ(audio().backgroundMusicState(), eng::AudioEngine::MusicState::Paused);
    // Kept to show that the 30 frames asked for in the background neither run now nor get made up
    // later: one frame after the return, the index is just one higher.
    const auto frame = director().frameIndex();
    runtime().runFrames(30);
    EXPECT_EQ(director().frameIndex(), frame) << "no frame runs in the background";

    runtime().enterForeground();
    EXPECT_TRUE(director().isAnimating());
    EXPECT_EQ(audio().backgroundMusicState(), eng::AudioEngine::MusicState::Playing);
    runtime().runFrames(1);
    EXPECT_EQ(director().frameIndex(), frame + 1);
}

TEST_F(Lifecycle, ForegroundWithSoundOffLeavesTheMusicPausedAndVolumesAlone) {
    // Flag and volumes are set together, as sound off. On return the frames must run again, while
    // the music stays paused and neither volume goes back to its launch value.
    is_music_on = false;
    audio().setBackgroundMusicVolume(0);
    audio().setEffectsVolume(0);
    runtime().enterBackground();
    runtime().enterForeground();
    EXPECT_TRUE(director().isAnimating());
    EXPECT_EQ(audio().backgroundMusicState(), eng::AudioEngine::MusicState::Paused);
    EXPECT_FLOAT_EQ(audio().backgroundMusicVolume(), 0.0f);
    EXPECT_FLOAT_EQ(audio().effectsVolume(), 0.0f);
}

TEST_F(Lifecycle, BackgroundLeavesSoundEffectsAlone) {
    // The count before going to the background is the baseline, so any earlier stops do not
    // matter. The backend and the trace are both checked, one for the call and one for the record.
    const int stops = audio().recordingBackend().stopAllCount();
    runtime().enterBackground();
    EXPECT_EQ(audio().recordingBackend().stopAllCount(), stops);
    EXPECT_EQ(trace().count(eng::TraceKind::StopEffects), 0);
}

} // namespace
