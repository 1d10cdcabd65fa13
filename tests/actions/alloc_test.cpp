// Steady-state frames of running actions allocate nothing.
#include "ActionHarness.hpp"
#include "scene/Sprite.hpp"
#include "support/AllocCounter.hpp"

#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// Warms up 60 nodes with four actions each, then expects no heap allocation during 600 further
// frames. The counter is read before and after those frames, so set-up cost stays outside the
// measurement. With the flag at 0 the test only skips.
#define TRELVASK_COUNT_ALLOCS 0
#else
#define TRELVASK_COUNT_ALLOCS 1
#endif

namespace eng::test {
namespace {

using SteadyState = ActionHarness;

TEST_F(SteadyState, FramesOfRepeatingActionsAllocateNothing) {
#if !TRELVASK_COUNT_ALLOCS
    GTEST_SKIP() << "allocation counting is off under the address sanitizer";
#else
    if (!alloc_counter::countingWorks()) {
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
        // Durations run from 0.5 s to 1.09 s, so the nodes' cycles fall out of step and restarts
        // spread over many frames.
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
        // Four seconds are 240 frames, so after the 120 warm-up frames the spawn's ending and
        // removal fall inside the counted stretch.
        run(Spawn::create({MoveBy::create(3.0f, {5, 5}), DelayTime::create(4.0f)}),
            n); // ends during the count
    }
    frames(120); // pictures loaded, vectors at their size
    long before = alloc_counter::allocations();
    frames(600);
    long during = alloc_counter::allocations() - before;
    EXPECT_EQ(during, 0);
    EXPECT_GT(calls, 60);
    // Each node keeps its three endless actions, 180 in all; the 60 spawns have gone.
    EXPECT_EQ(mgr.actionCount(), 60u * 3);
    // Actions go before the nodes they act on are released.
    mgr.clear();
    for (Node* n : nodes) {
        n->release();
    }
#endif
}

} // namespace
} // namespace eng::test
