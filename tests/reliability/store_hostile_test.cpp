// The store among hostile files and other games: links, FIFOs and unreadable files planted in the data
// folder never cost a byte of another file nor block the game; games sharing one folder never tear the
// file and never drop each other's keys.
#include "store_play.hpp"

#include "storage/SettingsStore.hpp"
#include "support/Child.hpp"
#include "support/Files.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using test_support::readText;

/// The settings of the next launch from `dir` (empty when the file does not parse).
eng::SettingsStore::Map stored(const fs::path& dir) {
    eng::SettingsStore::Map m;
    std::string error;
    if (!eng::SettingsStore::parse(readText(dir / "settings.txt"), m, &error)) {
        m.clear();
    }
    return m;
}

class Scratch : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "trelvask-hostile-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        // Another user runs the game in some cases: it must reach the folder.
        ASSERT_EQ(::chmod(m_root.c_str(), 0755), 0);
        fs::create_directory(m_root / "data");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }
    [[nodiscard]] fs::path data() const { return m_root / "data"; }
    fs::path m_root;
};

enum class Plant { SymlinkAsTemp, HardLinkAsTemp, FifoAsFile, FifoAsTemp, UnreadableFile, StaleReadOnlyTemp };

struct HostileCase {
    const char* name;
    Plant plant;
};
void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.name;
}

class HostileFolder : public Scratch, public ::testing::WithParamInterface<HostileCase> {};

