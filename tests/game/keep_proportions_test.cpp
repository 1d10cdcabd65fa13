// The keep-proportions layout (`--fit keep`): on frames from 4:3 to 64:27 the 1024 x 768 layout sits
// centred at one uniform scale, the backgrounds run to the window's edges, the strips and the level
// map's home button keep to the window's (or its safe area's) edges, taps land where things are
// drawn, and a resize or a rotation moves them at once. Without it a resize keeps the launch's class.
#include "support/Frames.hpp"
#include "support/GameFixture.hpp"

#include "BathRoomDecoration.hpp"
#include "HotelRoomCleaning.hpp"
#include "LanguageSelection.hpp"
#include "Level_Screen.hpp"
#include "Main_Screen.hpp"
#include "RoomDecoration.hpp"

#include "scene/GLView.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <tuple>

namespace {

using game_test::Frame;
const Frame& kReference = game_test::kReferenceFrame;
const Frame kFrames[] = {kReference,
                         {"1180x820", {1180, 820}},
                         {"1280x720", {1280, 720}},
                         {"2340x1080", {2340, 1080}},
                         {"2400x1080", {2400, 1080}},
                         {"2560x1080", {2560, 1080}}};

class Keep : public game_test::GameFixture {
protected:
    void SetUp() override {}

