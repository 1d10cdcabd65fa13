// The level screen: thumbnails and padlock, the dispatch to the play areas, the rate gate on
// level 2 and its two states, home and Back, a squeezed layer and missing pictures.
#include "settings_frontend_fixture.hpp"

#include "Level_Screen.hpp"
#include "Rate_Us_Popup_screen.hpp"

#include "particles/ParticleSystem.hpp"
#include "scene/Sprite.hpp"

#include <cstdint>
#include <string>

namespace {

using frontend::Run;

// Common base for the level screen's tests. The fixture's trace, scene list and effect counts are
// what the checks read, so a test drives the screen by taps and keys and then looks at what was
// recorded.
class LevelScreen : public Run {
protected:
    // Shows a fresh scene and finds its layer by type. The pointer belongs to the running scene,
    // so a test that calls restart() must fetch it again.
    Level_Screen* open() {
        show(Level_Screen::createScene());
        return layer<Level_Screen>();
    }
    // An empty scene list gives an empty name, so a failed expectation reports a mismatch instead
    // of calling back() on an empty vector.
    [[nodiscard]] std::string last_scene() const { return scenes().empty() ? "" : scenes().back().name; }
    [[nodiscard]] Rate_Us_Popup_screen* popup() const { return layer<Rate_Us_Popup_screen>(); }
};

TEST_F(LevelScreen, ShowsFourThumbnailsAndThePadlockOverLevelTwo) {
    // A 1280 x 720 window over the 1024 x 768 design frame gives the two factors used below: 1280
    // / 1024 = 1.25 across and 720 / 768 = 0.9375 up.
    begin({1280, 720});
    Level_Screen* l = open();
    ASSERT_NE(l, nullptr);
    // The level table's design points.
    const eng::Vec2 points[5] = {{},
                                 {450.149048f, 500.852509f},
                                 {770.575867f, 500.855774f},
                                 {450.150726f, 300.118561f},
                                 {776.565979f, 300.115265f}};
    // Slot 0 stays unused so that an index is the level number. The size is asserted first because
    // the loop reads up to slot 4.
    ASSERT_EQ(l->image_level.size(), 5u);
    for (int i = 1; i <= 4; ++i) {
        ASSERT_NE(l->image_level[i], nullptr);
        EXPECT_EQ(l->image_level[i]->pictureName(), "LevelScreen_Level_" + std::to_string(i) + ".png");
        const eng::Vec2 p = points[i];
        // Level 1 lands at 450.149048 x 1.25 = 562.69 across and 500.852509 x 0.9375 = 469.55 up.
        EXPECT_FLOAT_EQ(l->image_level[i]->positionX(), p.x * 1.25f);
        EXPECT_FLOAT_EQ(l->image_level[i]->positionY(), p.y * 0.9375f);
        // Thumbnails carry their own factor of 0.8 on top of the window's, which comes to exactly
        // 1.0 across in this window.
        EXPECT_FLOAT_EQ(l->image_level[i]->scaleX(), 0.8f * 1.25f);
        EXPECT_EQ(l->image_level[i]->localZOrder(), 100);
    }
    ASSERT_NE(l->level_lock, nullptr);
    // The padlock sits on thumbnail 2 and shares its z-order of 100, so a tap there can hit both;
    // either one has to lead to level 2.
    EXPECT_EQ(l->level_lock->position(), l->image_level[2]->position());
    // The touch log's counter starts at 1, not 0; the test of taps outside the thumbnails builds
    // on this start.
    EXPECT_EQ(l->touch_log_no, 1);
    EXPECT_EQ(l->home_menu->localZOrder(), 500);
    EXPECT_EQ(bridge("showFullAd"), 1);
    EXPECT_EQ(logs("Android full screen called"), 1);
}

TEST_F(LevelScreen, PlacesBackgroundCharacterHomeButtonAndPadlockOnTheReferenceFrame) {
    begin({1280, 720});
    Level_Screen* l = open();
    ASSERT_NE(l, nullptr);
    const float sx = 1.25f, sy = 0.9375f;
    // Anchored at the top centre, the layer keeps its top edge when it is squeezed, and its lower
    // part moves up.
    EXPECT_EQ(l->anchorPoint(), eng::Vec2(0.5f, 1.0f));
    EXPECT_EQ(l->level_bg->pictureName(), "Zenthor_Level_bg.png");
    EXPECT_EQ(l->level_bg->position(), eng::Vec2(512 * sx, 384 * sy));
    EXPECT_EQ(l->level_character->pictureName(), "Level_character.png");
    EXPECT_EQ(l->level_character->position(), eng::Vec2(198 * sx, 366 * sy));
    for (const eng::Sprite* s : {l->level_bg, l->level_character, l->level_lock}) {
        EXPECT_FLOAT_EQ(s->scaleX(), sx);
        EXPECT_FLOAT_EQ(s->scaleY(), sy);
    }
    EXPECT_EQ(l->level_bg->localZOrder(), 0);
    EXPECT_EQ(l->level_character->localZOrder(), 0);
    EXPECT_EQ(l->level_lock->localZOrder(), 100);
    EXPECT_EQ(l->home_item->pictureName(), "Setting_Home.png");
    EXPECT_EQ(l->home_item->selectedPictureName(), "Setting_Home.png");
    // The home button takes the mean of both factors, (1.25 + 0.9375) / 2 = 1.09375, so it keeps
    // its proportions where the background and the character stretch.
    EXPECT_FLOAT_EQ(l->home_item->scaleX(), (sx + sy) / 2);
    EXPECT_FLOAT_EQ(l->home_menu->positionX(), 100.303284f * sx);
    EXPECT_FLOAT_EQ(l->home_menu->positionY(), 687.69812f * sy);
    EXPECT_TRUE(l->isKeypadEnabled());
}

struct OpenCase {
    int level;
    const char* play_area;
};
// Level 2 is not in this table because a tap on it leads to the rate popup until it is unlocked;
// the tests further down cover it.
const OpenCase kOpen[] = {{1, "HotelRoomCleaning"}, {3, "RoomDecoration"}, {4, "BathRoomDecoration"}};

class OpenLevel : public LevelScreen, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenLevel, GlittersBurstsAndWipesToItsPlayArea) {
    Level_Screen* l = open();
    tap(l->image_level[GetParam().level]);
    EXPECT_EQ(l->selected_level, GetParam().level);
    EXPECT_EQ(trace().count(eng::TraceKind::StopEffects), 1);
    EXPECT_EQ(effects("spa_glitter.mp3"), 1);
    ASSERT_NE(l->level_particle, nullptr);
    // The burst hangs on the layer at the thumbnail's own position, so both positions can be
    // compared directly in the layer's space.
    EXPECT_EQ(l->level_particle->parent(), l);
    EXPECT_EQ(l->level_particle->localZOrder(), 100);
    EXPECT_EQ(l->level_particle->position(), l->image_level[GetParam().level]->position());
    const auto s = scenes();
    // The first record is the level screen itself, shown by open(); the second is the change that
    // the tap caused.
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[1].name, GetParam().play_area);
    EXPECT_EQ(s[1].op, "radial_cw");
    EXPECT_FLOAT_EQ(static_cast<float>(s[1].value), 1.0f);
}

