// The runner end to end: a fresh folder's first run, a second run, design sizes by frame, the
// loading screen's tree at 7 s and Back on it, all read from the binary's JSON lines.
#include "runner_support.hpp"

#include <cmath>
#include <filesystem>

namespace {

using runner_test::events;
using runner_test::field;
using runner_test::Folder;
using runner_test::number;
using runner_test::run;
using runner_test::scripts;

// Walks the trace once and boils the store, music, effects and scene records down to short
// strings, so that one vector comparison checks both their values and their order across the four
// kinds. Records of other kinds are passed over and may fall anywhere in between.
TEST(RunnerFirstRun, SeedsTheStoreStartsTheMusicShowsLoadingThenMainAtTenSeconds) {
    Folder f;
    const auto r =
        run(f, {"--headless", "--data-dir", f / "data", "--script", scripts() + "/loading_then_main.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> seen;
    for (const std::string& l : r.lines) {
        // Every line is stamped.
        EXPECT_FALSE(field(l, "frame").empty()) << l;
        // The stamp checks sit in the same loop as the collecting, so they cover the lines up to
        // the eighth collected record and not the rest of the trace.
        EXPECT_FALSE(field(l, "t").empty()) << l;
        const std::string ev = field(l, "ev");
        if (ev == "store") {
            // Only a "set" carries a key and value worth comparing; any other operation, such as a
            // flush, is reduced to its name.
            seen.push_back("store " + field(l, "op") +
                           (field(l, "op") == "set" ? " " + field(l, "key") + "=" + field(l, "value") : ""));
        } else if (ev == "music") {
            if (field(l, "op") == "play") {
                seen.push_back("music play " + field(l, "file") + " loop=" + field(l, "loop"));
            } else {
                // Volumes are compared as whole tenths, which keeps float formatting out of the
                // strings: 0.3 x 10 rounds to "3", and a full 1.0 gives "10".
                seen.push_back("music " + field(l, "op") + " " +
                               std::to_string(std::lround(number(l, "value") * 10)));
            }
        } else if (ev == "effects_volume") {
            seen.push_back("effects " + std::to_string(std::lround(number(l, "value") * 10)));
        } else if (ev == "scene") {
            seen.push_back("scene " + field(l, "layer") + " " + field(l, "transition"));
        }
        // Eight is the length of the expected list below and must change with it. Stopping here
        // keeps later records, such as the change to the main screen, out of the comparison; a run
        // with fewer records leaves a shorter vector, which fails it.
        if (seen.size() == 8) {
            break;
        }
    }
    const std::vector<std::string> expected = {
        "store set temp=1",
        "store flush",
        "store set level_open=1",
        "store flush",
        "music play Baby_care.mp3 loop=true",
        "music volume 3",
        "effects 10",
        "scene Loading_Screen none",
    };
    EXPECT_EQ(seen, expected);

    const auto scenes = events(r, "scene");
    // Guards the indexing of scenes[0] and scenes[1] that follows.
    ASSERT_GE(scenes.size(), 2u);
    EXPECT_EQ(field(scenes[1], "layer"), "Main_Screen");
    EXPECT_EQ(field(scenes[1], "transition"), "none");
    EXPECT_NEAR(number(scenes[1], "t"), 10.0, 0.05);
    EXPECT_EQ(field(scenes[0], "frame"), "0");
}

// Both runs share one folder and the same arguments, so the only difference is the settings the
// first run left behind. The two scenes at the end show that the second run really played through
// and was not silent merely because it stopped early.
TEST(RunnerFirstRun, ASecondRunOnTheSameFolderWritesNothing) {
    Folder f;
    const std::vector<std::string> args = {"--headless", "--data-dir", f / "data", "--script",
                                           scripts() + "/loading_then_main.txt"};
    ASSERT_EQ(run(f, args).status, 0);
    const auto second = run(f, args);
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_TRUE(events(second, "store").empty());
    EXPECT_EQ(events(second, "scene").size(), 2u);
}

// The store is read at launch, under the trace: its one line about the files is a log record too,
// for a damaged file as for a missing one, and --verbose echoes it once.
TEST(RunnerStore, TheStoresLineAboutItsFileIsInTheTrace) {
    struct Case {
        const char* label;
        const char* contents; // nullptr: no file
        const char* line;
    };
    const Case cases[] = {
        {"damaged", "trelvask-settings 1\ntemp=1\nlevel_op", "failed its check (cut short)"},
        {"missing", nullptr, "settings: no saved settings at "},
    };
    for (const Case& c : cases) {
        Folder f;
        // Made for both cases, so "missing" means a data folder without a settings file, not a
        // missing folder.
        std::filesystem::create_directories(f / "data");
        if (c.contents) {
            f.write("data/settings.txt", c.contents);
        }
        const auto r = run(f, {"--headless", "--verbose", "--data-dir", f / "data"});
        ASSERT_EQ(r.status, 0) << c.label << ": " << r.err;
        int inTrace = 0;
        for (const auto& l : events(r, "log")) {
            const std::string text = field(l, "text");
            // Counts a record only if it starts with "settings: " (rfind from position 0 is a
            // prefix test) and also contains the text of the case.
            inTrace += text.rfind("settings: ", 0) == 0 && text.find(c.line) != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(inTrace, 1) << c.label;
        std::size_t echoed = 0;
        // Searching on from at + 1 moves past the match just counted; searching from at again
        // would find the same one for ever.
        for (std::size_t at = r.err.find(c.line); at != std::string::npos; at = r.err.find(c.line, at + 1)) {
            ++echoed;
        }
        EXPECT_EQ(echoed, 1u) << c.label << ": " << r.err;
    }
}

// One window size and what the run must report for it. The box is compared as text, so it has to
// be spelled exactly as the trace writes it, without spaces.
struct FrameCase {
    const char* frame;
    const char* box; ///< the running layer's world box: the design size
    bool dovrin;
};

TEST(RunnerFrames, EachFrameGetsItsDesignSize) {
    const FrameCase kCases[] = {
        {"1024x768", "[0,0,1024,768]", true},
        {"1136x640", "[0,0,568,320]", false},
        {"960x640", "[0,0,480,320]", false},
        {"1280x720", "[0,0,1024,768]", true},
    };
    for (const FrameCase& c : kCases) {
        SCOPED_TRACE(c.frame);
        Folder f;
        // One frame and one dump give exactly one tree record, taken while the loading screen is
        // still the running layer.
        const std::string script = f.write("s.txt", "frames 1\ndump\n");
        const auto r =
            run(f, {"--headless", "--frame", c.frame, "--data-dir", f / "data", "--script", script});
        ASSERT_EQ(r.status, 0) << r.err;
        const auto trees = events(r, "tree");
        ASSERT_EQ(trees.size(), 1u);
        const auto nodes = runner_test::nodes(trees[0]);
        ASSERT_GE(nodes.size(), 2u);
        EXPECT_EQ(field(nodes[1], "class"), "Loading_Screen");
        EXPECT_EQ(field(nodes[1], "box"), c.box);
        int dovrin = 0;
        for (const auto& l : events(r, "log")) {
            dovrin += field(l, "text") == "dovrin and" ? 1 : 0;
        }
        // The count is compared, not just presence, so a frame with the flag set must log the line
        // once and the others not at all.
        EXPECT_EQ(dovrin, c.dovrin ? 1 : 0);
    }
}

struct Expected {
    const char* picture; ///< a prefix where a frame animation changes it
    double x, y;         ///< NAN: moving, not checked
    double scale;
};

TEST(RunnerDump, ShowsTheLoadingScreensFourteenElementsAtSevenSeconds) {
    Folder f;
    const auto r =
        run(f, {"--headless", "--data-dir", f / "data", "--script", scripts() + "/dump_loading_at_7s.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto trees = events(r, "tree");
    ASSERT_EQ(trees.size(), 1u);
    EXPECT_NEAR(number(trees[0], "t"), 7.0, 0.02);
    const auto nodes = runner_test::nodes(trees[0]);
    // An assertion that stops the test, because the loop below reads nodes[i + 2] for i up to 13,
    // which needs all sixteen entries.
    ASSERT_EQ(nodes.size(), 16u) << "scene, layer and fourteen sprites";
    EXPECT_EQ(field(nodes[0], "kind"), "scene");
    EXPECT_EQ(field(nodes[1], "kind"), "layer");
    EXPECT_EQ(field(nodes[1], "class"), "Loading_Screen");

    // 1024 x 768: a layout point (X, Y) of the 768 x 1024 frame sits at (X x 4/3, Y x 3/4).
    const double kx = 1024.0 / 768.0;
    const double ky = 768.0 / 1024.0;
    // Rows stand in the order of the tree record, since the loop pairs them by index. The first
    // works out as 384 x 4/3 = 512 and 512 x 3/4 = 384, the middle of the 1024 x 768 area. The
    // clouds leave only x unchecked, the birds both coordinates.
    const Expected kElements[] = {
        {"Loading_Background.png", 384 * kx, 512 * ky, 1},
        {"Cloud-1.png", NAN, 680 * ky, 1},
        {"Cloud-2.png", NAN, 830 * ky, 1},
        {"Cloud-3.png", NAN, 950 * ky, 1},
        {"Tree-1.png", 252.216034 * kx, 108.498505 * ky, 1},
        {"Tree-2.png", 396.978241 * kx, 135.454239 * ky, 1},
        {"Tree-3.png", 528.761841 * kx, 133.45752 * ky, 1},
        {"Bird-", NAN, NAN, 1},
        {"Bird-", NAN, NAN, 1},
        {"Bird-", NAN, NAN, 1},
        {"Loding_Salon_Title.png", 384 * kx, 800 * ky, 1},
        {"Loading-", 384 * kx, 480 * ky, 1},
        {"boy", 642.574829 * kx, 250 * ky, 1},
        {"girl", 135.414459 * kx, 245 * ky, 1},
    };
    for (std::size_t i = 0; i < std::size(kElements); ++i) {
        const Expected& e = kElements[i];
        // Skips the scene and the layer, which come before the sprites.
        const std::string& n = nodes[i + 2];
        SCOPED_TRACE(n);
        EXPECT_EQ(field(n, "kind"), "sprite");
        // A prefix test, so "Bird-" accepts whichever animation frame is showing at that moment.
        EXPECT_EQ(field(n, "picture").rfind(e.picture, 0), 0u);
        // Needed because a comparison with NAN is false whatever the other value, so EXPECT_NEAR
        // would always fail on it.
        if (!std::isnan(e.x)) {
            EXPECT_NEAR(number(n, "x"), e.x, 1e-3);
        }
        if (!std::isnan(e.y)) {
            EXPECT_NEAR(number(n, "y"), e.y, 1e-3);
        }
        EXPECT_NEAR(number(n, "scale_x"), e.scale, 1e-6);
        EXPECT_NEAR(number(n, "scale_y"), e.scale, 1e-6);
        EXPECT_EQ(field(n, "visible"), "true");
    }
}

TEST(RunnerBack, BackOnTheLoadingScreenAsksForTheExitDialog) {
    Folder f;
    const auto r =
        run(f, {"--headless", "--data-dir", f / "data", "--script", scripts() + "/back_on_loading.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto bridge = events(r, "bridge");
    // Counts only the exit requests, so other bridge requests in the same trace do not disturb the
    // result. The request is recorded even though no Java method was found for it.
    int exits = 0;
    for (const auto& l : bridge) {
        if (field(l, "method") == "extiDialog") {
            ++exits;
            EXPECT_EQ(field(l, "found"), "false") << "no Java side in this run";
            EXPECT_EQ(field(l, "frame"), "60");
        }
    }
    EXPECT_EQ(exits, 1);
    // The single scene is the loading screen itself: Back neither replaced it nor led to another
    // one.
    EXPECT_EQ(events(r, "scene").size(), 1u) << "the game itself does not quit";
}

} // namespace
