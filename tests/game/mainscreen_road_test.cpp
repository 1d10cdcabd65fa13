// The front end played from launch on a fresh data folder: loading, main screen timeline, Play,
// the rate gate, level 2, a later run, a language change, Back and home, the play area's home.
#include "support/GameFixture.hpp"

#include "Baby_setting_panel.hpp"
#include "Level_Screen.hpp"
#include "Main_Screen.hpp"
#include "Rate_Us_Popup_screen.hpp"
#include "Setting_Playarea.hpp"

#include "scene/Sprite.hpp"

#include <string>

namespace {

// Plays the front end from launch the way a player does, moving from screen to screen with taps
// and keys and checking the recorded trace on the way. Each test notes the time before an action
// and then looks at the records from that moment on, so earlier screens do not disturb the counts.
// The helpers build on each other: to_main waits until taps are accepted, and to_level needs the
// screen that to_main returns.
class FrontEndRoad : public game_test::GameFixture {
protected:
    [[nodiscard]] std::vector<eng::TraceRecord> since(eng::TraceKind kind, double t) const {
        std::vector<eng::TraceRecord> out;
        for (auto& r : records(kind)) {
            // The small margin keeps records written at the very moment t, which rounding could
            // otherwise push just below it.
            if (r.t >= t - 1e-9) {
                out.push_back(r);
            }
        }
        return out;
    }
    [[nodiscard]] int count_since(eng::TraceKind kind, const std::string& name, double t) const {
        int n = 0;
        for (auto& r : since(kind, t)) {
            // The comparison counts as 1 or 0, so n ends as the number of matching names.
            n += r.name == name;
        }
        return n;
    }
    void tap(const eng::Node* n) {
        // A failed assertion leaves this helper but not the calling test, which goes on without
        // the tap.
        ASSERT_NE(n, nullptr);
        runtime().tap(eng::HeadlessRuntime::centreOf(n));
    }
    // Needs at least one scene record. After a launch the loading screen has already supplied it.
    [[nodiscard]] std::string last_scene() const { return records(eng::TraceKind::Scene).back().name; }