// The rate path of a first run (three flushes): whatever was planted, the game ends by itself, level 2
// opens (from memory if need be) and the planted file, or what it points at, keeps every byte.
TEST_P(HostileFolder, TheGamePlaysOnAndNoOtherFileChanges) {
    const fs::path victim = m_root / "victim";
    std::ofstream(victim) << "KEEP\n";
    const std::string progress = [] {
        eng::SettingsStore::Map m{{"chack_lock_level", 2}, {"level_open", 7}, {"temp", 1}};
        return eng::SettingsStore::serialize(m);
    }();
    rel::PlayOptions options;
    options.seconds = 60;
    switch (GetParam().plant) {
    case Plant::SymlinkAsTemp:
        fs::create_symlink(victim, data() / "settings.txt.tmp");
        break;
    case Plant::HardLinkAsTemp:
        fs::create_hard_link(victim, data() / "settings.txt.tmp");
        break;
    case Plant::FifoAsFile:
        ASSERT_EQ(::mkfifo((data() / "settings.txt").c_str(), 0644), 0);
        break;
    case Plant::FifoAsTemp:
        ASSERT_EQ(::mkfifo((data() / "settings.txt.tmp").c_str(), 0644), 0);
        break;
    case Plant::UnreadableFile:
        // Progress of a user this one may not read: mode 000, owned by someone else.
        std::ofstream(data() / "settings.txt", std::ios::binary) << progress;
        ASSERT_EQ(::chmod((data() / "settings.txt").c_str(), 0), 0);
        ASSERT_EQ(::chown(data().c_str(), test_support::otherUser(), test_support::otherUser()), 0);
        if (::geteuid() == 0) {
            options.uid = static_cast<int>(test_support::otherUser());
        }
        break;
    case Plant::StaleReadOnlyTemp:
        std::ofstream(data() / "settings.txt.tmp") << "half-written by a crash";
        ASSERT_EQ(::chmod((data() / "settings.txt.tmp").c_str(), 0444), 0);
        ASSERT_EQ(::chown(data().c_str(), test_support::otherUser(), test_support::otherUser()), 0);
        if (::geteuid() == 0) {
            options.uid = static_cast<int>(test_support::otherUser());
        }
        break;
    }
    const rel::GameRun r =
        rel::play(rel::scriptPath("frontend_rate_unlocks_level2.txt"), data().string(), options);
    ASSERT_TRUE(WIFEXITED(r.status)) << "the game was killed (status " << r.status << "): it blocked";
    EXPECT_EQ(WEXITSTATUS(r.status), 0);
    EXPECT_EQ(rel::count(r.lines, "\"layer\":\"RoomCleaning\""), 1) << "level 2 did not open";
    EXPECT_EQ(readText(victim), "KEEP\n");

    switch (GetParam().plant) {
    case Plant::FifoAsFile:
        EXPECT_TRUE(fs::is_fifo(data() / "settings.txt"));
        EXPECT_EQ(rel::count(r.lines, "settings: could not save"), 3) << "one line a flush";
        break;
    case Plant::UnreadableFile:
        ::chmod((data() / "settings.txt").c_str(), 0600);
        EXPECT_EQ(readText(data() / "settings.txt"), progress) << "the player's progress was written over";
        EXPECT_EQ(rel::count(r.lines, "settings: could not save"), 3) << "one line a flush";
        break;
    default:
        EXPECT_EQ(rel::count(r.lines, "settings: could not save"), 0);
        EXPECT_EQ(stored(data()).count("chack_lock_level"), 1u) << "the unlock was not saved";
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(data() / "settings.txt")));
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Plants, HostileFolder,
                         ::testing::Values(HostileCase{"SymlinkAsTemp", Plant::SymlinkAsTemp},
                                           HostileCase{"HardLinkAsTemp", Plant::HardLinkAsTemp},
                                           HostileCase{"FifoAsFile", Plant::FifoAsFile},
                                           HostileCase{"FifoAsTemp", Plant::FifoAsTemp},
                                           HostileCase{"UnreadableFile", Plant::UnreadableFile},
                                           HostileCase{"StaleReadOnlyTemp", Plant::StaleReadOnlyTemp}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two first runs at once on one folder: one taps Rate, the other picks a language. Each game read the
// file before the other wrote its key; the last flush must not drop the other's.
TEST_F(Scratch, TwoGamesOnOneFolderKeepEachOthersKeys) {
    rel::GameRun rate;
    rel::GameRun language;
    std::thread other(
        [&] { language = rel::play(rel::scriptPath("frontend_language_and_back.txt"), data().string()); });
    rate = rel::play(rel::scriptPath("frontend_rate_unlocks_level2.txt"), data().string());
    other.join();
    ASSERT_TRUE(WIFEXITED(rate.status) && WIFEXITED(language.status));
    EXPECT_EQ(
        rel::count(rate.lines, "settings: could not save") + rel::count(language.lines, "could not save"), 0);
    const eng::SettingsStore::Map m = stored(data());
    EXPECT_EQ(m.count("chack_lock_level") ? m.at("chack_lock_level") : 0, 2) << "the unlock was dropped";
    EXPECT_EQ(m.count("set_language") ? m.at("set_language") : 0, 4) << "the language was dropped";
    EXPECT_EQ(m.count("temp") ? m.at("temp") : 0, 1);
}

// Six games flushing on one folder as fast as they can while a seventh keeps starting: no start ever
// finds the file missing or torn, no flush fails, and each game's own key ends at its last value.
TEST_F(Scratch, SixGamesFlushingOnOneFolderNeverTearTheFile) {
    constexpr int kGames = 6;
    constexpr int kFlushes = 150;
    eng::SettingsStore::setDataDir(data().string());
    {
        eng::SettingsStore seed;
        seed.setInteger("temp", 1);
        ASSERT_TRUE(seed.flush());
    }
    std::vector<pid_t> games;
    for (int g = 0; g < kGames; ++g) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            eng::SettingsStore s;
            const std::string own = "game " + std::to_string(g);
            int failed = 0;
            for (int i = 1; i <= kFlushes; ++i) {
                s.setInteger(own, i);
                s.setInteger("level_open", g * 1000 + i); // shared: the later flush wins
                failed += s.flush() ? 0 : 1;
            }
            ::_exit(failed > 0 ? 3 : 0);
        }
        games.push_back(pid);
    }
    std::vector<int> status(kGames, -1);
    int starts = 0;
    int empty = 0;
    for (;;) {
        int running = 0;
        for (int g = 0; g < kGames; ++g) {
            int st = 0;
            if (status[static_cast<std::size_t>(g)] != -1) {
                continue;
            }
            if (::waitpid(games[static_cast<std::size_t>(g)], &st, WNOHANG) ==
                games[static_cast<std::size_t>(g)]) {
                status[static_cast<std::size_t>(g)] = WIFEXITED(st) ? WEXITSTATUS(st) : 128;
            } else {
                ++running;
            }
        }
        // A game launched now: it must find the whole file, with "temp" = 1.
        eng::SettingsStore launched;
        ++starts;
        empty += launched.getInteger("temp") == 1 ? 0 : 1;
        if (running == 0) {
            break;
        }
        // Thousands of starts still, but not a loop that takes a whole core from the six games on
        // a two-core machine.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    eng::SettingsStore::setDataDir("");
    std::printf("six games: %d starts meanwhile, %d found no settings\n", starts, empty);
    EXPECT_EQ(empty, 0);
    for (int g = 0; g < kGames; ++g) {
        EXPECT_EQ(status[static_cast<std::size_t>(g)], 0) << "game " << g << " (3: a flush failed)";
    }
    const eng::SettingsStore::Map m = stored(data());
    for (int g = 0; g < kGames; ++g) {
        const std::string own = "game " + std::to_string(g);
        EXPECT_EQ(m.count(own) ? m.at(own) : 0, kFlushes) << own;
    }
    EXPECT_EQ(m.size(), static_cast<std::size_t>(kGames + 2));
}

} // namespace
