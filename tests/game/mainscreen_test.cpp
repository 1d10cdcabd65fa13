// The main screen: title by stored or device language, the 0.5 s unfold and its input gate, the
// tap tests (in the layer's space, also on a squeezed layer), the Back key and missing pictures.
#include "settings_frontend_fixture.hpp"

#include "Baby_setting_panel.hpp"
#include "HotelRoomCleaning.hpp"
#include "LanguageSelection.hpp"
#include "Level_Screen.hpp"
#include "Main_Screen.hpp"

#include "scene/Sprite.hpp"

#include <algorithm>
#include <string>

namespace {

using frontend::Run;

// Adds a clock to the fixture that counts from the screen's first frame, because the screen's
// timeline is fixed in seconds: unfold and input off at 0.5, more games at 1.0, input on at 2.0.
class MainScreen : public Run {
protected:
    Main_Screen* open() {
        show(Main_Screen::createScene());
        // Taken right after show(), so later times do not depend on how long the run had already
        // lasted.
        m_t0 = rt().director().time();
        return layer<Main_Screen>();
    }
    /// Seconds since the screen's first frame.
    [[nodiscard]] double since() const { return eng::Director::instance().time() - m_t0; }
    // The target counts from the first frame, not from now: run_to(1.5) followed by run_to(2.1)
    // runs 90 and then 36 frames at 60 a second. Adding 0.5 rounds to the nearest frame, as the
    // cast alone would cut off. A target already passed gives a negative count.
    void run_to(double seconds) { rt().runFrames(static_cast<int>((seconds - since()) * 60 + 0.5)); }
    double m_t0 = 0;
};

// --- title picture

struct TitleCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* label;
    int stored; // "set_language" (0: absent)
    const char* device;
    const char* picture;
};

// Stored choices from 1 to 11 name the picture directly and win over the device: 1 on a Korean
// device gives title 1, not 9. Values outside that range, here 12 and -3, fall back to the device
// language.
const TitleCase kTitles[] = {
    {"french_device", 0, "fr", "Language_title_4.png"},
    {"italian_device", 0, "it", "Language_title_3.png"},
    {"portuguese_device", 0, "pt", "Language_title_3.png"},
    {"arabic_device", 0, "ar", "Language_title_1.png"},
    {"chinese_device", 0, "zh", "Language_title_2.png"},
    {"german_device", 0, "de", "Language_title_5.png"},
    {"japanese_device", 0, "ja", "Language_title_8.png"},
    {"korean_device", 0, "ko", "Language_title_9.png"},
    {"russian_device", 0, "ru", "Language_title_10.png"},
    {"spanish_device", 0, "es", "Language_title_11.png"},
    // Languages only a stored choice reaches: their devices get the English title.
    {"hindi_device", 0, "hi", "Language_title_3.png"},
    {"indonesian_device", 0, "id", "Language_title_3.png"},
    {"stored_7_on_french", 7, "fr", "Language_title_7.png"},
    {"stored_1", 1, "ko", "Language_title_1.png"},
    {"stored_11", 11, "en", "Language_title_11.png"},
    {"stored_12_falls_back", 12, "de", "Language_title_5.png"},
    {"stored_negative_falls_back", -3, "ja", "Language_title_8.png"},
};

class Title : public MainScreen, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(Title, FollowsTheStoredChoiceElseTheDeviceLanguage) {
    const TitleCase& c = GetParam();
    // With 0 the key is left out altogether, so these rows test an absent setting rather than a
    // stored zero.
    if (c.stored != 0) {
        eng::SettingsStore::instance().setInteger("set_language", c.stored);
    }
    // Set before open(), since the title picture is chosen while the screen is built.
    eng::Device::setLanguageOverride(c.device);
    Main_Screen* m = open();
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->title, nullptr);
    EXPECT_EQ(m->title->pictureName(), c.picture);
    EXPECT_EQ(m->title->parent(), m);
}

INSTANTIATE_TEST_SUITE_P(Languages, Title, ::testing::ValuesIn(kTitles),
                         [](const auto& info) { return std::string(info.param.label); });

