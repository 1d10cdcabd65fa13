// The language popup: its timeline, each of the eleven choices stored and shown on the rebuilt
// main screen, closing, the background that takes every tap, and the strip that stays above it.
#include "settings_frontend_fixture.hpp"

#include "Baby_setting_panel.hpp"
#include "LanguageSelection.hpp"
#include "Level_Screen.hpp"
#include "Main_Screen.hpp"

#include "scene/Sprite.hpp"

#include <string>

namespace {

using frontend::Run;

// Base for the popup tests. A test that needs another window size sets m_frame before calling
// open(), because open() begins a new run with it. Pointers from an earlier open() belong to the
// earlier run and must not be used after the next one.
class LanguagePopup : public Run {
protected:
    /// The main screen after its input gate, with the popup opened from its button.
    LanguageSelection* open() {
        // Beginning again keeps what was flushed to the settings store; the stored-language test
        // relies on that by writing 9 before it calls open().
        begin(m_frame);
        show(Main_Screen::createScene());
        // The popup's own timeline starts at the tap below, so the waits in the tests count from
        // there and not from the start of the run.
        rt().runSeconds(2.1);
        tap(layer<Main_Screen>()->lang_button);
        return layer<LanguageSelection>();
    }
    eng::Size m_frame{1024, 768};
};

// The parameter is the button's tag, counted from 0, while stored values and picture names count
// from 1.
class PickLanguage : public LanguagePopup, public ::testing::WithParamInterface<int> {};

TEST_P(PickLanguage, StoresItsNumberAndRebuildsTheMainScreenWithItsTitle) {
    const int tag = GetParam();
    LanguageSelection* p = open();
    ASSERT_NE(p, nullptr);
    // The language buttons appear one second after opening; a tap before that lands on the
    // background and picks nothing.
    rt().runSeconds(1.0);
    tap(p->lang_item[tag]);
    // Three numberings meet here. Tag 4 gives LanguageID 4, the stored value 5 and the picture
    // Language_title_5.png.
    EXPECT_EQ(LanguageID, tag);
    EXPECT_EQ(logs(("lang_id" + std::to_string(tag)).c_str()), 1);
    const auto st = store("set_language");
    // One set followed by one flush. The order matters, as a flush made before the set would leave
    // the new choice unsaved.
    ASSERT_EQ(st.size(), 2u);
    EXPECT_EQ(st[0].value, tag + 1);
    EXPECT_EQ(st[1].op, "flush");
    EXPECT_EQ(set_language, &eng::SettingsStore::instance());
    const auto s = scenes();
    EXPECT_EQ(s.back().name, "Main_Screen");
    EXPECT_EQ(s.back().op, "none");
    // The scene change is already recorded, but a frame has to run before the new main screen can
    // be looked up. The popup p belonged to the old screen and is not touched from here on.
    rt().runFrames(1);
    Main_Screen* m = layer<Main_Screen>();
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->title, nullptr);
    EXPECT_EQ(m->title->pictureName(), "Language_title_" + std::to_string(tag + 1) + ".png");
    EXPECT_EQ(logs("lockopen"), 1); // the title came from the stored choice
}

// The end of Range is exclusive, so this gives tags 0 to 10.
INSTANTIATE_TEST_SUITE_P(Eleven, PickLanguage, ::testing::Range(0, 11),
                         [](const auto& info) { return "tag_" + std::to_string(info.param); });

// Guards against a shortcut that skips the work when the picked value equals the stored one.
TEST_F(LanguagePopup, PickingTheStoredLanguageAgainStillWritesFlushesAndRebuilds) {
    begin(m_frame);
    eng::SettingsStore::instance().setInteger("set_language", 9);
    eng::SettingsStore::instance().flush(); // stored by an earlier run
    LanguageSelection* p = open();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(layer<Main_Screen>()->title->pictureName(), "Language_title_9.png");
    rt().runSeconds(1.0);
    const std::size_t shown = scenes().size();
    tap(p->lang_item[8]);
    // The set and flush made before open() do not count among these two records, since open()
    // began a new run after them.
    const auto st = store("set_language");
    ASSERT_EQ(st.size(), 2u);
    EXPECT_EQ(st[0].op, "set");
    EXPECT_EQ(st[0].value, 9);
    EXPECT_EQ(st[1].op, "flush");
    ASSERT_EQ(scenes().size(), shown + 1);
    EXPECT_EQ(scenes().back().name, "Main_Screen");
    EXPECT_EQ(scenes().back().op, "none");
}

