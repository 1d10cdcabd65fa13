// Decoration play: looks cycling per category with the wrap request, feedback of a tap, input pause,
// hit test in the layer's space, praise draw, touch-ended line, Back and re-entry, the frozen-input mend.
#include "decoration_fixture.hpp"

#include "DecorationRoom.hpp"
#include "Level_Screen.hpp"
#include "Setting_Playarea.hpp"

#include "core/Random.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace {

using decoration_test::AnyRoom;
using decoration_test::Level;
using decoration_test::View;
using eng::TraceKind;

// --- the three scripted runs of the work item

class DecorationRuns : public decoration_test::Room {};

TEST_F(DecorationRuns, Level3SevenQuickBedTapsCycleOnceWithOneAdAndInputStaysOn) {
    RoomDecoration* c = open<RoomDecoration>();
    ASSERT_NE(c, nullptr);
    // Counts start from this frame, which leaves out anything traced while the room was opening.
    const std::int64_t opened = frame();
    const char* expected[] = {"RoomDecoration_bed_1.png", "RoomDecoration_bed_2.png",
                              "RoomDecoration_bed_3.png", "RoomDecoration_bed_4.png",
                              "RoomDecoration_bed_5.png", "RoomDecoration_bed_6.png",
                              "RoomDecoration_bed_1.png"};
    std::int64_t seventh = -1;
    for (int t = 1; t <= 7; ++t) {
        // Overwritten on each pass, so after the loop it holds the frame just before the last tap,
        // the earliest at which the ad may be requested.
        seventh = frame();
        tap(c->item_btn[0]); // one tap every second frame: no pause between them
        EXPECT_EQ(c->item_sprite[0]->pictureName(), expected[t - 1]) << "tap " << t;
        // The tree dump confirms that the new picture belongs to a node in the running scene, not
        // merely to the sprite the room points at.
        const std::string dump = runtime().dumpTree();
        EXPECT_NE(dump.find(std::string("\"picture\":\"") + expected[t - 1] + "\""), std::string::npos)
            << "tap " << t;
        // The count is cumulative from the opening, so it stays 0 through tap 6 and becomes 1 when
        // tap 7 wraps from look 6 to look 1.
        EXPECT_EQ(ads(opened), t == 7 ? 1 : 0) << "tap " << t;
    }
    const auto bridge = since(TraceKind::Bridge, opened);
    ASSERT_EQ(ads(opened), 1);
    for (const eng::TraceRecord& r : bridge) {
        if (r.name == "AppLovin_FullAd") {
            EXPECT_GE(r.frame, seventh);
        }
    }
    // The bed leaves input on. If it paused input, taps two frames apart would be lost and the
    // cycle above would fall behind.
    EXPECT_EQ(inputOffs(), 0);
    EXPECT_EQ(c->variant_no[0], 1);
    EXPECT_EQ(count(TraceKind::Effect, "spa_glitter.mp3", opened), 7);
}

// The locker is the opposite case to the bed: it wraps in the same way but asks for no ad, and
// each of its taps turns input off once. That is why the taps are spaced out here.
TEST_F(DecorationRuns, Level3SevenLockerTapsApartWrapWithoutAd) {
    RoomDecoration* c = open<RoomDecoration>();
    ASSERT_NE(c, nullptr);
    for (int t = 1; t <= 7; ++t) {
        tap(c->item_btn[6]);
        EXPECT_EQ(c->item_sprite[6]->pictureName(),
                  "RoomDecoration_Locker_" + std::to_string((t - 1) % 6 + 1) + ".png")
            << "tap " << t;
        runtime().runSeconds(0.8);
    }
    EXPECT_EQ(c->variant_no[6], 1);
    EXPECT_EQ(ads(), 0);
    EXPECT_EQ(inputOffs(), 7);
    EXPECT_EQ(count(TraceKind::Effect, "spa_glitter.mp3"), 7);
}

