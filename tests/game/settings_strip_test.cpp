// The two settings strips: building, unfolding, the one-second lock, the sound switch, the
// buttons' roles and bounces, each strip against its own table of differences.
#include "settings_frontend_fixture.hpp"

#include "Baby_setting_panel.hpp"
#include "Level_Screen.hpp"
#include "Main_Screen.hpp"
#include "Setting_Playarea.hpp"

#include "actions/Actions.hpp"
#include "scene/Layer.hpp"

#include <cmath>
#include <functional>

namespace {

using frontend::Run;

/// One strip as the tests see it, whichever class it is.
struct StripView {
    // The pointers below lead into the panel itself, so they show its later changes and hold just
    // as long as the panel lives.
    eng::Layer* layer = nullptr;
    // Indexed by tag, 1 to 5, like the menus; slot 0 is not used here.
    eng::MenuItemImage** item = nullptr;
    eng::Menu** menu = nullptr;
    bool* is_open = nullptr;
};

// What one strip is expected to do where the two differ. The tests take their numbers from here,
// so a deliberate change to one strip belongs in its own row of kKinds.
struct Kind {
    const char* label;
    const char* tag2Picture;
    int settings_z;
    int shareTaps;
    // smallest and largest scale (times b) of the bounce of tags 2 to 5
    float bounce_min[6];
    float bounce_max[6];
    std::function<StripView(Run&)> make;
};

template <class P> StripView view_of(P* p) {
    return {p, p->panel_item, p->panel_menu, &p->is_open};
}

/// A bare scene holding the strip at the origin.
template <class P> StripView host(Run&) {
    eng::Scene* scene = eng::Scene::create();
    P* panel = P::create();
    EXPECT_NE(panel, nullptr);
    scene->addChild(panel);
    eng::Director::instance().runWithScene(scene);
    eng::Director::instance().mainLoop();
    // Drops what building the strip and starting the scene recorded, so the tests count from zero.
    eng::Trace::active()->clear();
    return view_of(panel);
}

// The bounce arrays are indexed by tag, with zeros for 0 and 1, which the bounce test leaves out.
// On the main strip tags 2 to 4 go from half size up to 1.2, while a top value of 1.0, as for tag
// 5, means no overshoot.
const Kind kKinds[] = {
    {"main",
     "Setting_Rate-Us.png",
     100,
     2,
     {0, 0, 0.5f, 0.5f, 0.5f, 0.5f},
     {0, 0, 1.2f, 1.2f, 1.2f, 1.0f},
     [](Run& r) { return host<Baby_setting_panel>(r); }},
    {"playarea",
     "Setting_Menu.png",
     300,
     1,
     {0, 0, 0.9f, 0.9f, 0.5f, 0.5f},
     {0, 0, 1.0f, 1.0f, 1.0f, 1.0f},
     [](Run& r) { return host<Setting_Playarea>(r); }},
};

class Strip : public Run, public ::testing::WithParamInterface<Kind> {
protected:
    StripView make() { return GetParam().make(*this); }
    // Uniform button scale: the mean of the two window factors. At 1280 x 720 they are 1.25 and
    // 0.9375, which gives 1.09375.
    static float b() {
        return (eng::Director::instance().winSize().width / 1024.0f +
                eng::Director::instance().winSize().height / 768.0f) /
               2.0f;
    }
    static float sx() { return eng::Director::instance().winSize().width / 1024.0f; }
    static float sy() { return eng::Director::instance().winSize().height / 768.0f; }
    // Taps where the item is at this moment. While the strip is folded, all five share one spot
    // and the settings button takes the tap, so other tags need the strip open first.
    void press(const StripView& v, int tag) { tap(v.item[tag]); }
};

TEST_P(Strip, BuildsFiveButtonsStackedAtOnePlaceWithTheSettingsButtonOnTop) {
    // Unequal factors tell the three scales apart: the stack belongs at x 125 and y 93.75, with a
    // button scale of 1.09375. The window must be set before make(), as begin() replaces the
    // runtime.
    begin({1280, 720});
    const StripView v = make();
    const char* pictures[6] = {"",
                               "Setting_Setting.png",
                               GetParam().tag2Picture,
                               "Setting_Sound-On.png",
                               "Setting_More.png",
                               "Setting_Share.png"};
    for (int tag = 1; tag <= 5; ++tag) {
        ASSERT_NE(v.item[tag], nullptr) << tag;
        EXPECT_EQ(v.item[tag]->pictureName(), pictures[tag]);
        EXPECT_EQ(v.item[tag]->tag(), tag);
        EXPECT_FLOAT_EQ(v.item[tag]->scaleX(), b());
        EXPECT_FLOAT_EQ(v.menu[tag]->positionX(), 100 * sx());
        EXPECT_FLOAT_EQ(v.menu[tag]->positionY(), 100 * sy());
        EXPECT_EQ(v.menu[tag]->localZOrder(), tag == 1 ? GetParam().settings_z : 100);
    }
    EXPECT_FALSE(*v.is_open);
    // The settings button answers a tap on the stack.
    rt().tap(eng::HeadlessRuntime::centreOf(v.item[1]));
    EXPECT_TRUE(*v.is_open);
}

TEST_P(Strip, AddsItsMenusInTheOrderRateOrHomeSoundShareMoreSettings) {
    const StripView v = make();
    const auto& kids = v.layer->children();
    ASSERT_EQ(kids.size(), 5u);
    // On the main strip all menus have z-order 100, so adding the settings menu last is what keeps
    // it on top of the stack.
    const int order[5] = {2, 3, 5, 4, 1};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(kids[i], v.menu[order[i]]) << i;
        EXPECT_EQ(v.menu[order[i]]->children().size(), 1u);
        EXPECT_EQ(v.menu[order[i]]->children()[0], v.item[order[i]]);
        EXPECT_EQ(v.item[order[i]]->selectedPictureName(), v.item[order[i]]->pictureName());
    }
}