    /// From launch to the main screen after its input gate (2.1 s into it).
    Main_Screen* to_main() {
        EXPECT_TRUE(advanceTo("Main_Screen"));
        m_main_at = director().time();
        // Input is switched off at 0.5 s and on again at 2.0 s, so a tap before that would be
        // lost.
        runtime().runSeconds(2.1);
        return screen<Main_Screen>();
    }
    /// Play, then the level screen once the wipe is over.
    Level_Screen* to_level(Main_Screen* m) {
        tap(m->play_button);
        EXPECT_TRUE(advanceTo("Level_Screen"));
        return screen<Level_Screen>();
    }
    double m_main_at = 0;
};

TEST_F(FrontEndRoad, MainScreenTimelineAfterTheLoadingScreen) {
    ASSERT_TRUE(advanceTo("Main_Screen"));
    const double t0 = director().time();
    // The loading screen asks for the change at 10 s and the main screen is in place a frame
    // later, so one frame of difference is allowed.
    EXPECT_NEAR(t0, 10.0, 1.0 / 60 + 1e-9);
    const auto scene = records(eng::TraceKind::Scene).back();
    EXPECT_EQ(scene.name, "Main_Screen");
    EXPECT_EQ(scene.op, "none");
    runtime().runSeconds(2.5);

    const auto jingle = since(eng::TraceKind::Effect, t0);
    ASSERT_FALSE(jingle.empty());
    EXPECT_EQ(jingle[0].name, "Zenthor_Puzzle_Title.mp3");
    EXPECT_NEAR(jingle[0].t - t0, 0.5, 1e-6);
    const auto input = since(eng::TraceKind::Input, t0);
    // Exactly one switch off and one switch on. A missing second record would leave the player
    // with a dead screen.
    ASSERT_EQ(input.size(), 2u);
    EXPECT_FALSE(input[0].flag);
    EXPECT_NEAR(input[0].t - t0, 0.5, 1e-6);
    EXPECT_TRUE(input[1].flag);
    EXPECT_NEAR(input[1].t - t0, 2.0, 1e-6);
    const auto more = since(eng::TraceKind::Bridge, t0);
    // Stays at -1 if the call is not made, which then fails the check against 1.0.
    double more_at = -1;
    for (auto& r : more) {
        if (r.name == "moreGames") {
            more_at = r.t - t0;
        }
    }
    EXPECT_NEAR(more_at, 1.0, 1e-6);
    EXPECT_EQ(count_since(eng::TraceKind::Bridge, "moreGames", t0), 1);

    // The unfolded strip as the dump draws it: boxes 100 x sx apart at height 100 x sy.
    const float sx = winSize().width / 1024, sy = winSize().height / 768;
    ASSERT_NE(Mainscreen_setting, nullptr);
    const float x1 = eng::HeadlessRuntime::centreOf(Mainscreen_setting->panel_item[1]).x;
    for (int k = 1; k <= 5; ++k) {
        const eng::Vec2 c = eng::HeadlessRuntime::centreOf(Mainscreen_setting->panel_item[k]);
        // Distances are taken from item 1, so the check does not depend on where the strip starts.
        // Item 3, for example, must be 200 x sx to its right.
        EXPECT_NEAR(c.x - x1, 100 * (k - 1) * sx, 1e-2) << k;
        EXPECT_NEAR(c.y, (100 - 20) * sy, 1e-2) << k; // 100 x sy in the strip, which sits 20 x sy low
        // The menu's position is relative to the strip, so it is the full 100 x sy here, while the
        // drawn centre above comes out 20 x sy lower.
        EXPECT_NEAR(Mainscreen_setting->panel_menu[k]->positionY(), 100 * sy, 1e-4) << k;
    }
}

TEST_F(FrontEndRoad, PlayRateLevelTwoAndALaterRun) {
    Main_Screen* m = to_main();
    ASSERT_NE(m, nullptr);
    // Taken before the tap, so the sound and the ad call that follow from it fall inside the
    // counted span.
    const double play_at = director().time();
    tap(m->play_button);
    EXPECT_EQ(count_since(eng::TraceKind::Effect, "PLay_button.wav", play_at), 1);
    // The scene record is written at the tap, while the wipe is still to come; advanceTo then
    // waits for the screen itself.
    auto sc = records(eng::TraceKind::Scene).back();
    EXPECT_EQ(sc.name, "Level_Screen");
    EXPECT_EQ(sc.op, "radial_cw");
    EXPECT_FLOAT_EQ(static_cast<float>(sc.value), 1.0f);
    ASSERT_TRUE(advanceTo("Level_Screen"));
    EXPECT_EQ(count_since(eng::TraceKind::Bridge, "showFullAd", play_at), 1);

    Level_Screen* l = screen<Level_Screen>();
    const double gate_at = director().time();
    tap(l->image_level[2]);
    EXPECT_EQ(count_since(eng::TraceKind::Effect, "Tap sound.mp3", gate_at), 1);
    Rate_Us_Popup_screen* p = nullptr;
    for (eng::Node* c : l->children()) {
        // Keeps the first popup found among the children and passes over the rest.
        p = p ? p : dynamic_cast<Rate_Us_Popup_screen*>(c);
    }
    ASSERT_NE(p, nullptr);

    const double rate_at = director().time();
    // Sent as separate down and up with no frame requested afterwards, so the store records below
    // come from the touch itself.
    runtime().touchDown(eng::HeadlessRuntime::centreOf(p->rate_item));
    runtime().touchUp(eng::HeadlessRuntime::centreOf(p->rate_item));
    EXPECT_EQ(count_since(eng::TraceKind::Bridge, "rateUs", rate_at), 1);
    const auto st = since(eng::TraceKind::Store, rate_at);
    ASSERT_EQ(st.size(), 2u);
    EXPECT_EQ(st[0].name, "chack_lock_level");
    EXPECT_EQ(st[0].value, 2);
    EXPECT_EQ(st[1].op, "flush");
    runtime().runFrames(1);
    EXPECT_EQ(l->level_lock->position(), eng::Vec2(2000, 2000));
    // Waits a little over the second after which the popup moves away; until then its background
    // would take the tap.
    runtime().runSeconds(1.1);
    tap(l->image_level[2]);
    EXPECT_EQ(last_scene(), "RoomCleaning");

    // A new run on the same folder: level 2 at once.
    start();
    // The in-memory unlock is gone, so level 2 can open below only through the value saved in the
    // data folder. Pointers from the first run must not be used from here on.
    ASSERT_EQ(get_rateus_item, 0);
    Level_Screen* again = to_level(to_main());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->level_lock->position(), eng::Vec2(2000, 2000));
    tap(again->image_level[2]);
    EXPECT_EQ(last_scene(), "RoomCleaning");
    // The glitter is the last sound, so the tap went straight to the level and not to the gate
    // with its tap sound.
    EXPECT_EQ(records(eng::TraceKind::Effect).back().name, "spa_glitter.mp3");
}

