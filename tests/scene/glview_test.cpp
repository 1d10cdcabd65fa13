// Design resolution policies, window size and the frame <-> world mapping.
#include "scene/SceneTestSupport.hpp"

namespace scenetest {
namespace {

// One row of the mapping table. `frame`, `viewport` and `pixel` are in window pixels, `design` and
// `world` in design units. Pixels count y downwards from the top, while world y grows upwards from
// the bottom.
struct ViewCase {
    const char* label;
    Size frame;
    Size design;
    ResolutionPolicy policy;
    // Window pixels per design unit. They differ between the axes only under ExactFit: 1280 / 1024
    // = 1.25 and 720 / 768 = 0.9375.
    float scaleX, scaleY;
    Rect viewport;
    Vec2 pixel, world; // one pixel and where it lands
};

class ViewTable : public SceneTest, public ::testing::WithParamInterface<ViewCase> {};

// Checks the same view before and after it gets a design resolution, then maps one pixel to the
// world and back, so an error in either direction shows.
TEST_P(ViewTable, ScalesViewportAndMapping) {
    const ViewCase& c = GetParam();
    // Has to come before the view is created, because the view takes its frame size from here.
    GLView::setPlatformFrameSize(c.frame);
    auto* view = GLView::create("t");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->frameSize(), c.frame);
    Director::instance().setOpenGLView(view);
    // Until a design resolution is set, the window size the game sees is the frame itself.
    EXPECT_EQ(Director::instance().winSize(), c.frame);
    EXPECT_FALSE(view->hasDesignResolution());

    view->setDesignResolutionSize(c.design.width, c.design.height, c.policy);
    EXPECT_TRUE(view->hasDesignResolution());
    // From here on the game lays itself out in design units, whatever the frame measures.
    EXPECT_EQ(Director::instance().winSize(), c.design);
    EXPECT_FLOAT_EQ(view->scaleX(), c.scaleX);
    EXPECT_FLOAT_EQ(view->scaleY(), c.scaleY);
    // Compared with a tolerance, because some rows hold rounded decimals such as 42.6666667.
    EXPECT_NEAR(view->viewport().origin.x, c.viewport.origin.x, 1e-3);
    EXPECT_NEAR(view->viewport().origin.y, c.viewport.origin.y, 1e-3);
    EXPECT_NEAR(view->viewport().size.width, c.viewport.size.width, 1e-3);
    EXPECT_NEAR(view->viewport().size.height, c.viewport.size.height, 1e-3);