TEST_P(Strip, UnfoldsToTheRightOneHundredApartAndFoldsBack) {
    begin({1280, 720});
    const StripView v = make();
    press(v, 1);
    EXPECT_EQ(effects("Tap sound.mp3"), 1);
    rt().runSeconds(1.4);
    for (int k = 1; k <= 5; ++k) {
        EXPECT_NEAR(v.menu[k]->positionX(), 100 * sx() + 100 * (k - 1) * sx(), 1e-3) << k;
        EXPECT_FLOAT_EQ(v.menu[k]->positionY(), 100 * sy()) << k;
    }
    press(v, 1);
    EXPECT_FALSE(*v.is_open);
    rt().runSeconds(1.4);
    for (int k = 1; k <= 5; ++k) {
        EXPECT_NEAR(v.menu[k]->positionX(), 100 * sx(), 1e-3) << k;
    }
}

TEST_P(Strip, OvershootsOnTheWayOutWithBackOutEasing) {
    const StripView v = make();
    press(v, 1);
    float furthest = 0;
    for (int i = 0; i < 80; ++i) {
        rt().runFrames(1);
        furthest = std::max(furthest, v.menu[5]->positionX());
    }
    // At 1024 x 768 button 5 stops at 100 + 400 = 500. The extra 1 makes sure a real overshoot is
    // seen and not float noise.
    EXPECT_GT(furthest, 100.0f + 400.0f + 1.0f);
    EXPECT_NEAR(v.menu[5]->positionX(), 500.0f, 1e-3);
}

TEST_P(Strip, ASecondTapWithinTheLockIsIgnored) {
    const StripView v = make();
    press(v, 1); // open (2 frames)
    rt().runSeconds(0.5);
    press(v, 1); // locked: ignored
    EXPECT_TRUE(*v.is_open);
    EXPECT_EQ(effects("Tap sound.mp3"), 1);
    // Counting two frames a tap, the third press begins 64 frames, about 1.07 s, after the first.
    // It works, so the ignored tap has not restarted the lock.
    rt().runSeconds(0.5);
    press(v, 1);
    EXPECT_FALSE(*v.is_open);
    EXPECT_EQ(effects("Tap sound.mp3"), 2);
}

TEST_P(Strip, AClosingTapDuringTheOpeningEndsWithEveryButtonAtItsClosedPlace) {
    const StripView v = make();
    press(v, 1);
    rt().runFrames(60); // just past the lock; share still moving
    press(v, 1);
    EXPECT_FALSE(*v.is_open);
    // An opening move left running beside the closing one could carry a button away from its
    // closed place; two seconds let both finish.
    rt().runSeconds(2.0);
    for (int k = 1; k <= 5; ++k) {
        EXPECT_NEAR(v.menu[k]->positionX(), 100.0f, 1e-3) << k;
        EXPECT_NEAR(v.menu[k]->positionY(), 100.0f, 1e-3) << k;
    }
}