// --- layout and timeline

TEST_F(MainScreen, LaysOutItsElementsOnTheReferenceFrame) {
    begin({1280, 720});
    Main_Screen* m = open();
    // Buttons use the mean factor, (1.25 + 0.9375) / 2 = 1.09375, to keep their shape; positions
    // use sx and sy separately, so the video button's 950 becomes 1187.5.
    const float sx = 1.25f, sy = 0.9375f, s = (sx + sy) / 2;
    ASSERT_NE(m->play_button, nullptr);
    EXPECT_FLOAT_EQ(m->play_button->positionX(), 682.720398f * sx);
    EXPECT_FLOAT_EQ(m->play_button->positionY(), 266.194122f * sy);
    EXPECT_FLOAT_EQ(m->video_button->positionX(), 950 * sx);
    EXPECT_EQ(m->video_button->localZOrder(), 100);
    EXPECT_FLOAT_EQ(m->video_button->scaleX(), s);
    EXPECT_EQ(m->lang_menu->localZOrder(), 500);
    EXPECT_FLOAT_EQ(m->lang_menu->positionX(), 80.303284f * sx);
    // The settings strip is reached through a global that the screen fills while it is built, not
    // through a member of the layer.
    ASSERT_NE(Mainscreen_setting, nullptr);
    EXPECT_EQ(Mainscreen_setting->parent(), m);
    EXPECT_EQ(Mainscreen_setting->localZOrder(), 100000);
    // The strip's origin lies left of and below the window's corner, at (-37.5, -18.75) here.
    EXPECT_FLOAT_EQ(Mainscreen_setting->positionX(), -30 * sx);
    EXPECT_FLOAT_EQ(Mainscreen_setting->positionY(), -20 * sy);
}

TEST_F(MainScreen, PlacesBackgroundTitleAndCharacterInTableOrderAndTheTitleSways) {
    begin({1280, 720});
    Main_Screen* m = open();
    ASSERT_NE(m, nullptr);
    const float sx = 1.25f, sy = 0.9375f, s = (sx + sy) / 2;
    EXPECT_EQ(m->anchorPoint(), eng::Vec2(0.5f, 1.0f));
    EXPECT_EQ(m->main_bg->pictureName(), "Zenthor_Level_bg.png");
    EXPECT_EQ(m->main_bg->position(), eng::Vec2(512 * sx, 384 * sy));
    EXPECT_EQ(m->title->position(), eng::Vec2(349.268951f * sx, 517.780273f * sy));
    EXPECT_EQ(m->character->pictureName(), "Level_character.png");
    EXPECT_EQ(m->character->position(), eng::Vec2(845 * sx, 350 * sy));
    // These three stretch with the window on each axis, unlike the buttons, which scale evenly.
    for (const eng::Sprite* sp : {m->main_bg, m->title, m->character}) {
        EXPECT_FLOAT_EQ(sp->scaleX(), sx);
        EXPECT_FLOAT_EQ(sp->scaleY(), sy);
        EXPECT_EQ(sp->localZOrder(), 0);
    }
    EXPECT_EQ(m->play_button->pictureName(), "Setting_Play-Button.png");
    EXPECT_EQ(m->video_button->pictureName(), "Setting_Video-Ads.png");
    EXPECT_EQ(m->lang_button->pictureName(), "Multi_Button.png");
    EXPECT_EQ(m->lang_button->selectedPictureName(), "Multi_Button.png");
    EXPECT_FLOAT_EQ(m->lang_button->scaleX(), s);
    // Default z-order elements drawn in table order: background, title, character, Play.
    const auto& kids = m->children();
    // A node that is not a child gets the index one past the end, so it would sort after every
    // real child.
    const auto index = [&](const eng::Node* n) {
        return std::find(kids.begin(), kids.end(), n) - kids.begin();
    };
    EXPECT_LT(index(m->main_bg), index(m->title));
    EXPECT_LT(index(m->title), index(m->character));
    EXPECT_LT(index(m->character), index(m->play_button));
    // Before the spin at 0.5 s the title sways to -3 degrees in 0.5 s.
    float lo = 0;
    // 29 frames end at 0.483 s, just before the spin. At an even pace the sway is then at -2.9
    // degrees, inside the tolerance of 0.15 below.
    for (int i = 0; i < 29; ++i) {
        rt().runFrames(1);
        lo = std::min(lo, m->title->rotation());
    }
    EXPECT_NEAR(lo, -3.0f, 0.15f);
    // The sway may come close to -3 degrees but not swing past it; the slack only absorbs float
    // rounding.
    EXPECT_GE(lo, -3.0f - 1e-4f);
}