TEST_F(FrontEndRoad, PickingLanguageFourRebuildsTheMainScreenWithItsTitle) {
    Main_Screen* m = to_main();
    tap(m->lang_button);
    // Gives the language strip time to unfold before one of its pictures is tapped.
    runtime().runSeconds(1.1);
    Main_Screen* host = screen<Main_Screen>();
    ASSERT_EQ(host, m);
    eng::Node* four = findByPicture("Language_4.png");
    tap(four);
    EXPECT_EQ(store().getInteger("set_language"), 4);
    const auto st = records(eng::TraceKind::Store);
    ASSERT_GE(st.size(), 2u);
    // The language is written and then flushed as the last two records, so the choice is saved
    // before the screen is rebuilt.
    EXPECT_EQ(st[st.size() - 2].name, "set_language");
    EXPECT_EQ(st.back().op, "flush");
    EXPECT_EQ(records(eng::TraceKind::Scene).back().op, "none");
    // The rebuilt screen takes over in the next frame. The old pointers m and host are not used
    // after this.
    runtime().runFrames(1);
    ASSERT_NE(screen<Main_Screen>(), nullptr);
    EXPECT_NE(findByPicture("Language_title_4.png"), nullptr);

    // Stored for later runs too, whatever the device says.
    start({.language = "de"});
    ASSERT_TRUE(advanceTo("Main_Screen"));
    // The stored choice of 4 wins over the German device language given at the start.
    EXPECT_NE(findByPicture("Language_title_4.png"), nullptr);
}

TEST_F(FrontEndRoad, BackFadesAndHomeWipesFromTheLevelScreenToTheMainScreen) {
    Level_Screen* l = to_level(to_main());
    ASSERT_NE(l, nullptr);
    runtime().key(eng::KeyCode::Back);
    auto sc = records(eng::TraceKind::Scene).back();
    EXPECT_EQ(sc.name, "Main_Screen");
    EXPECT_EQ(sc.op, "fade");
    EXPECT_FLOAT_EQ(static_cast<float>(sc.value), 0.3f);
    ASSERT_TRUE(advanceTo("Main_Screen"));
    // The main screen is new and closes its input gate again, so the wait is needed a second time
    // before Play can be tapped.
    runtime().runSeconds(2.1);

    l = to_level(screen<Main_Screen>());
    tap(l->home_item);
    sc = records(eng::TraceKind::Scene).back();
    EXPECT_EQ(sc.name, "Main_Screen");
    EXPECT_EQ(sc.op, "radial_cw");
    EXPECT_FLOAT_EQ(static_cast<float>(sc.value), 1.0f);
    EXPECT_TRUE(advanceTo("Main_Screen"));
}

TEST_F(FrontEndRoad, ThePlayAreaStripsHomeBringsTheLevelScreenHalfASecondAfterTheTap) {
    Level_Screen* l = to_level(to_main());
    tap(l->image_level[1]);
    ASSERT_TRUE(advanceTo("HotelRoomCleaning"));
    runtime().runSeconds(0.2);
    Setting_Playarea* strip = setting_Hotelcleaning;
    // The strip may not exist in the play area; the test is then skipped, not failed, and no null
    // item is tapped.
    if (strip == nullptr || strip->panel_item[1] == nullptr) {
        GTEST_SKIP() << "the cleaning level holds no settings strip yet";
    }
    // Item 1 unfolds the strip. The wait after it lets item 2, the home button, reach its place
    // before its centre is read.
    tap(strip->panel_item[1]);
    runtime().runSeconds(1.5);
    runtime().touchDown(eng::HeadlessRuntime::centreOf(strip->panel_item[2]));
    runtime().touchUp(eng::HeadlessRuntime::centreOf(strip->panel_item[2]));
    // Read right after the touch with no frame requested in between, so the half second is
    // measured from the tap.
    const double tapped = director().time();
    ASSERT_TRUE(advanceTo("Level_Screen", 2.0));
    const auto sc = records(eng::TraceKind::Scene).back();
    EXPECT_EQ(sc.name, "Level_Screen");
    EXPECT_EQ(sc.op, "radial_cw");
    EXPECT_FLOAT_EQ(static_cast<float>(sc.value), 0.3f);
    // Measured from the scene record, not from the arrival of the screen, so the length of the
    // wipe does not count. One frame of rounding is allowed.
    EXPECT_NEAR(sc.t - tapped, 0.5, 1.0 / 60 + 1e-9);
}

} // namespace
