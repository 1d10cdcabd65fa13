// Decoration levels over a pack missing pictures: a missing button stops the room's taps (both rooms),
// an item that cannot be made is left out, an item whose next look is missing keeps its last one.
#include "decoration_fixture.hpp"

namespace {

using decoration_test::AnyRoom;
using decoration_test::Level;
using decoration_test::View;
using eng::TraceKind;

class MissingButton : public AnyRoom, public ::testing::WithParamInterface<Level> {};

TEST_P(MissingButton, TheRoomOpensAndTakesNoTapsWithOneLineSayingWhy) {
    const bool three = GetParam() == Level::Three;
    const char* gone = three ? "RoomDecoration_cher_btn.png" : "BathRoom_tub_btn.png";
    // The index must belong to the picture named in gone, because the log line and the null button
    // are both checked at this k.
    const int k = three ? 1 : 5;
    pack_without({gone});
    const View v = openLevel(GetParam());
    ASSERT_NE(v.layer, nullptr);
    EXPECT_EQ(v.item_btn[k], nullptr);
    EXPECT_EQ(log().countContaining(std::string("decoration: button ") + std::to_string(k) + " left out"), 1);
    EXPECT_EQ(log().countContaining(gone), 2) << "the loader's line and the room's";
    for (int j = 0; j < v.N; ++j) {
        if (j != k) {
            tap(v.item_btn[j]);
        }
        // The wait also runs for the skipped button and outlasts the input pause of a tap, so
        // counters that stay at 0 cannot be put down to taps lost in a pause.
        runtime().runSeconds(0.8);
    }
    for (int j = 0; j < v.N; ++j) {
        EXPECT_EQ(v.variant_no[j], 0) << "category " << j;
    }
    EXPECT_EQ(count(TraceKind::Effect, "spa_glitter.mp3"), 0);
    // The Back key is separate from the button taps, so the player can still leave a room that
    // ignores its buttons.
    runtime().key(eng::KeyCode::Back);
    EXPECT_TRUE(advanceTo("Level_Screen", 2.0)) << "Back still works";
}

INSTANTIATE_TEST_SUITE_P(Rooms, MissingButton, ::testing::Values(Level::Three, Level::Four),
                         [](const auto& info) { return std::string(decoration_test::name(info.param)); });

class MissingItem : public decoration_test::Room {};

TEST_F(MissingItem, ADefaultLookThatCannotBeLoadedLeavesTheItemOutAndItsButtonStillPlays) {
    // The bed's default is also its sixth look.
    pack_without({"RoomDecoration_bed_6.png"});
    RoomDecoration* c = open<RoomDecoration>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->item_sprite[0], nullptr);
    EXPECT_EQ(log().countContaining("decoration: item 0 left out"), 1);
    for (int k = 1; k < RoomDecoration::N; ++k) {
        EXPECT_NE(c->item_sprite[k], nullptr) << "item " << k;
    }
    // The counter steps without a sprite to show for it: taps 1 to 6 give looks 1 to 6, and tap 7
    // gives (7 - 1) % 6 + 1 = 1.
    for (int t = 1; t <= 7; ++t) {
        const std::int64_t f = frame();
        tap(c->item_btn[0]);
        EXPECT_EQ(c->variant_no[0], (t - 1) % 6 + 1);
        EXPECT_EQ(count(TraceKind::Effect, "spa_glitter.mp3", f), 1);
        const auto sparks = since(TraceKind::Particle, f);
        // This has to stop the test on failure, since sparks[0] is read right after.
        ASSERT_EQ(sparks.size(), 1u);
        // Where the bed would stand.
        const eng::Vec2 at = c->convertToWorldSpace({679, 418});
        EXPECT_NEAR(sparks[0].x, at.x, 0.01f);
        EXPECT_NEAR(sparks[0].y, at.y, 0.01f);
    }
    // Seven taps over six looks wrap once, on the seventh, so the missing item does not suppress
    // the request.
    EXPECT_EQ(ads(), 1);
}

TEST_F(MissingItem, ALookThatCannotBeLoadedKeepsTheLastOneAndTheCycleGoesOn) {
    pack_without({"BathRoom_floor_3.png"});
    BathRoomDecoration* c = open<BathRoomDecoration>();
    ASSERT_NE(c, nullptr);
    // Tap 3 repeats the second picture because the third cannot load. The counter still moves to
    // 3, so tap 4 shows look 4 and is not a retry of look 3.
    const char* shown[] = {"BathRoom_floor_1.png", "BathRoom_floor_2.png", "BathRoom_floor_2.png",
                           "BathRoom_floor_4.png", "BathRoom_floor_5.png", "BathRoom_floor_1.png"};
    for (int t = 1; t <= 6; ++t) {
        // Clearing per tap makes the count below cover this tap alone, so the "keeps" line must
        // appear on tap 3 and not again later.
        log().clear();
        tap(c->item_btn[3]);
        EXPECT_EQ(c->item_sprite[3]->pictureName(), shown[t - 1]) << "tap " << t;
        EXPECT_EQ(c->variant_no[3], (t - 1) % 5 + 1);
        EXPECT_EQ(log().countContaining("decoration: item 3 keeps \"BathRoom_floor_2.png\""), t == 3 ? 1 : 0)
            << "tap " << t;
        runtime().runSeconds(0.8);
    }
    EXPECT_EQ(ads(), 1);
}

// A null tap_particle must not cut the tap short: the look, the glitter sound and the praise are
// each checked after it.
TEST_F(MissingItem, AMissingSparkleStillChangesTheLookAndPlaysTheSounds) {
    pack_without({"Tool_Completion.plist"});
    RoomDecoration* c = open<RoomDecoration>();
    ASSERT_NE(c, nullptr);
    tap(c->item_btn[2]);
    EXPECT_EQ(c->item_sprite[2]->pictureName(), "RoomDecoration_floor_1.png");
    EXPECT_EQ(c->tap_particle, nullptr);
    EXPECT_EQ(count(TraceKind::Effect, "spa_glitter.mp3"), 1);
    EXPECT_EQ(praises().size(), 1u);
}

} // namespace
