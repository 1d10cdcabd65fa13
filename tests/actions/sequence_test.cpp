// Sequences and spawns: frame-exact timing, instants in the frame they are reached, leftovers carried.
#include "ActionHarness.hpp"

#include <string>
#include <vector>

#include <ostream>

namespace eng::test {
namespace {

using Sequences = ActionHarness;

// Runs actions on one node through the shared harness and checks the exact frame in which each
// effect appears. Frames count from 0 and the first passes no time, so a part of N sixtieths ends
// in frame N. The sequence tests follow time as it passes from one part to the next, and the spawn
// tests follow parts that share a start. The last tests call the factories with bad arguments and
// expect null, then drain the autorelease pool of the valid parts built on the way.
TEST_F(Sequences, DelayThenShowShowsSixtyFramesLater) {
    node->setVisible(false);
    run(Sequence::create({DelayTime::create(1.0f), Show::create()}));
    EXPECT_EQ(frameWhen([&] { return node->isVisible(); }), 60);
}

TEST_F(Sequences, ATwoSecondMoveEndsInFrame120) {
    run(MoveTo::create(2.0f, {50, 50}));
    EXPECT_EQ(frameWhen([&] { return mgr.numberOfRunningActions(node) == 0; }), 120);
    EXPECT_EQ(node->position(), Vec2(50, 50));
}

TEST_F(Sequences, InstantsHappenInTheFrameTheSequenceReachesThem) {
    // The birds' flight: fly 5 s, hide, jump back in 0.1 s, show.
    std::vector<std::string> log;
    node->setPosition({-30, 650});
    run(Sequence::create({MoveTo::create(5.0f, {770, 940}), Hide::create(), CallFunc::create([&] {
                              // The position is read inside the callback, so the log proves that
                              // the move had reached its target before the next parts were
                              // started.
                              log.push_back("hidden at " + std::to_string(node->positionX()));
                          }),
                          MoveTo::create(0.1f, {-210, 650}), Show::create()}));
    EXPECT_EQ(frameWhen([&] { return !node->isVisible(); }), 300);
    EXPECT_EQ(node->position(), Vec2(770, 940)); // the jump back started but has not moved yet
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "hidden at 770.000000");
    // The jump of 0.1 s takes six frames after frame 300, so the node must still be hidden in
    // frame 305.
    frames(5);
    EXPECT_FALSE(node->isVisible());
    frame(); // frame 306
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(node->position(), Vec2(-210, 650));
    EXPECT_EQ(mgr.numberOfRunningActions(node), 0);
}

TEST_F(Sequences, LeftoverTimeCarriesAcrossFrameBoundaries) {
    // 1.5 frames + 1.5 frames = 3 frames: dropping the leftover would make it 4.
    int firedAt = -1;
    // The callback captures `f` by reference, and the loop raises it only after frame() returns,
    // so firedAt gets the index of the frame that was running.
    int f = 0;
    run(Sequence::create(
        {DelayTime::create(0.025f), DelayTime::create(0.025f), CallFunc::create([&] { firedAt = f; })}));
    for (; f < 10; ++f) {
        frame();
    }
    EXPECT_EQ(firedAt, 3);
}

TEST_F(Sequences, ZeroLengthPartsAllRunInTheStartFrame) {
    int calls = 0;
    node->setVisible(false);
    // A move of length 0 is valid in a sequence and lands on its target at once; the same move is
    // refused inside RepeatForever below.
    run(Sequence::create({Show::create(), MoveTo::create(0, {3000, 3000}), CallFunc::create([&] { ++calls; }),
                          Hide::create()}));
    frame();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(node->isVisible());
    EXPECT_EQ(node->position(), Vec2(3000, 3000));
    EXPECT_EQ(mgr.numberOfRunningActions(node), 0);
}

TEST_F(Sequences, DurationIsTheSumAndNestingKeepsTiming) {
    auto* inner = Sequence::create({DelayTime::create(0.5f), DelayTime::create(0.25f)});
    // A null inner part would make the outer sequence null as well, so it is checked first to show
    // which level failed.
    ASSERT_NE(inner, nullptr);
    auto* outer = Sequence::create({inner, DelayTime::create(0.25f), Show::create()});
    ASSERT_NE(outer, nullptr);
    // 0.5, 0.25 and 0.25 are exact in binary, so the sum is exactly 1.0; Show adds no time.
    EXPECT_DOUBLE_EQ(outer->duration(), 1.0);
    node->setVisible(false);
    run(outer);
    EXPECT_EQ(frameWhen([&] { return node->isVisible(); }), 60);
}

using Spawns = ActionHarness;

TEST_F(Spawns, PartsRunTogetherAndTheLongestSetsTheEnd) {
    node->setPosition({0, 0});
    node->setScale(1);
    auto* sp = Spawn::create({MoveTo::create(0.5f, {120, 150}), ScaleTo::create(0.8f, 0)});
    ASSERT_NE(sp, nullptr);
    EXPECT_FLOAT_EQ(static_cast<float>(sp->duration()), 0.8f);
    bool done = false;
    // The trash piece: rise over the bin, then move down while shrinking, then a callback.
    run(Sequence::create({sp, CallFunc::create([&] { done = true; })}));
    // These are frames 0 to 15, so 0.25 s have passed: half of the 0.5 s move, x = 60, and 15 of
    // the scale's 48 frames.
    frames(16);
    EXPECT_NEAR(node->positionX(), 60.0f, 1e-3);
    EXPECT_NEAR(node->scale(), 1.0f - 15.0f / 48.0f, 1e-4);
    frames(15); // frame 30: the move is over, the scale goes on
    EXPECT_EQ(node->position(), Vec2(120, 150));
    EXPECT_FALSE(done);
    frames(17); // frame 47
    EXPECT_FALSE(done);
    frame(); // frame 48
    EXPECT_TRUE(done);
    EXPECT_EQ(node->scale(), 0.0f);
}

TEST_F(Spawns, LeftoverIsWhatTheLongestPartLeft) {
    // Both parts end in frame 2; what follows must count from 0.025 s, not 0.02 s.
    int firedAt = -1;
    int f = 0;
    run(Sequence::create({Spawn::create({DelayTime::create(0.025f), DelayTime::create(0.02f)}),
                          DelayTime::create(0.0255f), CallFunc::create([&] { firedAt = f; })}));
    for (; f < 10; ++f) {
        frame();
    }
    // The delays add up to 0.0505 s, just past frame 3 at 0.05 s, so the callback comes in frame
    // 4. Counting from the shorter part would give 0.0455 s and frame 3.
    EXPECT_EQ(firedAt, 4);
}

// Bad input gives null rather than an action that misbehaves later.
struct BadInput {
    // Becomes the test's name suffix, so it must be unique in the table and hold only letters and
    // digits.
    const char* name;
    // Holds the call instead of its result, so that the factory runs inside the test body and not
    // while the table is being built.
    std::function<Action*()> make;
};

// GoogleTest finds this overload through the argument's namespace and prints the case by name;
// without it, it would print the struct's raw bytes.
void PrintTo(const BadInput& c, std::ostream* os) {
    *os << c.name;
}

class Factories : public ::testing::TestWithParam<BadInput> {};

TEST_P(Factories, RefuseBadInput) {
    EXPECT_EQ(GetParam().make(), nullptr);
    // The valid parts made along the way wait in the pool.
    AutoreleasePool::drain();
}

INSTANTIATE_TEST_SUITE_P(
    Table, Factories,
    ::testing::Values(BadInput{"NegativeMove",
                               [] {
                                   return MoveBy::create(-1, {1, 1});
                               }},
                      BadInput{"NanMoveTo",
                               [] {
                                   return MoveTo::create(1, {std::nanf(""), 0});
                               }},
                      BadInput{"InfiniteDelay", [] { return DelayTime::create(1.0f / 0.0f); }},
                      BadInput{"NanScale", [] { return ScaleTo::create(std::nanf(""), 1); }},
                      BadInput{"NegativeRotate", [] { return RotateTo::create(-0.1f, 1); }},
                      BadInput{"EmptySequence",
                               [] { return Sequence::create(std::vector<FiniteTimeAction*>{}); }},
                      BadInput{"SequenceWithNull",
                               [] {
                                   return Sequence::create({DelayTime::create(1), nullptr});
                               }},
                      BadInput{"EmptySpawn", [] { return Spawn::create(std::vector<FiniteTimeAction*>{}); }},
                      BadInput{"SpawnWithNull", [] { return Spawn::create({nullptr}); }},
                      BadInput{"RepeatNull", [] { return RepeatForever::create(nullptr); }},
                      BadInput{"RepeatZeroLength",
                               [] {
                                   // A zero-length action uses up no time, so repeating it would
                                   // never get through a frame's time.
                                   return RepeatForever::create(MoveTo::create(0, {1, 1}));
                               }},
                      BadInput{"CallFuncEmpty", [] { return CallFunc::create({}); }},
                      BadInput{"AnimateNull", [] { return Animate::create(nullptr); }}),
    [](const ::testing::TestParamInfo<BadInput>& i) { return std::string(i.param.name); });

TEST(AnimationFactory, RefusesNoFramesAndNonPositiveDelay) {
    EXPECT_EQ(Animation::create({}, 0.1f), nullptr);
    EXPECT_EQ(Animation::create({"Bird-1.png"}, 0), nullptr);
    EXPECT_EQ(Animation::create({"Bird-1.png"}, -0.2f), nullptr);
    // NaN compares false with every number, so a check written only as `delay <= 0` would let it
    // through.
    EXPECT_EQ(Animation::create({"Bird-1.png"}, std::nanf("")), nullptr);
    AutoreleasePool::drain();
}

} // namespace
} // namespace eng::test
