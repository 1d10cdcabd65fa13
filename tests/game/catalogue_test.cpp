// The catalogue's rows: each builds the screen it names, numbers are unique, every screen id has its
// row, and going to a screen by id takes the asked transition.
#include "settings_frontend_fixture.hpp"

#include "Catalogue.hpp"

#include "scene/Scene.hpp"

#include <set>
#include <string>

namespace {

using frontend::Run;

// Reads the catalogue's tables row by row and checks them against the layers they build and the
// lookups that find them. The parameterised half runs one frame after each change of screen, then
// compares the second recorded scene with the expected layer, transition and duration.
class Catalogue : public Run {
protected:
    /// The class of the layer a builder's scene holds.
    static std::string builtClass(catalogue::SceneBuilder build) {
        eng::Scene* scene = build();
        // A null scene or one without children gives an empty string, so a broken builder shows up
        // as a name mismatch instead of a crash.
        return scene && !scene->children().empty() ? scene->children().front()->className() : "";
    }
};

TEST_F(Catalogue, EveryRowBuildsTheScreenItNames) {
    for (const catalogue::ScreenEntry& s : catalogue::screens()) {
        EXPECT_EQ(builtClass(s.createScene), s.name) << s.idName;
    }
    for (const catalogue::Level& l : catalogue::levels()) {
        EXPECT_EQ(builtClass(l.createScene), l.name) << "level " << l.number;
    }
}

TEST_F(Catalogue, NumbersAndIdsAreEachTheirRowsAlone) {
    std::set<int> levels;
    for (const catalogue::Level& l : catalogue::levels()) {
        EXPECT_GT(l.number, 0);
        EXPECT_TRUE(levels.insert(l.number).second) << "level " << l.number << " twice";
        // Compares addresses, not contents: the lookup must return the table's own row.
        EXPECT_EQ(catalogue::level(l.number), &l);
    }
    // The set is ordered, so its last element is the highest number; this needs at least one
    // level.
    EXPECT_EQ(catalogue::lastLevel(), *levels.rbegin());
    // Zero belongs to no level, as the loop above requires positive numbers, so its lookup gives
    // null.
    EXPECT_EQ(catalogue::level(0), nullptr);
    std::set<int> stored;
    for (const catalogue::Language& l : catalogue::languages()) {
        EXPECT_TRUE(stored.insert(l.stored).second) << "language " << l.stored << " twice";
        EXPECT_EQ(catalogue::language(l.stored), &l);
    }
    EXPECT_EQ(catalogue::language(0), nullptr);
    for (Screen id : {Screen::Loading, Screen::MainScreen, Screen::LevelMap}) {
        EXPECT_EQ(catalogue::screen(id).id, id);
    }
}

struct GoCase {
    Screen to;
    Transition how;
    float seconds;
    const char* layer;
    const char* op;
};
const GoCase kGo[] = {
    {Screen::MainScreen, Transition::None, 0.0f, "Main_Screen", "none"},
    {Screen::LevelMap, Transition::Fade, 0.3f, "Level_Screen", "fade"},
    {Screen::MainScreen, Transition::RadialCW, 1.0f, "Main_Screen", "radial_cw"},
    {Screen::Loading, Transition::None, 0.0f, "Loading_Screen", "none"},
};

class GoTo : public Run, public ::testing::WithParamInterface<GoCase> {};

TEST_P(GoTo, ReplacesTheSceneWithAFreshScreenThroughTheTransition) {
    const GoCase& c = GetParam();
    show(eng::Scene::create());
    scaffold::go(c.to, c.how, c.seconds);
    rt().runFrames(1);
    const auto s = scenes();
    // The empty starting scene is record 0 and the requested screen record 1; the assertion also
    // guards the indexing below.
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[1].name, c.layer);
    EXPECT_EQ(s[1].op, c.op);
    EXPECT_FLOAT_EQ(static_cast<float>(s[1].value), c.seconds);
}

INSTANTIATE_TEST_SUITE_P(Screens, GoTo, ::testing::ValuesIn(kGo));

} // namespace
