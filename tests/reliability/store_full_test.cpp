// A store that cannot save (full disk, a folder that cannot exist, a folder in place of the file):
// each flush is one log line and the game plays on with what it has in memory.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct GameRun {
    int status = -1;
    std::vector<std::string> lines;
};

int count(const std::vector<std::string>& lines, const std::string& part) {
    int n = 0;
    for (const std::string& l : lines) {
        n += l.find(part) != std::string::npos ? 1 : 0;
    }
    return n;
}

/// Runs the game binary on `script` with `dataDir`, the trace read from a pipe (a size limit on
/// files leaves pipes alone); `fileSizeLimit` >= 0 stands for a disk with that much room.
GameRun play(const std::string& script, const std::string& dataDir, long fileSizeLimit) {
    GameRun r;
    int fds[2];
    if (::pipe(fds) != 0) {
        return r;
    }
    const std::string bin = std::string(TRELVASK_BINARY_DIR) + "/app/trelvask";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::close(fds[0]);
        ::close(fds[1]);
        if (fileSizeLimit >= 0) {
            // A write past the limit fails with EFBIG instead of killing the process.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit lim{};
            ::getrlimit(RLIMIT_FSIZE, &lim);
            lim.rlim_cur = static_cast<rlim_t>(fileSizeLimit);
            ::setrlimit(RLIMIT_FSIZE, &lim);
        }
        ::execl(bin.c_str(), bin.c_str(), "--headless", "--language", "en", "--data-dir", dataDir.c_str(),
                "--script", script.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string all;
    char buf[65536];
    ssize_t n = 0;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) {
        all.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    ::waitpid(pid, &r.status, 0);
    std::size_t at = 0;
    while (at < all.size()) {
        const std::size_t nl = all.find('\n', at);
        r.lines.push_back(all.substr(at, nl == std::string::npos ? std::string::npos : nl - at));
        at = nl == std::string::npos ? all.size() : nl + 1;
    }
    return r;
}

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
    const std::string script =
        std::string(TRELVASK_SOURCE_DIR) + "/tests/app/scripts/frontend_rate_unlocks_level2.txt";
    const GameRun r = play(script, dataDir, limit);
    ASSERT_TRUE(WIFEXITED(r.status)) << "the game died with status " << r.status;
    EXPECT_EQ(WEXITSTATUS(r.status), 0);
    const int flushes = count(r.lines, "\"ev\":\"store\",\"op\":\"flush\"");
    // First run: "temp" and "level_open" are seeded, then the rate button stores its key.
    EXPECT_EQ(flushes, 3);
    EXPECT_EQ(count(r.lines, "settings: could not save"), flushes);
    EXPECT_EQ(count(r.lines, "\"layer\":\"RoomCleaning\""), 1) << "level 2 did not open from memory";
    EXPECT_FALSE(fs::exists(m_root / "data" / "settings.txt.tmp"));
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
