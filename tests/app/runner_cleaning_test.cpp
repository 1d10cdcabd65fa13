// The cleaning levels played to the end by the runner's QA scripts, read back from the trace.
#include "runner_support.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace runner_test;

struct Level {
    const char* script;
    const char* layer;
    const char* tool;
    int pieces;
};

class CleaningToTheEnd : public ::testing::TestWithParam<Level> {};

// The node of a tree record that shows `picture`, or empty.
std::string nodeWithPicture(const std::string& tree, const std::string& picture) {
    for (const std::string& n : nodes(tree)) {
        if (field(n, "picture") == picture) {
            return n;
        }
    }
    return {};
}

TEST_P(CleaningToTheEnd, BinsEveryPieceCleansTheRoomAndGoesBack) {
    const Level& level = GetParam();
    Folder folder;
    runner_test::Run r = run(folder, {"--headless", "--seed", "7", "--data-dir", folder / "data", "--script",
                                      scripts() + "/" + level.script});
    ASSERT_EQ(r.status, 0) << r.err;

    // Each drop: the praise a second later at the dustbin.
    int atDustbin = 0;
    int celebrations = 0;
    for (const std::string& p : events(r, "particle")) {
        if (field(p, "file") == "Orlix_bg.plist") {
            ++celebrations;
            EXPECT_EQ(number(p, "x"), 512);
            EXPECT_EQ(number(p, "y"), 384);
        } else if (std::abs(number(p, "x") - 114.654915) < 1e-3 &&
                   std::abs(number(p, "y") - 130.253235) < 1e-3) {
            ++atDustbin;
        }
    }
    EXPECT_EQ(atDustbin, level.pieces);
    EXPECT_EQ(celebrations, 1);

    // After the last piece the tool is awake and the dustbin has slid 250 units left; after the
    // completion the tool sleeps at home again.
    std::vector<std::string> trees = events(r, "tree");
    ASSERT_EQ(trees.size(), 2u);
    const std::string awake = nodeWithPicture(trees[0], level.tool);
    ASSERT_FALSE(awake.empty());
    EXPECT_EQ(field(awake, "opacity"), "255");
    const std::string bin = nodeWithPicture(trees[0], "Cleaning_view_Dustbin.png");
    ASSERT_FALSE(bin.empty());
    EXPECT_NEAR(number(bin, "x"), 114.654915 - 250, 1e-3);
    const std::string asleep = nodeWithPicture(trees[1], level.tool);
    EXPECT_EQ(field(asleep, "opacity"), "150");
    EXPECT_NEAR(number(asleep, "x"), 1005.189941, 1e-3);
    EXPECT_NEAR(number(asleep, "y"), 400.655457, 1e-3);

    // "level_open" stays 1 (only a stored 6 becomes 7); Back fades to the level screen.
    int levelOpenWrites = 0;
    for (const std::string& s : events(r, "store")) {
        levelOpenWrites += field(s, "key") == "level_open" ? 1 : 0;
    }
    EXPECT_EQ(levelOpenWrites, 1) << "only the first-run seeding writes it";
    std::vector<std::string> scenes = events(r, "scene");
    ASSERT_GE(scenes.size(), 2u);
    EXPECT_EQ(field(scenes[scenes.size() - 2], "layer"), level.layer);
    EXPECT_EQ(field(scenes.back(), "layer"), "Level_Screen");
    EXPECT_EQ(field(scenes.back(), "transition"), "fade");
    EXPECT_EQ(number(scenes.back(), "duration"), 0.3);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, CleaningToTheEnd,
    ::testing::Values(Level{"cleaning_level1_to_the_end.txt", "HotelRoomCleaning", "HotelCleaning_Broom.png",
                            8},
                      Level{"cleaning_level2_to_the_end.txt", "RoomCleaning", "Cleaning_view_Mop.png", 7}),
    [](const ::testing::TestParamInfo<Level>& info) { return std::string(info.param.layer); });

} // namespace
