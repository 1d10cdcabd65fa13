// What sets the two cleaning levels apart: level 1's pulsing pieces, markers and praise per spot,
// level 2's single spot; and the hand, whose points follow the window on both axes.
#include "cleaning_fixture.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using eng::TraceKind;

const std::set<std::string> kPraiseParticles{"yanhua.plist", "dress.plist", "ExplodingRing.plist",
                                             "Tool_Completion.plist"};

class HotelLevel : public cleaning_test::Level<HotelRoomCleaning> {
protected:
    /// Praise effects (not the completion's) recorded from `frame` on.
    std::vector<eng::TraceRecord> praises_since(std::int64_t frame) {
        std::vector<eng::TraceRecord> out;
        for (const eng::TraceRecord& r : since(TraceKind::Particle, frame)) {
            if (kPraiseParticles.count(r.name)) {
                out.push_back(r);
            }
        }
        return out;
    }
    void awake_tool_in_hand() {
        open();
        bin_all();
        runtime().runSeconds(2.6);
        pick_tool();
    }
};

TEST_F(HotelLevel, PiecesPulseBetweenSevenTenthsAndFullAndAPickedPieceStopsWhereItIs) {
    open();
    eng::Sprite* piece = c().image_garbauge[3];
    float low = 10, high = 0;
    for (int f = 0; f < 150; ++f) {
        runtime().runFrames(1);
        low = std::min(low, piece->scaleX());
        high = std::max(high, piece->scaleX());
    }
    EXPECT_NEAR(low, 0.7f, 1e-3);
    EXPECT_NEAR(high, 1.0f, 1e-3);
    runtime().runFrames(20); // mid-pulse
    runtime().touchDown(grip(3));
    const float held = piece->scaleX();
    EXPECT_GT(held, 0.7f);
    EXPECT_LT(held, 1.0f);
    runtime().runSeconds(1.0);
    EXPECT_EQ(piece->scaleX(), held);
    runtime().touchUp({600, 650});
    runtime().runSeconds(1.0);
    EXPECT_EQ(piece->scaleX(), held); // back on the floor, no longer pulsing
}

TEST_F(HotelLevel, MarkersShowOnTheFirstMoveWithTheToolAndLeaveForGoodWhenTheirSpotIsTouched) {
    awake_tool_in_hand();
    for (eng::Sprite* h : c().dust_hint) {
        EXPECT_FALSE(h->isVisible());
    }
    runtime().touchMove({900, 650}); // over no spot
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(c().dust_hint[k]->isVisible()) << k;
        EXPECT_NEAR(c().dust_hint[k]->positionX(), c().dust_spot[k]->positionX(), 0.01f);
        EXPECT_GT(c().dust_hint[k]->numberOfRunningActions(), 0); // pulsing
    }
    rub(c().dust_spot[1], 1);
    EXPECT_EQ(c().dust_hint[1]->position(), (eng::Vec2{12000, 12000}));
    EXPECT_FALSE(c().dust_hint[1]->isVisible());
    EXPECT_EQ(c().dust_spot[1]->opacity(), 250);
    EXPECT_TRUE(c().dust_hint[0]->isVisible());
    EXPECT_TRUE(c().dust_hint[2]->isVisible());
    runtime().touchMove({900, 650});
    EXPECT_EQ(c().dust_hint[1]->position(), (eng::Vec2{12000, 12000}));
}

TEST_F(HotelLevel, EachCleanedSpotBeforeTheLastPraisesHalfASecondLaterAtThatSpot) {
    awake_tool_in_hand();
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        rub(c().dust_spot[k], 50);
        const std::int64_t f = director().frameIndex();
        EXPECT_EQ(c().dust_spot[k]->opacity(), 0);
        EXPECT_FALSE(c().dust_dirty[k]);
        EXPECT_TRUE(director().eventDispatcher().isEnabled()); // no pause for a spot
        runtime().runSeconds(0.6);
        const auto fx = praises_since(f);
        ASSERT_EQ(fx.size(), 1u);
        EXPECT_EQ(fx[0].frame, f + 30);
        EXPECT_NEAR(fx[0].x, c().dust_spot[k]->positionX(), 0.01f);
        EXPECT_NEAR(fx[0].y, c().dust_spot[k]->positionY(), 0.01f);
    }
    // A cleaned spot takes nothing more and asks for no more praise.
    const std::int64_t f = director().frameIndex();
    rub(c().dust_spot[0], 5);
    runtime().runSeconds(0.6);
    EXPECT_TRUE(praises_since(f).empty());
    EXPECT_TRUE(c().dust_dirty[2]);
}

class RoomLevel : public cleaning_test::Level<RoomCleaning> {};

TEST_F(RoomLevel, TheSpotClearedIsTheCompletionAndMovesElsewhereDoNotRepeatIt) {
    open();
    clear_room();
    runtime().touchUp({900, 700}); // lost in the pause: the tool stays held
    runtime().runSeconds(1.1);
    runtime().touchDown({900, 650}, 1);
    runtime().touchMove({880, 640}, 1); // the probe is far from the spot
    int orlix = 0;
    for (const eng::TraceRecord& r : records(TraceKind::Particle)) {
        orlix += r.name == "Orlix_bg.plist" ? 1 : 0;
    }
    EXPECT_EQ(orlix, 1);
    EXPECT_TRUE(director().eventDispatcher().isEnabled());
    EXPECT_NEAR(c().clean_tool->positionX(), 880.0f, 0.01f); // it follows the finger again
}

// The hand's points follow the window on both axes (a mend: its y was fixed); it slides from the
// floor towards the dustbin.
class CleaningHand : public cleaning_test::Level<HotelRoomCleaning>,
                     public ::testing::WithParamInterface<eng::Size> {};

TEST_P(CleaningHand, SlidesTowardsTheDustbinAtScaledHeights) {
    start(game_test::StartOptions{.frame = GetParam(), .launch = false});
    open();
    const float sx = GetParam().width / 1024.0f;
    const float sy = GetParam().height / 768.0f;
    eng::Sprite* hand = c().hint_hand;
    EXPECT_EQ(hand->rotation(), 245.0f);
    EXPECT_NEAR(hand->positionY(), sy * 272.184265f, 0.01f);
    float min_x = 1e9f, max_x = 0, min_y = 1e9f, max_y = 0;
    for (int f = 0; f < 150; ++f) {
        runtime().runFrames(1);
        min_x = std::min(min_x, hand->positionX());
        max_x = std::max(max_x, hand->positionX());
        min_y = std::min(min_y, hand->positionY());
        max_y = std::max(max_y, hand->positionY());
    }
    // The jump back happens in the frame the slide ends, so the slide's end is seen one frame early.
    const float x_step = sx * (350.316589f - 172.559647f) / 60.0f;
    const float y_step = sy * (279.008514f - 272.184265f) / 60.0f;
    EXPECT_NEAR(min_x, sx * 172.559647f, x_step * 1.01f);
    EXPECT_NEAR(max_x, sx * 350.316589f, 0.01f); // jumps back to 350, not the 320 it started at
    EXPECT_NEAR(min_y, sy * 272.184265f, 0.01f);
    EXPECT_NEAR(max_y, sy * 279.008514f, y_step * 1.01f);
}

INSTANTIATE_TEST_SUITE_P(Windows, CleaningHand,
                         ::testing::Values(eng::Size{1024, 768}, eng::Size{1280, 720},
                                           eng::Size{2048, 1536}));

} // namespace
