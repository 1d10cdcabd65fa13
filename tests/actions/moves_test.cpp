// Moves are relative while they run: moves on one node add up, and others' moves are kept.
#include "ActionHarness.hpp"

#include <vector>

#include <ostream>

namespace eng::test {
namespace {

using Moves = ActionHarness;

TEST_F(Moves, TwoMoveBysAtOnceAddUp) {
    node->setPosition({5, 5});
    run(MoveBy::create(1.0f, {100, 0}));
    run(MoveBy::create(0.5f, {0, -40}));
    frames(31);
    EXPECT_NEAR(node->positionX(), 55.0f, 1e-3);
    EXPECT_NEAR(node->positionY(), -35.0f, 1e-3);
    frames(30);
    EXPECT_NEAR(node->positionX(), 105.0f, 1e-3);
    EXPECT_NEAR(node->positionY(), -35.0f, 1e-3);
}

TEST_F(Moves, MoveToTakesItsDeltaAtStartThenAddsToOthers) {
    node->setPosition({0, 0});
    run(MoveTo::create(1.0f, {100, 0}));
    run(MoveBy::create(1.0f, {0, 50}));
    frames(61);
    EXPECT_NEAR(node->positionX(), 100.0f, 1e-3);
    EXPECT_NEAR(node->positionY(), 50.0f, 1e-3);
}

TEST_F(Moves, APositionSetMeanwhileIsKept) {
    node->setPosition({0, 0});
    run(MoveBy::create(1.0f, {60, 0}));
    frames(31); // halfway: x = 30
    node->setPosition(node->positionX(), 200.0f);
    node->setPositionX(node->positionX() + 1000);
    frames(30);
    EXPECT_NEAR(node->positionX(), 1060.0f, 1e-3);
    EXPECT_EQ(node->positionY(), 200.0f);
}

TEST_F(Moves, MoveToInASequenceStartsFromWhereTheNodeIsWhenReached) {
    node->setPosition({0, 0});
    run(Sequence::create({DelayTime::create(0.5f), MoveTo::create(0.5f, {10, 10})}));
    frames(10);
    node->setPosition({-90, 10}); // before the move starts: its delta is taken later
    frames(21);                   // frame 30: the move starts
    frames(15);
    EXPECT_NEAR(node->positionX(), -40.0f, 1e-3);
    frames(15);
    EXPECT_EQ(node->position(), Vec2(10, 10));
}

// The fold-out settings strip: slot k moves right by 100 * (k - 1) with back-out easing in
// 0.5 + 0.2 * (k - 1) s, and the strip may be closed while it is still opening.
struct StripCase {
    int closeAtFrame;
};

void PrintTo(const StripCase& c, std::ostream* os) {
    *os << "close at frame " << c.closeAtFrame;
}

class SettingsStrip : public ActionHarness, public ::testing::WithParamInterface<StripCase> {
protected:
    void SetUp() override {
        ActionHarness::SetUp();
        for (int k = 0; k < 5; ++k) {
            Node* b = Node::create();
            b->retain();
            b->setPosition(closed(k));
            buttons.push_back(b);
        }
    }
    void TearDown() override {
        mgr.clear();
        for (Node* b : buttons) {
            b->release();
        }
        ActionHarness::TearDown();
    }
    static Vec2 closed(int k) { return {71.3f * 1.37f + 0.3f * static_cast<float>(k), 100.0f * 0.93f}; }
    static float distance(int k) { return 100.0f * static_cast<float>(k) * 1.37f; }
    static float duration(int k) { return 0.5f + 0.2f * static_cast<float>(k); }
    void moveAll(float sign) {
        for (int k = 0; k < 5; ++k) {
            run(EaseBackOut::create(MoveBy::create(duration(k), {sign * distance(k), 0})),
                buttons[static_cast<std::size_t>(k)]);
        }
    }
    std::vector<Node*> buttons;
};

TEST_P(SettingsStrip, EveryButtonEndsAtItsClosedPlace) {
    moveAll(+1);
    frames(GetParam().closeAtFrame);
    moveAll(-1);
    frames(200);
    EXPECT_EQ(mgr.actionCount(), 0u);
    for (int k = 0; k < 5; ++k) {
        Vec2 p = buttons[static_cast<std::size_t>(k)]->position();
        EXPECT_NEAR(p.x, closed(k).x, 1e-3) << "slot " << k + 1;
        EXPECT_EQ(p.y, closed(k).y) << "slot " << k + 1;
    }
}

TEST_P(SettingsStrip, OpenedFullyEveryButtonLandsExactly) {
    moveAll(+1);
    frames(GetParam().closeAtFrame + 200);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(buttons[static_cast<std::size_t>(k)]->position(), closed(k) + Vec2(distance(k), 0)) << k;
    }
}

// Closing at 1 s (slots 4 and 5 still moving), at the first frame, mid-overshoot, after all.
INSTANTIATE_TEST_SUITE_P(CloseWhileOpening, SettingsStrip,
                         ::testing::Values(StripCase{60}, StripCase{1}, StripCase{45}, StripCase{79},
                                           StripCase{120}));

} // namespace
} // namespace eng::test
