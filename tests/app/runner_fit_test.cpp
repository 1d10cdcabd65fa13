// --fit keep: the QA scripts play unchanged in their 1024 x 768 coordinates on a long phone's frame,
// and the trace is the default's apart from one design record and where the layout moved things.
#include "runner_support.hpp"

#include "ScriptPoint.hpp"

#include "platform/headless/HeadlessRuntime.hpp"
#include "scene/Director.hpp"
#include "scene/GLView.hpp"

#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

using namespace runner_test;

/// A tree line with every node's place taken out (what the keep layout may move: the edge controls
/// and the wide backgrounds' boxes); all else about each node stays to compare.
std::string withoutPlaces(const std::string& line) {
    static const std::regex place(R"re("(x|y)":-?[0-9.e+-]+|"box":\[[^\]]*\])re");
    return std::regex_replace(line, place, "$1");
}

class FitKeep : public ::testing::TestWithParam<const char*> {};

TEST_P(FitKeep, AScriptPlaysAsAt1024x768WithOneDesignRecordAndOnlyPlacesMoved) {
    const std::string script = scripts() + "/" + GetParam();
    Folder plainDir;
    Folder keepDir;
    const auto plain =
        run(plainDir, {"--headless", "--seed", "7", "--data-dir", plainDir / "data", "--script", script});
    const auto keep = run(keepDir, {"--headless", "--seed", "7", "--data-dir", keepDir / "data", "--frame",
                                    "2400x1080", "--fit", "keep", "--script", script});
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(keep.status, 0) << keep.err;
    // One design record, at the launch; without it the two traces must agree.
    std::vector<std::string> rest;
    int designs = 0;
    std::vector<std::string> plainLines;
    for (std::string l : plain.lines) { // the store's log line names its folder
        for (std::size_t at; (at = l.find(plainDir.path())) != std::string::npos;) {
            l.replace(at, plainDir.path().size(), keepDir.path());
        }
        plainLines.push_back(l);
    }
    for (const std::string& l : keep.lines) {
        if (field(l, "ev") == "design") {
            ++designs;
            EXPECT_EQ(l, R"({"frame":0,"t":0,"ev":"design","width":1024,"height":768,"fit":"keep"})");
        } else {
            rest.push_back(l);
        }
    }
    EXPECT_EQ(designs, 1);
    for (const std::string& l : plain.lines) {
        EXPECT_NE(field(l, "ev"), "design") << "a design record without --fit keep";
    }
    ASSERT_EQ(rest.size(), plainLines.size());
    for (std::size_t i = 0; i < plainLines.size(); ++i) {
        const std::string& a = plainLines[i];
        const std::string& b = rest[i];
        if (field(a, "ev") == "tree") {
            EXPECT_EQ(withoutPlaces(b), withoutPlaces(a)) << "line " << i + 1;
        } else {
            EXPECT_EQ(b, a) << "line " << i + 1;
        }
        if (HasFailure()) {
            return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, FitKeep,
                         // Every QA script: the language script ends on the level map's home button,
                         // which keeps to the window's edge, and aims at it from that edge.
                         ::testing::Values("back_on_loading.txt", "cleaning_level1_to_the_end.txt",
                                           "cleaning_level2_to_the_end.txt",
                                           "decoration_level3_bed_and_locker.txt",
                                           "decoration_level4_tub_and_pause.txt", "dump_loading_at_7s.txt",
                                           "every_command.txt", "frontend_language_and_back.txt",
                                           "frontend_rate_unlocks_level2.txt", "loading_then_main.txt"),
                         [](const auto& info) {
                             std::string n = info.param;
                             return n.substr(0, n.find('.'));
                         });

TEST(RunnerFit, AControlAtTheWindowsEdgeIsTappedAtItsPlaceFromThatEdge) {
    // 2400 x 1080 shows 1024 x 768 at 1080 / 768: the window's left edge is at x = -341.33.
    Folder f;
    const std::string script = f / "home.txt";
    {
        std::ofstream out(script);
        out << "wait 12.2\ntap 682.72 266.19\nwait 1.2\ntap "
            << 100.303284 - (2400 / (1080 / 768.0) - 1024) / 2 << " 687.7\nwait 1.2\n";
    }
    const auto r = run(f, {"--headless", "--data-dir", f / "data", "--frame", "2400x1080", "--fit", "keep",
                           "--script", script});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> scenes;
    for (const std::string& l : r.lines) {
        if (field(l, "ev") == "scene") {
            scenes.push_back(field(l, "layer") + " " + field(l, "transition"));
        }
    }
    EXPECT_EQ(scenes, (std::vector<std::string>{"Loading_Screen none", "Main_Screen none",
                                                "Level_Screen radial_cw", "Main_Screen radial_cw"}));
}

TEST(RunnerFit, TheDefaultClassLayoutWritesNoDesignRecordAndABadFitIsRefused) {
    Folder f;
    const auto r = run(f, {"--headless", "--data-dir", f / "data", "--fit", "class", "--frame", "1136x640"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const std::string& l : r.lines) {
        EXPECT_NE(field(l, "ev"), "design") << l;
    }
    Folder g;
    const auto bad = run(g, {"--headless", "--fit", "stretch"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--fit wants class or keep"), std::string::npos) << bad.err;
}

// Where a script's x from an edge lands: the design area's edges by the class layout, the window's
// under --fit keep (2400 x 1080 shows 1024 x 768 at 1080 / 768: its edges at -341.33 and 1365.33).
TEST(RunnerFit, AnXFromAnEdgeIsMeasuredFromTheEdgeTheControlsKeepTo) {
    struct Case {
        const char* label;
        eng::Size frame;
        eng::ResolutionPolicy policy;
        float left;
        float right;
    };
    const float margin = (2400 / (1080 / 768.0f) - 1024) / 2;
    for (const Case& c : {Case{"class", {1024, 768}, eng::ResolutionPolicy::ExactFit, 0, 1024},
                          Case{"keep", {2400, 1080}, eng::ResolutionPolicy::Keep, -margin, 1024 + margin}}) {
        SCOPED_TRACE(c.label);
        eng::HeadlessRuntime rt(c.frame);
        eng::Director& d = eng::Director::instance();
        d.setOpenGLView(eng::GLView::create("edges"));
        d.openGLView()->setDesignResolutionSize(1024, 768, c.policy);
        EXPECT_NEAR(app::worldPoint({100.3f, 5}, app::XFrom::LeftEdge).x, c.left + 100.3f, 1e-3);
        EXPECT_NEAR(app::worldPoint({-40, 5}, app::XFrom::RightEdge).x, c.right - 40, 1e-3);
        EXPECT_EQ(app::worldPoint({-40, 5}, app::XFrom::Layout).x, -40);
        EXPECT_EQ(app::worldPoint({100.3f, 5}, app::XFrom::LeftEdge).y, 5);
    }
}

} // namespace
