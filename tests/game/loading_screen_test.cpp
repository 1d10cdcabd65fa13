// The loading screen: its fourteen elements, their scales by orientation, the timeline, input and
// the replacement by the main screen at 10 s.
#include "game/support/GameFixture.hpp"

#include "Loading_Screen.hpp"

#include "scene/GLView.hpp"
#include "scene/Sprite.hpp"

#include <cmath>

namespace {

using game_test::GameFixture;
using game_test::StartOptions;

// The layout in the 768 x 1024 frame, as the game's design gives it.
struct Row {
    // The picture shown at the start; the animated elements switch to others later, the bird for
    // example from Bird-1.png to Bird-2.png.
    const char* picture;
    // The starting point. Several lie outside the frame on purpose, such as the title at y = 1500
    // and Cloud-2 at x = -384, because those elements move in later.
    float x, y;
    // The trees use (0.5, 0), so they stand on their foot and sway about it; the others turn about
    // their middle.
    float ax, ay;
    // Marks the loading bar, which starts at scale 0 and grows later, so the window scale does not
    // apply to it.
    bool bar;
};

// The order of the rows matters: a row's index is also the element number and the drawing order. A
// new element needs its row and its name in the enum below at the same place.
const Row kRows[Loading_Screen::kElements] = {
    {"Loading_Background.png", 384, 512, 0.5f, 0.5f, false},
    {"Cloud-1.png", 1000, 680, 0.5f, 0.5f, false},
    {"Cloud-2.png", -384, 830, 0.5f, 0.5f, false},
    {"Cloud-3.png", 1000, 950, 0.5f, 0.5f, false},
    {"Tree-1.png", 252.216034f, 108.498505f, 0.5f, 0.0f, false},
    {"Tree-2.png", 396.978241f, 135.454239f, 0.5f, 0.0f, false},
    {"Tree-3.png", 528.761841f, 133.45752f, 0.5f, 0.0f, false},
    {"Bird-1.png", -30, 650.772095f, 0.5f, 0.5f, false},
    {"Bird-1.png", -120, 700.772095f, 0.5f, 0.5f, false},
    {"Bird-1.png", -210, 500.772095f, 0.5f, 0.5f, false},
    {"Loding_Salon_Title.png", 384, 1500, 0.5f, 0.5f, false},
    {"Loading-1.png", 384, 480, 0.5f, 0.5f, true},
    {"boy1.png", 800, 175.552643f, 0.5f, 0.5f, false},
    {"girl1.png", -200, 175.552643f, 0.5f, 0.5f, false},
};

// Names for the row indexes, from Background = 0 to Girl = 13. The enum is unscoped so that a name
// can be passed to element() as a plain int.
enum Element {
    Background,
    Cloud1,
    Cloud2,
    Cloud3,
    Tree1,
    Tree2,
    Tree3,
    Bird1,
    Bird2,
    Bird3,
    Title,
    Bar,
    Boy,
    Girl
};

/// The loading screen on its own, on a window of the given design size (portrait sizes cannot
/// come from a launch: every frame gets a landscape design resolution).
class LoadingOnWindow : public GameFixture {
protected:
    Loading_Screen* show(eng::Size design) {
        StartOptions o;
        // Without a launch the director has no view and no scene yet, so the lines below can
        // supply their own in place of the game's.
        o.launch = false;
        start(o);
        eng::GLView* view = eng::GLView::create("Trelvask");
        // The design size is fixed before the scene is created, because the layout is worked out
        // from it. ExactFit stretches each axis on its own, which lets the two scales differ.
        view->setDesignResolutionSize(design.width, design.height, eng::ResolutionPolicy::ExactFit);
        director().setOpenGLView(view);
        director().runWithScene(Loading_Screen::createScene());
        // Runs frame 0. The layout test still finds each element at its starting point afterwards,
        // so this frame must not move anything.
        runtime().runFrames(1);
        return screen<Loading_Screen>();
    }
};

struct WindowCase {
    const char* label;
    eng::Size window;
    // The picture scale expected for the window. A landscape window is measured against 1024 x
    // 768, so 568 x 320 gives 0.5547 and 0.4167. Portrait and square windows are measured against
    // 768 x 1024, so 700 x 700 gives 0.9115 and 0.6836.
    float sx, sy;
};

const WindowCase kWindows[] = {
    {"landscape_1024x768", {1024, 768}, 1.0f, 1.0f},
    {"landscape_568x320", {568, 320}, 568 / 1024.0f, 320 / 768.0f},
    {"landscape_480x320", {480, 320}, 480 / 1024.0f, 320 / 768.0f},
    {"portrait_600x1000", {600, 1000}, 600 / 768.0f, 1000 / 1024.0f},
    {"square_700x700", {700, 700}, 700 / 768.0f, 700 / 1024.0f},
};

class LoadingLayout : public LoadingOnWindow, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(LoadingLayout, PlacesAndScalesEveryElementOfTheTable) {
    const WindowCase& c = GetParam();
    Loading_Screen* s = show(c.window);
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->SX(), c.sx);
    EXPECT_FLOAT_EQ(s->SY(), c.sy);
    EXPECT_EQ(s->anchorPoint(), eng::Vec2(0.5f, 1.0f));
    // The table must cover every child, so an element added to the screen without a row fails
    // here.
    ASSERT_EQ(s->children().size(), static_cast<std::size_t>(Loading_Screen::kElements));
    for (int i = 0; i < Loading_Screen::kElements; ++i) {
        SCOPED_TRACE(kRows[i].picture);
        const Row& r = kRows[i];
        eng::Node* n = s->children()[static_cast<std::size_t>(i)];
        EXPECT_EQ(n, s->element(i)) << "drawn in table order";
        EXPECT_EQ(n->pictureName(), r.picture);
        // Positions use the 768 x 1024 frame in both orientations, unlike the scale, which
        // switches. On 1024 x 768 the background is scaled by 1 but placed at 384 x 1024 / 768 =
        // 512.
        EXPECT_FLOAT_EQ(n->positionX(), c.window.width / 768.0f * r.x);
        EXPECT_FLOAT_EQ(n->positionY(), c.window.height / 1024.0f * r.y);
        EXPECT_EQ(n->anchorPoint(), eng::Vec2(r.ax, r.ay));
        EXPECT_EQ(n->localZOrder(), 0);
        // The bar is at 0 on both axes until its growth starts at 3 s.
        EXPECT_FLOAT_EQ(n->scaleX(), r.bar ? 0.0f : c.sx);
        EXPECT_FLOAT_EQ(n->scaleY(), r.bar ? 0.0f : c.sy);
        EXPECT_TRUE(n->isVisible());
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, LoadingLayout, ::testing::ValuesIn(kWindows),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(LoadingOnWindow, LandscapeBackgroundSitsInTheMiddle) {
    Loading_Screen* s = show({1024, 768});
    ASSERT_NE(s, nullptr);
    // Written out as plain numbers, so a mistake shared by the formula in the table test and the
    // screen would still show.
    EXPECT_EQ(s->element(Background)->position(), eng::Vec2(512, 384));
}

/// A launched game; frame 0 (the loading screen's first) has run.
class LoadingTimeline : public GameFixture {
protected:
    // The base SetUp launches the game, so the screen is reached the way a player reaches it. The
    // frame has to run before the screen is looked up.
    void SetUp() override {
        GameFixture::SetUp();
        runtime().runFrames(1);
        m_screen = screen<Loading_Screen>();
        ASSERT_NE(m_screen, nullptr);
    }
    /// Runs until frame `k` (time k/60 since the scene started) has run.
    void runTo(std::int64_t k) {
        // Time cannot go backwards, so a test must ask for its frames in rising order. Asking for
        // the current frame again is allowed and runs nothing.
        ASSERT_GE(k, director().frameIndex());
        runtime().runFrames(static_cast<int>(k - director().frameIndex()));
        ASSERT_EQ(director().frameIndex(), k);
    }
    eng::Node* el(Element e) { return m_screen->element(e); }
    // Turns a point of the 768 x 1024 frame into window coordinates with the screen's own mapping,
    // so the timeline checks hold whatever the window size.
    eng::Vec2 at(float x, float y) { return m_screen->layoutPoint({x, y}); }

    Loading_Screen* m_screen = nullptr;
};

TEST_F(LoadingTimeline, SwitchesInputAndKeysOnInInit) {
    EXPECT_TRUE(director().eventDispatcher().isEnabled());
    EXPECT_TRUE(m_screen->isKeypadEnabled());
    EXPECT_TRUE(m_screen->isKeyboardEnabled());
}

TEST_F(LoadingTimeline, TheTitleDropsInBetweenTwoAndFourSecondsWhileSwaying) {
    runTo(60);
    // The sway has turned by 5 degrees at 1 s and is at -5 at 2 s, while the title is still
    // waiting at its start above the screen.
    EXPECT_FLOAT_EQ(el(Title)->rotation(), 5.0f);
    EXPECT_EQ(el(Title)->position(), at(384, 1500));
    runTo(120);
    EXPECT_FLOAT_EQ(el(Title)->rotation(), -5.0f);
    EXPECT_EQ(el(Title)->position(), at(384, 1500));
    runTo(180);
    // Halfway through the drop, only the range is checked. The exact height depends on the easing
    // curve, which this test leaves open.
    EXPECT_GT(el(Title)->positionY(), at(384, 800).y);
    EXPECT_LT(el(Title)->positionY(), at(384, 1500).y);
    runTo(240);
    EXPECT_EQ(el(Title)->position(), at(384, 800));
    runTo(500);
    EXPECT_EQ(el(Title)->position(), at(384, 800)) << "the drop runs once";
}

TEST_F(LoadingTimeline, TheBoyWalksInAtOnceTheGirlAfterTwoSeconds) {
    runTo(60);
    EXPECT_LT(el(Boy)->positionX(), at(800, 0).x);
    // The girl has not moved at 1 s nor at 2 s; her walk starts when the boy's ends.
    EXPECT_EQ(el(Girl)->position(), at(-200, 175.552643f));
    runTo(120);
    EXPECT_EQ(el(Boy)->position(), at(642.574829f, 250));
    EXPECT_EQ(el(Girl)->position(), at(-200, 175.552643f));
    runTo(240);
    EXPECT_EQ(el(Girl)->position(), at(135.414459f, 245));
    // The boy stays where he stopped, although his walking pictures go on changing.
    EXPECT_EQ(el(Boy)->position(), at(642.574829f, 250));
}

TEST_F(LoadingTimeline, TreesSwayTwoDegreesEachWay) {
    runTo(60);
    // Trees 1 and 3 swing together and tree 2 against them. One swing from side to side takes a
    // second, so the signs flip at frame 120 and return at 180.
    EXPECT_FLOAT_EQ(el(Tree1)->rotation(), -2.0f);
    EXPECT_FLOAT_EQ(el(Tree2)->rotation(), 2.0f);
    EXPECT_FLOAT_EQ(el(Tree3)->rotation(), -2.0f);
    runTo(120);
    EXPECT_FLOAT_EQ(el(Tree1)->rotation(), 2.0f);
    EXPECT_FLOAT_EQ(el(Tree2)->rotation(), -2.0f);
    EXPECT_FLOAT_EQ(el(Tree3)->rotation(), 2.0f);
    runTo(180);
    EXPECT_FLOAT_EQ(el(Tree1)->rotation(), -2.0f);
}

TEST_F(LoadingTimeline, CloudsDriftAcrossInTwelveSeconds) {
    runTo(360); // half of the 12 s drift
    // At half time each cloud is midway along its path. Cloud 1 starts at 1000 and is at 400 here,
    // which puts its end at -200; cloud 2 goes from -384 through 233 to 850. The small tolerance
    // allows for rounding in the interpolation.
    EXPECT_NEAR(el(Cloud1)->positionX(), at(400, 0).x, 0.01f);
    EXPECT_NEAR(el(Cloud2)->positionX(), at(233, 0).x, 0.01f);
    EXPECT_NEAR(el(Cloud3)->positionX(), at(400, 0).x, 0.01f);
    EXPECT_FLOAT_EQ(el(Cloud2)->positionY(), at(0, 830).y);
}

TEST_F(LoadingTimeline, BirdsFlyHideJumpBackAndShowAgain) {
    runTo(299);
    EXPECT_TRUE(el(Bird1)->isVisible());
    // Frame 303 is the middle of the six-frame jump, while bird 1 is hidden. Bird 2 lands later,
    // at frame 330, and so is still visible.
    runTo(303); // the 5 s flight is over; the 0.1 s jump back runs hidden
    EXPECT_FALSE(el(Bird1)->isVisible());
    EXPECT_TRUE(el(Bird2)->isVisible());
    runTo(310);
    EXPECT_TRUE(el(Bird1)->isVisible());
    // Four frames into the second flight. At 980 units in 300 frames the bird has gone about 13
    // units from -210, which the margin of 30 window units covers.
    EXPECT_NEAR(el(Bird1)->positionX(), at(-210, 0).x, 30.0f);
    // The climb starts again from 650, so four frames later the bird is still under 660 and
    // nowhere near the 940 where it landed.
    EXPECT_LT(el(Bird1)->positionY(), at(0, 660).y);
}

// Each bird ends its flight at its own point, hidden, and is back at its own start 0.1 s later, shown.
TEST_F(LoadingTimeline, EachBirdEndsItsFlightAndJumpsBackToItsOwnPoints) {
    struct Flight {
        Element bird;
        std::int64_t lands; // frame at which the flight ends
        // Where the flight ends, in the 768 x 1024 frame.
        eng::Vec2 to;
        // Where the next flight starts. This is not the bird's first starting point: bird 1 sets
        // out from x = -30 but returns to -210, bird 2 from -120 to -30 and bird 3 from -210 to
        // -120.
        eng::Vec2 back;
    };
    // In frame order.
    const Flight kFlights[] = {
        {Bird1, 300, {770, 940}, {-210, 650}},
        {Bird2, 330, {770, 740}, {-30, 650}},
        {Bird3, 360, {770, 840}, {-120, 650}},
    };
    for (const Flight& f : kFlights) {
        SCOPED_TRACE(static_cast<int>(f.bird));
        runTo(f.lands);
        EXPECT_EQ(el(f.bird)->position(), at(f.to.x, f.to.y));
        EXPECT_FALSE(el(f.bird)->isVisible());
        // 0.1 s at 60 frames a second is 6 frames, so bird 1 lands at 300 and is back at 306.
        runTo(f.lands + 6);
        EXPECT_EQ(el(f.bird)->position(), at(f.back.x, f.back.y));
        EXPECT_TRUE(el(f.bird)->isVisible());
    }
}

struct FramePicture {
    Element element;
    std::int64_t frame;
    const char* picture;
};

// The cases sit on the edges of the picture changes. A bird changes every 12 frames and has five
// pictures, so it starts over at frame 60. The bar changes every 30 frames and starts over after
// four, at 120; the boy after ten, at 300.
TEST_F(LoadingTimeline, FrameAnimationsShowEachPictureInTurnAndLoop) {
    // In frame order.
    const FramePicture kCases[] = {
        {Bird1, 11, "Bird-1.png"},   {Bird1, 12, "Bird-2.png"}, {Bar, 29, "Loading-1.png"},
        {Bar, 30, "Loading-2.png"},  {Boy, 30, "boy2.png"},     {Girl, 30, "girl2.png"},
        {Bird3, 48, "Bird-5.png"},   {Bird2, 60, "Bird-1.png"}, {Bar, 90, "Loading-4.png"},
        {Bar, 120, "Loading-1.png"}, {Boy, 270, "boy10.png"},   {Girl, 270, "girl10.png"},
        {Boy, 300, "boy1.png"},
    };
    for (const FramePicture& c : kCases) {
        SCOPED_TRACE(c.picture);
        // Several cases share a frame, for example the bar, the boy and the girl at 30; the later
        // ones then run no further frames.
        runTo(c.frame);
        EXPECT_EQ(el(c.element)->pictureName(), c.picture) << "frame " << c.frame;
    }
}

TEST_F(LoadingTimeline, BackAsksForTheExitDialogAfterTheLogLine) {
    runtime().key(eng::KeyCode::Back);
    // -1 stands for not found, so a missing record fails the two assertions instead of passing as
    // index 0.
    int logAt = -1;
    int bridgeAt = -1;
    const auto& recs = trace().records();
    for (int i = 0; i < static_cast<int>(recs.size()); ++i) {
        const eng::TraceRecord& r = recs[static_cast<std::size_t>(i)];
        if (r.kind == eng::TraceKind::Log && r.name == "You pressed back button") {
            logAt = i;
        }
        if (r.kind == eng::TraceKind::Bridge && r.name == "extiDialog") {
            bridgeAt = i;
        }
    }
    ASSERT_GE(logAt, 0);
    ASSERT_GE(bridgeAt, 0);
    EXPECT_LT(logAt, bridgeAt);
    EXPECT_EQ(trace().count(eng::TraceKind::Bridge, "extiDialog"), 1);
    EXPECT_EQ(screenClass(), "Loading_Screen") << "the game itself does not quit";
}

TEST_F(LoadingTimeline, OtherKeysDoNothing) {
    // Backspace is a key of its own and must not be taken for Back.
    for (eng::KeyCode k : {eng::KeyCode::Menu, eng::KeyCode::Enter, eng::KeyCode::Backspace}) {
        runtime().key(k);
    }
    EXPECT_EQ(logCount("You pressed back button"), 0);
    EXPECT_EQ(trace().count(eng::TraceKind::Bridge, "extiDialog"), 0);
}

TEST_F(LoadingTimeline, ATapIsClaimedAndItsEndLoggedNothingElse) {
    const auto effects = trace().count(eng::TraceKind::Effect);
    runtime().tap({100, 200});
    EXPECT_EQ(logCount("x= 100.000000  y = 200.000000"), 1);
    EXPECT_EQ(trace().count(eng::TraceKind::Effect), effects);
    // The one scene record is the loading screen itself, so the tap did not skip it.
    EXPECT_EQ(trace().count(eng::TraceKind::Scene), 1);
}

TEST_F(LoadingTimeline, TheViewScaleProtocolStartsAtHalfASecond) {
    runTo(30);
    EXPECT_EQ(trace().count(eng::TraceKind::Bridge, "getScaleLevel"), 0);
    runTo(40);
    // From frame 31 to 40 there is room for ten requests at one a frame; asking for nine leaves a
    // frame of slack.
    EXPECT_GE(trace().count(eng::TraceKind::Bridge, "getScaleLevel"), 9);
    EXPECT_FLOAT_EQ(m_screen->scaleY(), 1.0f) << "no answer yet: the layer keeps its size";
}

TEST_F(LoadingTimeline, GoesToTheMainScreenAtTenSecondsWithNoTransitionWhateverThePlayerDoes) {
    // Taps and Back presses all through the ten seconds change nothing.
    while (director().frameIndex() + 30 < 599) {
        runtime().tap({512, 384});
        runtime().key(eng::KeyCode::Back);
        // The 27 frames leave three of each round of 30 for the tap and the key press. Together
        // with the loop condition this keeps the count from passing 599, which runTo could not
        // undo.
        runtime().runFrames(27);
    }
    runTo(599);
    EXPECT_EQ(trace().count(eng::TraceKind::Scene), 1);
    runTo(600);
    const auto scenes = records(eng::TraceKind::Scene);
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[1].name, "Main_Screen");
    EXPECT_EQ(scenes[1].op, "none");
    // The replacement is requested in frame 600 itself, and 600 / 60 is exactly 10 s.
    EXPECT_EQ(scenes[1].frame, 600);
    EXPECT_DOUBLE_EQ(scenes[1].t, 10.0);
    // The request is recorded one frame before the new screen is in place, hence the extra frame.
    runtime().runFrames(1);
    EXPECT_EQ(screenClass(), "Main_Screen");
    EXPECT_FALSE(director().isInTransition());
}

/// The bar grows from 3 s to 6 s and is exactly full at 6 s on every window.
class LoadingBar : public GameFixture, public ::testing::WithParamInterface<eng::Size> {
protected:
    // Does not call the base SetUp, which would launch with the default options; the game is
    // started once, with the frame size under test.
    void SetUp() override {
        StartOptions o;
        o.frame = GetParam();
        start(o);
    }
};

TEST_P(LoadingBar, ReachesExactlyFullSizeAtSixSeconds) {
    runtime().runFrames(1);
    auto* s = screen<Loading_Screen>();
    ASSERT_NE(s, nullptr);
    eng::Node* bar = s->element(Bar);
    runtime().runFrames(180); // frame 180: 3 s
    EXPECT_FLOAT_EQ(bar->scaleX(), 0.0f);
    runtime().runFrames(90); // 4.5 s
    // Growth takes from 3 s to 6 s, so at 4.5 s it is (4.5 - 3) / 3 = 0.5.
    EXPECT_NEAR(bar->scaleX(), 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(bar->scaleX(), bar->scaleY()) << "uniform, not SX/SY";
    runtime().runFrames(89); // frame 359
    EXPECT_LT(bar->scaleX(), 1.0f);
    runtime().runFrames(1); // frame 360: 6 s
    // Compared exactly, not within a float tolerance: the last step has to land on 1 itself.
    EXPECT_EQ(bar->scaleX(), 1.0f);
    EXPECT_EQ(bar->scaleY(), 1.0f);
    runtime().runFrames(120);
    // Two seconds later the size is unchanged, so the growth runs once while the bar's pictures
    // keep looping.
    EXPECT_EQ(bar->scaleX(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Frames, LoadingBar,
                         ::testing::Values(eng::Size{1024, 768}, eng::Size{1136, 640}, eng::Size{960, 640},
                                           eng::Size{1280, 720}),
                         [](const auto& info) {
                             // Whole numbers keep the test names valid, as 1136x640, since a
                             // decimal point is not allowed in them.
                             return std::to_string(static_cast<int>(info.param.width)) + "x" +
                                    std::to_string(static_cast<int>(info.param.height));
                         });

} // namespace