    const Vec2 w = view->frameToWorld(c.pixel);
    EXPECT_NEAR(w.x, c.world.x, 1e-3);
    EXPECT_NEAR(w.y, c.world.y, 1e-3);
    // Starts from the table's world point and not from `w`, so this direction is checked on its
    // own.
    const Vec2 back = view->worldToFrame(c.world);
    EXPECT_NEAR(back.x, c.pixel.x, 1e-3);
    EXPECT_NEAR(back.y, c.pixel.y, 1e-3);
    // Compared exactly: the director's conversion must give the very result of the view's own
    // mapping.
    EXPECT_EQ(Director::instance().convertToGL(c.pixel), w);
}

// ShowAll and Keep rows use the smaller of the two ratios and centre the picture. For the
// letterbox, min(1024 / 480, 768 / 320) = 2.1333, the height is 320 * 2.1333 = 682.67 and the
// margin (768 - 682.67) / 2 = 42.67. Pixels outside the viewport map beyond the design area: on
// the long phone x = 0 gives (0 - 480) / 1.40625 = -341.33, and on the 1280 x 1024 frame y = 0
// gives 768 + 32 / 1.25 = 793.6.
INSTANTIATE_TEST_SUITE_P(Table, ViewTable,
                         ::testing::Values(ViewCase{"exact_fit_wide",
                                                    {1280, 720},
                                                    {1024, 768},
                                                    ResolutionPolicy::ExactFit,
                                                    1.25f,
                                                    0.9375f,
                                                    {0, 0, 1280, 720},
                                                    {0, 0},
                                                    {0, 768}},
                                           ViewCase{"exact_fit_corner",
                                                    {1280, 720},
                                                    {1024, 768},
                                                    ResolutionPolicy::ExactFit,
                                                    1.25f,
                                                    0.9375f,
                                                    {0, 0, 1280, 720},
                                                    {1280, 720},
                                                    {1024, 0}},
                                           ViewCase{"exact_fit_portrait",
                                                    {640, 1136},
                                                    {1024, 768},
                                                    ResolutionPolicy::ExactFit,
                                                    0.625f,
                                                    1136.0f / 768.0f,
                                                    {0, 0, 640, 1136},
                                                    {320, 568},
                                                    {512, 384}},
                                           ViewCase{"show_all_same_shape",
                                                    {1136, 640},
                                                    {568, 320},
                                                    ResolutionPolicy::ShowAll,
                                                    2,
                                                    2,
                                                    {0, 0, 1136, 640},
                                                    {1136, 0},
                                                    {568, 320}},
                                           ViewCase{"show_all_letterbox",
                                                    {1024, 768},
                                                    {480, 320},
                                                    ResolutionPolicy::ShowAll,
                                                    1024.0f / 480,
                                                    1024.0f / 480,
                                                    {0, 42.6666667f, 1024, 682.666667f},
                                                    {0, 42.6666667f},
                                                    {0, 320}},
                                           ViewCase{"keep_long_phone",
                                                    {2400, 1080},
                                                    {1024, 768},
                                                    ResolutionPolicy::Keep,
                                                    1.40625f,
                                                    1.40625f,
                                                    {480, 0, 1440, 1080},
                                                    {0, 1080},
                                                    {-341.333333f, 0}},
                                           ViewCase{"keep_taller_than_four_by_three",
                                                    {1280, 1024},
                                                    {1024, 768},
                                                    ResolutionPolicy::Keep,
                                                    1.25f,
                                                    1.25f,
                                                    {0, 32, 1280, 960},
                                                    {1280, 0},
                                                    {1024, 793.6f}},
                                           ViewCase{"show_all_pillarbox",
                                                    {1280, 640},
                                                    {480, 320},
                                                    ResolutionPolicy::ShowAll,
                                                    2,
                                                    2,
                                                    {160, 0, 960, 640},
                                                    {160, 640},
                                                    {0, 0}}),
                         [](const auto& info) { return std::string(info.param.label); });

using ViewTest = SceneTest;

TEST_F(ViewTest, FrameSizeComesFromTheRuntimeAndContextAttributesAreKept) {
    // The old runtime must be gone before the next one is built. Assigning alone would construct
    // the new one first, and the two would exist at the same time.
    rt.reset();
    rt = std::make_unique<HeadlessRuntime>(Size{960, 640});
    auto* view = GLView::create("Trelvask");
    EXPECT_EQ(view->name(), "Trelvask");
    EXPECT_EQ(view->frameSize(), (Size{960, 640}));
    // The view exists but was not handed to the director, which therefore falls back to the
    // platform's frame size.
    EXPECT_EQ(Director::instance().winSize(), (Size{960, 640})) << "no view yet: the platform frame";
    // The last two values are the depth and stencil bits, read back below. The call is static, so
    // the attributes are held apart from the view made above.
    GLView::setGLContextAttrs({8, 8, 8, 8, 24, 8});
    const GLContextAttrs a = GLView::glContextAttrs();
    EXPECT_EQ(a.depth, 24);
    EXPECT_EQ(a.stencil, 8);
    rt.reset();
    rt = std::make_unique<HeadlessRuntime>();
    // The default frame is back, so the 960 x 640 of the runtime before did not carry over.
    EXPECT_EQ(GLView::create("x")->frameSize(), (Size{1024, 768}));
}

// Sends the same touch twice, once in pixels and once in world units, and expects identical
// positions. The scale is min(1280 / 480, 640 / 320) = 2 with a margin of (1280 - 960) / 2 = 160,
// so pixel (170, 620) is world ((170 - 160) / 2, (640 - 620) / 2) = (5, 10).
TEST_F(ViewTest, TouchesInFramePixelsLandInWorldCoordinates) {
    rt.reset();
    rt = std::make_unique<HeadlessRuntime>(Size{1280, 640});
    auto* view = GLView::create("t");
    view->setDesignResolutionSize(480, 320, ResolutionPolicy::ShowAll);
    // The view must be in place before the scene starts, because the layer takes its size from the
    // director's window size, here the design size.
    Director::instance().setOpenGLView(view);
    Layer* layer = startScene();
    EXPECT_EQ(layer->contentSize(), (Size{480, 320}));
    std::vector<Vec2> seen;
    auto* l = TouchListener::create();
    l->onTouchBegan = [&](Touch* t, Event*) {
        seen.push_back(t->location());
        // Runs for both touches, so the one given in world units must have been turned back into
        // the same pixel.
        EXPECT_EQ(t->locationInView(), (Vec2{170, 620}));
        // Declines the touch, so the listener does not hold on to the first one when the second
        // begins.
        return false;
    };
    Director::instance().eventDispatcher().addListenerWithSceneGraphPriority(l, layer);
    rt->touchDownPixels({170, 620});
    rt->touchDown({5, 10});
    // Stops the test here when a touch is missing, as the lines below index both entries.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NEAR(seen[0].x, 5, 1e-4);
    EXPECT_NEAR(seen[0].y, 10, 1e-4);
    EXPECT_NEAR(seen[1].x, 5, 1e-4);
    EXPECT_NEAR(seen[1].y, 10, 1e-4);
}

} // namespace
} // namespace scenetest
