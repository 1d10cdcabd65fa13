// Both cleaning levels played headless on the real pack: trash into the bin, the tool, the dirt,
// praise, completion, progress, Back, and the mends (touch space, frozen input).
#include "cleaning_fixture.hpp"

#include "Level_Screen.hpp"
#include "Setting_Playarea.hpp"

#include "core/Random.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace {

using cleaning_test::Level;
using eng::TraceKind;

// Plays both levels from the first piece of trash to the finished room, driving them by touches
// and checking the sprites' state together with the trace of sounds, effects, input switches and
// scene changes. A typical test notes the frame of a drop or completion and compares later records
// with it at 60 frames a second. The order of play matters: the tool sleeps until the last piece
// is binned, and each drop or completion switches input off for 60 frames, so a finger lifted too
// early is not noticed. The helpers of CleaningLevel filter the trace, while the fixture does the
// moves.
const std::set<std::string> kPraiseSounds{"I like it.mp3", "good.mp3", "nice.mp3", "nice1.mp3", "owsome.mp3"};
// Four effects serve five draws, since two draws share one. Tests that do not fix the seed accept
// a praise by membership in these sets.
const std::set<std::string> kPraiseParticles{"yanhua.plist", "dress.plist", "ExplodingRing.plist",
                                             "Tool_Completion.plist"};

// Tolerance for positions, wide enough for float rounding yet far below one unit.
constexpr float kNear = 0.01f;

/// What the tests expect of each level beyond its table.
template <class C> struct Expect;
template <> struct Expect<HotelRoomCleaning> {
    // Returns a reference to the global pointer itself, so a call after open sees the panel of the
    // level now running.
    static Setting_Playarea*& panel() { return setting_Hotelcleaning; }
    static constexpr int praise_frames_after_completion = 30; // the last spot's 0.5 s request stands
};
template <> struct Expect<RoomCleaning> {
    static Setting_Playarea*& panel() { return setting_cleaning; }
    // Level 2's single spot makes no request of its own, so the praise comes from the completion's
    // request a second later.
    static constexpr int praise_frames_after_completion = 60;
};

template <class C> class CleaningLevel : public Level<C> {
protected:
    // Looks at exactly one frame, unlike the helpers below, which take everything from a frame on.
    // A praise that plays a frame early or late therefore counts as 0.
    [[nodiscard]] int praise_sounds_in(std::int64_t frame) {
        int n = 0;
        for (const eng::TraceRecord& r : this->records(TraceKind::Effect)) {
            n += (r.frame == frame && kPraiseSounds.count(r.name)) ? 1 : 0;
        }
        return n;
    }
    // The starting frame is included, so a sound made in the same frame as the drop or completion
    // is counted.
    [[nodiscard]] int effects_named(const std::string& file, std::int64_t from) {
        int n = 0;
        for (const eng::TraceRecord& r : this->since(TraceKind::Effect, from)) {
            n += r.name == file ? 1 : 0;
        }
        return n;
    }
    /// Input switch records made at or after `from`, as (frame, on) pairs.
    [[nodiscard]] std::vector<std::pair<std::int64_t, bool>> input_since(std::int64_t from) {
        // The pairs keep the order of the trace; tests rely on that when they take the first as
        // the switch-off and the second as the switch-on.
        std::vector<std::pair<std::int64_t, bool>> out;
        for (const eng::TraceRecord& r : this->since(TraceKind::Input, from)) {
            out.emplace_back(r.frame, r.flag);
        }
        return out;
    }
    // Hands back whole records because callers also check frame and position. A start of 0 covers
    // the whole run.
    [[nodiscard]] std::vector<eng::TraceRecord> particles_named(const std::string& file, std::int64_t from) {
        std::vector<eng::TraceRecord> out;
        for (const eng::TraceRecord& r : this->since(TraceKind::Particle, from)) {
            if (r.name == file) {
                out.push_back(r);
            }
        }
        return out;
    }
    // The completion's own effect, Orlix_bg.plist, is not in the set, so a completion and its
    // praise can be counted apart.
    [[nodiscard]] std::vector<eng::TraceRecord> praise_particles(std::int64_t from) {
        std::vector<eng::TraceRecord> out;
        for (const eng::TraceRecord& r : this->since(TraceKind::Particle, from)) {
            if (kPraiseParticles.count(r.name)) {
                out.push_back(r);
            }
        }
        return out;
    }
};

using Levels = ::testing::Types<HotelRoomCleaning, RoomCleaning>;
TYPED_TEST_SUITE(CleaningLevel, Levels);

// --- the scene as built

