// The settings store under crashes: a writer killed at random moments during its flushes always
// leaves a file that reads back as one whole generation it wrote, the old one or a newer one, and a
// backup that is whole too.
#include "storage/SettingsStore.hpp"

#include "core/Log.hpp"
#include "support/Files.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kKeys = 120;

/// Generation g: every key says g, so a file mixing two generations cannot pass for either.
eng::SettingsStore::Map generation(int g) {
    eng::SettingsStore::Map m;
    m["temp"] = 1;
    m["level_open"] = g;
    for (int i = 0; i < kKeys; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "key %03d", i);
        m[key] = g * 1000 + i;
    }
    return m;
}

using test_support::readText;

/// The generation a file holds, or -1 when it is not one whole generation.
int generationOf(const std::string& text) {
    eng::SettingsStore::Map m;
    std::string error;
    if (!eng::SettingsStore::parse(text, m, &error)) {
        return -1;
    }
    const auto it = m.find("level_open");
    if (it == m.end() || m != generation(it->second)) {
        return -1;
    }
    return it->second;
}

/// The writer: from the generation on disk, flushes the next ones until it is killed.
[[noreturn]] void writer(const std::string& dir, int readyFd) {
    eng::SettingsStore::setDataDir(dir);
    eng::SettingsStore& s = eng::SettingsStore::instance();
    s.reload();
    int g = s.getInteger("level_open");
    const char ready = 'r';
    if (::write(readyFd, &ready, 1) != 1) {
        ::_exit(2);
    }
    const auto stop = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < stop) {
        ++g;
        for (const auto& [k, v] : generation(g)) {
            s.setInteger(k, v);
        }
        if (!s.flush()) {
            ::_exit(3);
        }
    }
    ::_exit(4); // never killed: the parent stopped waiting
}

class StoreCrash : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "trelvask-crash-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        eng::SettingsStore::setDataDir(m_dir.string());
        eng::SettingsStore& s = eng::SettingsStore::instance();
        s.reload();
        for (const auto& [k, v] : generation(1)) {
            s.setInteger(k, v);
        }
        ASSERT_TRUE(s.flush());
    }
    void TearDown() override {
        eng::SettingsStore::setDataDir("");
        eng::SettingsStore::instance().reset();
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    /// Temporary files of the store in the folder (each flush makes one of its own).
    [[nodiscard]] int tempFiles() const {
        int n = 0;
        for (const auto& e : fs::directory_iterator(m_dir)) {
            n += e.path().filename().string().rfind("settings.txt.tmp", 0) == 0 ? 1 : 0;
        }
        return n;
    }
    fs::path m_dir;
};

TEST_F(StoreCrash, WriterKilledAtRandomMomentsLeavesTheOldOrANewGenerationEveryTime) {
    constexpr int kKills = 400;
    std::mt19937 rng(20240611);
    // Most kills land inside the flush loop; a few before its first write.
    std::uniform_int_distribution<int> delayUs(0, 4000);
    const fs::path file = m_dir / eng::SettingsStore::kFileName;
    const fs::path backup = m_dir / eng::SettingsStore::kBackupName;
    int last = 1;
    int lastBackup = 1;
    int midFlush = 0;
    int advanced = 0;
    for (int i = 0; i < kKills; ++i) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            writer(m_dir.string(), fds[1]);
        }
        ::close(fds[1]);
        char ready = 0;
        ASSERT_EQ(::read(fds[0], &ready, 1), 1) << "the writer did not start";
        ::close(fds[0]);
        ::usleep(static_cast<useconds_t>(delayUs(rng)));
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer ended by itself with status " << status;

        const int g = generationOf(readText(file));
        ASSERT_GE(g, last) << "kill " << i << " left a file that is neither the old generation " << last
                           << " nor a newer whole one";
        // The backup is written after settings.txt: whole, never older than before, never newer.
        const int b = generationOf(readText(backup));
        ASSERT_TRUE(b >= lastBackup && b <= g) << "kill " << i << ": backup " << b << ", file " << g;
        lastBackup = b;
        advanced += g > last ? 1 : 0;
        midFlush += tempFiles() > 0 ? 1 : 0;
        last = g;

        // The game's next start reads exactly that generation, quietly.
        eng::log::Capture log;
        eng::SettingsStore& s = eng::SettingsStore::instance();
        s.reload();
        ASSERT_EQ(s.getInteger("level_open"), g);
        ASSERT_EQ(log.countContaining("settings:"), 0) << "a left-over temp file was read";
    }
    std::printf("store crash test: %d writers killed, %d mid-flush (temp file left), %d after a new file, "
                "generation %d reached, every file whole\n",
                kKills, midFlush, advanced, last);
    // The kills must have landed inside flushes, or the test proved nothing.
    EXPECT_GT(midFlush, 0);
    EXPECT_GT(advanced, 0);

    // A temp file left by a kill is removed by the next flush and never read.
    eng::SettingsStore& s = eng::SettingsStore::instance();
    s.setInteger("level_open", last + 1);
    ASSERT_TRUE(s.flush());
    EXPECT_EQ(tempFiles(), 0);
    s.reload();
    EXPECT_EQ(s.getInteger("level_open"), last + 1);
}

} // namespace