TEST_F(MainScreen, UnfoldsItsStripAtHalfASecondWithInputOffUntilTwoSeconds) {
    begin({1280, 720});
    Main_Screen* m = open();
    ASSERT_NE(m, nullptr);
    // A second beyond the end of the timeline, so a late or repeated event would show in the
    // counts.
    run_to(3.0);
    auto& tr = trace();
    const double jingle = first(eng::TraceKind::Effect, "Zenthor_Puzzle_Title.mp3") - m_t0;
    EXPECT_NEAR(jingle, 0.5, 1e-6);
    std::vector<eng::TraceRecord> input = tr.ofKind(eng::TraceKind::Input);
    // Exactly one switch off and one on. An unmatched pair would leave input shut for good, as the
    // dispatcher is shared by the screens.
    ASSERT_EQ(input.size(), 2u);
    EXPECT_FALSE(input[0].flag);
    EXPECT_NEAR(input[0].t - m_t0, 0.5, 1e-6);
    EXPECT_TRUE(input[1].flag);
    EXPECT_NEAR(input[1].t - m_t0, 2.0, 1e-6);
    EXPECT_NEAR(first(eng::TraceKind::Bridge, "moreGames") - m_t0, 1.0, 1e-6);
    EXPECT_EQ(bridge("moreGames"), 1);
    EXPECT_TRUE(m->isKeypadEnabled());
    // The strip: five buttons 100 x sx apart at height 100 x sy once the moves end.
    ASSERT_NE(Mainscreen_setting, nullptr);
    EXPECT_TRUE(Mainscreen_setting->is_open);
    for (int k = 1; k <= 5; ++k) {
        // Button 1 ends at 1.25 x 100 = 125 and button 5 at 1.25 x 500 = 625. The tolerance is
        // there because the buttons arrive by a move action.
        EXPECT_NEAR(Mainscreen_setting->panel_menu[k]->positionX(), 1.25f * (100 + 100 * (k - 1)), 1e-3) << k;
        EXPECT_FLOAT_EQ(Mainscreen_setting->panel_menu[k]->positionY(), 0.9375f * 100) << k;
    }
    EXPECT_EQ(effects("Tap sound.mp3"), 1); // the unfolding counts as a tap on the settings button
}

TEST_F(MainScreen, PlayGivesTheLevelScreenThroughARadialWipeWithOneFullScreenAd) {
    open();
    // Just past 2.0 s, when input comes back; the tests below wait for the same moment before they
    // tap.
    run_to(2.1);
    tap(layer<Main_Screen>()->play_button);
    EXPECT_EQ(effects("PLay_button.wav"), 1);
    auto s = scenes();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[1].name, "Level_Screen");
    EXPECT_EQ(s[1].op, "radial_cw");
    EXPECT_FLOAT_EQ(static_cast<float>(s[1].value), 1.0f);
    // Longer than the one-second wipe, so the level screen is the running scene when it is looked
    // up.
    rt().runSeconds(1.2);
    // The level screen asks for this ad when it opens, so a count of one also shows that Play does
    // not ask for another.
    EXPECT_EQ(bridge("showFullAd"), 1);
    EXPECT_NE(layer<Level_Screen>(), nullptr);
}

