// The game built with one more level row: the level map shows it and a tap on it opens its play
// area, with nothing written for it but the row.
#include "support/GameFixture.hpp"

#include "Catalogue.hpp"
#include "Level_Screen.hpp"

#include "scene/Sprite.hpp"

namespace {

class ExtraLevel : public game_test::GameFixture {};

TEST_F(ExtraLevel, TheLevelMapReachesTheRowsLevel) {
    ASSERT_EQ(catalogue::lastLevel(), 5);
    ASSERT_TRUE(advanceTo("Main_Screen"));
    runtime().runSeconds(2.1); // past the main screen's paused input
    runtime().tap(centreOf("Setting_Play-Button.png"));
    ASSERT_TRUE(advanceTo("Level_Screen"));
    Level_Screen* map = screen<Level_Screen>();
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->image_level.size(), 6u);
    eng::Sprite* five = map->image_level[5];
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(five->pictureName(), "LevelScreen_Level_4.png");
    EXPECT_EQ(five->position(), eng::Vec2(612.0f, 110.0f)); // 1024 x 768: design units
    // Apart from the four others, so that the tap is the new level's alone.
    for (int i = 1; i <= 4; ++i) {
        EXPECT_FALSE(map->image_level[i]->boundingBox().intersectsRect(five->boundingBox())) << i;
    }
    runtime().tap(eng::HeadlessRuntime::centreOf(five));
    EXPECT_EQ(map->selected_level, 5);
    EXPECT_TRUE(advanceTo("BathRoomDecoration"));
}

} // namespace