TYPED_TEST(CleaningLevel, StartsInTheTrashPhaseWithTheStripClosedAboveTheRoom) {
    using C = TypeParam;
    // open has already run one frame, so level 1's pulses are under way when the checks below
    // count running actions.
    C* c = this->open();
    ASSERT_NE(c, nullptr);
    for (int i = 1; i <= C::N; ++i) {
        // Pieces are numbered from 1 to N, whereas the dirt spots start at 0.
        ASSERT_NE(c->image_garbauge[i], nullptr) << i;
        EXPECT_EQ(c->image_garbauge[i]->tag(), 1);
        EXPECT_EQ(c->image_garbauge[i]->localZOrder(), 1000);
        // The same function that gives the place a released piece returns to, so the start and the
        // return are held to one source.
        const eng::Vec2 home = cleaning::Play<C>::trashHome(i);
        EXPECT_NEAR(c->image_garbauge[i]->positionX(), home.x, kNear);
        EXPECT_NEAR(c->image_garbauge[i]->positionY(), home.y, kNear);
        // Level 1's pieces pulse, level 2's stand still.
        EXPECT_EQ(c->image_garbauge[i]->numberOfRunningActions() > 0, C::table.trashPulse);
    }
    EXPECT_EQ(c->trash_collected, 0);
    // 0 stands for no piece touched yet; after a drop or a release the value is 100 instead.
    EXPECT_EQ(c->selected_trash, 0);
    EXPECT_EQ(c->clean_tool->opacity(), 150);
    EXPECT_EQ(c->clean_tool->localZOrder(), 50);
    for (eng::Sprite* spot : c->dust_spot) {
        EXPECT_EQ(spot->opacity(), 255);
    }
    EXPECT_FALSE(c->dustbin_mouth->isVisible());
    EXPECT_FALSE(c->touch_probe->isVisible());
    EXPECT_EQ(c->hint_hand->localZOrder(), C::table.handZ);
    Setting_Playarea* panel = Expect<C>::panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->parent(), c);
    EXPECT_FALSE(panel->is_open);
    EXPECT_EQ(panel->localZOrder(), 9000);
    // The window factor is 1 in this run, so design coordinates can be compared directly.
    EXPECT_NEAR(panel->positionY(), 600.0f, kNear);
}

// A real pick-up takes 3 off the first spot at once, so its opacity of 255 at the end also shows
// that the refused touch had no side effect.
TYPED_TEST(CleaningLevel, TheSleepingToolCannotBePickedUp) {
    auto* c = this->open();
    this->runtime().touchDown(this->world(c->clean_tool));
    // over puts the finger where the probe would rest on the spot, so this move would wipe it if
    // the tool were held.
    this->runtime().touchMove(this->over(c->dust_spot[0]));
    EXPECT_FALSE(c->tool_held);
    EXPECT_EQ(c->clean_tool->opacity(), 150);
    EXPECT_EQ(c->dust_spot[0]->opacity(), 255);
}

// --- trash

TYPED_TEST(CleaningLevel, EachDropBinsThePiecePausesInputAndPraisesASecondLater) {
    using C = TypeParam;
    // Pieces are binned in order within one run, so each pass starts from the state the last one
    // left, and the collected count equals i.
    auto* c = this->open();
    for (int i = 1; i <= C::N; ++i) {
        SCOPED_TRACE("piece " + std::to_string(i));
        // f is the frame in which the piece got tag 100, which can come before the finger reaches
        // the opening. All timings below count from it.
        const std::int64_t f = this->carry_to_bin(i);
        ASSERT_GE(f, 0);
        eng::Sprite* piece = c->image_garbauge[i];
        EXPECT_EQ(piece->tag(), 100);
        // Nothing is held any more although the finger is still down, so further moves do not drag
        // the binned piece.
        EXPECT_EQ(c->selected_trash, 100);
        EXPECT_EQ(piece->localZOrder(), 1); // behind the dustbin's front
        EXPECT_FALSE(c->hint_hand->isVisible());
        EXPECT_EQ(c->trash_collected, i);
        EXPECT_FALSE(this->director().eventDispatcher().isEnabled());
        // The finger may rise only after the 60 frames of pause; before that the touch end would
        // be lost.
        this->runtime().runSeconds(1.0);
        this->runtime().touchUp(this->world(c->dustbin_mouth));

        const auto inputs = this->input_since(f);
        // For a drop in frame 200 the switch-off is recorded at 200 and the switch-on, the glitter
        // and the praise at 260.
        ASSERT_GE(inputs.size(), 2u);
        EXPECT_EQ(inputs[0], std::make_pair(f, false));
        EXPECT_EQ(inputs[1], std::make_pair(f + 60, true));
        EXPECT_EQ(this->effects_named("spa_glitter.mp3", f), 1);
        // The first sound of any kind since the drop comes with the praise, so the drop itself is
        // silent.
        EXPECT_EQ(this->since(TraceKind::Effect, f).front().frame, f + 60);
        EXPECT_EQ(this->praise_sounds_in(f + 60), 1);
        const auto fx = this->praise_particles(f);
        ASSERT_EQ(fx.size(), 1u);
        EXPECT_EQ(fx[0].frame, f + 60);
        // The praise appears at the dustbin, not where the finger let go.
        EXPECT_NEAR(fx[0].x, c->dustbin_front->positionX(), kNear);
        EXPECT_NEAR(fx[0].y, c->dustbin_front->positionY(), kNear);
    }
    // Brings the last piece to 1.4 s after its drop: its shrinking is over, and the dustbin, which
    // leaves at 1.5 s, has not begun to move.
    this->runtime().runSeconds(0.4);
    for (int i = 1; i <= C::N; ++i) {
        // Each piece rose and shrank away into the bin; it stays there, over the bin's opening.
        EXPECT_EQ(c->image_garbauge[i]->scaleX(), 0.0f) << i;
        EXPECT_NEAR(c->image_garbauge[i]->positionX(), 120.0f, 0.05f) << i;
        EXPECT_NEAR(c->image_garbauge[i]->positionY(), 150.0f, 0.05f) << i;
    }
}

