// Rotate-to turns the shorter way from the rotation as it is, never normalising it.
#include "ActionHarness.hpp"

#include <ostream>

namespace eng::test {
namespace {

struct TurnCase {
    float from, to;
    float turn; // expected signed turn
    float end;  // expected rotation at the end
};

void PrintTo(const TurnCase& c, std::ostream* os) {
    *os << c.from << " -> " << c.to;
}

class RotateToShortWay : public ActionHarness, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(RotateToShortWay, TurnsTheShortWayAndEndsWhereTheRuleSays) {
    const TurnCase& c = GetParam();
    EXPECT_FLOAT_EQ(RotateTo::shortestTurn(c.from, c.to), c.turn);
    node->setRotation(c.from);
    run(RotateTo::create(1.0f, c.to));
    frames(31); // halfway
    EXPECT_NEAR(node->rotation(), c.from + c.turn / 2, 1e-3);
    frames(30);
    EXPECT_EQ(node->rotation(), c.end);
}

INSTANTIATE_TEST_SUITE_P(Table, RotateToShortWay,
                         ::testing::Values(TurnCase{350, 10, 20, 370},    // across 0 upwards: kept past 360
                                           TurnCase{10, 350, -20, -10},   // across 0 downwards
                                           TurnCase{0, 90, 90, 90},       // within the arc: the asked value
                                           TurnCase{2, -2, -4, -2},       // the trees' sway
                                           TurnCase{0, 180, 180, 180},    // half a turn either way: as asked
                                           TurnCase{0, -180, -180, -180}, //
                                           TurnCase{720, 0, 0, 720},      // already there modulo 360
                                           TurnCase{170, -170, 20, 190},  //
                                           TurnCase{-370, 5, 15, -355},   //
                                           TurnCase{0.3f, 0.7f, 0.4f, 0.7f}));

using RotateBySteps = ActionHarness;

TEST_F(RotateBySteps, SpinsAWholeTurnFromTheCurrentRotation) {
    node->setRotation(-3);
    run(RotateBy::create(1.0f, 360));
    frames(31);
    EXPECT_NEAR(node->rotation(), 177.0f, 1e-3);
    frames(30);
    EXPECT_EQ(node->rotation(), 357.0f);
}

} // namespace
} // namespace eng::test
