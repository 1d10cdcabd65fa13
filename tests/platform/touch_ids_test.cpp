// Touch ids for the backends' pointers: the lowest free one, held until the pointer lifts.
#include "platform/TouchIds.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Kind = eng::TouchIds::Kind;

// One call on the ids and the id it must return, where -1 means none.
struct Op {
    char what; // 'p' press, 'f' find, 'l' lift
    Kind kind;
    std::int64_t pointer;
    int expected;
};

// The steps of a case run in order on one `TouchIds`, so each result depends on the steps before
// it.
struct Case {
    std::string name;
    int maxIds;
    std::vector<Op> ops;
};

TEST(TouchIds, EachPointerTakesTheLowestFreeIdAndKeepsItUntilItLifts) {
    // The value does not fit in 32 bits, so a table that cut pointer numbers down to an int would
    // lose it.
    constexpr std::int64_t kHuge = 1LL << 40; // browsers number fingers as they like
    // In the second case 7, 8 and 9 hold ids 0, 1 and 2. Lifting 8 frees 1 while 9 keeps 2, so the
    // next press takes 1 and the one after it 3.
    const std::vector<Case> cases = {
        {"in order",
         4,
         {{'p', Kind::Finger, 7, 0}, {'p', Kind::Finger, 9, 1}, {'p', Kind::Finger, kHuge, 2}}},
        {"a lifted id is the next one taken",
         4,
         {{'p', Kind::Finger, 7, 0},
          {'p', Kind::Finger, 8, 1},
          {'p', Kind::Finger, 9, 2},
          {'l', Kind::Finger, 8, 1},
          {'f', Kind::Finger, 9, 2},
          {'p', Kind::Finger, 5, 1},
          {'p', Kind::Finger, 6, 3}}},
        {"pressed twice: the first press holds",
         4,
         {{'p', Kind::Finger, 7, 0},
          {'p', Kind::Finger, 7, -1},
          {'f', Kind::Finger, 7, 0},
          {'p', Kind::Finger, 8, 1}}},
        {"the mouse shares the ids but is not a finger of the same number",
         4,
         {{'p', Kind::Mouse, 0, 0},
          {'p', Kind::Finger, 0, 1},
          {'l', Kind::Mouse, 0, 0},
          {'f', Kind::Finger, 0, 1},
          {'p', Kind::Finger, 3, 0}}},
        {"full: one more gets none until one lifts",
         2,
         {{'p', Kind::Finger, 1, 0},
          {'p', Kind::Finger, 2, 1},
          {'p', Kind::Finger, 3, -1},
          {'f', Kind::Finger, 3, -1},
          {'l', Kind::Finger, 1, 0},
          {'p', Kind::Finger, 3, 0}}},
        {"not down: no id to move or lift", 2, {{'f', Kind::Finger, 4, -1}, {'l', Kind::Finger, 4, -1}}},
    };
    for (const Case& c : cases) {
        // Each case gets new ids, so nothing held at the end of one reaches the next.
        eng::TouchIds ids(c.maxIds);
        for (std::size_t i = 0; i < c.ops.size(); ++i) {
            const Op& op = c.ops[i];
            // Any letter other than 'p' or 'f' is run as a lift.
            const int got = op.what == 'p'   ? ids.press(op.kind, op.pointer)
                            : op.what == 'f' ? ids.find(op.kind, op.pointer)
                                             : ids.lift(op.kind, op.pointer);
            EXPECT_EQ(got, op.expected) << c.name << ", step " << i;
        }
    }
}

// The finger takes id 0 and the mouse id 1. After `clear` both are free, the old finger is no
// longer found, and a new one starts at 0 again.
TEST(TouchIds, ClearFreesEveryId) {
    eng::TouchIds ids(3);
    ids.press(Kind::Finger, 11);
    ids.press(Kind::Mouse, 0);
    EXPECT_TRUE(ids.held(0));
    EXPECT_TRUE(ids.held(1));
    ids.clear();
    EXPECT_FALSE(ids.held(0));
    EXPECT_FALSE(ids.held(1));
    EXPECT_EQ(ids.find(Kind::Finger, 11), -1);
    EXPECT_EQ(ids.press(Kind::Finger, 12), 0);
}

} // namespace
