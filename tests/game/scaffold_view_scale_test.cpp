// The view-scale protocol: poll the bridge every frame while `scale_view` is 1.0, then scale the
// layer to (1, scale_view) once its vertical scale reads exactly 1.0.
#include "game/support/GameFixture.hpp"

#include "ScreenScaffold.hpp"

#include "scene/GLView.hpp"

/// The row the probe is built with (set per test).
static const ScreenRow* g_row = &rows::kLevel;

// Bare screen for the view-scale protocol. Its init() calls eng::Layer::init() directly and then
// startViewScale(), so no other screen set-up is started here. The constructor reads g_row, so the
// row must be set before createScene().
class ViewScaleProbe : public ScreenLayer {
public:
    static ViewScaleProbe* create() { return scaffold::create<ViewScaleProbe>(); }
    static eng::Scene* createScene() { return scaffold::createScene<ViewScaleProbe>(); }
    ViewScaleProbe() : ScreenLayer(*g_row) {}
    bool init() override {
        if (!eng::Layer::init()) {
            return false;
        }
        // Top-centre anchor: a vertical scale of 0.8 keeps the top edge where it is and frees the
        // lowest fifth of the window.
        setAnchorPoint({0.5f, 1.0f});
        startViewScale();
        return true;
    }
};

namespace {

struct RowCase {
    const char* label;
    const ScreenRow* row;
};

// A window whose factors differ from 1, so a target that takes them in again shows.
constexpr eng::Size kWindow{1280, 600};

class ViewScale : public game_test::GameFixture, public ::testing::WithParamInterface<RowCase> {
protected:
    // Starts the game without launching its own first scene, then installs a view with the test's
    // design size. The row is set last but still before show() builds a probe.
    void SetUp() override {
        game_test::StartOptions o;
        o.launch = false;
        start(o);
        eng::GLView* view = eng::GLView::create("Trelvask");
        view->setDesignResolutionSize(kWindow.width, kWindow.height, eng::ResolutionPolicy::ExactFit);
        director().setOpenGLView(view);
        g_row = GetParam().row;
    }
    void TearDown() override {
        g_row = &rows::kLevel;
        GameFixture::TearDown();
    }
    // Runs one frame after starting the scene. The tests count that frame as the first of the
    // row's delay.
    ViewScaleProbe* show() {
        director().runWithScene(ViewScaleProbe::createScene());
        runtime().runFrames(1);
        return screen<ViewScaleProbe>();
    }
    // Rounds to the nearest frame at 60 a second. 0.7f seconds is just under 42 frames in binary,
    // and plain truncation would give 41.
    [[nodiscard]] int frames(double seconds) const { return static_cast<int>(seconds * 60.0 + 0.5); }
    [[nodiscard]] int polls() const { return trace().count(eng::TraceKind::Bridge, "getScaleLevel"); }
    [[nodiscard]] float delay() const { return GetParam().row->delay5SecondAfter; }
    [[nodiscard]] float duration() const { return GetParam().row->viewScaleDuration; }
    eng::Trace& trace() const { return const_cast<ViewScale*>(this)->GameFixture::trace(); }
};

TEST_P(ViewScale, WithoutAnAnswerAsksTheBridgeOncePerFrameAndLeavesTheLayerAlone) {
    ViewScaleProbe* s = show();
    ASSERT_NE(s, nullptr);
    // show() has run one frame, so this ends exactly at the delay's frame count. The two frames
    // after it leave room for rounding, which is why the first count is checked as at least 1.
    runtime().runFrames(frames(delay()) - 1);
    EXPECT_EQ(polls(), 0) << "nothing before the row's delay";
    runtime().runFrames(2);
    const int first = polls();
    EXPECT_GE(first, 1);
    runtime().runFrames(120);
    EXPECT_EQ(polls(), first + 120);
    EXPECT_EQ(log().count("continues call= 1.000000"), polls());
    EXPECT_EQ(s->scaleX(), 1.0f);
    EXPECT_EQ(s->scaleY(), 1.0f);
    EXPECT_TRUE(s->isScheduled(&ScreenLayer::getscale_method));
}

TEST_P(ViewScale, AnAnswerStopsThePollingAndScalesTheLayerOverTheRowsDuration) {
    ViewScaleProbe* s = show();
    ASSERT_NE(s, nullptr);
    runtime().runFrames(frames(delay()) + 10);
    const int asked = polls();
    ASSERT_GT(asked, 0);
    scale_view = 0.8f; // the Java side has answered
    // This frame's getscale_method sees a value other than 1.0: it logs, unschedules itself
    // without another bridge call and hands over to view_scale.
    runtime().runFrames(1);
    EXPECT_EQ(log().count("not zero call= 0.800000"), 1);
    EXPECT_FALSE(s->isScheduled(&ScreenLayer::getscale_method));
    runtime().runFrames(1); // view_scale's first frame starts the scale-to
    EXPECT_EQ(log().count("dovrin_VIEW_SCALE= 0.800000"), 1);
    EXPECT_FALSE(s->isScheduled(&ScreenLayer::view_scale));
    runtime().runFrames(frames(duration()) + 1);
    EXPECT_FLOAT_EQ(s->scaleX(), 1.0f);
    EXPECT_FLOAT_EQ(s->scaleY(), 0.8f);
    runtime().runFrames(60);
    EXPECT_EQ(polls(), asked) << "no more questions once answered";
    EXPECT_EQ(log().count("dovrin_VIEW_SCALE= 0.800000"), 1);
}

TEST_P(ViewScale, AKnownAnswerScalesOnTheFirstProtocolFrameWithoutAskingAgain) {
    scale_view = 0.9f;
    ViewScaleProbe* s = show();
    ASSERT_NE(s, nullptr);
    // The delay, two frames for the check and the start of the scale-to, the duration, and one
    // frame to finish.
    runtime().runFrames(frames(delay()) + 2 + frames(duration()) + 1);
    EXPECT_EQ(polls(), 0);
    EXPECT_EQ(log().count("not zero call= 0.900000"), 1);
    EXPECT_FLOAT_EQ(s->scaleY(), 0.9f);
}

TEST_P(ViewScale, ALayerAlreadyScaledWaitsForScaleOneWithoutEffect) {
    scale_view = 0.9f;
    ViewScaleProbe* s = show();
    ASSERT_NE(s, nullptr);
    // 0.5 is not exactly 1.0, so view_scale stays scheduled and starts no action until the test
    // puts the scale back.
    s->setScaleY(0.5f);
    runtime().runFrames(frames(delay()) + 120);
    EXPECT_TRUE(s->isScheduled(&ScreenLayer::view_scale)) << "keeps trying every frame";
    EXPECT_EQ(log().count("dovrin_VIEW_SCALE= 0.900000"), 0);
    EXPECT_EQ(s->scaleY(), 0.5f);
    s->setScaleY(1.0f);
    runtime().runFrames(1 + frames(duration()) + 1);
    EXPECT_FLOAT_EQ(s->scaleY(), 0.9f);
    EXPECT_FALSE(s->isScheduled(&ScreenLayer::view_scale));
}

TEST_P(ViewScale, AnAnswerOfExactlyOneIsNoAnswer) {
    ViewScaleProbe* s = show();
    ASSERT_NE(s, nullptr);
    runtime().runFrames(frames(delay()) + 5);
    // 1.0 doubles as the mark for no answer yet, so storing it changes nothing and the polling
    // goes on.
    scale_view = 1.0f;
    runtime().runFrames(30);
    EXPECT_TRUE(s->isScheduled(&ScreenLayer::getscale_method));
    EXPECT_EQ(log().countContaining("not zero call"), 0);
    EXPECT_EQ(s->scaleY(), 1.0f);
}

// The label becomes the test name's suffix, so it must be unique and hold just letters, digits and
// underscores.
const RowCase kRows[] = {
    {"loading", &rows::kLoading},   {"main_screen", &rows::kMainScreen}, {"level", &rows::kLevel},
    {"cleaning", &rows::kCleaning}, {"decoration", &rows::kDecoration},
};

INSTANTIATE_TEST_SUITE_P(Rows, ViewScale, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
