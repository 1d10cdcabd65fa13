// Easing curves pin their ends; back-out overshoots and settles exactly.
#include "ActionHarness.hpp"
#include "actions/Easing.hpp"

#include <cmath>
#include <limits>

namespace eng::test {
namespace {

// Tests the easing function directly, then the back-out curve as an action moving a node. The
// parameterised tests run once for each curve in the table below, so a new curve gets these checks
// only when it is added there.
class EveryCurve : public ::testing::TestWithParam<Ease> {};

TEST_P(EveryCurve, EndsArePinnedAndOutOfRangeIsClamped) {
    Ease c = GetParam();
    EXPECT_EQ(ease(c, 0.0f), 0.0f);
    EXPECT_EQ(ease(c, 1.0f), 1.0f);
    EXPECT_EQ(ease(c, -0.5f), 0.0f);
    EXPECT_EQ(ease(c, 1.5f), 1.0f);
    // NaN compares false with both bounds, so range checks alone would not catch it; the expected
    // result is the start value.
    EXPECT_EQ(ease(c, std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST_P(EveryCurve, IsContinuousNearTheEnds) {
    Ease c = GetParam();
    // A tolerance of 0.01 over a step of 0.0001 leaves room for steep curves but catches a jump at
    // the pinned ends.
    EXPECT_NEAR(ease(c, 1e-4f), 0.0f, 1e-2);
    EXPECT_NEAR(ease(c, 1.0f - 1e-4f), 1.0f, 1e-2);
}

INSTANTIATE_TEST_SUITE_P(Table, EveryCurve,
                         ::testing::Values(Ease::Linear, Ease::QuadIn, Ease::QuadOut, Ease::QuadInOut,
                                           Ease::SineIn, Ease::SineOut, Ease::SineInOut, Ease::BackIn,
                                           Ease::BackOut, Ease::BackInOut));

TEST(BackOutCurve, OvershootsByAboutTenPercentThenComesBack) {
    float peak = 0;
    float peakAt = 0;
    for (int i = 0; i <= 1000; ++i) {
        float t = static_cast<float>(i) / 1000.0f;
        float v = ease(Ease::BackOut, t);
        if (v > peak) {
            peak = v;
            peakAt = t;
        }
    }
    EXPECT_GT(peak, 1.08f);
    EXPECT_LT(peak, 1.12f);
    EXPECT_GT(peakAt, 0.5f);
    EXPECT_LT(peakAt, 0.9f);
}

using EaseBackOutAction = ActionHarness;

TEST_F(EaseBackOutAction, MoveOvershootsThenSettlesExactlyOnTheEnd) {
    node->setPosition({10, 0});
    run(EaseBackOut::create(MoveBy::create(1.0f, {100, 0})));
    float maxX = 0;
    for (int f = 0; f <= 60; ++f) {
        frame();
        maxX = std::max(maxX, node->positionX());
    }
    // The bound matches the curve test's lower limit: 10 + 100 * 1.08 = 118.
    EXPECT_GT(maxX, 118.0f); // about 10 % past 110
    // Exact equality is meant: the overshoot must leave no rounding residue in the final position.
    EXPECT_EQ(node->positionX(), 110.0f);
    EXPECT_EQ(mgr.numberOfRunningActions(node), 0);
}

TEST_F(EaseBackOutAction, NullInnerGivesNull) {
    // Null passes through the factories, so a failed inner create shows up in the outermost
    // result.
    EXPECT_EQ(EaseBackOut::create(nullptr), nullptr);
    EXPECT_EQ(EaseAction::create(nullptr, Ease::QuadIn), nullptr);
}

TEST_F(EaseBackOutAction, HasTheDurationOfItsAction) {
    auto* e = EaseBackOut::create(ScaleTo::create(0.8f, 2));
    ASSERT_NE(e, nullptr);
    EXPECT_FLOAT_EQ(static_cast<float>(e->duration()), 0.8f);
    EXPECT_EQ(e->curve(), Ease::BackOut);
}

} // namespace
} // namespace eng::test