TYPED_TEST(CleaningLevel, TheLastPieceWakesTheToolAndTheDustbinSlides250Left) {
    using C = TypeParam;
    auto* c = this->open();
    // The slide is relative, so the starting places are kept before anything moves.
    const float front_x = c->dustbin_front->positionX();
    const float back_x = c->dustbin_back->positionX();
    const float cap_x = c->dustbin_cap->positionX();
    // Stops one short of N, to show that the tool still sleeps with a single piece left.
    for (int i = 1; i < C::N; ++i) {
        this->bin(i);
    }
    EXPECT_EQ(c->clean_tool->opacity(), 150);
    // Uses carry_to_bin rather than bin, which would wait a second and hide what happens in the
    // drop frame itself.
    const std::int64_t f = this->carry_to_bin(C::N);
    ASSERT_GE(f, 0);
    EXPECT_EQ(c->clean_tool->opacity(), 255);
    EXPECT_GT(c->clean_tool->numberOfRunningActions(), 0); // pulsing
    // Runs to f + 89, the last frame before 1.5 s. The count is taken as a difference, so frames
    // already spent do not shift the moment.
    this->runtime().runFrames(static_cast<int>(f + 89 - this->director().frameIndex()));
    EXPECT_NEAR(c->dustbin_front->positionX(), front_x, kNear) << "still waiting at 1.5 s";
    // 66 more frames lead to f + 155, about 2.6 s after the drop, by which time the slide has
    // ended. The fixture's wait of 2.6 s before using the tool matches this.
    this->runtime().runSeconds(1.1);
    EXPECT_NEAR(c->dustbin_front->positionX(), front_x - 250.0f, 0.05f);
    EXPECT_NEAR(c->dustbin_back->positionX(), back_x - 250.0f, 0.05f);
    EXPECT_NEAR(c->dustbin_cap->positionX(), cap_x - 250.0f, 0.05f);
    EXPECT_NEAR(c->dustbin_cap->rotation(), 0.0f, kNear); // the lid closed meanwhile
}

// After a drop the lid stays open 1.5 s and closes in the next 0.5 s; the piece rises over the bin
// in 0.5 s before it shrinks away.
TYPED_TEST(CleaningLevel, AfterADropThePieceRisesOverTheBinAndTheLidClosesFromOneAndAHalfSeconds) {
    auto* c = this->open();
    const std::int64_t f = this->carry_to_bin(1);
    ASSERT_GE(f, 0);
    // The lid stands fully open in the drop frame, and the readings at f + 30, f + 90, f + 105 and
    // f + 120 follow one timeline from there.
    EXPECT_EQ(c->dustbin_cap->rotation(), -60.0f);
    this->runtime().runFrames(30);
    EXPECT_NEAR(c->image_garbauge[1]->positionX(), 115.0f, 0.05f);
    EXPECT_NEAR(c->image_garbauge[1]->positionY(), 250.0f, 0.05f);
    this->runtime().runSeconds(0.5);
    // Input is back at f + 60, so this touch end is delivered; the next check shows that it does
    // not close the lid early.
    this->runtime().touchUp(this->world(c->dustbin_mouth));
    this->runtime().runFrames(static_cast<int>(f + 90 - this->director().frameIndex()));
    EXPECT_EQ(c->dustbin_cap->rotation(), -60.0f);
    this->runtime().runFrames(15);
    // The lid turns 60 degrees in 30 frames, 2 degrees a frame, so a tolerance of 1 still catches
    // a shift of one frame.
    EXPECT_NEAR(c->dustbin_cap->rotation(), -30.0f, 1.0f);
    this->runtime().runFrames(15);
    EXPECT_NEAR(c->dustbin_cap->rotation(), 0.0f, 0.01f);
}

// The awake tool pulses between 0.8 and 1 of the room's scale, a second a beat.
TYPED_TEST(CleaningLevel, TheAwakeToolPulsesBetweenEightTenthsAndFull) {
    auto* c = this->open();
    this->bin_all();
    // The starting values lie outside the possible range, so the first frame replaces both.
    float low = 10, high = 0;
    // Two seconds hold whole beats wherever in the pulse the loop begins, so both extremes are
    // met.
    for (int frame = 0; frame < 120; ++frame) {
        this->runtime().runFrames(1);
        low = std::min(low, c->clean_tool->scaleX());
        high = std::max(high, c->clean_tool->scaleX());
        EXPECT_EQ(c->clean_tool->scaleX(), c->clean_tool->scaleY());
    }
    EXPECT_NEAR(low, 0.8f, 1e-3);
    EXPECT_NEAR(high, 1.0f, 1e-3);
}

