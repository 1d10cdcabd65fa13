// The game's five particle files in the asset pack read cleanly and name a texture that is there.
#include "core/Log.hpp"
#include "particles/ParticleConfig.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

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
    EXPECT_GT(c->count, 0);
    EXPECT_GT(c->rate, 0);
    EXPECT_GT(c->life, 0);
    EXPECT_TRUE(std::filesystem::exists(dir / c->texture)) << c->texture;
}

INSTANTIATE_TEST_SUITE_P(Pack, GameParticleFile,
                         ::testing::Values("yanhua.plist", "dress.plist", "ExplodingRing.plist",
                                           "Tool_Completion.plist", "Orlix_bg.plist"),
                         [](const auto& info) {
                             std::string n = info.param;
                             return n.substr(0, n.find('.'));
                         });

} // namespace