TEST_F(MainScreen, PlayIsDeadWhileTheStripUnfolds) {
    open();
    // In the middle of the closed stretch from 0.5 to 2.0 s.
    run_to(1.0);
    tap(layer<Main_Screen>()->play_button);
    EXPECT_EQ(effects("PLay_button.wav"), 0);
    EXPECT_EQ(scenes().size(), 1u);
}

TEST_F(MainScreen, PlayInTheFirstHalfSecondLeavesALevelScreenThatTakesTaps) {
    open();
    // The tap comes before the gate at 0.5 s, while input is still on, so Play starts the wipe
    // with the old screen's timeline still running.
    tap(layer<Main_Screen>()->play_button);
    ASSERT_EQ(scenes().size(), 2u);
    rt().runSeconds(1.2); // the old screen's 0.5 s gate went off during the wipe
    Level_Screen* level = layer<Level_Screen>();
    ASSERT_NE(level, nullptr);
    // The dispatcher belongs to the director, not to a screen. If the old screen shut it and then
    // left before its switch-on at 2.0 s, the level screen would stay deaf.
    EXPECT_TRUE(eng::Director::instance().eventDispatcher().isEnabled());
    tap(level->image_level[1]);
    const auto s = scenes();
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[2].name, "HotelRoomCleaning");
}

TEST_F(MainScreen, TheTitleSpinsWithItsJingleAndShutsInputForOneAndAHalfSeconds) {
    Main_Screen* m = open();
    run_to(2.1);
    const float before = m->title->rotation();
    const int actions = m->title->numberOfRunningActions();
    tap(m->title);
    // The spin is added to the sway, which keeps running.
    EXPECT_EQ(m->title->numberOfRunningActions(), actions + 1); // the spin
    // The first jingle came from the timeline at 0.5 s, the second from this tap.
    EXPECT_EQ(effects("Zenthor_Puzzle_Title.mp3"), 2);
    EXPECT_FALSE(eng::Director::instance().eventDispatcher().isEnabled());
    // One second into a gate of one and a half, so the next tap is swallowed; the half second
    // after it brings input back.
    rt().runSeconds(1.0);
    tap(m->title); // not delivered
    EXPECT_EQ(effects("Zenthor_Puzzle_Title.mp3"), 2);
    (void)before;
    rt().runSeconds(0.5);
    tap(m->title);
    EXPECT_EQ(effects("Zenthor_Puzzle_Title.mp3"), 3);
}

TEST_F(MainScreen, TheVideoButtonAsksForAVideoAndShutsInputBriefly) {
    Main_Screen* m = open();
    run_to(2.1);
    tap(m->video_button);
    EXPECT_EQ(effects("Tap sound.mp3"), 2); // the unfold's, then this one
    EXPECT_EQ(bridge("displayVideoAds"), 1);
    EXPECT_EQ(logs("Video_ad"), 1);
    EXPECT_FALSE(eng::Director::instance().eventDispatcher().isEnabled());
    // Sets an upper limit: input has to be back within 0.8 s.
    rt().runSeconds(0.8);
    EXPECT_TRUE(eng::Director::instance().eventDispatcher().isEnabled());
}

TEST_F(MainScreen, ATapOnNothingDoesNothing) {
    open();
    run_to(2.1);
    // Only records from this index on are looked at, because opening the screen has already left
    // effects, a scene and bridge calls in the trace.
    const auto before = trace().records().size();
    rt().tap({512, 740});
    int acted = 0;
    for (std::size_t i = before; i < trace().records().size(); ++i) {
        const auto& r = trace().records()[i];
        // Counts only what a tap could set off: a sound, a scene change or a bridge call. Other
        // kinds of record may appear without failing the test.
        acted += r.kind == eng::TraceKind::Effect || r.kind == eng::TraceKind::Scene ||
                 (r.kind == eng::TraceKind::Bridge && r.name != "getScaleLevel"); // the poll goes on
    }
    EXPECT_EQ(acted, 0);
}