TYPED_TEST(CleaningLevel, AReleasedPieceAndAllItsSiblingsGoHome) {
    using C = TypeParam;
    auto* c = this->open();
    // Piece 1 goes into the bin first, so that the siblings checked later include one that is
    // already binned.
    this->bin(1);
    eng::Sprite* piece = c->image_garbauge[2];
    const float size_before = piece->scaleX();
    this->runtime().touchDown(this->grip(2));
    ASSERT_EQ(c->selected_trash, 2);
    // The lid opens at the touch itself, before any move.
    EXPECT_EQ(c->dustbin_cap->rotation(), -60.0f);
    EXPECT_EQ(piece->numberOfRunningActions(), 0);
    // In level 1 the piece went on pulsing between the reading of its size and the touch, so the
    // two sizes may differ there.
    if (!C::table.trashPulse) {
        EXPECT_EQ(piece->scaleX(), size_before);
    }
    const float held_size = piece->scaleX();
    // Both points are far from the dustbin, so the piece is dragged without being dropped.
    this->runtime().touchMove({600, 650});
    this->runtime().touchMove({620, 660});
    EXPECT_NEAR(piece->positionX(), 620, kNear);
    EXPECT_EQ(piece->scaleX(), held_size); // a picked piece keeps its size
    this->runtime().touchUp({620, 660});
    EXPECT_EQ(c->selected_trash, 100);
    // The tag still says on the floor, which is what lets the piece be picked up again at the end.
    EXPECT_EQ(piece->tag(), 1);
    // The loop starts at 1 on purpose: the release moves the binned piece home as well.
    for (int i = 1; i <= C::N; ++i) {
        const eng::Vec2 home = cleaning::Play<C>::trashHome(i);
        EXPECT_NEAR(c->image_garbauge[i]->positionX(), home.x, kNear) << i;
        EXPECT_NEAR(c->image_garbauge[i]->positionY(), home.y, kNear) << i;
    }
    // After a release the lid closes without the 1.5 s wait that follows a drop, so 33 frames are
    // enough.
    this->runtime().runSeconds(0.55);
    EXPECT_NEAR(c->dustbin_cap->rotation(), 0.0f, kNear);
    // Back on the floor: it can be picked up and binned again.
    EXPECT_GE(this->carry_to_bin(2), 0);
}

// Where pieces overlap, the one earlier in piece order is picked up; the other stays on the floor.
TYPED_TEST(CleaningLevel, WherePiecesOverlapTheEarlierOneIsPickedUp) {
    using C = TypeParam;
    auto* c = this->open();
    // Counts the pairs tried, so that the test cannot pass merely because nothing overlapped.
    int pairs = 0;
    for (int i = 1; i <= C::N; ++i) {
        for (int j = i + 1; j <= C::N; ++j) {
            // Boxes are read anew for each pair, because level 1's pieces change size while they
            // pulse.
            const eng::Rect a = eng::HeadlessRuntime::worldBox(c->image_garbauge[i]);
            const eng::Rect b = eng::HeadlessRuntime::worldBox(c->image_garbauge[j]);
            if (!a.intersectsRect(b)) {
                continue;
            }
            SCOPED_TRACE(std::to_string(i) + " over " + std::to_string(j));
            ++pairs;
            // The middle of the shared area: for x ranges 100 to 200 and 150 to 260 the overlap
            // runs from 150 to 200, giving 175.
            const eng::Vec2 p{(std::max(a.minX(), b.minX()) + std::min(a.maxX(), b.maxX())) / 2,
                              (std::max(a.minY(), b.minY()) + std::min(a.maxY(), b.maxY())) / 2};
            const eng::Vec2 j_home = c->image_garbauge[j]->position();
            this->runtime().touchDown(p);
            EXPECT_EQ(c->selected_trash, i);
            // The picked piece jumps to centre itself on the finger without waiting for a move.
            EXPECT_NEAR(c->image_garbauge[i]->positionX(), p.x, kNear);
            EXPECT_EQ(c->image_garbauge[j]->position(), j_home);
            // The release sends the pieces home, so the next pair is tested from the original
            // layout.
            this->runtime().touchUp(p);
        }
    }
    EXPECT_GT(pairs, 0) << "the pack has overlapping pieces in both rooms";
}

// --- tool and dirt