TEST_P(Strip, SoundOffTurnsVolumesDownAndKeepsTheMusicRunning) {
    auto& audio = eng::AudioEngine::instance();
    audio.playBackgroundMusic("Baby_care.mp3", true);
    const StripView v = make();
    EXPECT_FLOAT_EQ(audio.backgroundMusicVolume(), 0.3f);
    press(v, 1);
    rt().runSeconds(1.5);
    press(v, 3);
    EXPECT_FALSE(is_music_on);
    EXPECT_EQ(v.item[3]->pictureName(), "Setting_Sound-Off.png");
    EXPECT_EQ(v.item[3]->selectedPictureName(), "Setting_Sound-Off.png");
    EXPECT_FLOAT_EQ(audio.effectsVolume(), 0.0f);
    EXPECT_FLOAT_EQ(audio.backgroundMusicVolume(), 0.0f);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    EXPECT_EQ(effects("Tap sound.mp3"), 2); // the open, then the audible tap before muting
    rt().runSeconds(1.1);
    press(v, 3);
    EXPECT_TRUE(is_music_on);
    EXPECT_EQ(v.item[3]->pictureName(), "Setting_Sound-On.png");
    EXPECT_FLOAT_EQ(audio.effectsVolume(), 1.0f);
    EXPECT_FLOAT_EQ(audio.backgroundMusicVolume(), 0.3f);
    EXPECT_EQ(effects("Tap sound.mp3"), 4); // silent one, then one more
}

TEST_P(Strip, OnlyBuildingAStripWithSoundOnResumesPausedMusic) {
    auto& audio = eng::AudioEngine::instance();
    audio.playBackgroundMusic("Baby_care.mp3", true);
    // Set before make(), because the strip picks its sound picture and volumes while it is being
    // built.
    is_music_on = false;
    const StripView v = make();
    EXPECT_EQ(v.item[3]->pictureName(), "Setting_Sound-Off.png");
    EXPECT_FLOAT_EQ(audio.effectsVolume(), 0.0f);
    EXPECT_FLOAT_EQ(audio.backgroundMusicVolume(), 0.0f);
    audio.pauseBackgroundMusic(); // the app went to the background and came back with sound off
    press(v, 1);
    rt().runSeconds(1.5);
    press(v, 3); // on again: volumes up, music stays paused
    EXPECT_FLOAT_EQ(audio.backgroundMusicVolume(), 0.3f);
    EXPECT_EQ(audio.backgroundMusicState(), eng::AudioEngine::MusicState::Paused);
    // Builds a second strip in a new scene. The switch changed the volumes alone; it is the
    // building with sound on that resumes the music. v belongs to the first strip and is not used
    // from here on.
    GetParam().make(*this); // a new strip with sound on
    EXPECT_EQ(audio.backgroundMusicState(), eng::AudioEngine::MusicState::Playing);
}

TEST_P(Strip, MoreGamesAndShareCallTheBridgeWithTheirTapSounds) {
    const StripView v = make();
    press(v, 1);
    rt().runSeconds(1.5);
    // The press that opened the strip is already counted, so the checks work from this base of 1.
    // After both buttons the total is 4 on the main strip and 3 in a play area.
    const int before = effects("Tap sound.mp3");
    press(v, 4);
    EXPECT_EQ(bridge("moreGames"), 1);
    EXPECT_EQ(logs("More_games"), 1);
    EXPECT_EQ(effects("Tap sound.mp3"), before + 1);
    rt().runSeconds(1.1);
    press(v, 5);
    EXPECT_EQ(bridge("shareApp"), 1);
    EXPECT_EQ(effects("Tap sound.mp3"), before + 1 + GetParam().shareTaps);
}

TEST_P(Strip, ButtonsBounceByTheirOwnTable) {
    const StripView v = make();
    press(v, 1);
    rt().runSeconds(1.5);
    const Kind& k = GetParam();
    for (int tag : {3, 4, 5, 2}) { // home last: it leaves the scene
        float lo = 10;
        float hi = 0;
        press(v, tag);
        const bool home = tag == 2 && std::string(k.label) == "playarea";
        for (int i = 0; i < (home ? 27 : 60); ++i) { // home: 0.45 s, before its scene change
            lo = std::min(lo, v.item[tag]->scaleX());
            hi = std::max(hi, v.item[tag]->scaleX());
            rt().runFrames(1);
        }
        EXPECT_NEAR(lo, k.bounce_min[tag] * b(), 1e-4) << tag;
        EXPECT_NEAR(hi, k.bounce_max[tag] * b(), 1e-4) << tag;
        if (home) {
            break; // the strip leaves with its play area
        }
        // The bounce must end at the normal scale, or repeated taps would make the button drift in
        // size.
        EXPECT_NEAR(v.item[tag]->scaleX(), b(), 1e-6) << tag;
        rt().runSeconds(0.6);
    }
}

