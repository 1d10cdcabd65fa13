// Steady-state frames of a running scene allocate nothing.
#include "scene/SceneTestSupport.hpp"
#include "ui/Menu.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define TRELVASK_COUNT_ALLOCS 0
#else
#define TRELVASK_COUNT_ALLOCS 1
#endif

#if TRELVASK_COUNT_ALLOCS
namespace {
std::atomic<long> g_allocations{0};
} // namespace

// Counts every allocation of this test program; only the test below looks at the count.
// Every other form goes through these two, so a tool that replaces them sees matching pairs.
__attribute__((noinline)) void* operator new(std::size_t n) {
    ++g_allocations;
    void* p = std::malloc(n != 0 ? n : 1);
    if (p == nullptr) {
        std::abort();
    }
    return p;
}
__attribute__((noinline)) void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    ::operator delete(p);
}

namespace {
bool countingWorks() {
    const long before = g_allocations.load();
    auto* probe = new std::vector<int>(100);
    const bool seen = g_allocations.load() > before;
    delete probe;
    return seen;
}
} // namespace
#endif

namespace scenetest {
namespace {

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
    if (!countingWorks()) {
        GTEST_SKIP() << "operator new is served elsewhere here";
    }
    NullRenderer r;
    Director::instance().setOpenGLView(GLView::create("t"));
    Director::instance().setRenderer(&r);
    ProbeLayer* layer = startScene();
    for (int i = 0; i < 50; ++i) {
        Sprite* s = Sprite::create(i % 2 ? "a.png" : "b.png");
        s->setPosition({static_cast<float>(i * 20), 300});
        layer->addChild(s, i % 3 - 1);
    }
    layer->addChild(Menu::createWithItem(MenuItemImage::create("a.png", "sel.png", nullptr)));
    layer->schedule(&ProbeLayer::other);
    layer->scheduleOnce(&ProbeLayer::tick, 100.0);
    rt->runFrames(5); // settle: first sorts and pools
    layer->otherTicks.reserve(200);
    const long before = g_allocations.load();
    rt->runFrames(120);
    const long during = g_allocations.load() - before;
    EXPECT_EQ(during, 0);
    EXPECT_GE(r.draws, 120 * 51);
    EXPECT_EQ(layer->otherTicks.size(), 125u);
#endif
}

} // namespace
} // namespace scenetest