TYPED_TEST(CleaningLevel, EachPickUpOfTheToolTakesThreeOffSpotOneWhereverItIs) {
    auto* c = this->open();
    this->bin_all();
    // Waits until the dustbin has left, as in the fixture's own run of the room.
    this->runtime().runSeconds(2.6);
    // The loss adds up over pick-ups: 255 - 3 = 252, then 249 and 246, although the finger stays
    // at the tool and never nears the spot.
    for (int expected : {252, 249, 246}) {
        this->pick_tool();
        EXPECT_EQ(c->dust_spot[0]->opacity(), expected);
        EXPECT_EQ(c->clean_tool->numberOfRunningActions(), 0); // the pulse ends when held
        this->runtime().touchUp({900, 700});
        EXPECT_FALSE(c->tool_held);
        EXPECT_NEAR(c->clean_tool->positionX(), 1005.189941f, kNear);
        // Raising to 5000 belongs to the first move, not to the pick-up.
        EXPECT_EQ(c->clean_tool->localZOrder(), 50); // not raised: it never moved
    }
}

TYPED_TEST(CleaningLevel, FiftyMovesOverASpotClearIt) {
    using C = TypeParam;
    auto* c = this->open();
    this->bin_all();
    this->runtime().runSeconds(2.6);
    this->pick_tool();
    // Level 1's last spot is fresh (255); level 2's one spot lost 3 to the pick-up (252).
    eng::Sprite* spot = c->dust_spot[C::D - 1];
    const int start = spot->opacity();
    // With one spot, the last spot is also the first, the one that pays for the pick-up.
    EXPECT_EQ(start, C::D == 1 ? 252 : 255);
    // Each move takes 5, so 49 moves take 245 and leave 10 in level 1 and 7 in level 2.
    this->rub(spot, 49);
    EXPECT_EQ(c->clean_tool->localZOrder(), 5000);
    EXPECT_EQ(spot->opacity(), start - 245); // 10 for a fresh spot
    // The fiftieth move would leave 5 or 2, yet the spot ends at 0: a remainder that small is
    // cleared at once.
    this->rub(spot, 1);
    EXPECT_EQ(spot->opacity(), 0);
}

TYPED_TEST(CleaningLevel, CompletionCelebratesPausesSleepsTheToolOpensTheStripAndRaisesLevelSix) {
    using C = TypeParam;
    // 6 is the stored value that a completion raises; the next test covers others that stay as
    // they are.
    this->store().setInteger("level_open", 6);
    auto* c = this->open();
    // The last rub completes the room within its own move, so f is the frame of the completion.
    const std::int64_t f = this->clear_room();
    for (eng::Sprite* spot : c->dust_spot) {
        EXPECT_EQ(spot->opacity(), 0);
    }
    const auto orlix = this->particles_named("Orlix_bg.plist", 0);
    ASSERT_EQ(orlix.size(), 1u);
    // The burst belongs to the completing frame and sits in the middle of the 1024 x 768 window.
    EXPECT_EQ(orlix[0].frame, f);
    EXPECT_NEAR(orlix[0].x, 512.0f, kNear);
    EXPECT_NEAR(orlix[0].y, 384.0f, kNear);
    EXPECT_FALSE(this->director().eventDispatcher().isEnabled());
    // The tool is put to sleep and sent home while the finger still rests on the glass.
    EXPECT_EQ(c->clean_tool->opacity(), 150);
    EXPECT_NEAR(c->clean_tool->positionX(), 1005.189941f, kNear);
    EXPECT_NEAR(c->clean_tool->positionY(), 400.655457f, kNear);
    EXPECT_TRUE(c->tool_held); // only a delivered touch end clears it
    EXPECT_TRUE(Expect<C>::panel()->is_open);
    // Opening the strip makes the tap sound even though nobody tapped it.
    EXPECT_EQ(this->effects_named("Tap sound.mp3", f), 1);
    EXPECT_EQ(this->store().getInteger("level_open"), 7);
    EXPECT_EQ(this->logCount("dovrin level_open=7"), 1);

    // 66 frames pass both the switch-on at f + 60 and either possible praise frame, so a second
    // praise would show up below.
    this->runtime().runSeconds(1.1);
    const auto inputs = this->input_since(f);
    // Exactly one pair of switches: wiping the last spot adds no pause beyond the completion's.
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_EQ(inputs[0], std::make_pair(f, false));
    EXPECT_EQ(inputs[1], std::make_pair(f + 60, true));
    // One praise: level 1's last spot asked for one after 0.5 s, which the completion's request
    // does not move; it plays at spot 1, where the completion put the point.
    const std::int64_t praise = f + Expect<C>::praise_frames_after_completion;
    const auto fx = this->praise_particles(f);
    ASSERT_EQ(fx.size(), 1u);
    EXPECT_EQ(fx[0].frame, praise);
    EXPECT_NEAR(fx[0].x, c->dust_spot[0]->positionX(), kNear);
    EXPECT_NEAR(fx[0].y, c->dust_spot[0]->positionY(), kNear);
    EXPECT_EQ(this->effects_named("spa_glitter.mp3", f), 1);
    EXPECT_EQ(this->praise_sounds_in(praise), 1);
}