// The level number goes into the test name, so a failure reads level_3 rather than a bare index.
INSTANTIATE_TEST_SUITE_P(Open, OpenLevel, ::testing::ValuesIn(kOpen),
                         [](const auto& info) { return "level_" + std::to_string(info.param.level); });

TEST_F(LevelScreen, TheBurstIsTheEffectThatTheDrawOfOneToFivePicks) {
    begin({1280, 720});
    Level_Screen* l = open();
    ASSERT_NE(l, nullptr);
    // Indexed by the draw, with slot 0 as filler because draws start at 1. Draws 3 and 4 share one
    // file.
    const char* table[6] = {"",
                            "yanhua.plist",
                            "dress.plist",
                            "ExplodingRing.plist",
                            "ExplodingRing.plist",
                            "Tool_Completion.plist"};
    bool seen[6] = {};
    // No tap comes before the direct calls below, so the burst's place is set by hand.
    l->particle_x = 300;
    l->particle_y = 200;
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        eng::Random::seed(seed);
        // Works out the draw ahead of the screen: a raw value of 7, say, gives 7 % 5 + 1 = 3, the
        // exploding ring.
        const unsigned n = eng::Random::next() % 5u + 1u;
        seen[n] = true;
        // Seeding again rewinds the generator, so partice() gets the same raw value. This holds
        // only while that draw is the first one it takes after the seed.
        eng::Random::seed(seed);
        // The trace grows over all 40 passes, so the stop is checked as one more than before, not
        // as a fixed count.
        const int stops = trace().count(eng::TraceKind::StopEffects);
        l->partice(1.0f);
        EXPECT_EQ(trace().count(eng::TraceKind::StopEffects), stops + 1);
        // The glitter comes after the stop, so the stop does not silence it.
        const auto& recs = trace().records();
        std::size_t stop_at = 0, glitter_at = 0;
        // Keeps the last index of each kind. Every pass adds a new stop, so a glitter left from an
        // earlier pass lies before it and cannot satisfy the check.
        for (std::size_t i = 0; i < recs.size(); ++i) {
            stop_at = recs[i].kind == eng::TraceKind::StopEffects ? i : stop_at;
            glitter_at =
                recs[i].kind == eng::TraceKind::Effect && recs[i].name == "spa_glitter.mp3" ? i : glitter_at;
        }
        EXPECT_GT(glitter_at, stop_at) << seed;
        ASSERT_NE(l->level_particle, nullptr);
        EXPECT_EQ(l->level_particle->file(), table[n]) << seed;
        EXPECT_FLOAT_EQ(l->level_particle->scaleX(), 1.25f);
        EXPECT_FLOAT_EQ(l->level_particle->scaleY(), 0.9375f);
        EXPECT_EQ(l->level_particle->position(), eng::Vec2(300, 200)); // window coordinates, not scaled again
        EXPECT_EQ(l->level_particle->localZOrder(), 100);
    }
    // Makes sure the 40 seeds reached each of the five draws; otherwise a table row could go
    // unchecked without notice.
    for (int n = 1; n <= 5; ++n) {
        EXPECT_TRUE(seen[n]) << n;
    }
}

