// Repeat-forever restarts with the leftover time: no drift over thousands of cycles.
#include "ActionHarness.hpp"

#include <vector>

namespace eng::test {
namespace {

using Repeats = ActionHarness;

// Runs endless actions for many cycles and compares later cycles with the first or with computed
// frame numbers. Time left over when a cycle ends has to carry into the next, or the errors would
// add up. The sway test records one 120-frame cycle and compares it with the frames 36000 later,
// exactly 300 cycles on.
TEST_F(Repeats, SwayIsAtTheSamePhaseAfterTenMinutes) {
    // The trees: rotate-to -2 in 1 s, rotate-to 2 in 1 s, forever.
    run(RepeatForever::create(Sequence::create({RotateTo::create(1.0f, -2), RotateTo::create(1.0f, 2)})));
    frames(61); // one cycle in, the first one started from 0
    std::vector<float> first;
    for (int i = 0; i < 120; ++i) {
        frame();
        first.push_back(node->rotation());
    }
    frames(36000 - 120);
    for (int i = 0; i < 120; ++i) {
        frame();
        EXPECT_NEAR(node->rotation(), first[static_cast<std::size_t>(i)], 1e-4) << "frame offset " << i;
    }
    EXPECT_EQ(mgr.numberOfRunningActions(node), 1);
}

TEST_F(Repeats, CyclesShorterThanAFrameKeepCount) {
    // 0.025 s cycles: 400 in 10 s exactly, two in some frames, one in others.
    int count = 0;
    run(RepeatForever::create(
        Sequence::create({DelayTime::create(0.025f), CallFunc::create([&] { ++count; })})));
    // Ten seconds after frame 0. A cycle spans 1.5 frames, so the callbacks fall in frames 2, 3,
    // 5, 6 and so on. If each restart dropped the leftover half frame, there would be one every
    // two frames, 300 in all.
    frames(601);
    EXPECT_EQ(count, 400);
}

TEST_F(Repeats, EachCycleStartsFromTheNodeAsItIsThen) {
    node->setPosition({0, 0});
    run(RepeatForever::create(MoveBy::create(0.5f, {10, 0})));
    // Frame 0 plus seven cycles of 30 frames; each adds 10 to where the last one ended.
    frames(1 + 30 * 7);
    EXPECT_NEAR(node->positionX(), 70.0f, 1e-3);
}

TEST_F(Repeats, BirdLoopHidesAndShowsOnTheSameFramesEveryCycle) {
    node->setPosition({-30, 650});
    run(RepeatForever::create(Sequence::create({MoveTo::create(5.0f, {770, 940}), Hide::create(),
                                                MoveTo::create(0.1f, {-210, 650}), Show::create()})));
    std::vector<int> hides;
    std::vector<int> shows;
    bool wasVisible = true;
    // A cycle is 300 + 6 frames, as hide and show take no time. The bound is inclusive because the
    // twentieth show falls on frame 6120 itself.
    for (int f = 0; f <= 306 * 20; ++f) {
        frame();
        if (wasVisible != node->isVisible()) {
            (node->isVisible() ? shows : hides).push_back(f);
            wasVisible = node->isVisible();
        }
    }
    ASSERT_EQ(hides.size(), 20u);
    ASSERT_EQ(shows.size(), 20u);
    for (int c = 0; c < 20; ++c) {
        EXPECT_EQ(hides[static_cast<std::size_t>(c)], 300 + 306 * c);
        EXPECT_EQ(shows[static_cast<std::size_t>(c)], 306 + 306 * c);
    }
}

TEST_F(Repeats, IsNeverDoneAndCloneRunsIndependently) {
    auto* r = RepeatForever::create(ScaleTo::create(0.5f, 2));
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(r->isDone());
    Action* copy = r->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, r);
    Node* other = Node::create();
    other->retain();
    run(r);
    run(copy, other);
    frames(100);
    EXPECT_EQ(mgr.numberOfRunningActions(node), 1);
    EXPECT_EQ(mgr.numberOfRunningActions(other), 1);
    // The scale reaches 2 in frame 30, and later cycles go from 2 to 2.
    EXPECT_EQ(other->scale(), 2.0f);
    // The copy must stop before its node is released.
    mgr.removeAllActionsFromTarget(other);
    other->release();
}

} // namespace
} // namespace eng::test
