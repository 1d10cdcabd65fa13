// Steady-state frames of running actions allocate nothing.
#include "ActionHarness.hpp"
#include "scene/Sprite.hpp"

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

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
// Not inlined, and every other form goes through these two, so a tool that replaces new
// and delete (valgrind) sees matching pairs.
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
/// False where something else serves operator new (valgrind): counting would prove nothing.
bool countingWorks() {
    const long before = g_allocations.load();
    auto* probe = new std::vector<int>(100);
    const bool seen = g_allocations.load() > before;
    delete probe;
    return seen;
}
} // namespace
#endif

namespace eng::test {
namespace {

using SteadyState = ActionHarness;

TEST_F(SteadyState, FramesOfRepeatingActionsAllocateNothing) {
#if !TRELVASK_COUNT_ALLOCS
    GTEST_SKIP() << "allocation counting is off under the address sanitizer";
#else
    if (!countingWorks()) {
        GTEST_SKIP() << "operator new is served elsewhere here";
    }
    std::vector<Node*> nodes;
    int calls = 0;
    for (int i = 0; i < 60; ++i) {
        Node* n = Sprite::create("Bird-1.png");
        if (n == nullptr) {
            n = Node::create(); // no asset pack: the animation leaves plain nodes alone
        }
        n->retain();
        nodes.push_back(n);
        float d = 0.5f + 0.01f * static_cast<float>(i);
        run(RepeatForever::create(Sequence::create({MoveTo::create(d, {770, 940}), Hide::create(),
                                                    MoveTo::create(0.1f, {-210, 650}), Show::create(),
                                                    CallFunc::create([&calls] { ++calls; })})),
            n);
        run(RepeatForever::create(Animate::create(Animation::create(
                {"Bird-1.png", "Bird-2.png", "Bird-3.png", "Bird-4.png", "Bird-5.png"}, 0.2f))),
            n);
        run(RepeatForever::create(Sequence::create({EaseBackOut::create(ScaleTo::create(0.3f, 1.2f)),
                                                    RotateTo::create(0.4f, -5), RotateBy::create(0.2f, 5)})),
            n);
        run(Spawn::create({MoveBy::create(3.0f, {5, 5}), DelayTime::create(4.0f)}),
            n); // ends during the count
    }
    frames(120); // pictures loaded, vectors at their size
    long before = g_allocations.load();
    frames(600);
    long during = g_allocations.load() - before;
    EXPECT_EQ(during, 0);
    EXPECT_GT(calls, 60);
    EXPECT_EQ(mgr.actionCount(), 60u * 3);
    mgr.clear();
    for (Node* n : nodes) {
        n->release();
    }
#endif
}

} // namespace
} // namespace eng::test