TEST_F(LevelScreen, LockedLevelTwoOpensTheRatePopupOverEverything) {
    Level_Screen* l = open();
    tap(l->level_lock); // the padlock counts as level 2
    // The gated path has a sound of its own: the tap sound plays and the glitter of an opening
    // level does not.
    EXPECT_EQ(effects("Tap sound.mp3"), 1);
    EXPECT_EQ(effects("spa_glitter.mp3"), 0);
    Rate_Us_Popup_screen* p = popup();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->parent(), l);
    // 10000 lies above the thumbnails and padlock at 100 and the home menu at 500.
    EXPECT_EQ(p->localZOrder(), 10000);
    EXPECT_EQ(scenes().size(), 1u);
    // Its background takes every tap: level 1, the home button, the board do nothing.
    const int before = effects("Tap sound.mp3");
    tap(l->image_level[1]);
    tap(l->home_item);
    tap(p->popup_board);
    EXPECT_EQ(effects("Tap sound.mp3"), before);
    EXPECT_EQ(scenes().size(), 1u);
}

TEST_F(LevelScreen, RateUnlocksLevelTwoStoresItAtOnceAndThePopupLeavesAfterASecond) {
    Level_Screen* l = open();
    tap(l->image_level[2]);
    Rate_Us_Popup_screen* p = popup();
    ASSERT_NE(p, nullptr);
    // The touch is sent as its two raw halves and the test steps no frame of its own before
    // runFrames(1), so the unlock and the store write have to come from the button's handler, not
    // from a later poll.
    rt().touchDown(eng::HeadlessRuntime::centreOf(p->rate_item));
    rt().touchUp(eng::HeadlessRuntime::centreOf(p->rate_item));
    EXPECT_EQ(bridge("rateUs"), 1);
    EXPECT_EQ(get_rateus_item, 2);
    // The order matters as well as the value: 2 is set first and then flushed, so the flush covers
    // the new value.
    const auto st = store("chack_lock_level");
    ASSERT_EQ(st.size(), 2u);
    EXPECT_EQ(st[0].op, "set");
    EXPECT_EQ(st[0].value, 2);
    EXPECT_EQ(st[1].op, "flush");
    EXPECT_EQ(chack_lock, &eng::SettingsStore::instance());
    rt().runFrames(1); // the next frame: the padlock is gone and the poll has stopped
    EXPECT_EQ(l->level_lock->position(), eng::Vec2(2000, 2000));
    // Once the padlock has moved away the poll has no more to do, so it takes itself off the
    // schedule.
    EXPECT_FALSE(l->isScheduled(&Level_Screen::lockopen));
    EXPECT_EQ(logs("5"), 1);
    EXPECT_NE(p->popup_board->position(), eng::Vec2(3000, 3000)); // still showing
    // The popup hides by moving its parts to (3000, 3000). The background menu goes too; if it
    // stayed, it would go on taking the taps meant for the level screen.
    rt().runSeconds(1.0);
    for (eng::Node* n : {static_cast<eng::Node*>(p->bg_menu), static_cast<eng::Node*>(p->popup_board),
                         static_cast<eng::Node*>(p->popup_title), static_cast<eng::Node*>(p->rate_item),
                         static_cast<eng::Node*>(p->cancel_item)}) {
        EXPECT_EQ(n->position(), eng::Vec2(3000, 3000));
    }
    EXPECT_EQ(p->parent(), l); // never removed
    tap(l->image_level[2]);
    EXPECT_EQ(last_scene(), "RoomCleaning");
}

