// Every timed action ends in the frame its duration says, exactly on its end value.
#include "ActionHarness.hpp"

#include <string>

#include <ostream>

namespace eng::test {
namespace {

// Runs a table of actions from one fixed start state and checks both when and where each ends. A
// case supplies a factory, its last frame (duration times 60) and the expected state. The test
// steps up to the frame before the end, sees the action still running, steps once more, then sees
// it gone and compares position, scale and rotation. Comparisons are exact, so an end value
// reached by summing rounded steps would show.
struct State {
    Vec2 pos;
    float sx, sy, rot;
};

State stateOf(const Node* n) {
    return {n->position(), n->scaleX(), n->scaleY(), n->rotation()};
}

struct LandingCase {
    const char* name;
    // A factory and not an action, because the table is built at test registration, before any
    // fixture exists. The action is made inside the running test, and the fixture's TearDown
    // drains the autorelease pool.
    std::function<Action*()> make;
    int lastFrame;  // the frame in which the action ends
    State expected; // from the start state (10.1, 20.3), scale 0.37, rotation 12.3
};

// These fractions have no exact binary form, so rounding errors in an action's arithmetic are
// likely to surface; round numbers could hide them.
const State kStart{{10.1f, 20.3f}, 0.37f, 0.37f, 12.3f};

// GoogleTest finds this by argument-dependent lookup and prints the case name; otherwise it would
// dump the struct's raw bytes.
void PrintTo(const LandingCase& c, std::ostream* os) {
    *os << c.name;
}

// The harness already derives from the test base, so only the parameter interface is added;
// TestWithParam would bring in a second base.
class Landing : public ActionHarness, public ::testing::WithParamInterface<LandingCase> {};

TEST_P(Landing, EndsInItsFrameExactlyOnTheEndValue) {
    const LandingCase& c = GetParam();
    node->setPosition(kStart.pos);
    node->setScale(kStart.sx);
    node->setRotation(kStart.rot);
    run(c.make());
    frames(c.lastFrame); // frames 0 .. lastFrame - 1
    // A zero-duration action has no frame before its last one, so there is nothing to check yet.
    if (c.lastFrame > 0) {
        EXPECT_EQ(mgr.numberOfRunningActions(node), 1) << "ended early";
    }
    frame(); // frame lastFrame
    EXPECT_EQ(mgr.numberOfRunningActions(node), 0) << "not ended in frame " << c.lastFrame;
    State s = stateOf(node);
    EXPECT_EQ(s.pos, c.expected.pos) << s.pos.x << ", " << s.pos.y;
    EXPECT_EQ(s.sx, c.expected.sx);
    EXPECT_EQ(s.sy, c.expected.sy);
    EXPECT_EQ(s.rot, c.expected.rot);
}

const Vec2 kMoveTarget{123.456f, -78.9f};
const Vec2 kDelta{0.1f, 333.3f};

INSTANTIATE_TEST_SUITE_P(
    EachKind, Landing,
    ::testing::Values(
        LandingCase{"MoveTo",
                    [] { return MoveTo::create(2.0f, kMoveTarget); },
                    120,
                    {kMoveTarget, kStart.sx, kStart.sy, kStart.rot}},
        LandingCase{"MoveToZeroDuration",
                    [] {
                        // With no duration the move lands and ends in its zero step, frame 0.
                        return MoveTo::create(0.0f, {3000, 3000});
                    },
                    0,
                    {{3000, 3000}, kStart.sx, kStart.sy, kStart.rot}},
        LandingCase{"MoveBy",
                    [] { return MoveBy::create(0.7f, kDelta); },
                    42,
                    {kStart.pos + kDelta, kStart.sx, kStart.sy, kStart.rot}},
        LandingCase{"ScaleToUniform",
                    [] { return ScaleTo::create(1.1f, 0.91f); },
                    66,
                    {kStart.pos, 0.91f, 0.91f, kStart.rot}},
        LandingCase{"ScaleToXY",
                    [] { return ScaleTo::create(0.3f, 0.7f * 1.3f, 0.7f * 0.9f); },
                    18,
                    {kStart.pos, 0.7f * 1.3f, 0.7f * 0.9f, kStart.rot}},
        LandingCase{"RotateTo",
                    [] { return RotateTo::create(1.0f, -2.7f); },
                    60,
                    {kStart.pos, kStart.sx, kStart.sy, -2.7f}},
        LandingCase{"RotateBy",
                    [] { return RotateBy::create(0.9f, 360.0f); },
                    54,
                    {kStart.pos, kStart.sx, kStart.sy, kStart.rot + 360.0f}},
        LandingCase{"EaseBackOutMoveBy",
                    [] { return EaseBackOut::create(MoveBy::create(1.3f, kDelta)); },
                    78,
                    {kStart.pos + kDelta, kStart.sx, kStart.sy, kStart.rot}},
        LandingCase{"EaseBackOutScaleTo",
                    [] { return EaseBackOut::create(ScaleTo::create(0.5f, 1.7f)); },
                    30,
                    {kStart.pos, 1.7f, 1.7f, kStart.rot}},
        LandingCase{
            "SequenceOfMoves",
            [] {
                // Two quarter seconds make 30 frames. The second move starts from wherever the
                // first one ended, and only its target counts at the end.
                return Sequence::create({MoveTo::create(0.25f, {1, 2}), MoveTo::create(0.25f, kMoveTarget)});
            },
            30,
            {kMoveTarget, kStart.sx, kStart.sy, kStart.rot}},
        LandingCase{
            "SpawnLongestDecides",
            [] {
                // The move is over at frame 30 but the spawn runs until frame 90, 1.5 * 60. The
                // position has to hold for the 60 frames between.
                return Spawn::create({MoveTo::create(0.5f, kMoveTarget), ScaleTo::create(1.5f, 2.0f)});
            },
            90,
            {kMoveTarget, 2.0f, 2.0f, kStart.rot}},
        LandingCase{"EasedSequence",
                    [] {
                        // Back-out progress goes above 1 before settling, so the sequence is
                        // driven past its end and back. At frame 36 it must rest on the second
                        // scale, 1.2, with nothing left of the overshoot.
                        return EaseBackOut::create(
                            Sequence::create({ScaleTo::create(0.3f, 0.5f), ScaleTo::create(0.3f, 1.2f)}));
                    },
                    36,
                    {kStart.pos, 1.2f, 1.2f, kStart.rot}}),
    [](const ::testing::TestParamInfo<LandingCase>& i) { return std::string(i.param.name); });

} // namespace
} // namespace eng::test
