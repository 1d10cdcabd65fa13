// A store that cannot save (full disk, a folder that cannot exist, a folder in place of the file):
// each flush is one log line and the game plays on with what it has in memory.
#include "store_play.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using rel::count;
using rel::GameRun;

enum class Fault { FullDisk, FolderUnderAFile, FolderInPlaceOfTheFile };

struct Case {
    const char* name;
    Fault fault;
};

class BrokenStore : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "trelvask-full-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }
    fs::path m_root;
};

// The rate button stores "chack_lock_level" 2; level 2 must open from memory even when nothing
// could be saved (and the first-run seeding could not be saved either).
TEST_P(BrokenStore, EveryFlushIsOneLogLineAndLevelTwoStillOpensAfterRating) {
    std::string dataDir = (m_root / "data").string();
    long limit = -1;
    switch (GetParam().fault) {
    case Fault::FullDisk:
        limit = 0;
        break;
    case Fault::FolderUnderAFile:
        std::ofstream(m_root / "plain-file") << "x";
        dataDir = (m_root / "plain-file" / "data").string();
        break;
    case Fault::FolderInPlaceOfTheFile:
        fs::create_directories(m_root / "data" / "settings.txt" / "inside");
        break;
    }
    const GameRun r = rel::play(rel::scriptPath("frontend_rate_unlocks_level2.txt"), dataDir, {limit});
    ASSERT_TRUE(WIFEXITED(r.status)) << "the game died with status " << r.status;
    EXPECT_EQ(WEXITSTATUS(r.status), 0);
    const int flushes = count(r.lines, "\"ev\":\"store\",\"op\":\"flush\"");
    // First run: "temp" and "level_open" are seeded, then the rate button stores its key.
    EXPECT_EQ(flushes, 3);
    EXPECT_EQ(count(r.lines, "settings: could not save"), flushes);
    EXPECT_EQ(count(r.lines, "\"layer\":\"RoomCleaning\""), 1) << "level 2 did not open from memory";
    if (fs::is_directory(m_root / "data")) {
        for (const auto& e : fs::directory_iterator(m_root / "data")) {
            EXPECT_NE(e.path().filename().string().rfind("settings.txt.tmp", 0), 0u)
                << "a temp file was left";
        }
    }
    if (GetParam().fault == Fault::FullDisk) {
        EXPECT_FALSE(fs::exists(m_root / "data" / "settings.txt"));
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, BrokenStore,
                         ::testing::Values(Case{"FullDisk", Fault::FullDisk},
                                           Case{"FolderUnderAFile", Fault::FolderUnderAFile},
                                           Case{"FolderInPlaceOfTheFile", Fault::FolderInPlaceOfTheFile}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