TEST_P(Strip, AMissingButtonPictureLeavesItOutAndTheRestWorks) {
    // Has to come before make(): it also clears the texture cache, so a picture loaded earlier
    // cannot take the place of the missing one.
    pack_without({"Setting_More.png"});
    const StripView v = make();
    EXPECT_EQ(v.item[4], nullptr);
    EXPECT_EQ(v.menu[4], nullptr);
    press(v, 1);
    rt().runSeconds(1.5);
    // Share keeps its own place at 500; the gap at 400 is not closed up.
    EXPECT_NEAR(v.menu[5]->positionX(), 500.0f, 1e-3);
    press(v, 5);
    EXPECT_EQ(bridge("shareApp"), 1);
}

INSTANTIATE_TEST_SUITE_P(Both, Strip, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.label); });

// --- what only one strip does

using MainStrip = Run;

TEST_F(MainStrip, RateBouncesLogsAndCallsTheBridge) {
    const StripView v = host<Baby_setting_panel>(*this);
    tap(v.item[1]);
    rt().runSeconds(1.5);
    tap(v.item[2]);
    EXPECT_EQ(logs("RATE US"), 1);
    EXPECT_EQ(bridge("rateUs"), 1);
    // Tag 2 stays in its scene on this strip. host() cleared the trace, so its own scene start is
    // not counted.
    EXPECT_EQ(scenes().size(), 0u);
}

TEST_F(MainStrip, OpensToTheRightFromItsOwnDirectionField) {
    const StripView v = host<Baby_setting_panel>(*this);
    auto* panel = static_cast<Baby_setting_panel*>(v.layer);
    EXPECT_EQ(panel->open_direction, 3);
    EXPECT_EQ(panel->button_count, 5);
    EXPECT_EQ(setting_panel_open_mode, 0); // the main strip leaves the play areas' global alone
}

using PlayStrip = Run;

TEST_F(PlayStrip, HomeBringsTheLevelScreenHalfASecondLaterThroughAShortRadialWipe) {
    const StripView v = host<Setting_Playarea>(*this);
    EXPECT_EQ(setting_panel_open_mode, 3);
    tap(v.item[1]);
    rt().runSeconds(1.5);
    // Touch down and up by hand, so the clock is read right after the release and before the
    // second tap runs more frames.
    rt().touchDown(eng::HeadlessRuntime::centreOf(v.item[2]));
    rt().touchUp(eng::HeadlessRuntime::centreOf(v.item[2]));
    const double tapped = eng::Director::instance().time();
    tap(v.item[3]); // within the lock: ignored
    EXPECT_TRUE(is_music_on);
    ASSERT_TRUE(run_until([&] { return !scenes().empty(); }));
    const auto s = scenes();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].name, "Level_Screen");
    EXPECT_EQ(s[0].op, "radial_cw");
    EXPECT_FLOAT_EQ(static_cast<float>(s[0].value), 0.3f);
    // The change falls on a frame boundary, so one frame of tolerance is allowed, plus a little
    // for rounding.
    EXPECT_NEAR(s[0].t - tapped, 0.5, 1.0 / 60 + 1e-9);
}

TEST_F(PlayStrip, TheSoundSwitchIsSharedWithTheMainStripTheNextTimeEachIsBuilt) {
    auto& audio = eng::AudioEngine::instance();
    const StripView v = host<Setting_Playarea>(*this);
    tap(v.item[1]);
    rt().runSeconds(1.5);
    tap(v.item[3]); // off in a play area
    ASSERT_FALSE(is_music_on);
    // Builds the main screen, whose strip must read the shared is_music_on and come up muted.
    eng::Director::instance().replaceScene(Main_Screen::createScene());
    rt().runFrames(2);
    ASSERT_NE(layer<Main_Screen>(), nullptr);
    ASSERT_NE(Mainscreen_setting, nullptr);
    EXPECT_EQ(Mainscreen_setting->panel_item[3]->pictureName(), "Setting_Sound-Off.png");
    EXPECT_FLOAT_EQ(audio.effectsVolume(), 0.0f);
    EXPECT_FLOAT_EQ(audio.backgroundMusicVolume(), 0.0f);
    rt().runSeconds(2.1);                   // the main screen's unfold and input gate
    tap(Mainscreen_setting->panel_item[3]); // on again on the main strip
    ASSERT_TRUE(is_music_on);
    // Not added to a scene: creating the strip is enough to apply the shared sound state.
    Setting_Playarea* next = Setting_Playarea::create();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->panel_item[3]->pictureName(), "Setting_Sound-On.png");
    EXPECT_FLOAT_EQ(audio.effectsVolume(), 1.0f);
    EXPECT_FLOAT_EQ(audio.backgroundMusicVolume(), 0.3f);
}

} // namespace