TEST_F(DecorationRuns, Level4SixTubTapsWrapWithOneAdOnTheSixth) {
    BathRoomDecoration* c = open<BathRoomDecoration>();
    ASSERT_NE(c, nullptr);
    // This room has five looks per category, so the wrap comes one tap earlier than in the other
    // room: tap 6 gives (6 - 1) % 5 + 1 = 1.
    for (int t = 1; t <= 6; ++t) {
        const std::int64_t f = frame();
        tap(c->item_btn[5]);
        EXPECT_EQ(c->item_sprite[5]->pictureName(),
                  "BathRoom_tub_" + std::to_string((t - 1) % 5 + 1) + ".png")
            << "tap " << t;
        // Counting from f checks each tap by itself, while the total after the loop rules out a
        // request made during the waits.
        EXPECT_EQ(ads(f), t == 6 ? 1 : 0) << "tap " << t;
        runtime().runSeconds(0.8);
    }
    EXPECT_EQ(ads(), 1);
    EXPECT_EQ(c->variant_no[5], 1);
}

// --- every category of both rooms

class EveryCategory : public AnyRoom, public ::testing::WithParamInterface<std::tuple<Level, int>> {};

// Runs once for each pair of room and category, and compares every tap with what the View says
// about that category: its picture name, whether its wrap asks for an ad and whether it pauses
// input.
TEST_P(EveryCategory, CyclesItsLooksWithFeedbackOnTheItemAndItsOwnPause) {
    const auto [level, k] = GetParam();
    const View v = openLevel(level);
    ASSERT_NE(v.layer, nullptr);
    // Two full cycles and one more tap cover two wraps. With six looks that is 13 taps wrapping at
    // 7 and 13; with five it is 11 taps wrapping at 6 and 11.
    for (int t = 1; t <= 2 * v.V + 1; ++t) {
        const std::int64_t f = frame();
        tap(v.item_btn[k]);
        const int shown = (t - 1) % v.V + 1;
        EXPECT_EQ(v.variant_no[k], shown) << "tap " << t;
        EXPECT_EQ(v.item_sprite[k]->pictureName(), v.variant(k, shown)) << "tap " << t;
        // The first tap also gives a remainder of 0, but it moves from the untouched state 0 to
        // look 1 and is no wrap, hence the t > 1.
        const bool wraps = t > 1 && (t - 1) % v.V == 0;
        EXPECT_EQ(ads(f), wraps && adOnWrap(level, k) ? 1 : 0) << "tap " << t;
        // The feedback: effects stopped, glitter and one praise, one sparkle where the item stands.
        EXPECT_EQ(since(TraceKind::StopEffects, f).size(), 1u) << "tap " << t;
        EXPECT_EQ(count(TraceKind::Effect, "spa_glitter.mp3", f), 1) << "tap " << t;
        EXPECT_EQ(praises(f).size(), 1u) << "tap " << t;
        const auto sparks = since(TraceKind::Particle, f);
        ASSERT_EQ(sparks.size(), 1u) << "tap " << t;
        EXPECT_EQ(sparks[0].name, "Tool_Completion.plist");
        // The item's position is in the layer's space and the trace holds world coordinates, so it
        // is converted before comparing.
        const eng::Vec2 at = v.layer->convertToWorldSpace(v.item_sprite[k]->position());
        EXPECT_NEAR(sparks[0].x, at.x, 0.01f);
        EXPECT_NEAR(sparks[0].y, at.y, 0.01f);
        EXPECT_EQ(inputOffs(f), View::gated(k) ? 1 : 0) << "tap " << t;
        runtime().runSeconds(0.8);
    }
    // Only this category moved.
    for (int j = 0; j < v.N; ++j) {
        if (j != k) {
            EXPECT_EQ(v.variant_no[j], 0) << "category " << j;
            // An untouched category has counter 0 yet shows its last look, because the default
            // picture is also look V.
            EXPECT_EQ(v.item_sprite[j]->pictureName(), v.variant(j, v.V)) << "category " << j;
        }
    }
    EXPECT_TRUE(inputOn());
}

TEST_P(EveryCategory, TheButtonTurnsOnceInHalfASecondAndStandsUprightAgain) {
    const auto [level, k] = GetParam();
    const View v = openLevel(level);
    ASSERT_NE(v.layer, nullptr);
    eng::Sprite* b = v.item_btn[k];
    // The finger stays down while the angle is sampled, which shows that the turn starts on
    // touch-down and does not wait for the release.
    runtime().touchDown(world(b));
    runtime().runSeconds(0.25);
    EXPECT_NEAR(b->rotation(), 180.0f, 15.0f);
    runtime().touchUp(world(b));
    runtime().runSeconds(0.5);
    // The remainder is compared because a finished turn may leave the angle at 360 instead of 0.
    EXPECT_NEAR(std::fmod(b->rotation(), 360.0f), 0.0f, 0.01f);
}

