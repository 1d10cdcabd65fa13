// Damaged asset packs: every picture, sound and particle file in turn removed or replaced by
// garbage, and every screen still builds and plays its path.
#include "play_support.hpp"

#include "core/Assets.hpp"
#include "particles/ParticleConfig.hpp"
#include "render/Texture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Damages one asset at a time in a private copy of the pack and replays every screen after each
// damage. SetUp makes the copy and points the game at it, intactTargets records where to tap while
// nothing is broken, and the test then removes, garbles and restores its files in turn. Work is
// split by index: shard 3 takes files 3, 19, 35 and so on, so this count is both the loop's stride
// and the parameter range. Caches are cleared at each change of root, or a damaged file could go
// unread.
constexpr int kShards = 16;

enum class Damage { Removed, Garbage };

const fs::path& sourcePack() {
    static const fs::path p = fs::path(TRELVASK_SOURCE_DIR) / "assets";
    return p;
}

/// Every picture, sound and particle file of the pack, sorted.
std::vector<std::string> packFiles() {
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(sourcePack())) {
        const std::string ext = e.path().extension().string();
        if (ext == ".png" || ext == ".mp3" || ext == ".wav" || ext == ".plist") {
            files.push_back(e.path().filename().string());
        }
    }
    // Directory order is unspecified; sorting gives an index the same file in every shard, so no
    // file is skipped or done twice.
    std::sort(files.begin(), files.end());
    return files;
}

std::string garbage(std::uint32_t seed) {
    std::mt19937 rng(seed);
    // At least one byte, so garbage is never an empty file. The caller's seed is the file's index,
    // so a failing file gets the same bytes again.
    std::string bytes(std::uniform_int_distribution<std::size_t>(1, 3000)(rng), '\0');
    for (char& c : bytes) {
        c = static_cast<char>(rng());
    }
    return bytes;
}

class BadAssets : public game_test::GameFixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "trelvask-pack-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_pack = pattern;
        fs::copy(sourcePack(), m_pack, fs::copy_options::recursive);
        useRoot(m_pack.string());
        start();
    }
    void TearDown() override {
        stop();
        // The root goes back to the source pack before the copy is deleted; the error code below
        // keeps a failed clean-up from throwing.
        useRoot("");
        std::error_code ec;
        fs::remove_all(m_pack, ec);
    }
    static void useRoot(const std::string& root) {
        eng::Assets::setRoot(root.empty() ? std::string(TRELVASK_SOURCE_DIR) + "/assets" : root);
        eng::TextureCache::instance().clear();
        eng::ParticleConfig::clearCache();
    }

    /// Each screen's buttons and pictures with the pack intact: the path every damaged pack plays.
    std::map<std::string, std::vector<eng::Vec2>> intactTargets() {
        std::map<std::string, std::vector<eng::Vec2>> out;
        for (const rel::ScreenInfo& s : rel::screens()) {
            director().replaceScene(s.make());
            runtime().runSeconds(2.5);
            std::vector<eng::Vec2> t = rel::targets();
            // Bounds the run time, since each target costs a tap and two drags on every damaged
            // pack.
            if (t.size() > 40) {
                t.resize(40);
            }
            out[s.name] = t;
        }
        return out;
    }

    fs::path m_pack;
};

TEST_P(BadAssets, EveryScreenBuildsAndPlaysItsPathWithEachFileRemovedOrGarbage) {
    const auto paths = intactTargets();
    const std::vector<std::string> files = packFiles();
    // With a wrong folder or filter the loop would have nothing to do and still pass.
    ASSERT_GT(files.size(), 200u);
    int played = 0;
    for (std::size_t i = static_cast<std::size_t>(GetParam()); i < files.size(); i += kShards) {
        const fs::path file = m_pack / files[i];
        // Held in memory to put the file back at the end of the round; otherwise damage would pile
        // up from file to file.
        std::string original;
        {
            std::ifstream in(file, std::ios::binary);
            original.assign(std::istreambuf_iterator<char>(in), {});
        }
        for (Damage damage : {Damage::Removed, Damage::Garbage}) {
            const char* how = damage == Damage::Removed ? "removed" : "garbage";
            if (damage == Damage::Removed) {
                fs::remove(file);
            } else {
                // The removal came first, so this creates the file anew. The unnamed stream closes
                // at the end of the statement, before the game reads the file.
                std::ofstream(file, std::ios::binary | std::ios::trunc)
                    << garbage(static_cast<std::uint32_t>(i));
            }
            useRoot(m_pack.string());
            // A fresh run: the launch, the loading screen's ten seconds and the main screen.
            start();
            runtime().runSeconds(10.5);
            EXPECT_EQ(rel::screenName(), "Main_Screen") << files[i] << " " << how;
            for (const rel::ScreenInfo& s : rel::screens()) {
                EXPECT_TRUE(rel::playScreen(runtime(), s, paths.at(s.name), static_cast<std::uint32_t>(i)))
                    << s.name << " did not build with " << files[i] << " " << how;
            }
            ++played;
        }
        std::ofstream(file, std::ios::binary | std::ios::trunc) << original;
    }
    std::printf("bad assets shard %d: %d damaged packs played on %zu screens\n", GetParam(), played,
                rel::screens().size());
}

INSTANTIATE_TEST_SUITE_P(Shards, BadAssets, ::testing::Range(0, kShards),
                         [](const auto& info) { return "shard" + std::to_string(info.param); });

} // namespace
