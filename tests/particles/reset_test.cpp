// Re-triggering an effect: it starts over from its first emission, whether still playing or finished.
#include "core/Assets.hpp"
#include "particles/ParticleSystem.hpp"
#include "platform/headless/HeadlessRuntime.hpp"
#include "scene/Layer.hpp"
#include "scene/Scene.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

namespace {

using eng::ParticleSystem;

// The texture is named by its path in the test data because the asset root of these tests is a
// temporary folder that gets only burst.plist.
const std::string kDot = std::string(TRELVASK_TEST_DATA) + "/particles/dot.png";

/// 60 particles a second for 0.5 s, each living 0.25 s: 30 emitted, finished after 0.75 s.
std::string burst() {
    // With the variances and spread at zero the particles behave alike, which makes the counts
    // exact. About 60 * 0.25 = 15 are alive at once, well under the count of 40, so the limit
    // doesn't hold back emission.
    const std::string white = "<array><real>1</real><real>1</real><real>1</real><real>1</real></array>";
    const std::string none = "<array><real>0</real><real>0</real><real>0</real><real>0</real></array>";
    const std::string zero2 = "<array><real>0</real><real>0</real></array>";
    const std::pair<const char*, std::string> keys[] = {
        {"format", "<string>trelvask-particles-1</string>"},
        {"texture", "<string>" + kDot + "</string>"},
        {"count", "<integer>40</integer>"},
        {"duration", "<real>0.5</real>"},
        {"rate", "<real>60</real>"},
        {"life", "<real>0.25</real>"},
        {"lifeVariance", "<real>0</real>"},
        {"speed", "<real>0</real>"},
        {"speedVariance", "<real>0</real>"},
        {"angle", "<real>90</real>"},
        {"angleVariance", "<real>0</real>"},
        {"gravity", zero2},
        {"spread", zero2},
        {"startSize", "<real>4</real>"},
        {"startSizeVariance", "<real>0</real>"},
        {"endSize", "<real>4</real>"},
        {"endSizeVariance", "<real>0</real>"},
        {"startColor", white},
        {"startColorVariance", none},
        {"endColor", white},
        {"endColorVariance", none},
        {"blend", "<string>additive</string>"},
    };
    std::string xml = "<plist version=\"1.0\"><dict>\n";
    for (const auto& [k, v] : keys) {
        xml += std::string("<key>") + k + "</key>" + v + "\n";
    }
    return xml + "</dict></plist>\n";
}

// Puts a fresh burst effect on a running scene for each test. The scene tree keeps the effect
// alive, so m_fx and m_layer are plain pointers that own nothing.
class ParticleResetTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_oldRoot = eng::Assets::root();
        m_dir = std::filesystem::temp_directory_path() / ("trelvask_preset_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
        std::ofstream(m_dir / "burst.plist") << burst();
        eng::Assets::setRoot(m_dir.string());
        eng::ParticleConfig::clearCache();
        auto* scene = eng::Scene::create();
        m_layer = eng::Layer::create();
        scene->addChild(m_layer);
        rt.director().runWithScene(scene);
        // The scene is running before the effect joins it, and this frame passes without the
        // effect, so frames counted in the tests are its own.
        rt.runFrames(1);
        m_fx = ParticleSystem::create("burst.plist");
        // A fatal failure in SetUp() skips the test body, so the tests can use m_fx without a null
        // check.
        ASSERT_NE(m_fx, nullptr);
        m_layer->addChild(m_fx);
    }
    void TearDown() override {
        eng::Assets::setRoot(m_oldRoot);
        eng::ParticleConfig::clearCache();
        std::filesystem::remove_all(m_dir);
    }

    eng::HeadlessRuntime rt;
    eng::Layer* m_layer = nullptr;
    ParticleSystem* m_fx = nullptr;
    std::filesystem::path m_dir;
    std::string m_oldRoot;
};

TEST_F(ParticleResetTest, AFinishedEffectPlaysAgainInFull) {
    // 60 frames are 1 s, past the 0.75 s the effect needs to finish.
    rt.runFrames(60);
    ASSERT_FALSE(m_fx->isActive());
    ASSERT_FALSE(m_fx->isUpdating());
    ASSERT_EQ(m_fx->emittedCount(), 30);

    m_fx->resetSystem();
    EXPECT_TRUE(m_fx->isActive());
    EXPECT_TRUE(m_fx->isUpdating());
    EXPECT_GE(m_fx->bufferCapacity(), 40u);
    rt.runFrames(10);
    // The count runs on across a reset: 30 from the first run plus 10 frames at one particle each.
    EXPECT_EQ(m_fx->emittedCount(), 40); // ten more, as after its first ten frames
    rt.runFrames(50);
    EXPECT_EQ(m_fx->emittedCount(), 60);
    EXPECT_FALSE(m_fx->isActive());
}

TEST_F(ParticleResetTest, APlayingEffectStartsOverAndKeepsItsBuffer) {
    rt.runFrames(20);
    ASSERT_GT(m_fx->particleCount(), 0);
    const std::size_t capacity = m_fx->bufferCapacity();
    // About 20 by now. The total isn't cleared by the reset, so the last check measures from here.
    const int before = m_fx->emittedCount();

    m_fx->resetSystem();
    EXPECT_EQ(m_fx->particleCount(), 0);
    EXPECT_DOUBLE_EQ(m_fx->elapsed(), 0.0);
    EXPECT_EQ(m_fx->bufferCapacity(), capacity);
    rt.runFrames(40); // the full half second again: still emitting at 0.5 s since the reset
    // All 30 of a full run. Had the clock kept its 20 frames, only about 10 more would have
    // followed before the 0.5 s were over.
    EXPECT_EQ(m_fx->emittedCount(), before + 30);
}

TEST_F(ParticleResetTest, AnEffectOffTheRunningSceneIsNotStepped) {
    ParticleSystem* loose = ParticleSystem::create("burst.plist");
    ASSERT_NE(loose, nullptr);
    // Resetting makes the effect active, but it was never added to the scene, so nothing steps it:
    // active and updating are separate states.
    loose->resetSystem();
    EXPECT_TRUE(loose->isActive());
    EXPECT_FALSE(loose->isUpdating());
}

} // namespace
