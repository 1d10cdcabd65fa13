// The keep policy's world beyond the design area: the visible and safe rectangles, the change
// handler on a resize or new insets, its one trace record, and the wide twins a picture is read from.
#include "scene/SceneTestSupport.hpp"

#include "core/Trace.hpp"
#include "scene/Transition.hpp"

namespace scenetest {
namespace {

using KeepView = SceneTest;

// One row of the table: frame and safe insets go in as frame pixels, while both expected
// rectangles are in world units, written as x, y, width, height.
struct VisibleCase {
    const char* label;
    Size frame;
    Insets safe;
    Rect visible, safeRect; // world
};

// Joins the shared fixture with a parameter, so every row runs as its own test with a fresh setup
// and teardown.
class VisibleTable : public SceneTest, public ::testing::WithParamInterface<VisibleCase> {};

TEST_P(VisibleTable, TheWholeFrameAndItsSafeAreaInWorldCoordinates) {
    const VisibleCase& c = GetParam();
    GLView::setPlatformFrameSize(c.frame);
    GLView::setPlatformSafeArea(c.safe);
    auto* view = GLView::create("t");
    view->setDesignResolutionSize(1024, 768, ResolutionPolicy::Keep);
    // Edges are compared and not origin and size, within a tolerance because the thirds in the
    // table have no exact float.
    for (const auto& [got, want] :
         {std::pair{view->visibleRect(), c.visible}, std::pair{view->safeRect(), c.safeRect}}) {
        EXPECT_NEAR(got.minX(), want.minX(), 1e-3);
        EXPECT_NEAR(got.minY(), want.minY(), 1e-3);
        EXPECT_NEAR(got.maxX(), want.maxX(), 1e-3);
        EXPECT_NEAR(got.maxY(), want.maxY(), 1e-3);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Frames, VisibleTable,
    ::testing::Values(VisibleCase{"four_by_three", {1024, 768}, {}, {0, 0, 1024, 768}, {0, 0, 1024, 768}},
                      VisibleCase{"long_phone",
                                  {2400, 1080},
                                  {},
                                  {-341.333333f, 0, 1706.666667f, 768},
                                  {-341.333333f, 0, 1706.666667f, 768}},
                      // 1080 / 768 frame pixels per unit: 90 px is 64 units.
                      VisibleCase{"notch_left_and_bar_below",
                                  {2400, 1080},
                                  {90, 0, 0, 45},
                                  {-341.333333f, 0, 1706.666667f, 768},
                                  {-277.333333f, 32, 1642.666667f, 736}},
                      VisibleCase{"taller_than_four_by_three",
                                  {1280, 1024},
                                  {},
                                  {0, -25.6f, 1024, 819.2f},
                                  {0, -25.6f, 1024, 819.2f}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(KeepView, AResizeOrNewInsetsCallTheChangeHandlerAfterTheViewFollowed) {
    GLView::setPlatformFrameSize({2400, 1080});
    auto* view = GLView::create("t");
    view->setDesignResolutionSize(1024, 768, ResolutionPolicy::Keep);
    std::vector<float> lefts;
    // The handler reads the view itself, so a call made before the view had taken the new values
    // would record the old edge.
    view->setChangedHandler([&] { lefts.push_back(view->safeRect().minX()); });
    view->setFrameSize({1180, 820});
    view->setSafeArea({59, 0, 0, 0});
    view->setSafeArea({59, 0, 0, 0}); // the same insets again: no change
    ASSERT_EQ(lefts.size(), 2u);
    // 1180 x 820 shows 1105.17 units across, so the left edge is about -40.59; the 59 px inset is
    // 55.26 units and moves it to about 14.67.
    EXPECT_NEAR(lefts[0], -(1180 * 768.0f / 820 - 1024) / 2, 1e-3);
    EXPECT_NEAR(lefts[1], lefts[0] + 59 * 768.0f / 820, 1e-3);
    EXPECT_FLOAT_EQ(view->scaleX(), view->scaleY());
}

TEST_F(KeepView, OnlyTheKeepPolicyWritesADesignRecord) {
    for (const ResolutionPolicy p :
         {ResolutionPolicy::ExactFit, ResolutionPolicy::ShowAll, ResolutionPolicy::Keep}) {
        GLView::create("t")->setDesignResolutionSize(1024, 768, p);
    }
    const auto designs = rt->trace().ofKind(TraceKind::Design);
    // Three policies were set but one record is there, and its text names keep as the fit.
    ASSERT_EQ(designs.size(), 1u);
    EXPECT_EQ(toJson(designs[0]),
              R"({"frame":0,"t":0,"ev":"design","width":1024,"height":768,"fit":"keep"})");
}

TEST_F(KeepView, AFadeDarkensTheWholeFrameNotOnlyTheDesignArea) {
    // Remembers the rectangle of the latest fill, then passes the call on so that the base class
    // still lists it.
    struct Fills : RecordingRenderer {
        Rect last;
        void fillRect(const Rect& r, Color4 c) override {
            last = r;
            RecordingRenderer::fillRect(r, c);
        }
    } r;
    GLView::setPlatformFrameSize({2400, 1080});
    auto* view = GLView::create("t");
    view->setDesignResolutionSize(1024, 768, ResolutionPolicy::Keep);
    Director::instance().setOpenGLView(view);
    rt->platform().drawEachFrame(true, &r);
    Director::instance().runWithScene(Scene::create());
    rt->runFrames(1);
    Director::instance().replaceScene(TransitionFade::create(0.5, Scene::create()));
    // Seven frames are about 0.12 s at 60 a second, well inside the 0.5 s fade.
    rt->runFrames(7);
    ASSERT_EQ(r.calls.back().what, "fill");
    // In frame pixels the design area alone would span x from 480 to 1920, so these edges tell the
    // two apart.
    EXPECT_NEAR(r.last.minX(), 0, 1e-2);
    EXPECT_NEAR(r.last.minY(), 0, 1e-2);
    EXPECT_NEAR(r.last.maxX(), 2400, 1e-2);
    EXPECT_NEAR(r.last.maxY(), 1080, 1e-2);
    // The platform was given a pointer to a local renderer, and the runtime outlives this body.
    rt->platform().drawEachFrame(false);
}

TEST_F(KeepView, APictureIsReadFromItsWideTwinUnderTheVariantAndKeepsItsName) {
    // 90 pixels wide against 40 for a.png, so the content size shows which file was read.
    ASSERT_TRUE(writePng(dir() + "/a_wide.png", 90, 20));
    Assets::setPictureVariant("_wide");
    Sprite* wide = Sprite::create("a.png");
    Sprite* plain = Sprite::create("b.png"); // no twin: the picture itself
    ASSERT_NE(wide, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(wide->contentSize(), (Size{90, 20}));
    EXPECT_EQ(wide->pictureName(), "a.png");
    EXPECT_EQ(plain->contentSize(), (Size{10, 10}));
    // A new runtime is a new platform: no variant, the plain picture again.
    rt.reset();
    // The reset comes first because a plain assignment would build the new runtime while the old
    // one still lives.
    rt = std::make_unique<HeadlessRuntime>();
    Sprite* again = Sprite::create("a.png");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->contentSize(), (Size{40, 20}));
}

} // namespace
} // namespace scenetest