TEST_F(LevelScreen, CancelHidesThePopupAtOnceAndLevelTwoStaysGated) {
    Level_Screen* l = open();
    tap(l->image_level[2]);
    Rate_Us_Popup_screen* p = popup();
    ASSERT_NE(p, nullptr);
    tap(p->cancel_item);
    // One tap sound from the thumbnail and one from Cancel.
    EXPECT_EQ(effects("Tap sound.mp3"), 2);
    // Cancel parks the parts at (2000, 2000), while the delayed vanishing after Rate uses (3000,
    // 3000), so the position tells which of the two ran last.
    EXPECT_EQ(p->popup_board->position(), eng::Vec2(2000, 2000));
    EXPECT_EQ(p->bg_menu->position(), eng::Vec2(2000, 2000));
    EXPECT_EQ(store("chack_lock_level").size(), 0u);
    EXPECT_EQ(get_rateus_item, 0);
    tap(l->image_level[2]); // a new popup
    // The cancelled popup stays in the tree off screen and the second tap adds another, hence two.
    EXPECT_EQ(
        rt().findAll([](eng::Node* n) { return dynamic_cast<Rate_Us_Popup_screen*>(n) != nullptr; }).size(),
        2u);
    EXPECT_EQ(scenes().size(), 1u);
}

TEST_F(LevelScreen, RateThenCancelWithinASecondKeepsTheUnlock) {
    Level_Screen* l = open();
    tap(l->image_level[2]);
    Rate_Us_Popup_screen* p = popup();
    tap(p->rate_item);
    // Cancel hides the parts at once but does not stop the timer that Rate started: a second later
    // they jump from 2000 to 3000, and the unlock stays.
    tap(p->cancel_item);
    EXPECT_EQ(p->popup_title->position(), eng::Vec2(2000, 2000));
    rt().runSeconds(1.0);
    EXPECT_EQ(p->popup_title->position(), eng::Vec2(3000, 3000));
    EXPECT_EQ(get_rateus_item, 2);
    tap(l->image_level[2]);
    EXPECT_EQ(last_scene(), "RoomCleaning");
}

TEST_F(LevelScreen, ALaterRunAfterRatingOpensLevelTwoAtOnce) {
    {
        // The pointer is scoped to the first run, since the restart below brings a new screen.
        Level_Screen* l = open();
        tap(l->image_level[2]);
        tap(popup()->rate_item);
    }
    restart();
    // The restart clears the in-memory flag, so the 2 seen after open() can only come from the
    // stored value.
    ASSERT_EQ(get_rateus_item, 0);
    Level_Screen* l = open();
    EXPECT_EQ(l->level_lock->position(), eng::Vec2(2000, 2000)); // from the first frame
    EXPECT_EQ(get_rateus_item, 2);
    tap(l->image_level[2]);
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(last_scene(), "RoomCleaning");
}

TEST_F(LevelScreen, TheStoredLevelCountChangesNothingButTheDebugLines) {
    for (int stored : {0, 1, 7}) {
        SCOPED_TRACE(stored);
        restart();
        // Stored before open(), because the screen reads the count while it is built.
        eng::SettingsStore::instance().setInteger("level_open", stored);
        Level_Screen* l = open();
        // A threshold, not an equality: a stored 7 also gives the line "level_open 1" once, and a
        // stored 0 gives none.
        EXPECT_EQ(trace().count(eng::TraceKind::Log, "level_open 1"), stored >= 1 ? 1 : 0);
        for (int i = 1; i <= 4; ++i) {
            EXPECT_EQ(l->image_level[i]->opacity(), 255);
        }
        // Level 4 opens even with a stored count of 0.
        tap(l->image_level[4]);
        EXPECT_EQ(last_scene(), "BathRoomDecoration");
    }
}

