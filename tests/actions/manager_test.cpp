// The action manager: stopping, removing and adding during an update, pausing, lifetimes.
#include "ActionHarness.hpp"

#include <vector>

namespace eng::test {
namespace {

// Exercises the manager with two retained nodes, so that work on one can be checked against the
// other. Callbacks inside sequences change the manager while it is updating, which covers removal,
// addition and the freeing of a target in mid-step. Expected positions follow from the frame rule:
// a 0.5 s delay fires in frame 30. Actions are cleared before the second node is released.
class Manager : public ActionHarness {
protected:
    void SetUp() override {
        ActionHarness::SetUp();
        other = Node::create();
        other->retain();
    }
    void TearDown() override {
        mgr.clear();
        other->release();
        ActionHarness::TearDown();
    }
    Node* other = nullptr;
};

TEST_F(Manager, StopAllStopsEveryActionOfTheNodeAtOnce) {
    run(MoveBy::create(1, {100, 0}));
    run(RepeatForever::create(RotateBy::create(1, 90)));
    run(Sequence::create({DelayTime::create(0.5f), Hide::create()}));
    run(MoveBy::create(1, {0, 100}), other);
    frames(10);
    EXPECT_EQ(mgr.numberOfRunningActions(node), 3);
    Vec2 p = node->position();
    float r = node->rotation();
    mgr.removeAllActionsFromTarget(node);
    EXPECT_EQ(mgr.numberOfRunningActions(node), 0);
    EXPECT_EQ(mgr.actionCount(), 1u);
    frames(60);
    EXPECT_EQ(node->position(), p);
    EXPECT_EQ(node->rotation(), r);
    // The hide was due in frame 30, well within the 60 frames run after the stop.
    EXPECT_TRUE(node->isVisible());
    // This move needs frames 0 to 60 and gets 70, so it has finished.
    EXPECT_EQ(other->positionY(), 100.0f) << "other nodes go on";
}

TEST_F(Manager, AnActionRemovedDuringTheUpdateIsNotSteppedAgain) {
    // Whichever order the two sit in, once removed the move stops in that very frame.
    for (bool moveFirst : {true, false}) {
        node->setPosition({0, 0});
        Action* move = nullptr;
        // The lambda captures the pointer by reference because the move may not exist yet; it is
        // read only when the callback fires in frame 30.
        auto* stopper =
            Sequence::create({DelayTime::create(0.5f), CallFunc::create([&] { mgr.removeAction(move); })});
        if (moveFirst) {
            move = run(MoveBy::create(1, {60, 0}));
            run(stopper, other);
        } else {
            run(stopper, other);
            move = run(MoveBy::create(1, {60, 0}));
        }
        frames(31);
        float x = node->positionX();
        // The move covers one unit a frame. Added first, it takes its step in frame 30 before the
        // removal, giving 30; added second, it is removed before that step and stays at 29.
        EXPECT_NEAR(x, moveFirst ? 30.0f : 29.0f, 1e-3) << moveFirst;
        frames(30);
        EXPECT_EQ(node->positionX(), x) << moveFirst;
        EXPECT_EQ(mgr.actionCount(), 0u);
    }
}

TEST_F(Manager, StoppingItsOwnNodeInsideASequenceEndsTheRest) {
    bool after = false;
    // All three children take no time, so without the stop the hide and the second callback would
    // follow at once.
    run(Sequence::create({CallFunc::create([&] { mgr.removeAllActionsFromTarget(node); }), Hide::create(),
                          CallFunc::create([&] { after = true; })}));
    frames(3);
    EXPECT_FALSE(after);
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(mgr.actionCount(), 0u);
}

TEST_F(Manager, ActionsAddedDuringTheUpdateStartInThatFrame) {
    other->setPosition({0, 0});
    int startedAt = -1;
    int f = 0;
    run(Sequence::create({DelayTime::create(0.5f), CallFunc::create([&] {
                              startedAt = f;
                              mgr.addAction(MoveBy::create(0.5f, {30, 0}), other, false);
                          })}));
    // The counter lives outside the loop so that the callback can read the current frame number.
    for (; f < 31; ++f) {
        frame();
    }
    EXPECT_EQ(startedAt, 30);
    EXPECT_EQ(mgr.numberOfRunningActions(other), 1);
    // The new move has had only its zero step, so it is running but has not moved the node.
    EXPECT_EQ(other->positionX(), 0.0f);
    frames(30); // frame 60: a 0.5 s move begun in frame 30
    EXPECT_EQ(other->positionX(), 30.0f);
    EXPECT_EQ(mgr.numberOfRunningActions(other), 0);
}

TEST_F(Manager, AnActionCanRunAgainOnceItHasEnded) {
    auto* move = MoveBy::create(0.1f, {1, 0});
    // Keeps the move alive between runs; once it ends, the manager need not hold it any longer.
    move->retain();
    node->setPosition({0, 0});
    run(move);
    mgr.addAction(move, other, false); // already running: refused
    EXPECT_EQ(mgr.numberOfRunningActions(other), 0);
    // Frame 0 plus 6 frames for 0.1 s is exactly enough to end the move, which allows the second
    // run.
    frames(7);
    run(move);
    frames(7);
    EXPECT_EQ(node->positionX(), 2.0f);
    move->release();
}

TEST_F(Manager, PausedActionsWaitAndCountFromWhenTheyResume) {
    node->setPosition({0, 0});
    mgr.addAction(MoveTo::create(1, {60, 0}), node, true);
    frames(100);
    EXPECT_EQ(node->position(), Vec2(0, 0));
    EXPECT_EQ(mgr.numberOfRunningActions(node), 1);
    node->setPosition({-60, 0}); // placed before it runs: the move starts from here
    mgr.resumeTarget(node);
    frames(31);
    // Halfway from -60 to 60 is 0. A start taken when the action was added would give 30 here.
    EXPECT_NEAR(node->positionX(), 0.0f, 1e-3);
    frames(30);
    EXPECT_EQ(node->position(), Vec2(60, 0));
}

TEST_F(Manager, PausingMidwayFreezesAndResumingGoesOn) {
    node->setVisible(false);
    run(Sequence::create({DelayTime::create(1), Show::create()}));
    frames(31);
    mgr.pauseTarget(node);
    frames(200);
    EXPECT_FALSE(node->isVisible());
    mgr.resumeTarget(node);
    // Half the delay was used before the pause, so 30 frames remain. The helper numbers them from
    // 0, which makes the last one 29.
    EXPECT_EQ(frameWhen([&] { return node->isVisible(); }), 29);
}

TEST_F(Manager, ANodeFreedByItsOwnActionIsSafe) {
    Node* parent = Node::create();
    parent->retain();
    Node* child = Node::create();
    parent->addChild(child); // the parent holds the only lasting reference
    // Drops the reference left by create, so that removeFromParent releases the last lasting one
    // while the child's own action is executing.
    AutoreleasePool::drain();
    mgr.addAction(
        Sequence::create({CallFunc::create([&] { child->removeFromParent(); }), MoveBy::create(1, {1, 1})}),
        child, false);
    // A second action on the same child must disappear with it as well.
    mgr.addAction(MoveBy::create(1, {1, 1}), child, false);
    frames(5);
    // The child may be gone by now, so the checks use only the manager and the parent.
    EXPECT_EQ(mgr.actionCount(), 0u);
    EXPECT_TRUE(parent->children().empty());
    parent->release();
}

TEST_F(Manager, ClearStopsEverything) {
    run(RepeatForever::create(RotateBy::create(1, 90)));
    run(RepeatForever::create(RotateBy::create(1, 90)), other);
    frames(2);
    mgr.clear();
    EXPECT_EQ(mgr.actionCount(), 0u);
    float r = node->rotation();
    frames(10);
    EXPECT_EQ(node->rotation(), r);
}

} // namespace
} // namespace eng::test
