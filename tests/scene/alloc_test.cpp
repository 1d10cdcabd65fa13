// Steady-state frames of a running scene allocate nothing.
#include "scene/SceneTestSupport.hpp"
#include "support/AllocCounter.hpp"
#include "ui/Menu.hpp"

#if defined(__SANITIZE_ADDRESS__)
#define TRELVASK_COUNT_ALLOCS 0
#else
#define TRELVASK_COUNT_ALLOCS 1
#endif

namespace scenetest {
namespace {

// Counts texture draws and stores nothing, so the renderer adds no allocation of its own to the
// measured frames.
class NullRenderer : public Renderer {
public:
    void beginFrame(Size) override {}
    void drawTexture(const Texture&, const AffineTransform&, Color4, BlendMode) override { ++draws; }
    void fillRect(const Rect&, Color4) override {}
    void endFrame() override {}
    long draws = 0;
};

using SteadyState = SceneTest;

TEST_F(SteadyState, FramesOfAScreenWithTimersMenusAndDrawingAllocateNothing) {
#if !TRELVASK_COUNT_ALLOCS
    GTEST_SKIP() << "allocation counting is off under the address sanitizer";
#else
    if (!alloc_counter::countingWorks()) {
        GTEST_SKIP() << "operator new is served elsewhere here";
    }
    NullRenderer r;
    Director::instance().setOpenGLView(GLView::create("t"));
    rt->platform().drawEachFrame(true, &r);
    ProbeLayer* layer = startScene();
    for (int i = 0; i < 50; ++i) {
        Sprite* s = Sprite::create(i % 2 ? "a.png" : "b.png");
        s->setPosition({static_cast<float>(i * 20), 300});
        // The orders cycle through -1, 0 and 1, so the children are not added in drawing order and
        // have to be sorted.
        layer->addChild(s, i % 3 - 1);
    }
    layer->addChild(Menu::createWithItem(MenuItemImage::create("a.png", "sel.png", nullptr)));
    layer->schedule(&ProbeLayer::other);
    // Due after 100 seconds, while the test runs 125 frames, about two seconds: this timer stays
    // pending through the whole measurement.
    layer->scheduleOnce(&ProbeLayer::tick, 100.0);
    rt->runFrames(5); // settle: first sorts and pools
    // The probe's own record must not grow while allocations are counted: its 125 ticks fit in the
    // 200 reserved places.
    layer->otherTicks.reserve(200);
    const long before = alloc_counter::allocations();
    rt->runFrames(120);
    const long during = alloc_counter::allocations() - before;
    EXPECT_EQ(during, 0);
    // 50 sprites and one menu item make 51 draws a frame, so a run that drew nothing cannot pass.
    EXPECT_GE(r.draws, 120 * 51);
    EXPECT_EQ(layer->otherTicks.size(), 125u);
#endif
}

} // namespace
} // namespace scenetest