// Taps k, waits less than the pause, then taps k and another category. With a pause both later
// taps are lost, giving 1 and 0; without one both count, giving 2 and 1.
TEST_P(EveryCategory, ASecondTapWithinThePauseIsLostUnlessTheCategoryLeavesInputOn) {
    const auto [level, k] = GetParam();
    const View v = openLevel(level);
    ASSERT_NE(v.layer, nullptr);
    // Any category but k will do: 1 serves for all except k = 1, which takes 2.
    const int other = k == 1 ? 2 : 1;
    tap(v.item_btn[k]);
    runtime().runSeconds(0.5);
    tap(v.item_btn[k]);
    tap(v.item_btn[other]);
    const bool open = !View::gated(k);
    EXPECT_EQ(v.variant_no[k], open ? 2 : 1);
    EXPECT_EQ(v.variant_no[other], open ? 1 : 0);
    // Needed in both cases: a gated k may still be in its pause, and for an open k the tap on the
    // other category may have started one.
    runtime().runSeconds(0.8);
    tap(v.item_btn[k]);
    EXPECT_EQ(v.variant_no[k], open ? 3 : 2) << "input is back after the pause";
}

std::string categoryName(const ::testing::TestParamInfo<std::tuple<Level, int>>& info) {
    return std::string(decoration_test::name(std::get<0>(info.param))) + "_k" +
           std::to_string(std::get<1>(info.param));
}

