// A settings file damaged between two runs, as a player's disk or editor leaves it, played on the real
// game: the launch's first-run seeding writes at frame 0, and the unlock must survive it.
#include "store_play.hpp"

#include "storage/SettingsStore.hpp"
#include "support/Files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

using test_support::readText;

struct Case {
    const char* name;
    /// What happens to a settings.txt written by a build that kept no backup.
    std::string (*damage)(std::string text);
    bool setAside;
};
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class DamagedStore : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "trelvask-damaged-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    fs::path m_dir;
};

TEST_P(DamagedStore, TheUnlockSurvivesTheLaunchAndTheDamagedFileIsKept) {
    const eng::SettingsStore::Map progress{{"chack_lock_level", 2}, {"level_open", 1}, {"temp", 1}};
    const std::string damaged = GetParam().damage(eng::SettingsStore::serialize(progress));
    std::ofstream(m_dir / "settings.txt", std::ios::binary) << damaged;

    const rel::GameRun r = rel::play(rel::scriptPath("loading_then_main.txt"), m_dir.string());
    ASSERT_TRUE(WIFEXITED(r.status)) << "the game died with status " << r.status;
    EXPECT_EQ(WEXITSTATUS(r.status), 0);
    EXPECT_EQ(rel::count(r.lines, "failed its check"), GetParam().setAside ? 1 : 0);

    if (GetParam().setAside) {
        eng::SettingsStore::Map onDisk;
        std::string error;
        ASSERT_TRUE(eng::SettingsStore::parse(readText(m_dir / "settings.txt"), onDisk, &error)) << error;
        EXPECT_EQ(onDisk["chack_lock_level"], 2) << "the unlock was lost";
        EXPECT_EQ(onDisk["temp"], 1);
        EXPECT_EQ(readText(m_dir / "settings.backup.txt"), readText(m_dir / "settings.txt"));
        EXPECT_EQ(readText(m_dir / "settings.damaged-1.txt"), damaged);
    } else {
        // Read as it is, so nothing needed writing.
        eng::SettingsStore::setDataDir(m_dir.string());
        eng::SettingsStore next;
        EXPECT_EQ(next.getInteger("chack_lock_level"), 2) << "the unlock was lost";
        eng::SettingsStore::setDataDir("");
        EXPECT_FALSE(fs::exists(m_dir / "settings.damaged-1.txt"));
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, DamagedStore,
                         ::testing::Values(
                             // One flipped bit in the "temp=1" line: the end line's CRC-32 puts it right.
                             Case{"BitFlippedInTheTempLine",
                                  [](std::string t) {
                                      t[t.find("temp=1") + 5] ^= 1;
                                      return t;
                                  },
                                  true},
                             Case{"CrlfLineEnds",
                                  [](std::string t) {
                                      std::string out;
                                      for (char c : t) {
                                          out += c == '\n' ? std::string("\r\n") : std::string(1, c);
                                      }
                                      return out;
                                  },
                                  false},
                             // Two bits in the "temp=1" line: that line is lost, the seeding writes it again.
                             Case{"TempLineBroken",
                                  [](std::string t) {
                                      t[t.find("temp=1") + 4] ^= 1;
                                      t[t.find("temp") + 1] ^= 0x40;
                                      return t;
                                  },
                                  true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
