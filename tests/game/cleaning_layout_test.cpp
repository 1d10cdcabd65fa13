// Cleaning scene layout checked against the room's own numbers, not the level's table: pictures,
// points (level 2's trash y offsets scaled with y, a mend), anchors, z-orders, the hidden drop zone and
// probe.
#include "cleaning_fixture.hpp"

#include "Setting_Playarea.hpp"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

// Opens each cleaning level in two window sizes and compares its sprites with design points
// written for a 1024 x 768 room. A typed suite runs the same tests for both level classes, and
// template specialisations pick the expected data and the panel global for each. Opening a level
// first sets the two window factors, which the shared sprite check and the tests then multiply
// into the design numbers. Those factors therefore hold only for the window opened last.
struct Home {
    float x;
    float y;
    float offset; // subtracted from y before scaling (level 2)
};

// One level's expected data in design units. The trash format takes a piece number counted from 1,
// while dirtPictures and dirt run in parallel and are read with the same index.
struct Expected {
    const char* room;
    const char* trashFormat;
    std::vector<Home> trash;
    std::vector<const char*> dirtPictures;
    std::vector<Home> dirt;
    const char* tool;
};

const Expected kLevel1{
    "HotelRoomDecoration.png",
    "Hotel_Cleaning_view_Trash_%d.png",
    {{792.539795f, 168.355057f, 0},
     {253.42662f, 161.366562f, 0},
     {324.310028f, 299.139923f, 0},
     {505.012726f, 190.318909f, 0},
     {596.861694f, 148.387878f, 0},
     {370.234467f, 190.318909f, 0},
     {197.5186f, 278.174408f, 0},
     {339.2854f, 105.458519f, 0}},
    {"Hotel_Cleaning_view_Dust1.png", "Hotel_Cleaning_view_Dust2.png", "Hotel_Cleaning_view_Dust3.png"},
    {{606, 425, 0}, {300.349426f, 267.192444f, 0}, {672, 199, 0}},
    "HotelCleaning_Broom.png",
};

const Expected kLevel2{
    "RoomCleaning_BG.png",
    "Cleaning_view_Trash %d.png",
    {{788.546326f, 272, 100},
     {339.2854f, 274, 100},
     {251.429916f, 180, 80},
     {445.111267f, 227, 100},
     {604.848511f, 220, 100},
     {580.887939f, 299, 100},
     {760.592346f, 171, 80}},
    {"Cleaning_view_Dust.png"},
    {{516.993042f, 144.325485f, 0}},
    "Cleaning_view_Mop.png",
};

// The general template has no body, so a level class added to the suite needs its own
// specialisation here and in panel_of before it builds.
template <class C> const Expected& expected();
template <> const Expected& expected<HotelRoomCleaning>() {
    return kLevel1;
}
template <> const Expected& expected<RoomCleaning>() {
    return kLevel2;
}

// Each level has its own panel global, read at the moment of the call, so the tests ask for it
// only after the level is open.
template <class C> Setting_Playarea* panel_of();
template <> Setting_Playarea* panel_of<HotelRoomCleaning>() {
    return setting_Hotelcleaning;
}
template <> Setting_Playarea* panel_of<RoomCleaning>() {
    return setting_cleaning;
}

// 1280 x 800: every factor differs from 1, so a scaled and a fixed coordinate part ways.
const eng::Size kWindows[] = {{1024, 768}, {1280, 800}};

template <class C> class CleaningLayout : public cleaning_test::Level<C> {
protected:
    // Starts the runtime anew without launching the app, so the level is opened directly. For 1280
    // x 800 the factors become 1.25 across and about 1.0417 up.
    C* openOn(eng::Size window) {
        this->start(game_test::StartOptions{.frame = window, .launch = false});
        m_sx = window.width / 1024.0f;
        m_sy = window.height / 768.0f;
        return this->open();
    }
    /// Position, scale (window scale unless told), z-order and picture of one sprite.
    void expectSprite(const eng::Sprite* s, const std::string& picture, float x, float y, int z,
                      bool window_scale = true) {
        SCOPED_TRACE(picture);
        // A fatal failure leaves only this helper: the null sprite is not dereferenced here, but
        // the calling test carries on.
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->pictureName(), picture);
        EXPECT_FLOAT_EQ(s->positionX(), x);
        EXPECT_FLOAT_EQ(s->positionY(), y);
        EXPECT_EQ(s->localZOrder(), z);
        // Callers pass false for sprites whose scale is not the plain window scale, such as the
        // tripled probe, the markers and the pulsing trash.
        if (window_scale) {
            EXPECT_FLOAT_EQ(s->scaleX(), m_sx);
            EXPECT_FLOAT_EQ(s->scaleY(), m_sy);
        }
    }
    float m_sx = 1;
    float m_sy = 1;
};

using Levels = ::testing::Types<HotelRoomCleaning, RoomCleaning>;
TYPED_TEST_SUITE(CleaningLayout, Levels);