// Each room contributes its own N, so a category added to either room is tested without editing a
// list here.
std::vector<std::tuple<Level, int>> everyCategory() {
    std::vector<std::tuple<Level, int>> all;
    for (int k = 0; k < RoomDecoration::N; ++k) {
        all.emplace_back(Level::Three, k);
    }
    for (int k = 0; k < BathRoomDecoration::N; ++k) {
        all.emplace_back(Level::Four, k);
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P(Rooms, EveryCategory, ::testing::ValuesIn(everyCategory()), categoryName);

// --- overlapping turns: the buttons that leave input on take a tap while they still turn

struct Overlap {
    const char* label;
    Level level;
    // Has to be a category that leaves input on, otherwise the overlapping taps would be dropped
    // and the count of taps would not match.
    int k;
    // At least 2, because the finger down and the finger up already use two frames and the loop
    // runs only the remainder.
    int frames_apart; // between one tap's finger down and the next
    int taps;
};

class OverlappingTurns : public AnyRoom, public ::testing::WithParamInterface<Overlap> {};

TEST_P(OverlappingTurns, TheButtonComesToRestUpright) {
    const Overlap o = GetParam();
    const View v = openLevel(o.level);
    ASSERT_NE(v.layer, nullptr);
    eng::Sprite* b = v.item_btn[o.k];
    ASSERT_NE(b, nullptr);
    for (int t = 1; t <= o.taps; ++t) {
        // Proves the precondition of the case: an angle that is not a whole turn means the button
        // is still moving when the next tap lands. At a multiple of 360 the taps would merely
        // follow each other.
        if (t > 1) {
            EXPECT_NE(std::fmod(b->rotation(), 360.0f), 0.0f) << "tap " << t << " does not overlap a turn";
        }
        runtime().touchDown(world(b));
        runtime().touchUp(world(b));
        runtime().runFrames(o.frames_apart - 2);
    }
    EXPECT_EQ(v.variant_no[o.k], o.taps) << "every tap counted";
    // Half a second is the length of one turn, so however many taps overlapped, the motion must
    // end within one turn of the last one.
    runtime().runSeconds(0.5);
    EXPECT_EQ(b->numberOfRunningActions(), 0) << "still turning half a second after the last tap";
    // Exact equality is meant here: even a small leftover per tap would build up and leave the
    // button visibly tilted after many taps.
    EXPECT_EQ(std::fmod(b->rotation(), 360.0f), 0.0f) << "at rest at " << b->rotation() << " degrees";
    // An angle of 0 would also pass the remainder check, so this confirms that the button really
    // turned.
    EXPECT_GE(b->rotation(), 360.0f);
    // A later tap on the button at rest is one full turn again.
    const float rest = b->rotation();
    // From here angles are measured against rest, since the rotation is not set back to 0: a
    // button at rest at 360 ends the next turn at 720.
    tap(b);
    runtime().runSeconds(0.25);
    EXPECT_NEAR(b->rotation() - rest, 180.0f, 15.0f);
    runtime().runSeconds(0.5);
    EXPECT_EQ(b->rotation(), rest + 360.0f);
}

// Fifteen frames make a quarter second, so a turn takes 30 and a gap of 29 catches it just before
// its end. The last row uses the smallest gap, 2, where no extra frames run between taps.
const Overlap kOverlaps[] = {
    {"bed_taps_0_25_s_apart", Level::Three, 0, 15, 2},
    {"chair_taps_4_frames_apart", Level::Four, 0, 4, 2},
    {"bed_taps_just_before_the_end", Level::Three, 0, 29, 2},
    {"five_quick_chair_taps", Level::Four, 0, 2, 5},
};

INSTANTIATE_TEST_SUITE_P(Rooms, OverlappingTurns, ::testing::ValuesIn(kOverlaps),
                         [](const auto& info) { return std::string(info.param.label); });

// --- hit test

class HitTest : public AnyRoom, public ::testing::WithParamInterface<Level> {};

TEST_P(HitTest, EachButtonUnderASqueezedStretchedLayerStepsOnlyItsCategory) {
    // The window and the layer scale are both off their usual values, so a hit test that ignored
    // the layer's transform would look for the buttons in the wrong place.
    begin({1280, 800});
    const View v = openLevel(GetParam(), 0.8f);
    ASSERT_NE(v.layer, nullptr);
    // Stops here if the scale was not applied, since the taps below would then prove nothing about
    // a squeezed layer.
    ASSERT_FLOAT_EQ(v.layer->scaleY(), 0.8f) << "the instant scale of init";
    ASSERT_FLOAT_EQ(v.layer->scaleX(), 1.0f);
    for (int k = 0; k < v.N; ++k) {
        tap(v.item_btn[k]);
        runtime().runSeconds(0.8);
        for (int j = 0; j < v.N; ++j) {
            // All counters are checked after each tap, not just the tapped one. After the tap on
            // 2, categories 0 to 2 stand at 1 and the rest at 0, so a neighbour stepping or a
            // double step shows at once.
            EXPECT_EQ(v.variant_no[j], j <= k ? 1 : 0) << "after the tap on " << k << ", category " << j;
        }
    }
}

TEST_P(HitTest, TheItemPicturesAndTheFloorTakeNoTaps) {
    const View v = openLevel(GetParam());
    ASSERT_NE(v.layer, nullptr);
    const std::int64_t f = frame();
    for (int k = 0; k < v.N; ++k) {
        // The top of each item, clear of the button row.
        const eng::Rect box = eng::HeadlessRuntime::worldBox(v.item_sprite[k]);
        // Aims 5 units below the top edge and caps the height at 740: a picture whose top is at
        // 760 would give 755 and is tapped at 740 instead.
        runtime().tap({(box.minX() + box.maxX()) / 2, std::min(box.maxY() - 5.0f, 740.0f)});
    }
    for (int k = 0; k < v.N; ++k) {
        EXPECT_EQ(v.variant_no[k], 0) << "category " << k;
    }
    EXPECT_EQ(count(TraceKind::Effect, "spa_glitter.mp3", f), 0);
    // Unchanged counters alone would miss a tap that had side effects, so the sound and the input
    // pause are checked too.
    EXPECT_EQ(inputOffs(f), 0);
}

TEST_P(HitTest, WhereButtonsOverlapTheEarlierInCategoryOrderTakesTheTap) {
    const View v = openLevel(GetParam());
    ASSERT_NE(v.layer, nullptr);
    // Stack buttons 3 and 2 on button 1: k order, not draw order, decides.
    v.item_btn[3]->setPosition(v.item_btn[1]->position());
    v.item_btn[2]->setPosition(v.item_btn[1]->position());
    // Three buttons now lie under this point. One step in category 1 and none in 2 and 3 shows
    // that the search ends at the first hit.
    tap(v.item_btn[1]);
    EXPECT_EQ(v.variant_no[1], 1);
    EXPECT_EQ(v.variant_no[2], 0);
    EXPECT_EQ(v.variant_no[3], 0);
}

TEST_P(HitTest, ATouchEndingAnywhereWritesTheNumberedLineInLayerCoordinates) {
    begin({1280, 800});
    const View v = openLevel(GetParam(), 0.8f);
    ASSERT_NE(v.layer, nullptr);
    const eng::Vec2 away{640, 700};
    // This point is clear of the buttons, yet the touch must still write a line and use up number
    // 1, so the tap on a button that follows gets number 2.
    runtime().tap(away);
    tap(v.item_btn[0]);
    const eng::Vec2 p = v.layer->convertToNodeSpace(away);
    char first[128];
    // Built with the layer-space point, as 0.8 vertical scale makes its y differ from the window's
    // 700. The %2.0f rounds each coordinate to a whole number.
    std::snprintf(first, sizeof first, "image_cloths_inmachine[%d]->setPosition(Vec2(%2.0f,%2.0f));", 1, p.x,
                  p.y);
    EXPECT_EQ(logCount(first), 1) << first;
    EXPECT_EQ(log().countContaining("image_cloths_inmachine[2]->setPosition"), 1);
    // Exactly one line per finished touch: neither the search through the buttons nor a hit may
    // add another.
    EXPECT_EQ(log().countContaining("image_cloths_inmachine["), 2);
}

TEST_P(HitTest, TapsOnDifferentCategoriesKeepSeparateCounters) {
    const View v = openLevel(GetParam());
    ASSERT_NE(v.layer, nullptr);
    // The two rooms order their categories differently, so both indices depend on the level: floor
    // 2 and wall 8 in the first, floor 3 and wall 7 in the second.
    const int floor = GetParam() == Level::Three ? 2 : 3;
    const int wall = 7 + (GetParam() == Level::Three ? 1 : 0);
    for (int t = 0; t < 5; ++t) {
        tap(v.item_btn[floor]);
        runtime().runSeconds(0.8);
    }
    tap(v.item_btn[wall]);
    EXPECT_EQ(v.item_sprite[floor]->pictureName(), v.variant(floor, 5));
    // The wall must show its first look after five floor taps. A counter shared between categories
    // would have moved on from 5.
    EXPECT_EQ(v.item_sprite[wall]->pictureName(), v.variant(wall, 1));
}

INSTANTIATE_TEST_SUITE_P(Rooms, HitTest, ::testing::Values(Level::Three, Level::Four),
                         [](const auto& info) { return std::string(decoration_test::name(info.param)); });

// --- the praise draw

class Praise : public decoration_test::Room {};

TEST_F(Praise, EachTapPlaysTheSoundThatTheDrawPicks) {
    RoomDecoration* c = open<RoomDecoration>();
    ASSERT_NE(c, nullptr);
    // The order of this table matters because the draw is used as an index: a draw of 9 gives 9 %
    // 7 = 2, the first "Fantastic!.mp3".
    const char* table[] = {"I like it.mp3",  "Cool!.mp3", "Fantastic!.mp3", "Perfect.mp3",
                           "Fantastic!.mp3", "nice.mp3",  "Fantastic!.mp3"};
    // The generator is seeded twice with the same value: once to work out the expected sounds,
    // once for the room to repeat the draws. This holds while a tap takes exactly one number; a
    // second draw anywhere in the tap would shift all later sounds.
    eng::Random::seed(99);
    std::vector<std::string> expected;
    for (int i = 0; i < 70; ++i) {
        expected.emplace_back(table[eng::Random::next() % 7]);
    }
    eng::Random::seed(99);
    const std::int64_t f = frame();
    for (int i = 0; i < 70; ++i) {
        // The handler is called directly, which skips the hit test and touch frames and leaves the
        // draw as the thing under test.
        c->Bed_clicked(1.0f);
    }
    EXPECT_EQ(praises(f), expected);
}

TEST_F(Praise, OverSevenThousandTapsTheSoundsFollowOneOneThreeOneOne) {
    RoomDecoration* c = open<RoomDecoration>();
    ASSERT_NE(c, nullptr);
    const std::int64_t f = frame();
    constexpr int kTaps = 7000;
    for (int i = 0; i < kTaps; ++i) {
        c->Bed_clicked(1.0f);
    }
    std::map<std::string, int> n;
    for (const std::string& s : praises(f)) {
        ++n[s];
    }
    EXPECT_EQ(count(TraceKind::Effect, "spa_glitter.mp3", f), kTaps);
    // Checked before the loop below, because n[sound] inserts a zero entry for a sound that was
    // never played and would hide its absence from the size.
    ASSERT_EQ(n.size(), 5u);
    const std::map<std::string, double> share{{"I like it.mp3", 1.0 / 7},
                                              {"Cool!.mp3", 1.0 / 7},
                                              {"Fantastic!.mp3", 3.0 / 7},
                                              {"Perfect.mp3", 1.0 / 7},
                                              {"nice.mp3", 1.0 / 7}};
    int total = 0;
    for (const auto& [sound, want] : share) {
        total += n[sound];
        // The margin of 0.02 is 140 plays out of 7000, around an expected 1000 for a single slot
        // and 3000 for the sound that fills three slots.
        EXPECT_NEAR(n[sound] / double(kTaps), want, 0.02) << sound;
    }
    EXPECT_EQ(total, kTaps) << "one praise per tap";
    // With 7000 taps this is 6999 % 6 + 1 = 4, and the next line expects 6999 / 6 = 1166 wraps,
    // each with one ad request.
    EXPECT_EQ(c->variant_no[0], (kTaps - 1) % 6 + 1);
    EXPECT_EQ(ads(f), (kTaps - 1) / 6);
}

// The sparkle of each tap: on the layer at z 100, scaled by (W/1024, H/768), at the item; the scene
// keeps the earlier ones and `tap_particle` names the newest.
TEST_F(Praise, EachSparkleStaysOnTheRoomAtTheItemWithTheWindowScale) {
    // This size gives different factors, 1.25 across and about 1.04 up, so swapped axes or a
    // single common scale would be noticed.
    begin({1280, 800});
    BathRoomDecoration* c = open<BathRoomDecoration>();
    ASSERT_NE(c, nullptr);
    std::vector<eng::ParticleSystem*> sparks;
    for (int k : {5, 8}) { // the tub, then the light
        SCOPED_TRACE(k);
        tap(c->item_btn[k]);
        ASSERT_NE(c->tap_particle, nullptr);
        // Kept here because the next tap makes tap_particle point at the new sparkle, leaving no
        // other handle on this one.
        sparks.push_back(c->tap_particle);
        EXPECT_EQ(c->tap_particle->parent(), c);
        EXPECT_EQ(c->tap_particle->localZOrder(), 100);
        EXPECT_FLOAT_EQ(c->tap_particle->scaleX(), 1280 / 1024.0f);
        EXPECT_FLOAT_EQ(c->tap_particle->scaleY(), 800 / 768.0f);
        // Both positions are in the layer's space, as the sparkle is a child of the layer, so no
        // conversion is needed.
        EXPECT_EQ(c->tap_particle->position(), c->item_sprite[k]->position());
        runtime().runSeconds(0.8);
    }
    EXPECT_NE(sparks[0], sparks[1]);
    EXPECT_EQ(sparks[0]->parent(), c) << "an earlier sparkle is not removed";
}

// --- leaving and coming back

class BackKey : public AnyRoom, public ::testing::WithParamInterface<Level> {};

TEST_P(BackKey, FadesToTheLevelScreenAndReEnteringShowsTheDefaultLooks) {
    const Level level = GetParam();
    View v = openLevel(level);
    ASSERT_NE(v.layer, nullptr);
    // Moves every category off its default first, so the defaults found after coming back must
    // come from a fresh room and not from looks left alone.
    for (int k = 0; k < v.N; ++k) {
        tap(v.item_btn[k]);
        runtime().runSeconds(0.8);
    }
    const std::int64_t f = frame();
    runtime().key(eng::KeyCode::Back);
    EXPECT_EQ(count(TraceKind::Log, "You pressed back button", f), 1);
    const auto scenes = since(TraceKind::Scene, f);
    // One record means that a single key press asks for a single scene change.
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].name, "Level_Screen");
    EXPECT_EQ(scenes[0].op, "fade");
    EXPECT_NEAR(scenes[0].value, 0.3, 1e-6);
    ASSERT_TRUE(advanceTo("Level_Screen", 2.0));

    runtime().tap(centreOf(level == Level::Three ? "LevelScreen_Level_3.png" : "LevelScreen_Level_4.png"));
    const char* cls = level == Level::Three ? "RoomDecoration" : "BathRoomDecoration";
    ASSERT_TRUE(advanceTo(cls, 3.0));
    // The View has to be built anew because the pointers in v belong to the room that was left;
    // its prefix and stems still apply and are passed on.
    const View again = level == Level::Three
                           ? decoration_test::view_of(screen<RoomDecoration>(), v.prefix, v.stems)
                           : decoration_test::view_of(screen<BathRoomDecoration>(), v.prefix, v.stems);
    ASSERT_NE(again.layer, nullptr);
    for (int k = 0; k < again.N; ++k) {
        EXPECT_EQ(again.variant_no[k], 0);
        EXPECT_EQ(again.item_sprite[k]->pictureName(), again.variant(k, again.V));
    }
}