TYPED_TEST(CleaningLevel, LevelOpenOtherThanSixIsLeftAlone) {
    // -1 stands for no stored value at all.
    for (int stored : {-1, 0, 1, 5, 7, 8}) {
        SCOPED_TRACE(stored);
        this->start(game_test::StartOptions{.launch = false});
        if (stored >= 0) {
            this->store().setInteger("level_open", stored);
        }
        this->open();
        this->clear_room();
        // Checks both directions: a stored key survives, and a missing one is not created by
        // finishing the room.
        EXPECT_EQ(this->store().hasKey("level_open"), stored >= 0);
        if (stored >= 0) {
            EXPECT_EQ(this->store().getInteger("level_open"), stored);
        }
        // Searches for the line without its number, so a write of any level would be found.
        EXPECT_EQ(this->log().countContaining("dovrin level_open"), 0);
    }
}

TYPED_TEST(CleaningLevel, AStripOpenedByThePlayerIsNotToggledAtCompletion) {
    using C = TypeParam;
    auto* c = this->open();
    Setting_Playarea* panel = Expect<C>::panel();
    // Item 1 is the button that opens the strip; item 2, used further below, is home.
    this->runtime().tap(this->world(panel->panel_item[1]));
    ASSERT_TRUE(panel->is_open);
    this->runtime().runSeconds(1.1);
    const std::int64_t f = this->clear_room();
    EXPECT_TRUE(panel->is_open);
    // The player's own tap came before f, so a count of 0 means that the completion left the strip
    // alone.
    EXPECT_EQ(this->effects_named("Tap sound.mp3", f), 0);
    EXPECT_EQ(c->clean_tool->opacity(), 150);
}

// The held flag belongs to the level, not to one finger. When the touch end is lost in the pause
// it stays set, so a move by another finger drives the tool again and finds the room already
// clean.
TYPED_TEST(CleaningLevel, ALostTouchEndRepeatsTheCompletionOnTheNextMove) {
    using C = TypeParam;
    auto* c = this->open();
    const std::int64_t f = this->clear_room();
    this->runtime().touchUp({900, 700}); // lost: input is off
    EXPECT_TRUE(c->tool_held);
    this->runtime().runSeconds(1.1);
    // Another finger; in level 2 the repeat needs the probe over the cleaned spot.
    const eng::Vec2 at = this->over(c->dust_spot[0]);
    // The second finger lands 150 above the target, so the repeat is caused by the move and not by
    // the touch down.
    this->runtime().touchDown({at.x, at.y + 150}, 1);
    this->runtime().touchMove(at, 1);
    const std::int64_t g = this->director().frameIndex();
    EXPECT_NEAR(c->clean_tool->positionX(), 1005.189941f, kNear); // moved, then sent home again
    // Counted over the whole run: one from the first completion and one from the repeat.
    EXPECT_EQ(this->particles_named("Orlix_bg.plist", 0).size(), 2u);
    EXPECT_FALSE(this->director().eventDispatcher().isEnabled());
    EXPECT_TRUE(Expect<C>::panel()->is_open);
    EXPECT_EQ(this->effects_named("Tap sound.mp3", f), 1); // the strip opened once only
    this->runtime().runSeconds(1.1);
    // Counting from g leaves out the first completion's praise, so the repeat is shown to ask for
    // one of its own.
    EXPECT_EQ(this->praise_particles(g).size(), 1u);
    EXPECT_TRUE(this->director().eventDispatcher().isEnabled());
}

// --- praise