// Another game on the same store (a second browser tab) saves while the title shows: the page merges
// its save and reloads the store. A new language rebuilds the screen with its title; anything else
// leaves the screen as it is.
struct OtherSave {
    // Becomes the test's name suffix, so it has to be unique and made of letters, digits and
    // underscores.
    const char* label;
    const char* key;
    // For set_language this counts from 1, so 5 must end up as LanguageID 4.
    int value;
    const char* title; ///< after the save; nullptr: the same screen goes on
};

class TitleFollowsOtherGame : public LanguagePopup, public ::testing::WithParamInterface<OtherSave> {};

TEST_P(TitleFollowsOtherGame, OnlyANewLanguageRebuildsTheTitleScreen) {
    begin(m_frame);
    eng::SettingsStore::instance().setInteger("set_language", 9);
    eng::SettingsStore::instance().flush();
    show(Main_Screen::createScene());
    rt().runSeconds(2.1);
    // Kept to compare addresses later: an unchanged pointer shows that the screen was left alone,
    // not rebuilt with the same title.
    Main_Screen* before = layer<Main_Screen>();
    ASSERT_NE(before, nullptr);
    ASSERT_EQ(before->title->pictureName(), "Language_title_9.png");
    const std::size_t shown = scenes().size();
    {
        // A second store object stands for the other game. It has to flush, because the reload
        // below can pick up nothing but what was saved.
        eng::SettingsStore other;
        other.setInteger(GetParam().key, GetParam().value);
        ASSERT_TRUE(other.flush());
    }
    eng::SettingsStore::instance().reload();
    // Counted after the reload and before any frame runs, so a write made by the rebuild itself
    // would raise the number.
    const std::size_t written = store("set_language").size();
    rt().runSeconds(0.5);
    Main_Screen* after = layer<Main_Screen>();
    ASSERT_NE(after, nullptr);
    if (GetParam().title == nullptr) {
        EXPECT_EQ(scenes().size(), shown);
        EXPECT_EQ(after, before);
        EXPECT_EQ(after->title->pictureName(), "Language_title_9.png");
        return;
    }
    ASSERT_EQ(scenes().size(), shown + 1) << "one rebuild";
    EXPECT_EQ(scenes().back().name, "Main_Screen");
    EXPECT_EQ(after->title->pictureName(), GetParam().title);
    EXPECT_EQ(LanguageID, GetParam().value - 1);
    EXPECT_EQ(store("set_language").size(), written) << "the other game's choice is not written again";
    // Extra time to catch a rebuild that triggers another one, as would happen if the new screen
    // still saw the language as changed.
    rt().runSeconds(3.0);
    EXPECT_EQ(scenes().size(), shown + 1) << "rebuilt once";
}

