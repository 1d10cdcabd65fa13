// The rate popup on its own: its tall-frame layout and the cancel button's single scale, the rate
// button's pulse, Rate tapped twice, silent taps on its background, board and title, and Back.
#include "settings_frontend_fixture.hpp"

#include "Level_Screen.hpp"
#include "Rate_Us_Popup_screen.hpp"

#include "scene/Sprite.hpp"

#include <algorithm>

namespace {

using frontend::Run;

// Drives the rate popup in a headless run and checks it through its public nodes and the trace of
// what the game did. Most tests call open(), which starts a fresh run, shows the level screen and
// taps its level 2 picture, so the popup sits over a live level screen; the layout test instead
// creates the popup by itself. Taps then go through the runtime, and sounds, bridge calls, store
// writes and scene changes are read back from the trace. open() gives null when no popup appeared,
// so tests assert on it before use.
class RatePopup : public Run {
protected:
    /// A level screen with the popup opened from the locked level 2.
    Rate_Us_Popup_screen* open(eng::Size frame = {1024, 768}) {
        begin(frame);
        show(Level_Screen::createScene());
        tap(layer<Level_Screen>()->image_level[2]);
        return layer<Rate_Us_Popup_screen>();
    }
    /// Records after `from` that a silent tap must not make.
    [[nodiscard]] int acted_since(std::size_t from) const {
        // Each matching record adds one. Bridge calls count too, except getScaleLevel, which may
        // turn up without the tap having done anything. The const_cast is there because trace() in
        // the base class is not const; nothing is changed through it.
        int n = 0;
        const auto& recs = const_cast<RatePopup*>(this)->trace().records();
        for (std::size_t i = from; i < recs.size(); ++i) {
            const auto& r = recs[i];
            n += r.kind == eng::TraceKind::Effect || r.kind == eng::TraceKind::Scene ||
                 r.kind == eng::TraceKind::Store ||
                 (r.kind == eng::TraceKind::Bridge && r.name != "getScaleLevel");
        }
        return n;
    }
};

struct Frame {
    const char* label;
    eng::Size size;
};
// The first frame gives factors of 1. The other two give unequal ones, such as 1.25 and 0.9375 for
// 1280x720, so swapped axes would show.
const Frame kFrames[] = {{"1024x768", {1024, 768}}, {"480x320", {480, 320}}, {"1280x720", {1280, 720}}};

class RateLayout : public RatePopup, public ::testing::WithParamInterface<Frame> {};

TEST_P(RateLayout, PlacesItsPartsInATallFrameAndScalesTheCancelButtonOnce) {
    const eng::Size f = GetParam().size;
    // No frame is run after this, so the parts are seen as created and the rate button still has
    // its starting scale of 0.9, before the pulse moves it.
    begin(f);
    Rate_Us_Popup_screen* p = Rate_Us_Popup_screen::create();
    ASSERT_NE(p, nullptr);
    const float W = f.width, H = f.height, sx = W / 1024, sy = H / 768;
    // Positions are laid out on a tall 768 x 1024 frame and stretched to the window, while the
    // scale factors above are taken against 1024 x 768. On a 480x320 window the centre (384, 512)
    // lands on (240, 160).
    const auto at = [&](float x, float y) { return eng::Vec2{x * W / 768, y * H / 1024}; };
    EXPECT_EQ(p->bg_item->tag(), Rate_Us_Popup_screen::kBackgroundTag);
    EXPECT_EQ(p->rate_item->tag(), Rate_Us_Popup_screen::kRateTag);
    EXPECT_EQ(p->cancel_item->tag(), Rate_Us_Popup_screen::kCancelTag);
    EXPECT_EQ(p->bg_menu->position(), at(384, 512));
    EXPECT_EQ(p->popup_board->position(), at(384, 512));
    EXPECT_EQ(p->popup_title->position(), at(384.997955f, 598.857361f));
    EXPECT_EQ(p->rate_menu->position(), at(293.14389f, 391.198425f));
    EXPECT_EQ(p->cancel_menu->position(), at(481.835602f, 391.198425f));
    for (const eng::Node* n :
         {static_cast<const eng::Node*>(p->bg_item), static_cast<const eng::Node*>(p->popup_board),
          static_cast<const eng::Node*>(p->popup_title)}) {
        EXPECT_FLOAT_EQ(n->scaleX(), sx);
        EXPECT_FLOAT_EQ(n->scaleY(), sy);
    }
    EXPECT_FLOAT_EQ(p->rate_item->scaleX(), 0.9f * sx);
    EXPECT_FLOAT_EQ(p->rate_item->scaleY(), 0.9f * sy);
    EXPECT_FLOAT_EQ(p->cancel_item->scaleX(), 0.7f * sx);
    EXPECT_FLOAT_EQ(p->cancel_item->scaleY(), 0.7f * sy);
    EXPECT_FLOAT_EQ(p->cancel_menu->scaleX(), 1.0f); // the factors once, on the button alone
    EXPECT_FLOAT_EQ(p->cancel_menu->scaleY(), 1.0f);
    // Added in the order background, board, title, rate, cancel, all at the default z-order.
    const auto& kids = p->children();
    ASSERT_EQ(kids.size(), 5u);
    EXPECT_EQ(kids[0], p->bg_menu);
    EXPECT_EQ(kids[1], p->popup_board);
    EXPECT_EQ(kids[2], p->popup_title);
    EXPECT_EQ(kids[3], p->rate_menu);
    EXPECT_EQ(kids[4], p->cancel_menu);
    for (const eng::Node* k : kids) {
        EXPECT_EQ(k->localZOrder(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, RateLayout, ::testing::ValuesIn(kFrames),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(RatePopup, OnTheReferenceWindowItsPartsSitWhereTheGameDrawsThem) {
    Rate_Us_Popup_screen* p = open();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->popup_board->position(), eng::Vec2(512, 384));
    // Worked from the tall frame: 384.998 * 1024 / 768 = 513.3 and 598.857 * 768 / 1024 = 449.1.
    // The literals pin the result without repeating the formula, and the tolerance covers their
    // rounding to one decimal.
    EXPECT_NEAR(p->popup_title->positionX(), 513.3f, 0.05f);
    EXPECT_NEAR(p->popup_title->positionY(), 449.1f, 0.05f);
    EXPECT_NEAR(p->rate_menu->positionX(), 390.9f, 0.05f);
    EXPECT_NEAR(p->rate_menu->positionY(), 293.4f, 0.05f);
    EXPECT_NEAR(p->cancel_menu->positionX(), 642.4f, 0.05f);
    EXPECT_NEAR(p->cancel_menu->positionY(), 293.4f, 0.05f);
}

TEST_F(RatePopup, OnASmallWindowTheCancelButtonShowsAtSevenTenthsOfTheFactorsAsTheRateButtonDoes) {
    Rate_Us_Popup_screen* p = open({480, 320});
    ASSERT_NE(p, nullptr);
    const float sx = 480.0f / 1024, sy = 320.0f / 768;
    const eng::Size picture = p->cancel_item->contentSize();
    // The world box includes the scales of all parents, so a factor also set on the menu would
    // shrink it further. Here the button must show at 0.7 * 0.46875 = 0.328 of its picture's width
    // and 0.7 * 0.41667 = 0.292 of its height.
    const eng::Rect box = eng::HeadlessRuntime::worldBox(p->cancel_item);
    EXPECT_NEAR(box.size.width, 0.7f * sx * picture.width, 1e-3);
    EXPECT_NEAR(box.size.height, 0.7f * sy * picture.height, 1e-3);
}

TEST_F(RatePopup, TheRateButtonPulsesForEverBetweenSevenAndSevenAndAHalfTenths) {
    Rate_Us_Popup_screen* p = open({1280, 720});
    ASSERT_NE(p, nullptr);
    const float sx = 1.25f, sy = 0.9375f;
    // Both start outside any scale the button can reach, so the first sample replaces them. At
    // this width the pulse runs from 0.875 to 0.9375.
    float lo = 10, hi = 0;
    for (int i = 0; i < 300; ++i) { // past the first step down from 0.9, then whole pulses
        rt().runFrames(1);
        if (i >= 60) {
            lo = std::min(lo, p->rate_item->scaleX());
            hi = std::max(hi, p->rate_item->scaleX());
        }
    }
    EXPECT_NEAR(lo, 0.7f * sx, 1e-4);
    EXPECT_NEAR(hi, 0.75f * sx, 1e-4);
    EXPECT_NEAR(p->rate_item->scaleY() / p->rate_item->scaleX(), sy / sx, 1e-4);
    tap(p->cancel_item);
    rt().runSeconds(1.0);
    EXPECT_GT(p->rate_item->numberOfRunningActions(), 0); // still pulsing out of sight
}

TEST_F(RatePopup, RateTappedAgainWithinItsSecondRepeatsEveryStep) {
    Rate_Us_Popup_screen* p = open();
    ASSERT_NE(p, nullptr);
    // Taken after opening, so sounds made on the way to the popup are left out of the count.
    const int taps = effects("Tap sound.mp3");
    tap(p->rate_item);
    rt().runSeconds(0.5);
    tap(p->rate_item); // still showing: it works
    EXPECT_EQ(effects("Tap sound.mp3"), taps + 2);
    EXPECT_EQ(bridge("rateUs"), 2);
    const auto st = store("chack_lock_level");
    // store() returns the flushes of every key along with this key's own records, so four means
    // set, flush, set, flush and no other flush in the whole run.
    ASSERT_EQ(st.size(), 4u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(st[2 * i].op, "set");
        EXPECT_EQ(st[2 * i].value, 2);
        EXPECT_EQ(st[2 * i + 1].op, "flush");
    }
    // This brings the run to 1.5 s after the first tap and 1 s after the second. The popup is then
    // put away by position, far outside the window, and its nodes can still be read.
    rt().runSeconds(1.0);
    EXPECT_EQ(p->popup_board->position(), eng::Vec2(3000, 3000));
    EXPECT_EQ(get_rateus_item, 2);
}

TEST_F(RatePopup, ItsBackgroundBoardAndTitleTakeTapsSilently) {
    Rate_Us_Popup_screen* p = open();
    ASSERT_NE(p, nullptr);
    // Marks the end of the trace once the popup is open, so the tap that opened it is not counted.
    const std::size_t before = trace().records().size();
    rt().tap({20, 20});   // the background in a corner
    rt().tap({512, 740}); // above the board, over the level screen's top
    tap(p->popup_title);
    tap(p->popup_board);
    EXPECT_EQ(acted_since(before), 0);
    EXPECT_EQ(p->popup_board->position(), eng::Vec2(512, 384));
}

TEST_F(RatePopup, BackWhileItIsOpenDoesWhatItDoesOnTheLevelScreen) {
    Rate_Us_Popup_screen* p = open();
    ASSERT_NE(p, nullptr);
    rt().key(eng::KeyCode::Back);
    const auto s = scenes();
    // The first record is the level screen being shown, the second the change that Back makes.
    // Opening the popup adds none, as it is not a scene of its own.
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[1].name, "Main_Screen");
    EXPECT_EQ(s[1].op, "fade");
    EXPECT_FLOAT_EQ(static_cast<float>(s[1].value), 0.3f);
}

} // namespace
