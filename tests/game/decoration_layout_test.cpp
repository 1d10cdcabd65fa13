// Decoration scene layout: init (panel, keys, instant squeeze, view-scale polling), the items of both
// rooms at their points, scales and z-orders (the floor's factor in double), the button rows, draw order.
#include "decoration_fixture.hpp"

#include "DecorationRoom.hpp"
#include "Setting_Playarea.hpp"

#include <algorithm>
#include <tuple>

namespace {

using decoration_test::AnyRoom;
using decoration_test::Level;
using decoration_test::View;

// One item's expected place: k indexes item_sprite, variant_no and the stems of View, x and y are
// points on a 1024 x 768 layout before the window factors, and z is the local z-order.
struct Placed {
    int k;
    float x;
    float y;
    int z;
};

// In the order the room is built.
const std::vector<Placed> kItems3{{2, 511, 251, 10}, {8, 513, 522, 10}, {5, 542, 165, 10}, {0, 679, 418, 10},
                                  {7, 144, 379, 10}, {3, 517, 709, 10}, {4, 446, 511, 10}, {6, 949, 428, 10},
                                  {1, 860, 187, 10}, {9, 782, 670, 10}};
// The sequence matters as well as the values: the draw-order test compares neighbours of equal z.
// The eight z-10 items come first, then the three at z 20.
const std::vector<Placed> kItems4{{3, 513, 187, 10}, {7, 511, 478, 10}, {6, 716, 200, 10}, {0, 903, 231, 10},
                                  {1, 527, 456, 10}, {4, 802, 618, 10}, {5, 366, 198, 10}, {2, 802, 385, 10},
                                  {8, 397, 705, 20}, {9, 941, 517, 20}, {10, 251, 532, 20}};
// In k order.
const std::vector<eng::Vec2> kButtons3{{50, 100},  {150, 100}, {250, 100}, {350, 100}, {450, 100},
                                       {550, 100}, {650, 100}, {750, 100}, {850, 100}, {950, 100}};
// Nine buttons run from x 80 to 960 in steps of 110. The last two, k 9 and k 10, stand at x 80
// with y 300 and 200.
const std::vector<eng::Vec2> kButtons4{{80, 100},  {190, 100}, {300, 100}, {410, 100}, {520, 100}, {630, 100},
                                       {740, 100}, {850, 100}, {960, 100}, {80, 300},  {80, 200}};

// Each test runs four times, for both levels on both window sizes.
class Layout : public AnyRoom, public ::testing::WithParamInterface<std::tuple<Level, eng::Size>> {
protected:
    // SetUp has already begun a run at 1024 x 768, so this begins another at the parameter's size.
    // It has to come before openLevel, because the room is laid out for the window it opens on.
    View openParam() {
        const auto [level, frame] = GetParam();
        begin(frame);
        return openLevel(level);
    }
    // Window factors: both are 1 at 1024 x 768, while 1280 x 800 gives 1.25 across and about
    // 1.0417 up, so a mix-up of the axes shows there.
    [[nodiscard]] float sx() { return winSize().width / 1024.0f; }
    [[nodiscard]] float sy() { return winSize().height / 768.0f; }
};

TEST_P(Layout, ItemsShowTheirDefaultLookAtTheirPointsScaleAndZ) {
    const View v = openParam();
    // A scene of the wrong type gives an empty View with null arrays, so the test must stop here
    // before indexing them.
    ASSERT_NE(v.layer, nullptr);
    const bool three = std::get<0>(GetParam()) == Level::Three;
    const std::vector<Placed>& items = three ? kItems3 : kItems4;
    ASSERT_EQ(static_cast<int>(items.size()), v.N);
    // The floor's k, matching the position of "floor" in each level's stems.
    const int floor = three ? 2 : 3;
    for (const Placed& p : items) {
        eng::Sprite* s = v.item_sprite[p.k];
        ASSERT_NE(s, nullptr) << "item " << p.k;
        EXPECT_EQ(s->parent(), v.layer);
        // The default look is the picture numbered V, although variant_no is still 0 (checked
        // below).
        EXPECT_EQ(s->pictureName(), v.variant(p.k, v.V));
        EXPECT_FLOAT_EQ(s->positionX(), sx() * p.x) << "item " << p.k;
        EXPECT_FLOAT_EQ(s->positionY(), sy() * p.y) << "item " << p.k;
        EXPECT_EQ(s->localZOrder(), p.z) << "item " << p.k;
        if (p.k == floor) {
            // Widened to double, times 1.1, narrowed back: exact, not the float product.
            EXPECT_EQ(s->scaleX(), static_cast<float>(static_cast<double>(sx()) * 1.1));
            // Only this axis at 1280 x 800 can tell the two products apart: the x factor 1.25
            // gives 1.375 either way.
            EXPECT_EQ(s->scaleY(), static_cast<float>(static_cast<double>(sy()) * 1.1));
        } else {
            EXPECT_EQ(s->scaleX(), sx()) << "item " << p.k;
            EXPECT_EQ(s->scaleY(), sy()) << "item " << p.k;
        }
        EXPECT_EQ(v.variant_no[p.k], 0);
    }
}

TEST_P(Layout, ButtonsStandInTheirRowAboveTheItems) {
    const View v = openParam();
    ASSERT_NE(v.layer, nullptr);
    const bool three = std::get<0>(GetParam()) == Level::Three;
    const std::vector<eng::Vec2>& at = three ? kButtons3 : kButtons4;
    const std::vector<Placed>& items = three ? kItems3 : kItems4;
    const auto& order = v.layer->children();
    // The position in the layer's child list stands for the draw order: a lower index is drawn
    // earlier, so beneath.
    auto index = [&](const eng::Node* n) { return std::find(order.begin(), order.end(), n) - order.begin(); };
    for (int k = 0; k < v.N; ++k) {
        eng::Sprite* b = v.item_btn[k];
        ASSERT_NE(b, nullptr) << "button " << k;
        EXPECT_EQ(b->pictureName(), v.button(k));
        EXPECT_FLOAT_EQ(b->positionX(), sx() * at[static_cast<std::size_t>(k)].x) << "button " << k;
        EXPECT_FLOAT_EQ(b->positionY(), sy() * at[static_cast<std::size_t>(k)].y) << "button " << k;
        EXPECT_EQ(b->scaleX(), sx());
        EXPECT_EQ(b->scaleY(), sy());
        EXPECT_EQ(b->localZOrder(), 20);
        EXPECT_EQ(b->rotation(), 0.0f);
        // Every item, the z-20 ones of level 4 too, is drawn beneath every button.
        for (const Placed& p : items) {
            // Comparing z would not settle this for k 8 to 10 of level 4, which share z 20 with
            // the buttons; there the order of adding decides.
            EXPECT_LT(index(v.item_sprite[p.k]), index(b)) << "item " << p.k << " over button " << k;
        }
    }
    // Items of one z-order in the order added.
    for (std::size_t i = 1; i < items.size(); ++i) {
        // Neighbours of different z are skipped, as z decides between them; in level 4 that is the
        // step from k 2 to k 8.
        if (items[i].z == items[i - 1].z) {
            EXPECT_LT(index(v.item_sprite[items[i - 1].k]), index(v.item_sprite[items[i].k]));
        }
    }
}

// Calls begin and openLevel itself instead of openParam, to pass a height factor other than 1.
TEST_P(Layout, InitAddsThePanelSwitchesInputAndKeysOnAndSqueezesTheLayerAtOnce) {
    const auto [level, frame] = GetParam();
    begin(frame);
    const View v = openLevel(level, 0.75f);
    ASSERT_NE(v.layer, nullptr);
    // Each level sets its own global panel pointer; the other one must stay null.
    Setting_Playarea* panel = level == Level::Three ? setting_RoomDecoration : setting_BathRoomDecoration;
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->parent(), v.layer);
    EXPECT_EQ(panel->localZOrder(), 1000);
    EXPECT_FLOAT_EQ(panel->positionX(), 0.0f);
    EXPECT_FLOAT_EQ(panel->positionY(), sy() * 600.0f);
    EXPECT_EQ((level == Level::Three ? setting_BathRoomDecoration : setting_RoomDecoration), nullptr);
    EXPECT_EQ(v.layer->anchorPoint().x, 0.5f);
    EXPECT_EQ(v.layer->anchorPoint().y, 1.0f);
    EXPECT_TRUE(v.layer->isKeypadEnabled());
    EXPECT_TRUE(v.layer->isKeyboardEnabled());
    EXPECT_TRUE(inputOn());
    // (1, scale_view): the layout already carries the window factors.
    EXPECT_FLOAT_EQ(v.layer->scaleX(), 1.0f);
    // The window factor must not be multiplied in again: at 1280 x 800 that would give 0.78125.
    EXPECT_FLOAT_EQ(v.layer->scaleY(), 0.75f);
    EXPECT_TRUE(v.layer->isScheduled(&ScreenLayer::set_keypad_enable));
    // Already squeezed: the polling's scale step finds no 1.0 and keeps waiting, without effect.
    runtime().runSeconds(1.5);
    // The polling has two steps: within 1.5 seconds set_keypad_enable has unscheduled itself or
    // been removed, and view_scale is scheduled in its place.
    EXPECT_FALSE(v.layer->isScheduled(&ScreenLayer::set_keypad_enable));
    EXPECT_TRUE(v.layer->isScheduled(&ScreenLayer::view_scale));
    EXPECT_EQ(log().countContaining("dovrin_VIEW_SCALE"), 0);
    EXPECT_FLOAT_EQ(v.layer->scaleY(), 0.75f);
}

