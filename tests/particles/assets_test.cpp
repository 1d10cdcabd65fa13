// The game's five particle files in the asset pack read cleanly and name a texture that is there.
#include "core/Assets.hpp"
#include "core/Log.hpp"
#include "particles/ParticleConfig.hpp"
#include "particles/ParticleSystem.hpp"
#include "platform/headless/HeadlessRuntime.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Runs two checks on each effect file named in the list at the end. One parses the file's text
// directly and looks for its texture next to it; the other loads it through the asset root and
// steps it until it ends. A file that is not in the asset folder skips its tests instead of
// failing them.
class GameParticleFile : public ::testing::TestWithParam<const char*> {};

TEST_P(GameParticleFile, ParsesAndNamesAnExistingTexture) {
    const std::filesystem::path dir = std::filesystem::path(TRELVASK_SOURCE_DIR) / "assets";
    const std::filesystem::path file = dir / GetParam();
    if (!std::filesystem::exists(file)) {
        GTEST_SKIP() << "asset pack lacks " << file;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string err;
    auto c = eng::ParticleConfig::parse(text.str(), &err);
    ASSERT_TRUE(c) << GetParam() << ": " << err;
    // The parser accepts a count of 0, so a file can parse and still show nothing; these checks
    // rule that out.
    EXPECT_GT(c->count, 0);
    EXPECT_GT(c->rate, 0);
    EXPECT_GT(c->life, 0);
    EXPECT_TRUE(std::filesystem::exists(dir / c->texture)) << c->texture;
}

TEST_P(GameParticleFile, PlaysOutAndFreesItsBuffer) {
    const std::filesystem::path dir = std::filesystem::path(TRELVASK_SOURCE_DIR) / "assets";
    if (!std::filesystem::exists(dir / GetParam())) {
        GTEST_SKIP() << "asset pack lacks " << GetParam();
    }
    eng::HeadlessRuntime rt;
    const std::string oldRoot = eng::Assets::root();
    eng::Assets::setRoot(dir.string());
    // Capturing starts before create(), so load messages count towards the empty-log check below
    // and can explain a null effect.
    eng::log::Capture cap;
    auto* fx = eng::ParticleSystem::create(GetParam());
    ASSERT_NE(fx, nullptr) << (cap.lines().empty() ? "" : cap.lines()[0]);
    fx->retain();
    const eng::ParticleConfig& c = fx->config();
    ASSERT_FALSE(c.endless()) << "the game's effects end by themselves";
    // The last particle can be born at the end of the duration and live life + lifeVariance. With
    // 0.5, 1.25 and 0.25 that is 2 s, or 120 frames; the 2 extra cover the fraction cut off by the
    // cast.
    const int frames = static_cast<int>((c.duration + c.life + c.lifeVariance) * 60) + 2;
    int most = 0;
    for (int i = 0; i < frames && fx->isActive(); ++i) {
        fx->update(1.0 / 60.0);
        most = std::max(most, fx->particleCount());
    }
    EXPECT_GT(most, 0);
    EXPECT_FALSE(fx->isActive());
    EXPECT_EQ(fx->bufferCapacity(), 0u);
    EXPECT_TRUE(cap.lines().empty());
    fx->release();
    eng::Assets::setRoot(oldRoot);
}

INSTANTIATE_TEST_SUITE_P(Pack, GameParticleFile,
                         ::testing::Values("yanhua.plist", "dress.plist", "ExplodingRing.plist",
                                           "Tool_Completion.plist", "Orlix_bg.plist"),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so "dress.plist" becomes "dress".
                             std::string n = info.param;
                             return n.substr(0, n.find('.'));
                         });

} // namespace
