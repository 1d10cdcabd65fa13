// The monkey through the runner: a seed replays the same run, every screen is reached, and the
// flags refuse a monkey with a script.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

struct Result {
    int status = -1;
    std::string out;
};

/// Runs the game with `args`; `redirect` ends the command line (its output goes to `out`).
Result runMonkey(const std::string& args, const std::string& redirect = " 2>&1") {
    std::string pattern = (fs::temp_directory_path() / "trelvask-monkey-XXXXXX").string();
    Result r;
    if (!::mkdtemp(pattern.data())) {
        return r;
    }
    const std::string cmd = std::string(TRELVASK_BINARY_DIR) +
                            "/app/trelvask --headless --language en --data-dir " + pattern + " " + args +
                            redirect;
    if (std::FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[4096];
        std::size_t n = 0;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) {
            r.out.append(buf, n);
        }
        r.status = ::pclose(p);
    }
    std::error_code ec;
    fs::remove_all(pattern, ec);
    return r;
}

TEST(MonkeyRun, ASeedReplaysTheSameRunAndReachesEveryScreen) {
    const Result a = runMonkey("--monkey 6000 --seed 42");
    const Result b = runMonkey("--monkey 6000 --seed 42");
    ASSERT_TRUE(WIFEXITED(a.status)) << a.out;
    EXPECT_EQ(WEXITSTATUS(a.status), 0) << a.out;
    EXPECT_EQ(a.out, b.out);
    EXPECT_NE(a.out.find("monkey: seed 42, 6000 events"), std::string::npos) << a.out;
    for (const char* screen : {"Loading_Screen", "Main_Screen", "Level_Screen", "HotelRoomCleaning",
                               "RoomCleaning", "RoomDecoration", "BathRoomDecoration"}) {
        EXPECT_NE(a.out.find(std::string("monkey: screen ") + screen + " "), std::string::npos) << screen;
    }
    const Result c = runMonkey("--monkey 6000 --seed 43");
    EXPECT_NE(a.out, c.out) << "another seed played the same run";
}

TEST(MonkeyRun, RefusesAScriptAndABadCount) {
    for (const char* args : {"--monkey 10 --script /dev/null", "--monkey 0", "--monkey many"}) {
        const Result r = runMonkey(args);
        ASSERT_TRUE(WIFEXITED(r.status)) << args;
        EXPECT_EQ(WEXITSTATUS(r.status), 2) << args << ": " << r.out;
    }
}

// A report that cannot be written is no success: the run says why and fails.
TEST(MonkeyRun, AReportThatCannotBeWrittenFailsTheRun) {
    const Result r = runMonkey("--monkey 50 --seed 1", " 2>&1 >/dev/full");
    ASSERT_TRUE(WIFEXITED(r.status)) << r.out;
    EXPECT_EQ(WEXITSTATUS(r.status), 1) << r.out;
    EXPECT_NE(r.out.find("cannot write the monkey report: No space left on device"), std::string::npos)
        << r.out;
}

} // namespace
