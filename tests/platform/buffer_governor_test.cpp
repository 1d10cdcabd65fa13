// The browser's drawing buffer following the device: down when frames come slowly, up when fast,
// between the budget and one device pixel per CSS pixel.
#include "platform/web/BufferGovernor.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using eng::BufferGovernor;
using eng::Size;

// The tablet of docs/web.md: 1180 x 820 CSS px at ratio 2, its budget 1738 x 1208.
const Size kBudget{1738, 1208};
const Size kFloor{1180, 820};

struct Pace {
    double rate;    // frames a second
    double seconds; // for this long
};

/// Feeds frames at each run's rate from `t` on; the step after each frame, and the times of
/// the changes.
struct Feed {
    explicit Feed(BufferGovernor& governor) : g(governor) {}
    BufferGovernor& g;
    double t = 0;
    std::vector<double> changes;
    void play(Pace run) {
        const double end = t + run.seconds;
        while (t < end - 1e-9) {
            t += 1.0 / run.rate;
            if (g.frameDrawn(t)) {
                changes.push_back(t);
            }
        }
    }
};

TEST(BufferGovernor, StepsFollowTheFrameRateWithinTheBudgetAndTheFloor) {
    struct Case {
        const char* name;
        std::vector<Pace> runs;
        int step;    // at the end
        int changes; // how many
    };
    const std::vector<Case> cases = {
        {"60 a second stays at the budget", {{60, 20}}, 0, 0},
        {"46 a second stays: above the slow rate", {{46, 20}}, 0, 0},
        {"44 a second: one step down after 2 s", {{44, 2.1}}, 1, 1},
        {"30 a second for long: down to the floor and no further", {{30, 30}}, -1, -1},
        {"50 a second after a step down: neither up nor down", {{30, 2.1}, {50, 20}}, 1, 1},
        {"60 a second after a step down: up after 4 s", {{30, 2.1}, {60, 4.2}}, 0, 2},
        {"56 a second after two steps down: back to the budget", {{30, 4.2}, {56, 8.4}}, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BufferGovernor g;
        g.setRange(kBudget, kFloor);
        Feed feed(g);
        for (const Pace& r : c.runs) {
            feed.play(r);
        }
        EXPECT_EQ(g.step(), c.step < 0 ? g.lowestStep() : c.step);
        if (c.changes >= 0) {
            EXPECT_EQ(static_cast<int>(feed.changes.size()), c.changes);
        }
        // Never two changes within a second.
        for (std::size_t i = 1; i < feed.changes.size(); ++i) {
            EXPECT_GE(feed.changes[i] - feed.changes[i - 1], 1.0);
        }
    }
}

TEST(BufferGovernor, EachStepIsSevenTenthsOfTheAreaAndTheLowestIsTheFloor) {
    BufferGovernor g;
    g.setRange(kBudget, kFloor);
    EXPECT_EQ(g.buffer(), kBudget);
    Feed feed(g);
    double area = kBudget.width * kBudget.height;
    while (g.step() < g.lowestStep()) {
        const int before = g.step();
        feed.play({20, 2.1});
        ASSERT_EQ(g.step(), before + 1);
        const Size b = g.buffer();
        const double now = b.width * b.height;
        if (g.step() < g.lowestStep()) {
            EXPECT_NEAR(now / area, BufferGovernor::kStepArea, 0.01);
        }
        EXPECT_GE(b.width, kFloor.width);
        EXPECT_GE(b.height, kFloor.height);
        // The frame's shape, to a pixel.
        EXPECT_NEAR(b.width / b.height, kBudget.width / kBudget.height, 0.002);
        area = now;
    }
    EXPECT_EQ(g.buffer(), kFloor);
    // 1738 wide: 1454, 1216, then the floor's 1180.
    EXPECT_EQ(g.lowestStep(), 3);
}

TEST(BufferGovernor, ABudgetAtTheFloorNeverMoves) {
    // One device pixel per CSS pixel already (a 1024 x 768 page at ratio 1).
    BufferGovernor g;
    g.setRange({1024, 768}, {1024, 768});
    Feed feed(g);
    feed.play({10, 30});
    EXPECT_EQ(g.lowestStep(), 0);
    EXPECT_TRUE(feed.changes.empty());
    EXPECT_EQ(g.buffer(), Size(1024, 768));
}

TEST(BufferGovernor, APauseStartsTheMeasureAgain) {
    BufferGovernor g;
    g.setRange(kBudget, kFloor);
    Feed feed(g);
    feed.play({60, 1.5});
    // Hidden for a minute: no frames. Then a fast page: the gap is no slow frame.
    g.restart();
    feed.t += 60;
    feed.play({60, 10});
    EXPECT_EQ(g.step(), 0);
    EXPECT_TRUE(feed.changes.empty());
}

TEST(BufferGovernor, ANewRangeKeepsTheStepWithinIt) {
    BufferGovernor g;
    g.setRange(kBudget, kFloor);
    Feed feed(g);
    feed.play({20, 6.3});
    ASSERT_EQ(g.step(), 3);
    // Turned to a screen whose budget is its floor: no step left.
    g.setRange({1024, 768}, {1024, 768});
    EXPECT_EQ(g.step(), 0);
    EXPECT_EQ(g.buffer(), Size(1024, 768));
}

} // namespace