// Of the four saves one rebuilds. The value 12 lies past the eleven languages and must be ignored,
// and the last case changes a different key.
INSTANTIATE_TEST_SUITE_P(Saves, TitleFollowsOtherGame,
                         ::testing::Values(OtherSave{"new_language", "set_language", 5,
                                                     "Language_title_5.png"},
                                           OtherSave{"same_language", "set_language", 9, nullptr},
                                           OtherSave{"no_such_language", "set_language", 12, nullptr},
                                           OtherSave{"progress_only", "chack_lock_level", 2, nullptr}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(LanguagePopup, PlacesTheElevenButtonsOnTheGrid) {
    for (eng::Size frame : {eng::Size{1024, 768}, eng::Size{480, 320}}) {
        m_frame = frame;
        LanguageSelection* p = open();
        // Places are given for 1024 x 768 and stretched on each axis separately. At 480 x 320 the
        // factors are 0.46875 and about 0.4167, so button 7 (column 1, row 2) sits at x 510 *
        // 0.46875 = 239.06 and y 340 * 0.4167 = 141.67.
        const float sx = frame.width / 1024, sy = frame.height / 768;
        const float xs[3] = {310, 510, 710};
        const float ys[4] = {650, 510, 340, 180};
        for (int i = 0; i < 11; ++i) {
            ASSERT_NE(p->lang_menu[i], nullptr);
            EXPECT_FLOAT_EQ(p->lang_menu[i]->positionX(), xs[i % 3] * sx) << i;
            EXPECT_FLOAT_EQ(p->lang_menu[i]->positionY(), ys[i / 3] * sy) << i;
            EXPECT_EQ(p->lang_item[i]->tag(), i);
            EXPECT_EQ(p->lang_item[i]->pictureName(), "Language_" + std::to_string(i + 1) + ".png");
        }
        // The array has a twelfth slot that stays null, so loops over it must stop at eleven or
        // check for null.
        EXPECT_EQ(p->lang_menu[11], nullptr);
    }
}

TEST_F(LanguagePopup, ButtonsShowAtOneSecondPulsingAndCloseAtTwo) {
    LanguageSelection* p = open();
    EXPECT_FALSE(p->lang_item[0]->isVisible());
    EXPECT_FALSE(p->close_menu->isVisible());
    rt().runSeconds(1.0);
    EXPECT_TRUE(p->lang_item[0]->isVisible());
    EXPECT_FALSE(p->close_menu->isVisible());
    // Both start outside the pulse's range of 0.5 to 0.6, so the first sample replaces them.
    float lo = 1, hi = 0;
    // The loop has to span a whole pulse for both ends to be seen, and also carry the run to the
    // two-second mark where the close button appears.
    for (int i = 0; i < 120; ++i) {
        rt().runFrames(1);
        lo = std::min(lo, p->lang_item[4]->scaleX());
        hi = std::max(hi, p->lang_item[4]->scaleX());
    }
    EXPECT_NEAR(lo, 0.5f, 1e-4);
    EXPECT_NEAR(hi, 0.6f, 1e-4);
    EXPECT_TRUE(p->close_menu->isVisible());
    EXPECT_EQ(p->close_menu->position(), eng::Vec2(815, 725));
}

TEST_F(LanguagePopup, TheBoardSlidesInOnTheBackgroundAndTheCloseButtonTakesTheSmallerFactor) {
    m_frame = {1280, 720};
    LanguageSelection* p = open();
    ASSERT_NE(p, nullptr);
    // 1280 / 1024 = 1.25 and 720 / 768 = 0.9375. The unequal factors show which one the close
    // button uses.
    const float sx = 1.25f, sy = 0.9375f;
    EXPECT_FLOAT_EQ(p->scale_x, sx);
    EXPECT_FLOAT_EQ(p->scale_y, sy);
    EXPECT_EQ(p->bg_item->tag(), LanguageSelection::kBackgroundTag);
    EXPECT_EQ(p->bg_item->pictureName(), "black_bg.png");
    EXPECT_FLOAT_EQ(p->bg_item->scaleX(), sx);
    EXPECT_FLOAT_EQ(p->bg_item->scaleY(), sy);
    EXPECT_EQ(p->bg_menu->position(), eng::Vec2(640, 360));
    eng::Node* board = rt().findByPicture("popup.png");
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->parent(), p->bg_item); // so it takes the background's scale
    const eng::Size w = p->bg_item->contentSize();
    // Positions are in the background's own unscaled space, as the board is its child, so the
    // centre is half the content size and not half the window.
    EXPECT_LT(board->positionX(), w.width / 2 - 400); // on its way in from the left
    EXPECT_FLOAT_EQ(board->positionY(), w.height / 2);
    rt().runSeconds(1.0);
    EXPECT_NEAR(board->positionX(), w.width / 2, 1e-3);
    EXPECT_EQ(p->close_item->tag(), LanguageSelection::kCloseTag);
    EXPECT_EQ(p->close_item->pictureName(), "PopUp_Close.png");
    EXPECT_FLOAT_EQ(p->close_item->scaleX(),
                    sy); // the smaller factor: round, and never taller than the board lets it
    EXPECT_FLOAT_EQ(p->close_item->scaleY(), sy);
    EXPECT_FLOAT_EQ(p->close_menu->positionX(), 815 * sx);
    EXPECT_FLOAT_EQ(p->close_menu->positionY(), 725 * sy);
    // Menus in the order background, close button, languages 0 to 10, at the default z-order.
    const auto& kids = p->children();
    // One background, one close button and eleven languages. With equal z-orders the order of
    // adding decides, and the background has to come first so that the buttons get their taps
    // before it does.
    ASSERT_EQ(kids.size(), 13u);
    EXPECT_EQ(kids[0], p->bg_menu);
    EXPECT_EQ(kids[1], p->close_menu);
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(kids[2 + i], p->lang_menu[i]) << i;
        EXPECT_EQ(kids[2 + i]->localZOrder(), 0) << i;
    }
}

TEST_F(LanguagePopup, EveryTapPlaysTheTapSoundExactlyOnce) {
    LanguageSelection* p = open();
    rt().runSeconds(2.0);
    // A starting count, so sounds played while opening do not matter; each ++taps below then
    // allows exactly one more.
    int taps = effects("Tap sound.mp3");
    rt().tap({40, 40}); // the background
    EXPECT_EQ(effects("Tap sound.mp3"), ++taps);
    tap(p->close_item);
    EXPECT_EQ(effects("Tap sound.mp3"), ++taps);

    LanguageSelection* q = open();
    rt().runSeconds(2.0);
    taps = effects("Tap sound.mp3");
    tap(q->lang_item[2]);
    EXPECT_EQ(effects("Tap sound.mp3"), taps + 1);
}