    /// Launched with the keep-proportions layout on `frame`, the Java side answering `banner`.
    void launchKeep(eng::Size frame, float banner = 1.0f) {
        game_test::StartOptions o;
        o.frame = frame;
        o.launch = false;
        start(o);
        scale_view = banner;
        eng::GLView::setKeepProportions(true);
        ASSERT_TRUE(launch());
    }
    eng::GLView& view() { return *director().openGLView(); }
    /// A node's box in frame pixels.
    eng::Rect frameBox(const eng::Node* n) {
        return view().worldToFrameTransform().applyRect(eng::HeadlessRuntime::worldBox(n));
    }
    /// A background covers the whole frame above the banner's strip (frame pixels, y down).
    void expectCoversTheFrame(const eng::Node* bg, float banner, const std::string& what) {
        ASSERT_NE(bg, nullptr) << what;
        const eng::Rect b = frameBox(bg);
        const eng::Size f = view().frameSize();
        EXPECT_LE(b.minX(), 0.5f) << what << ": a column at the left is not covered";
        EXPECT_GE(b.maxX(), f.width - 0.5f) << what << ": a column at the right is not covered";
        EXPECT_LE(b.minY(), 0.5f) << what;
        EXPECT_GE(b.maxY(), f.height * banner - 0.5f) << what << ": a row at the bottom is not covered";
    }
    /// How far a node sits from the window's left edge, in design units.
    float fromLeft(const eng::Node* n) {
        return eng::HeadlessRuntime::worldBox(n).minX() - view().visibleRect().minX();
    }
    void tapDrawn(const eng::Node* n) {
        ASSERT_NE(n, nullptr);
        runtime().tap(eng::HeadlessRuntime::centreOf(n));
    }
};

class KeepFrames : public Keep, public ::testing::WithParamInterface<std::tuple<Frame, float>> {
protected:
    /// Title, level map, level 1 and level 3 with every tap aimed at what is drawn; returns the
    /// edge controls' distances from the window's left edge.
    std::map<std::string, float> road(eng::Size frame, float banner) {
        std::map<std::string, float> edges;
        launchKeep(frame, banner);
        if (HasFatalFailure()) {
            return edges;
        }
        EXPECT_EQ(winSize().width, 1024);
        EXPECT_EQ(winSize().height, 768);
        const auto designs = records(eng::TraceKind::Design);
        EXPECT_EQ(designs.size(), 1u);
        if (!designs.empty()) {
            EXPECT_EQ(eng::toJson(designs[0]),
                      R"({"frame":0,"t":0,"ev":"design","width":1024,"height":768,"fit":"keep"})");
        }
        EXPECT_TRUE(advanceTo("Main_Screen"));
        runtime().runSeconds(2.5);
        Main_Screen* m = screen<Main_Screen>();
        if (!m) {
            ADD_FAILURE() << "no main screen";
            return edges;
        }
        expectCoversTheFrame(m->main_bg, banner, "title");
        // Round stays round: drawn width and height of Play within 2 % (the banner's squeeze of
        // the view-scale protocol aside, as at 1024 x 768).
        const eng::Rect play = frameBox(m->play_button);
        EXPECT_NEAR(play.size.width / play.size.height * banner, 1.0f, 0.02f) << "Play is an oval";
        eng::Node* gear = findByPicture("Setting_Setting.png");
        EXPECT_NE(gear, nullptr);
        edges["main strip"] = gear ? fromLeft(gear) : -1;
        tapDrawn(findByPicture("Setting_Sound-On.png"));
        EXPECT_FALSE(is_music_on) << "the strip's sound button missed";
        runtime().runSeconds(1.1);
        tapDrawn(m->lang_button);
        if (auto* p = dynamic_cast<LanguageSelection*>(findByClass("LanguageSelection"))) {
            runtime().runSeconds(2.1);
            expectCoversTheFrame(p->bg_item, banner, "language popup");
            tapDrawn(p->close_item);
            EXPECT_EQ(p->position(), LanguageSelection::kAway) << "the close button missed";
        } else {
            ADD_FAILURE() << "the language button missed";
        }
        runtime().runSeconds(1.1);
        tapDrawn(m->play_button);
        EXPECT_TRUE(advanceTo("Level_Screen")) << "Play missed";
        Level_Screen* l = screen<Level_Screen>();
        if (!l) {
            return edges;
        }
        expectCoversTheFrame(l->level_bg, banner, "level map");
        edges["level home"] = fromLeft(l->home_item);
        edges["level home from top"] =
            view().visibleRect().maxY() - eng::HeadlessRuntime::worldBox(l->home_item).maxY();
        tapDrawn(l->image_level[1]);
        EXPECT_TRUE(advanceTo("HotelRoomCleaning")) << "level 1 missed";
        if (HotelRoomCleaning* h = screen<HotelRoomCleaning>()) {
            runtime().runSeconds(1.0);
            expectCoversTheFrame(h->room_bg, banner, "level 1");
            edges["cleaning strip"] = fromLeft(findByPicture("Setting_Setting.png"));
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
        tapDrawn(screen<Level_Screen>()->image_level[3]);
        EXPECT_TRUE(advanceTo("RoomDecoration")) << "level 3 missed";
        if (RoomDecoration* r = screen<RoomDecoration>()) {
            runtime().runSeconds(1.5);
            // The wall and the floor together cover the frame.
            float x0 = 1e9f, x1 = -1e9f;
            for (const int part : {2, 8}) { // the floor and the wall
                const eng::Node* n = r->item_sprite[part];
                EXPECT_NE(n, nullptr) << part;
                if (n) {
                    x0 = std::min(x0, frameBox(n).minX());
                    x1 = std::max(x1, frameBox(n).maxX());
                }
            }
            EXPECT_LE(x0, 0.5f) << "level 3's room stops short of the left edge";
            EXPECT_GE(x1, view().frameSize().width - 0.5f) << "level 3's room stops short of the right edge";
            edges["decoration strip"] = fromLeft(findByPicture("Setting_Setting.png"));
            for (int k : {0, 8}) {
                tapDrawn(r->item_btn[k]);
                runtime().runSeconds(0.8);
                EXPECT_EQ(r->variant_no[k], 1) << "button " << k << " missed";
            }
        }
        return edges;
    }
};

TEST_P(KeepFrames, KeepsProportionsFillsTheWindowKeepsEdgeControlsAtTheEdgesAndTakesTapsWhereDrawn) {
    const auto [frame, banner] = GetParam();
    const std::map<std::string, float> here = road(frame.size, banner);
    if (HasFatalFailure()) {
        return;
    }
    const std::map<std::string, float> reference = road(kReference.size, banner);
    ASSERT_EQ(here.size(), reference.size());
    for (const auto& [name, d] : reference) {
        EXPECT_NEAR(here.at(name), d, 0.5f)
            << name << " is not as far from the window's edge as at 1024 x 768";
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, KeepFrames,
                         ::testing::Combine(::testing::ValuesIn(kFrames), ::testing::Values(1.0f, 0.9f)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).label) +
                                    (std::get<1>(info.param) == 1.0f ? "_no_banner" : "_banner");
                         });

TEST_F(Keep, AResizeOrARotationMovesTheEdgeControlsAndTheBackgroundsFollowAtOnce) {
    launchKeep({2400, 1080});
    ASSERT_TRUE(advanceTo("Main_Screen"));
    runtime().runSeconds(2.5);
    Main_Screen* m = screen<Main_Screen>();
    ASSERT_NE(m, nullptr);
    eng::Node* gear = findByPicture("Setting_Setting.png");
    ASSERT_NE(gear, nullptr);
    const float at = fromLeft(gear);
    for (const eng::Size f : {eng::Size{1180, 820}, eng::Size{2560, 1080}, eng::Size{1600, 720}}) {
        runtime().platform().resize(f);
        runtime().runFrames(1);
        EXPECT_EQ(view().frameSize().width, f.width);
        EXPECT_NEAR(fromLeft(gear), at, 0.01f) << f.width << "x" << f.height;
        expectCoversTheFrame(m->main_bg, 1.0f, std::to_string(static_cast<int>(f.width)));
        const eng::Rect play = frameBox(m->play_button);
        EXPECT_NEAR(play.size.width / play.size.height, 1.0f, 0.02f);
    }
    tapDrawn(findByPicture("Setting_Sound-On.png"));
    EXPECT_FALSE(is_music_on) << "the moved strip does not take its taps";
    runtime().runSeconds(1.1);
    tapDrawn(m->play_button);
    ASSERT_TRUE(advanceTo("Level_Screen"));
    // A screen built after the resize lays out for the new frame too: the home button as far from
    // the left edge as its place in the 1024 x 768 layout.
    Level_Screen* l = screen<Level_Screen>();
    ASSERT_NE(l, nullptr);
    const float half = eng::HeadlessRuntime::worldBox(l->home_item).size.width / 2;
    EXPECT_NEAR(fromLeft(l->home_item), 100.303284f - half, 0.01f);
    expectCoversTheFrame(l->level_bg, 1.0f, "level map after the resize");
}

TEST_F(Keep, EdgeControlsKeepOutOfTheSafeAreasInsets) {
    launchKeep({2400, 1080});
    ASSERT_TRUE(advanceTo("Main_Screen"));
    runtime().runSeconds(2.5);
    eng::Node* gear = findByPicture("Setting_Setting.png");
    ASSERT_NE(gear, nullptr);
    const float bare = frameBox(gear).minX();
    runtime().platform().resize({2400, 1080}, eng::Insets{96, 0, 0, 0}); // a notch on the left
    runtime().runFrames(1);
    EXPECT_NEAR(frameBox(gear).minX(), bare + 96, 0.05f);
    expectCoversTheFrame(screen<Main_Screen>()->main_bg, 1.0f, "under the notch"); // background still there
    tapDrawn(findByPicture("Setting_Sound-On.png"));
    EXPECT_FALSE(is_music_on);
}

TEST_F(Keep, WithoutItTheTraceHasNoDesignRecordAndAResizeKeepsTheLaunchsClass) {
    struct Case {
        eng::Size launch, resized, design;
        eng::ResolutionPolicy policy;
    };
    for (const Case& c : {Case{{1024, 768}, {2400, 1080}, {1024, 768}, eng::ResolutionPolicy::ExactFit},
                          Case{{1136, 640}, {1280, 720}, {568, 320}, eng::ResolutionPolicy::ShowAll}}) {
        game_test::StartOptions o;
        o.frame = c.launch;
        start(o);
        EXPECT_TRUE(records(eng::TraceKind::Design).empty());
        ASSERT_TRUE(advanceTo("Main_Screen"));
        runtime().platform().resize(c.resized);
        runtime().runFrames(1);
        EXPECT_EQ(view().frameSize().width, c.resized.width);
        EXPECT_EQ(winSize().width, c.design.width);
        EXPECT_EQ(winSize().height, c.design.height);
        EXPECT_EQ(view().resolutionPolicy(), c.policy);
        // The layout fills what it can: a stretched class reaches every edge.
        if (c.policy == eng::ResolutionPolicy::ExactFit) {
            expectCoversTheFrame(screen<Main_Screen>()->main_bg, 1.0f, "stretched after the resize");
        }
    }
}

} // namespace