TYPED_TEST(CleaningLayout, RoomDustbinAndToolStandAtTheirDesignPoints) {
    using C = TypeParam;
    const Expected& e = expected<C>();
    for (const eng::Size w : kWindows) {
        SCOPED_TRACE(std::to_string(static_cast<int>(w.width)) + "x" +
                     std::to_string(static_cast<int>(w.height)));
        C* c = this->openOn(w);
        ASSERT_NE(c, nullptr);
        const float sx = this->m_sx;
        const float sy = this->m_sy;
        EXPECT_EQ(c->anchorPoint(), eng::Vec2(0.5f, 1.0f));
        EXPECT_EQ(setting_panel_open_mode, 3);
        Setting_Playarea* panel = panel_of<C>();
        ASSERT_NE(panel, nullptr);
        EXPECT_FLOAT_EQ(panel->positionX(), 0.0f);
        EXPECT_FLOAT_EQ(panel->positionY(), sy * 600.0f);

        this->expectSprite(c->room_bg, e.room, sx * 512, sy * 384, 0);
        // The back and front pictures are expected at one shared point and z-order.
        this->expectSprite(c->dustbin_back, "Cleaning_view_Dustbin_Back.png", sx * 114.654915f,
                           sy * 130.253235f, 10);
        this->expectSprite(c->dustbin_front, "Cleaning_view_Dustbin.png", sx * 114.654915f, sy * 130.253235f,
                           10);
        this->expectSprite(c->dustbin_cap, "Cleaning_view_Dusbin-Cap.png", sx * 60.743607f, sy * 184.164551f,
                           10);
        EXPECT_EQ(c->dustbin_cap->anchorPoint(), eng::Vec2(0.1f, 0.85f));
        this->expectSprite(c->dustbin_mouth, "Cleaning_view_Trash 3.png", sx * 142.608932f, sy * 192.151398f,
                           10);
        // Hidden, yet its position matters: the fixture drags pieces towards this sprite's centre
        // to bin them.
        EXPECT_FALSE(c->dustbin_mouth->isVisible());

        this->expectSprite(c->clean_tool, e.tool, sx * 1005.189941f, sy * 400.655457f, 50);
        EXPECT_EQ(c->clean_tool->anchorPoint(), eng::Vec2(0.9f, 0.9f));
        EXPECT_EQ(c->clean_tool->opacity(), 150);

        // The probe: far outside the window, hidden, three times the picture.
        this->expectSprite(c->touch_probe, "Care_View_Snot.png", sx * 927000.0f, sy * sy * 426.0f, 1000,
                           false);
        EXPECT_FALSE(c->touch_probe->isVisible());
        // At 1280 x 800 this expects 3.75 across and 3.125 up, which is why the shared check above
        // skipped the scale.
        EXPECT_FLOAT_EQ(c->touch_probe->scaleX(), 3 * sx);
        EXPECT_FLOAT_EQ(c->touch_probe->scaleY(), 3 * sy);
    }
}

TYPED_TEST(CleaningLayout, TrashAndDirtLieAtTheirPointsWithLevelTwosOffsetsScaled) {
    using C = TypeParam;
    const Expected& e = expected<C>();
    // Fatal size checks come first because the loops below index these vectors by the level's own
    // counts.
    ASSERT_EQ(static_cast<int>(e.trash.size()), C::N);
    ASSERT_EQ(static_cast<int>(e.dirt.size()), C::D);
    for (const eng::Size w : kWindows) {
        SCOPED_TRACE(std::to_string(static_cast<int>(w.width)) + "x" +
                     std::to_string(static_cast<int>(w.height)));
        C* c = this->openOn(w);
        ASSERT_NE(c, nullptr);
        const float sx = this->m_sx;
        const float sy = this->m_sy;
        char name[64];
        for (int i = 1; i <= C::N; ++i) {
            // Pieces count from 1 but the vector from 0. Level 2's first piece at 1280 x 800 is
            // expected at y = (272 - 100) * 1.0417, about 179.17; subtracting an unscaled 100
            // after scaling would give about 183.33.
            const Home& h = e.trash[static_cast<std::size_t>(i - 1)];
            std::snprintf(name, sizeof name, e.trashFormat, i);
            // Level 1's pieces have begun to pulse by now; their scale is checked by the pulse test.
            this->expectSprite(c->image_garbauge[i], name, sx * h.x, sy * (h.y - h.offset), 1000,
                               !C::table.trashPulse);
            // Tag 1 marks a piece still on the floor; the fixture's grip search counts only such
            // pieces as covering others, and a binned one carries 100.
            EXPECT_EQ(c->image_garbauge[i]->tag(), 1);
        }
        for (int k = 0; k < C::D; ++k) {
            const Home& d = e.dirt[static_cast<std::size_t>(k)];
            this->expectSprite(c->dust_spot[k], e.dirtPictures[static_cast<std::size_t>(k)], sx * d.x,
                               sy * d.y, 10);
            EXPECT_EQ(c->dust_spot[k]->opacity(), 255);
        }
        // Decided at compile time, so the marker members are instantiated only for a level whose
        // table has markers.
        if constexpr (C::table.markers) {
            for (int k = 0; k < C::D; ++k) {
                const Home& d = e.dirt[static_cast<std::size_t>(k)];
                this->expectSprite(c->dust_hint[k], "Surgery_hint.png", sx * d.x, sy * d.y, 10, false);
                // Each marker shares its spot's point but starts hidden, with the spot still
                // flagged dirty.
                EXPECT_FALSE(c->dust_hint[k]->isVisible());
                EXPECT_TRUE(c->dust_dirty[k]);
            }
        }
    }
}

} // namespace