TEST_F(LevelScreen, HomeWipesAndBackFadesToTheMainScreen) {
    Level_Screen* l = open();
    tap(l->home_item);
    EXPECT_EQ(effects("Tap sound.mp3"), 1);
    ASSERT_EQ(scenes().size(), 2u);
    EXPECT_EQ(scenes()[1].name, "Main_Screen");
    EXPECT_EQ(scenes()[1].op, "radial_cw");
    EXPECT_FLOAT_EQ(static_cast<float>(scenes()[1].value), 1.0f);

    // A new run empties the scene list, so index 1 is again the first change after the level
    // screen.
    restart();
    open();
    rt().key(eng::KeyCode::Back);
    ASSERT_EQ(scenes().size(), 2u);
    EXPECT_EQ(scenes()[1].name, "Main_Screen");
    EXPECT_EQ(scenes()[1].op, "fade");
    EXPECT_FLOAT_EQ(static_cast<float>(scenes()[1].value), 0.3f);
    EXPECT_EQ(logs("You pressed back button"), 1);
}

TEST_F(LevelScreen, ATapOutsideTheThumbnailsDoesNothingAndEachTouchEndIsLogged) {
    Level_Screen* l = open();
    rt().tap({40, 40});
    rt().tap({600, 400}); // between the thumbnails
    EXPECT_EQ(scenes().size(), 1u);
    EXPECT_EQ(effects("Tap sound.mp3"), 0);
    // Starts at 1 and goes up by one for each of the two taps, whether or not they hit anything.
    EXPECT_EQ(l->touch_log_no, 3);
    // The bracketed number is the touch counter, not a level: the first touch end logs as 1, with
    // its place at (40, 40).
    EXPECT_EQ(logs("image_level[1]->setPosition(Vec2(POSX*40.000000,40.000000));"), 1);
}

// --- mends

TEST_F(LevelScreen, OnALayerSqueezedForABannerTheDrawnThumbnailTakesTheTap) {
    scale_view = 0.9f;
    Level_Screen* l = open();
    // Gives the layer a few frames to take up the squeeze before its scale is checked.
    rt().runFrames(3);
    ASSERT_FLOAT_EQ(l->scaleY(), 0.9f);
    // Level 3, low on the screen: near its drawn top edge, outside its box in the layer's space.
    const eng::Rect box = eng::HeadlessRuntime::worldBox(l->image_level[3]);
    // In a window 768 high, a scale of 0.9 about the top edge moves level 3's centre from about
    // 300 up to 768 - 468 x 0.9 = 347, so the strip just under the drawn top edge lies above the
    // unsqueezed box.
    const eng::Vec2 drawn{box.minX() + box.size.width / 2, box.maxY() - 5};
    // Proves that the point tells the two spaces apart; if it lay in both boxes, the tap would
    // show nothing.
    ASSERT_FALSE(l->image_level[3]->boundingBox().containsPoint(drawn));
    rt().tap(drawn);
    EXPECT_EQ(last_scene(), "RoomDecoration");
}

TEST_F(LevelScreen, MissingThumbnailPadlockAndPopupPartsAreLeftOut) {
    // Has to come before open(), as the pictures are looked up while the screen is built.
    pack_without({"LevelScreen_Level_3.png", "Level_lock.png", "rate_title.png", "cancel.png"});
    Level_Screen* l = open();
    ASSERT_NE(l, nullptr);
    // A missing picture leaves a null in its own slot; the other levels keep their numbers.
    EXPECT_EQ(l->image_level[3], nullptr);
    EXPECT_EQ(l->level_lock, nullptr);
    rt().tap(eng::Vec2{450.150726f, 300.118561f}); // where level 3 would be
    EXPECT_EQ(scenes().size(), 1u);
    tap(l->image_level[2]);
    Rate_Us_Popup_screen* p = popup();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->popup_title, nullptr);
    EXPECT_EQ(p->cancel_item, nullptr);
    tap(p->rate_item);
    // Just over the second that the popup waits after Rate, so the vanishing runs with its title
    // and Cancel button null.
    rt().runSeconds(1.1); // the padlock poll and the vanishing run without the missing parts
    EXPECT_EQ(get_rateus_item, 2);
    tap(l->image_level[2]);
    EXPECT_EQ(last_scene(), "RoomCleaning");
}

} // namespace