TEST_F(LanguagePopup, ClosingKeepsTheLastPickedIdAndTheMainScreen) {
    LanguageSelection* p = open();
    // 6 and 7 are a matching pair, the id and the stored value of one language. Closing must leave
    // both as they are, not reset the id or store it again.
    LanguageID = 6; // picked earlier in this run
    eng::SettingsStore::instance().setInteger("set_language", 7);
    Main_Screen* m = layer<Main_Screen>();
    rt().runSeconds(2.0);
    const std::size_t shown = scenes().size();
    tap(p->close_item);
    // Gives a scene change that closing might have queued time to show up.
    rt().runFrames(2);
    EXPECT_EQ(LanguageID, 6);
    EXPECT_EQ(eng::SettingsStore::instance().getInteger("set_language"), 7);
    EXPECT_EQ(scenes().size(), shown);
    EXPECT_EQ(layer<Main_Screen>(), m);
}

TEST_F(LanguagePopup, EarlyTapsLandOnTheBackgroundAndOnlyPlayTheTapSound) {
    LanguageSelection* p = open();
    const int before = effects("Tap sound.mp3");
    tap(p->lang_item[3]); // not shown yet
    rt().tap({815, 725}); // the close button's place, before it shows
    // One sound for each tap, both from the background, as neither button is visible yet.
    EXPECT_EQ(effects("Tap sound.mp3"), before + 2);
    EXPECT_EQ(store("set_language").size(), 0u);
    EXPECT_EQ(p->position(), eng::Vec2(0, 0));
    EXPECT_EQ(scenes().size(), 1u);
}

TEST_F(LanguagePopup, TheBackgroundTakesEveryTapReachingIt) {
    LanguageSelection* p = open();
    Main_Screen* m = layer<Main_Screen>();
    rt().runSeconds(2.0);
    const int before = effects("Tap sound.mp3");
    // Aimed at the Play button's centre. The tap sound without Play's own sound shows that the
    // background took the tap and did not pass it on.
    tap(m->play_button); // under the popup
    EXPECT_EQ(effects("Tap sound.mp3"), before + 1);
    EXPECT_EQ(effects("PLay_button.wav"), 0);
    EXPECT_EQ(scenes().size(), 1u);
    (void)p;
}

TEST_F(LanguagePopup, ClosingMovesItFarAwayStoresNothingAndFreesTheMainScreen) {
    LanguageSelection* p = open();
    rt().runSeconds(2.0);
    tap(p->close_item);
    EXPECT_EQ(p->position(), LanguageSelection::kAway);
    EXPECT_EQ(p->parent(), layer<Main_Screen>());            // not removed
    EXPECT_GT(p->lang_item[0]->numberOfRunningActions(), 0); // still pulsing off screen
    EXPECT_EQ(store("set_language").size(), 0u);
    EXPECT_EQ(LanguageID, 0);
    // The background moved away with its popup, so the same tap now reaches Play and opens the
    // level map.
    tap(layer<Main_Screen>()->play_button);
    EXPECT_EQ(scenes().back().name, "Level_Screen");
}

TEST_F(LanguagePopup, TheMainStripStaysAboveThePopupAndKeepsWorking) {
    LanguageSelection* p = open();
    // The strip starts open, so the first tap closes it and the second opens it again, with the
    // popup staying in place throughout.
    ASSERT_TRUE(Mainscreen_setting->is_open);
    tap(Mainscreen_setting->panel_item[1]);
    EXPECT_FALSE(Mainscreen_setting->is_open);
    rt().runSeconds(1.5);
    tap(Mainscreen_setting->panel_item[1]);
    EXPECT_TRUE(Mainscreen_setting->is_open);
    EXPECT_EQ(p->position(), eng::Vec2(0, 0));
}

TEST_F(LanguagePopup, AMissingBackgroundOrButtonPictureIsLeftOut) {
    begin({1024, 768});
    // The steps of open() are written out here because the pack must be cut down after the run
    // begins and before the main screen is built.
    pack_without({"black_bg.png", "Language_5.png"});
    m_frame = {1024, 768};
    show(Main_Screen::createScene());
    rt().runSeconds(2.1);
    Main_Screen* m = layer<Main_Screen>();
    tap(m->lang_button);
    LanguageSelection* p = layer<LanguageSelection>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->bg_item, nullptr);
    EXPECT_EQ(p->lang_item[4], nullptr);
    rt().runSeconds(2.0);
    // Button 5 still stores 6 although button 4 was left out: a missing picture leaves a null slot
    // and does not shift the later languages.
    tap(p->lang_item[5]);
    EXPECT_EQ(eng::SettingsStore::instance().getInteger("set_language"), 6);
}

} // namespace