// Each praise draws n and shows the particle of n with the praise sound of n, after the glitter, at the
// stored point with the window scale, over the room (z 100); earlier effects stay.
TYPED_TEST(CleaningLevel, EachPraiseShowsTheParticleAndSoundThatTheDrawPicks) {
    // The row number is the value drawn, 0 to 4. Rows 2 and 3 show the same particle, so only the
    // sound tells them apart.
    struct Row {
        const char* particle;
        const char* sound;
    };
    const Row table[] = {{"yanhua.plist", "I like it.mp3"},
                         {"dress.plist", "good.mp3"},
                         {"ExplodingRing.plist", "nice.mp3"},
                         {"ExplodingRing.plist", "nice1.mp3"},
                         {"Tool_Completion.plist", "owsome.mp3"}};
    // The factors 1.25 and 1.0417 differ from 1 and from each other, so a praise point scaled
    // twice or swapped scales would be noticed.
    this->start(game_test::StartOptions{.frame = {1280, 800}, .launch = false});
    auto* c = this->open();
    ASSERT_NE(c, nullptr);
    constexpr int kCalls = 40;
    // The sequence is drawn once to learn it, then the same seed is set again for the level. This
    // works while each praise takes exactly one number and nothing else draws in between, so the
    // level is opened first.
    eng::Random::seed(7);
    std::vector<int> drawn;
    for (int i = 0; i < kCalls; ++i) {
        drawn.push_back(static_cast<int>(eng::Random::next() % 5));
    }
    eng::Random::seed(7);
    std::set<int> seen;
    // No frames run inside the loop, so all records added between two readings come from the one
    // call.
    for (int i = 0; i < kCalls; ++i) {
        SCOPED_TRACE(i);
        const Row& want = table[drawn[static_cast<std::size_t>(i)]];
        seen.insert(drawn[static_cast<std::size_t>(i)]);
        // Each call gets its own point, such as (103, 56) for i = 3, so a point left over from an
        // earlier praise would not match.
        c->particle_x = 100.0f + i;
        c->particle_y = 50.0f + 2 * i;
        const std::size_t effects = this->records(TraceKind::Effect).size();
        const std::size_t particles = this->records(TraceKind::Particle).size();
        c->partice(0);
        const auto sounds = this->records(TraceKind::Effect);
        // Exactly two sounds per call; the lines below read them by index, so the count has to
        // hold first.
        ASSERT_EQ(sounds.size(), effects + 2);
        EXPECT_EQ(sounds[effects].name, "spa_glitter.mp3");
        EXPECT_EQ(sounds[effects + 1].name, want.sound);
        const auto fx = this->records(TraceKind::Particle);
        ASSERT_EQ(fx.size(), particles + 1);
        EXPECT_EQ(fx.back().name, want.particle);
        ASSERT_NE(c->cleaning_particle, nullptr);
        EXPECT_EQ(c->cleaning_particle->parent(), c);
        EXPECT_EQ(c->cleaning_particle->localZOrder(), 100);
        EXPECT_EQ(c->cleaning_particle->position(), eng::Vec2(100.0f + i, 50.0f + 2 * i))
            << "not scaled again";
        EXPECT_FLOAT_EQ(c->cleaning_particle->scaleX(), 1280 / 1024.0f);
        EXPECT_FLOAT_EQ(c->cleaning_particle->scaleY(), 800 / 768.0f);
    }
    // Without this, a seed that skipped a row would leave that row untested unnoticed.
    EXPECT_EQ(seen.size(), 5u) << "every row of the table came up";
    // One stop of the running sounds for each call, and none from opening the level.
    EXPECT_EQ(this->records(TraceKind::StopEffects).size(), static_cast<std::size_t>(kCalls));
}

// --- the touch-ended line

// Every touch that ends writes the numbered line with its location, whatever it touched, from 1 on.
TYPED_TEST(CleaningLevel, EachTouchEndWritesTheNumberedLineWithItsLocation) {
    auto* c = this->open();
    // The counter holds the number of the next line, so the two touches below write 1 and 2 and
    // leave it at 3.
    EXPECT_EQ(c->touch_log_no, 1);
    this->runtime().tap({600, 650}); // nothing there
    this->runtime().touchDown(this->grip(1));
    // Fractions show that the location is written as a float with six decimals, not rounded to a
    // whole unit.
    this->runtime().touchUp({321.5f, 222.25f}); // a piece released away from the dustbin
    EXPECT_EQ(this->logCount("image_garbauge[1]->setPosition(Vec2(POSX*600.000000,650.000000));"), 1);
    EXPECT_EQ(this->logCount("image_garbauge[2]->setPosition(Vec2(POSX*321.500000,222.250000));"), 1);
    EXPECT_EQ(c->touch_log_no, 3);
}

// --- Back

TYPED_TEST(CleaningLevel, BackReturnsToTheLevelScreenWithAFadeButNotDuringAPause) {
    this->open();
    // Starts the 60-frame pause that the first press of Back falls into.
    const std::int64_t f = this->carry_to_bin(1);
    ASSERT_GE(f, 0);
    this->runtime().key(eng::KeyCode::Back);
    EXPECT_TRUE(this->since(TraceKind::Scene, f).empty());
    this->runtime().runSeconds(1.0);
    // Input is on again here, so the lack of a scene change is due to the key itself and not to
    // the pause.
    this->runtime().key(eng::KeyCode::Menu);
    EXPECT_TRUE(this->since(TraceKind::Scene, f).empty());
    this->runtime().key(eng::KeyCode::Back);
    const auto scenes = this->since(TraceKind::Scene, f);
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].name, "Level_Screen");
    EXPECT_EQ(scenes[0].op, "fade");
    EXPECT_NEAR(scenes[0].value, 0.3, 1e-6);
    // Back was pressed twice, but the press during the pause leaves no line.
    EXPECT_EQ(this->logCount("You pressed back button"), 1);
    EXPECT_TRUE(this->advanceTo("Level_Screen", 2.0));
}

// --- mends