TEST_P(BackKey, OtherKeysAndABackWithinThePauseDoNothing) {
    const View v = openLevel(GetParam());
    ASSERT_NE(v.layer, nullptr);
    runtime().key(eng::KeyCode::Backspace);
    tap(v.item_btn[1]);
    // Six frames are a tenth of a second, well inside the pause started by the tap on category 1.
    runtime().runFrames(6);
    runtime().key(eng::KeyCode::Back);
    runtime().runSeconds(1.0);
    // A full second later the room is still showing, so the key press was dropped, not held back
    // until input returned.
    EXPECT_EQ(screenClass(), v.layer->className());
    EXPECT_EQ(logCount("You pressed back button"), 0);
    runtime().key(eng::KeyCode::Back);
    EXPECT_TRUE(advanceTo("Level_Screen", 2.0));
}

INSTANTIATE_TEST_SUITE_P(Rooms, BackKey, ::testing::Values(Level::Three, Level::Four),
                         [](const auto& info) { return std::string(decoration_test::name(info.param)); });

// --- the strip's home button and a gated tap in the same half second

class FrozenInput : public AnyRoom, public ::testing::WithParamInterface<Level> {};

// Covers a pause that outlives its room. Home is tapped at 0 s with the change due at 0.5 s; the
// gated tap at 0.2 s turns input off until 0.9 s, by which time the room has been replaced.
TEST_P(FrozenInput, HomeThenAGatedTapLeavesTheLevelScreenTakingInput) {
    const Level level = GetParam();
    const View v = openLevel(level);
    ASSERT_NE(v.layer, nullptr);
    // Each room has its own global strip pointer, read after the room is opened so that it names
    // the strip of this run.
    Setting_Playarea* panel = level == Level::Three ? setting_RoomDecoration : setting_BathRoomDecoration;
    ASSERT_NE(panel, nullptr);
    tap(panel->panel_item[1]); // unfold the strip
    // The home button can be tapped once the strip has finished unfolding.
    runtime().runSeconds(1.6);
    tap(panel->panel_item[2]); // home: the level screen in 0.5 s
    runtime().runSeconds(0.2);
    tap(v.item_btn[1]); // gated: input off for 0.7 s, longer than the screen lives
    // Confirms that the pause really began; without it the check on the level screen would pass
    // for nothing.
    EXPECT_FALSE(inputOn());
    EXPECT_EQ(v.variant_no[1], 1);
    ASSERT_TRUE(advanceTo("Level_Screen", 2.0));
    EXPECT_TRUE(inputOn());
    // Checking the flag is not enough, so a real tap has to open a room. The same entry serves for
    // both parameters.
    runtime().tap(centreOf("LevelScreen_Level_4.png"));
    EXPECT_TRUE(advanceTo("BathRoomDecoration", 3.0)) << "the level screen must still take taps";
}

INSTANTIATE_TEST_SUITE_P(Rooms, FrozenInput, ::testing::Values(Level::Three, Level::Four),
                         [](const auto& info) { return std::string(decoration_test::name(info.param)); });

} // namespace