TEST_F(MainScreen, BackOpensTheExitDialogOnlyOnceInputIsOnAgain) {
    open();
    // Keys go through the same gate as touches, so Back is lost at 1.5 s.
    run_to(1.5);
    rt().key(eng::KeyCode::Back);
    EXPECT_EQ(bridge("extiDialog"), 0);
    run_to(2.1);
    // Sent with input on, to show that the dialog answers to Back alone and not to just any key.
    rt().key(eng::KeyCode::Menu);
    EXPECT_EQ(bridge("extiDialog"), 0);
    rt().key(eng::KeyCode::Back);
    EXPECT_EQ(bridge("extiDialog"), 1);
    // One line for two presses of Back: the press during the gate did not reach the handler at
    // all.
    EXPECT_EQ(logs("You pressed back button"), 1);
}

TEST_F(MainScreen, TheLanguageButtonOpensThePopupUnderTheStrip) {
    Main_Screen* m = open();
    run_to(2.1);
    tap(m->lang_button);
    EXPECT_EQ(effects("Tap sound.mp3"), 2);
    auto* popup = layer<LanguageSelection>();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->parent(), m);
    EXPECT_EQ(popup->localZOrder(), 5000);
    // 100000 against 5000: the strip stays above the popup.
    EXPECT_GT(Mainscreen_setting->localZOrder(), popup->localZOrder());
}

// --- mends

TEST_F(MainScreen, OnALayerSqueezedForABannerTheDrawnPlayButtonTakesTheTap) {
    // Set before open(), so the layer is squeezed by the time the button is tapped.
    scale_view = 0.9f; // the Java side has answered already
    Main_Screen* m = open();
    run_to(2.1);
    ASSERT_FLOAT_EQ(m->scaleY(), 0.9f);
    const eng::Rect box = eng::HeadlessRuntime::worldBox(m->play_button);
    // The layer shrinks towards its top edge, so the drawn button sits higher than its box in the
    // layer's own space, and a point near the drawn top falls outside that box.
    const eng::Vec2 drawn{box.minX() + box.size.width / 2, box.maxY() - 10}; // near the drawn top edge
    // Compared with the box in the layer's space the drawn place would miss.
    ASSERT_FALSE(m->play_button->boundingBox().containsPoint(drawn));
    rt().tap(drawn);
    EXPECT_EQ(effects("PLay_button.wav"), 1);
    EXPECT_EQ(scenes().back().name, "Level_Screen");
}

TEST_F(MainScreen, WithoutItsTitlePictureItHasNoTitleAndTheRestWorks) {
    // The title that this run would show, with no language stored.
    pack_without({"Language_title_3.png"});
    Main_Screen* m = open();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->title, nullptr);
    run_to(2.1);
    EXPECT_EQ(effects("Zenthor_Puzzle_Title.mp3"), 1); // the timeline still runs
    rt().tap(eng::Vec2{349.268951f, 517.780273f});     // where the title would be
    EXPECT_EQ(effects("Zenthor_Puzzle_Title.mp3"), 1);
    // A tap on the title would shut input for one and a half seconds, so an open dispatcher shows
    // that the empty place was not taken for a title.
    EXPECT_TRUE(eng::Director::instance().eventDispatcher().isEnabled());
    tap(m->video_button);
    EXPECT_EQ(bridge("displayVideoAds"), 1);
}

TEST_F(MainScreen, WithoutItsButtonPicturesTheScreenStillBuildsAndPlays) {
    // The level screen uses the character picture too, so the scene that Play builds below also
    // has to do without it.
    pack_without({"Setting_Video-Ads.png", "Multi_Button.png", "Setting_Setting.png", "Level_character.png"});
    Main_Screen* m = open();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->video_button, nullptr);
    EXPECT_EQ(m->lang_button, nullptr);
    run_to(2.1);
    // Input still comes back at 2.0 s although the strip never unfolds, or the tap on Play below
    // would be lost.
    EXPECT_FALSE(Mainscreen_setting->is_open); // no settings button to unfold with
    // Aimed near the video button's usual place; the hit test has to cope with the null button.
    rt().tap({950, 200});
    tap(m->play_button);
    EXPECT_EQ(scenes().back().name, "Level_Screen");
}

} // namespace