// With a banner factor the layer is squeezed towards the top: the touch is taken into the layer's
// space, so the piece stays under the finger and the drop lands where the opening is drawn.
TYPED_TEST(CleaningLevel, WithABannerFactorThePieceStaysUnderTheFingerAndDropsLand) {
    using C = TypeParam;
    auto* c = this->open(0.9f);
    // open gives the squeeze up to ten frames; if it never came, the checks below would pass
    // without testing the layer's space.
    ASSERT_NEAR(c->scaleY(), 0.9f, 1e-6);
    for (int i = 1; i <= C::N; ++i) {
        SCOPED_TRACE(i);
        const eng::Vec2 from = this->grip(i);
        this->runtime().touchDown(from);
        ASSERT_EQ(c->selected_trash, i);
        // Well above the floor position, so the vertical squeeze would show as a gap between
        // finger and piece if it were ignored.
        const eng::Vec2 mid{from.x, from.y + 120};
        this->runtime().touchMove(mid);
        // Measured in window space, where the finger is, rather than in the layer's coordinates.
        const eng::Vec2 seen = eng::HeadlessRuntime::centreOf(c->image_garbauge[i]);
        EXPECT_NEAR(seen.x, mid.x, 0.05f);
        EXPECT_NEAR(seen.y, mid.y, 0.05f);
        // Sends the piece home, so carry_to_bin can take hold of it afresh.
        this->runtime().touchUp(mid);
        ASSERT_GE(this->carry_to_bin(i), 0);
        this->runtime().runSeconds(1.0);
        this->runtime().touchUp(this->world(c->dustbin_mouth));
    }
    this->runtime().runSeconds(2.6);
    this->pick_tool();
    // over shrinks the probe's distance with the layer: at a factor of 0.9 the finger goes 90
    // above the spot instead of 100.
    const eng::Vec2 at = this->over(c->dust_spot[0]);
    this->runtime().touchMove(at);
    // The tool's held end is under the finger, the probe on the spot as drawn.
    const eng::Vec2 held = c->clean_tool->convertToWorldSpace(c->clean_tool->anchorPointInPoints());
    EXPECT_NEAR(held.x, at.x, 0.05f);
    EXPECT_NEAR(held.y, at.y, 0.05f);
    // The pick-up alone leaves 252, so a lower value proves that the move wiped the spot.
    EXPECT_LT(c->dust_spot[0]->opacity(), 252);
}

// The strip's home button, then a drop by another finger before the level screen arrives: the drop's
// pending switch-on runs as the level leaves, so the level screen still takes input.
TYPED_TEST(CleaningLevel, HomeThenADropWithinHalfASecondLeavesTheLevelScreenTakingInput) {
    using C = TypeParam;
    auto* c = this->open();
    Setting_Playarea* panel = Expect<C>::panel();
    this->runtime().tap(this->world(panel->panel_item[1]));
    this->runtime().runSeconds(1.1);
    // Home does not leave at once, which gives the drop time to happen while the level is still on
    // screen.
    this->runtime().tap(this->world(panel->panel_item[2]));
    // Finger 1 is used, apart from finger 0 that tapped the strip.
    ASSERT_GE(this->carry_to_bin(1, 1), 0);
    // The switch-on is now due 60 frames later, after the level has gone; input would stay dead if
    // it were lost with the level.
    ASSERT_FALSE(this->director().eventDispatcher().isEnabled());
    (void)c;
    ASSERT_TRUE(this->advanceTo("Level_Screen", 2.0));
    EXPECT_TRUE(this->director().eventDispatcher().isEnabled());
    // Waits beyond the time the switch-on was first due, so a late effect of it would still be
    // caught.
    this->runtime().runSeconds(1.5);
    EXPECT_TRUE(this->director().eventDispatcher().isEnabled());
    const std::int64_t f = this->director().frameIndex();
    // A key that really changes the scene shows that input reaches the level screen, beyond the
    // dispatcher's flag.
    this->runtime().key(eng::KeyCode::Back);
    const auto scenes = this->since(TraceKind::Scene, f);
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].name, "Main_Screen");
}

TYPED_TEST(CleaningLevel, HomeThenACompletionWithinHalfASecondLeavesTheLevelScreenTakingInput) {
    using C = TypeParam;
    auto* c = this->open();
    Setting_Playarea* panel = Expect<C>::panel();
    this->runtime().tap(this->world(panel->panel_item[1]));
    this->runtime().runSeconds(1.1);
    this->bin_all();
    this->runtime().runSeconds(2.6);
    // Finger 1 holds the tool throughout, leaving finger 0 free to tap home.
    this->pick_tool(1);
    for (int k = 0; k < C::D; ++k) {
        // The last spot gets 49 moves and keeps 10 in level 1 or 7 in level 2, so one more move
        // completes the room at a chosen moment.
        this->rub(c->dust_spot[k], k + 1 < C::D ? 50 : 49, 1);
    }
    this->runtime().tap(this->world(panel->panel_item[2]));
    // The completing move comes right after the tap on home, so its pause begins while the level
    // is on its way out.
    this->rub(c->dust_spot[C::D - 1], 1, 1);
    ASSERT_EQ(this->particles_named("Orlix_bg.plist", 0).size(), 1u);
    ASSERT_FALSE(this->director().eventDispatcher().isEnabled());
    ASSERT_TRUE(this->advanceTo("Level_Screen", 2.0));
    EXPECT_TRUE(this->director().eventDispatcher().isEnabled());
    // Taken before the wait, so an unexpected scene change during those 1.5 s would raise the
    // count above 1.
    const std::int64_t f = this->director().frameIndex();
    this->runtime().runSeconds(1.5);
    this->runtime().key(eng::KeyCode::Back);
    const auto scenes = this->since(TraceKind::Scene, f);
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].name, "Main_Screen");
}

} // namespace
