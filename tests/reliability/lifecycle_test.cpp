// Background and foreground on every screen, many times, with sound on and off: the music pauses
// in the background and resumes only with sound on; the screen then plays on.
#include "play_support.hpp"

#include "Baby_setting_panel.hpp"
#include "Globals.hpp"
#include "SettingsStrip.hpp"

#include "audio/AudioEngine.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

struct LifeCase {
    std::size_t screen;
    bool soundOn;
};

eng::MenuItem* soundButton(eng::Node* n) {
    if (dynamic_cast<Baby_setting_panel*>(n->parent() ? n->parent()->parent() : nullptr) &&
        dynamic_cast<eng::MenuItem*>(n) && n->tag() == strip::kSound) {
        return static_cast<eng::MenuItem*>(n);
    }
    for (eng::Node* c : n->children()) {
        if (eng::MenuItem* m = soundButton(c)) {
            return m;
        }
    }
    return nullptr;
}

class Lifecycle : public game_test::GameFixture, public ::testing::WithParamInterface<LifeCase> {};

TEST_P(Lifecycle, MusicFollowsTheSoundSwitchThroughManyBackgroundSwitches) {
    const rel::ScreenInfo& screen = rel::screens()[GetParam().screen];
    runtime().runSeconds(12.5);
    ASSERT_EQ(rel::screenName(), "Main_Screen");
    if (!GetParam().soundOn) {
        // The main settings panel's sound button, as the player presses it.
        eng::MenuItem* button = soundButton(director().contentScene());
        ASSERT_NE(button, nullptr);
        button->activate();
        ASSERT_FALSE(is_music_on);
    }
    director().replaceScene(screen.make());
    runtime().runSeconds(1.0);
    std::mt19937 rng(GetParam().screen * 2 + (GetParam().soundOn ? 1 : 0));
    for (int cycle = 0; cycle < 60; ++cycle) {
        runtime().enterBackground();
        EXPECT_EQ(audio().backgroundMusicState(), eng::AudioEngine::MusicState::Paused) << "cycle " << cycle;
        // Input while away is dropped.
        runtime().tap({512, 384});
        runtime().key(eng::KeyCode::Back);
        runtime().enterForeground();
        ASSERT_EQ(audio().isBackgroundMusicPlaying(), GetParam().soundOn) << "cycle " << cycle;
        EXPECT_FLOAT_EQ(audio().backgroundMusicVolume(), GetParam().soundOn ? 0.3f : 0.0f);
        EXPECT_FLOAT_EQ(audio().effectsVolume(), GetParam().soundOn ? 1.0f : 0.0f);
        runtime().runFrames(std::uniform_int_distribution<int>(0, 40)(rng));
    }
    // The screen plays on: its path still runs (it may press a sound button itself), and the
    // volumes still follow the switch.
    const std::vector<eng::Vec2> points = rel::targets();
    EXPECT_TRUE(rel::playScreen(runtime(), screen, points, 3));
    EXPECT_FLOAT_EQ(audio().backgroundMusicVolume(), is_music_on ? 0.3f : 0.0f);
    EXPECT_FLOAT_EQ(audio().effectsVolume(), is_music_on ? 1.0f : 0.0f);
}

std::vector<LifeCase> lifeCases() {
    std::vector<LifeCase> out;
    for (std::size_t s = 0; s < rel::screens().size(); ++s) {
        out.push_back({s, true});
        out.push_back({s, false});
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Screens, Lifecycle, ::testing::ValuesIn(lifeCases()), [](const auto& info) {
    return std::string(rel::screens()[info.param.screen].name) +
           (info.param.soundOn ? "_SoundOn" : "_SoundOff");
});

} // namespace