// Test names may hold only letters, digits and underscores, so the sizes are cut to int before
// printing, as in level3_1280x800; a float would bring a decimal point.
std::string layoutName(const ::testing::TestParamInfo<std::tuple<Level, eng::Size>>& info) {
    const eng::Size s = std::get<1>(info.param);
    return std::string(decoration_test::name(std::get<0>(info.param))) + "_" +
           std::to_string(static_cast<int>(s.width)) + "x" + std::to_string(static_cast<int>(s.height));
}

// 1280 x 800: H/768 x 1.1 differs between float and double.
INSTANTIATE_TEST_SUITE_P(Rooms, Layout,
                         ::testing::Combine(::testing::Values(Level::Three, Level::Four),
                                            ::testing::Values(eng::Size{1024, 768}, eng::Size{1280, 800})),
                         layoutName);

// Guards the premise of the floor check: if both products agreed at this height, a room using
// float arithmetic would pass unnoticed.
TEST(DecorationFloor, TheSizeUsedByTheLayoutTestTellsDoubleFromFloat) {
    // Volatile makes the factor a value read at run time, so the products are not folded at
    // compile time.
    const volatile float sy = 800.0f / 768.0f;
    EXPECT_NE(static_cast<float>(static_cast<double>(sy) * 1.1), sy * 1.1f);
}

} // namespace
