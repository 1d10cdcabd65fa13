// The three screen classes (1024 x 768, 568 x 320, 480 x 320), with and without a banner factor:
// every screen covers the window as at 1024 x 768 and taps on what is drawn land.
#include "support/GameFixture.hpp"

#include "BathRoomDecoration.hpp"
#include "HotelRoomCleaning.hpp"
#include "Level_Screen.hpp"
#include "Main_Screen.hpp"
#include "RoomDecoration.hpp"

#include <algorithm>
#include <map>
#include <string>
#include <tuple>

namespace {

struct Class {
    const char* label;
    eng::Size frame;
    eng::Size design;
};

const Class kReference{"1024x768", {1024, 768}, {1024, 768}};
const Class kClasses[] = {
    kReference, {"1136x640", {1136, 640}, {568, 320}}, {"480x320", {480, 320}, {480, 320}}};

/// A box in window fractions (0..1 on both axes).
struct Box {
    float x0, y0, x1, y1;
};

class ScreenClasses : public game_test::GameFixture,
                      public ::testing::WithParamInterface<std::tuple<Class, float>> {
protected:
    void SetUp() override {}

    /// The window-fraction box of `n` on the running screen.
    Box fraction(const eng::Node* n) {
        const eng::Rect b = eng::HeadlessRuntime::worldBox(n);
        const eng::Size w = winSize();
        return {b.minX() / w.width, b.minY() / w.height, b.maxX() / w.width, b.maxY() / w.height};
    }
    /// Notes where `n` is drawn under `name`: its whole box for a picture that fills the screen,
    /// its centre for the rest (buttons take the uniform scale, so their width follows the aspect).
    void note(const std::string& name, const eng::Node* n, bool whole = false) {
        ASSERT_NE(n, nullptr) << name;
        Box b = fraction(n);
        if (!whole) {
            const float cx = (b.x0 + b.x1) / 2;
            const float cy = (b.y0 + b.y1) / 2;
            b = {cx, cy, cx, cy};
        }
        m_seen[name] = b;
    }
    /// A picture filling the screen covers the window above the banner's strip.
    void expectCoversTheWindow(const eng::Node* bg, float banner) {
        ASSERT_NE(bg, nullptr);
        const Box b = fraction(bg);
        EXPECT_NEAR(b.x0, 0.0f, 0.002f);
        EXPECT_NEAR(b.x1, 1.0f, 0.002f);
        EXPECT_NEAR(b.y0, 1.0f - banner, 0.002f);
        EXPECT_NEAR(b.y1, 1.0f, 0.002f);
    }
    void tapDrawn(const eng::Node* n) {
        ASSERT_NE(n, nullptr);
        runtime().tap(eng::HeadlessRuntime::centreOf(n));
    }

    /// Title, level map, level 1 (a piece binned), level 3 and level 4 (buttons tapped) on one
    /// class, every tap aimed at the centre of what is drawn. Returns where things were drawn.
    std::map<std::string, Box> road(const Class& c, float banner) {
        m_seen.clear();
        game_test::StartOptions o;
        o.frame = c.frame;
        o.launch = false;
        start(o);
        scale_view = banner; // what the Java side answered
        EXPECT_TRUE(launch());
        EXPECT_EQ(winSize().width, c.design.width);
        EXPECT_EQ(winSize().height, c.design.height);

        EXPECT_TRUE(advanceTo("Main_Screen"));
        runtime().runSeconds(2.5); // the strip has unfolded, input is back
        Main_Screen* m = screen<Main_Screen>();
        if (!m) {
            ADD_FAILURE() << "no main screen";
            return m_seen;
        }
        expectCoversTheWindow(m->main_bg, banner);
        note("main bg", m->main_bg, true);
        note("main play", m->play_button);
        note("main video", m->video_button);
        note("main sound", findByPicture("Setting_Sound-On.png"));
        note("main share", findByPicture("Setting_Share.png"));
        tapDrawn(findByPicture("Setting_Sound-On.png"));
        EXPECT_FALSE(is_music_on) << "the strip's sound button missed";
        runtime().runSeconds(1.1);
        tapDrawn(findByPicture("Setting_Sound-Off.png"));
        EXPECT_TRUE(is_music_on);
        runtime().runSeconds(1.1);
        tapDrawn(m->play_button);
        EXPECT_TRUE(advanceTo("Level_Screen")) << "Play missed";

        Level_Screen* l = screen<Level_Screen>();
        if (!l) {
            return m_seen;
        }
        expectCoversTheWindow(l->level_bg, banner);
        note("level bg", l->level_bg, true);
        for (int i = 1; i <= 4; ++i) {
            note("level thumb " + std::to_string(i),
                 findByPicture("LevelScreen_Level_" + std::to_string(i) + ".png"));
        }
        note("level lock", l->level_lock);
        tapDrawn(findByPicture("LevelScreen_Level_1.png"));
        EXPECT_TRUE(advanceTo("HotelRoomCleaning")) << "level 1 missed";

        if (HotelRoomCleaning* h = screen<HotelRoomCleaning>()) {
            runtime().runSeconds(1.0);
            expectCoversTheWindow(h->room_bg, banner);
            note("cleaning bg", h->room_bg, true);
            note("cleaning bin", h->dustbin_front);
            note("cleaning tool", h->clean_tool);
            note("cleaning strip", findByPicture("Setting_Setting.png"));
            note("cleaning piece 4", h->image_garbauge[4]);
            // Carry a piece from where it is drawn to where the dustbin's opening is drawn.
            const eng::Vec2 from = eng::HeadlessRuntime::centreOf(h->image_garbauge[4]);
            const eng::Vec2 to = eng::HeadlessRuntime::centreOf(h->dustbin_mouth);
            runtime().touchDown(from);
            EXPECT_EQ(h->selected_trash, 4) << "the piece was not picked up where it is drawn";
            for (int s = 1; s <= 8 && h->image_garbauge[4]->tag() != 100; ++s) {
                runtime().touchMove(from + (to - from) * (s / 8.0f));
            }
            EXPECT_EQ(h->trash_collected, 1) << "not binned over the drawn dustbin";
            runtime().runSeconds(1.0);
            runtime().touchUp(to);
        }
        runtime().key(eng::KeyCode::Back);
        EXPECT_TRUE(advanceTo("Level_Screen"));

        tapDrawn(findByPicture("LevelScreen_Level_3.png"));
        EXPECT_TRUE(advanceTo("RoomDecoration")) << "level 3 missed";
        if (RoomDecoration* r = screen<RoomDecoration>()) {
            runtime().runSeconds(1.5);
            decoration(*r, "level 3", banner);
        }
        runtime().key(eng::KeyCode::Back);
        EXPECT_TRUE(advanceTo("Level_Screen"));
        tapDrawn(findByPicture("LevelScreen_Level_4.png"));
        EXPECT_TRUE(advanceTo("BathRoomDecoration")) << "level 4 missed";
        if (BathRoomDecoration* b = screen<BathRoomDecoration>()) {
            runtime().runSeconds(1.5);
            decoration(*b, "level 4", banner);
        }
        return m_seen;
    }

    /// The room's wall and floor span the window; each button takes the tap aimed at its drawing.
    template <class C> void decoration(C& room, const std::string& level, float banner) {
        Box all{1, 1, 0, 0};
        for (int k = 0; k < C::N; ++k) {
            ASSERT_NE(room.item_sprite[k], nullptr) << level << " item " << k;
            const Box b = fraction(room.item_sprite[k]);
            all = {std::min(all.x0, b.x0), std::min(all.y0, b.y0), std::max(all.x1, b.x1),
                   std::max(all.y1, b.y1)};
            note(level + " item " + std::to_string(k), room.item_sprite[k]);
        }
        EXPECT_LE(all.x0, 0.01f) << level;
        EXPECT_GE(all.x1, 0.99f) << level;
        EXPECT_LE(all.y0, 1.0f - banner + 0.01f) << level;
        EXPECT_GE(all.y1, 0.99f) << level;
        note(level + " strip", findByPicture("Setting_Setting.png"));
        for (int k = 0; k < C::N; ++k) {
            note(level + " button " + std::to_string(k), room.item_btn[k]);
            tapDrawn(room.item_btn[k]);
            runtime().runSeconds(0.8);
            EXPECT_EQ(room.variant_no[k], 1) << level << ": button " << k << " missed";
        }
    }

    std::map<std::string, Box> m_seen;
};

TEST_P(ScreenClasses, EveryScreenCoversTheWindowAsAt1024x768AndTakesTapsWhereItIsDrawn) {
    const auto [c, banner] = GetParam();
    const std::map<std::string, Box> here = road(c, banner);
    if (HasFatalFailure()) {
        return;
    }
    const std::map<std::string, Box> reference = road(kReference, banner);
    ASSERT_EQ(here.size(), reference.size());
    for (const auto& [name, b] : reference) {
        const auto it = here.find(name);
        ASSERT_NE(it, here.end()) << name;
        const Box& h = it->second;
        // Under half a percent of the window: the same place, up to the rounding of the layout.
        EXPECT_NEAR(h.x0, b.x0, 0.004f) << name;
        EXPECT_NEAR(h.y0, b.y0, 0.004f) << name;
        EXPECT_NEAR(h.x1, b.x1, 0.004f) << name;
        EXPECT_NEAR(h.y1, b.y1, 0.004f) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Classes, ScreenClasses,
                         ::testing::Combine(::testing::ValuesIn(kClasses), ::testing::Values(1.0f, 0.9f)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).label) +
                                    (std::get<1>(info.param) == 1.0f ? "_no_banner" : "_banner");
                         });

} // namespace
