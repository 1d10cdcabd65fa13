// The runner with its own JVM (--java-classpath): bridge requests reach our Java stand-in.
#include "runner_support.hpp"

#include "bridge/Jvm.hpp"

namespace {

using runner_test::events;
using runner_test::field;
using runner_test::Folder;
using runner_test::run;

class RunnerJava : public ::testing::Test {
protected:
    void SetUp() override {
        if (!eng::JvmLauncher::available()) {
            GTEST_SKIP() << "needs a Java VM (libjvm) on this machine";
        }
    }
    /// Bridge records of `method`: how many, and how many found the Java method.
    static std::pair<int, int> lookups(const runner_test::Run& r, const std::string& method) {
        int all = 0;
        int found = 0;
        for (const auto& l : events(r, "bridge")) {
            if (field(l, "method") == method) {
                ++all;
                found += field(l, "found") == "true" ? 1 : 0;
            }
        }
        return {all, found};
    }
};

TEST_F(RunnerJava, RequestsReachTheJavaSide) {
    Folder f;
    const std::string script = f.write("s.txt", "wait 1\nkey back\nwait 0.2\n");
    const auto r = run(f, {"--headless", "--java-classpath", TRELVASK_JAVA_TEST_CLASSES, "--data-dir",
                           f / "data", "--script", script});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lookups(r, "extiDialog"), std::make_pair(1, 1));
    // The stand-in answers 1.0: the loading screen keeps asking, once a frame from 0.5 s on.
    const auto [asked, found] = lookups(r, "getScaleLevel");
    EXPECT_GT(asked, 30);
    EXPECT_EQ(found, asked);
    int heights = 0;
    for (const auto& l : events(r, "log")) {
        heights += field(l, "text") == "Get Scale Height 1.000000" ? 1 : 0;
    }
    EXPECT_EQ(heights, asked) << "the line comes with each call made";
}

TEST_F(RunnerJava, AClassPathWithoutTheActivityDropsEveryRequestAndPlaysOn) {
    Folder f;
    const std::string script = f.write("s.txt", "wait 1\nkey back\nwait 10\n");
    const auto r =
        run(f, {"--headless", "--java-classpath", f.path(), "--data-dir", f / "data", "--script", script});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lookups(r, "extiDialog"), std::make_pair(1, 0));
    EXPECT_EQ(events(r, "scene").size(), 2u) << "the main screen still comes at 10 s";
}

// The desktop Java side prints every request on System.out; with the trace on standard output (the
// default) those prints go to standard error, so every line of standard output is one whole record.
TEST_F(RunnerJava, JavaPrintsNeverSplitATraceOnStandardOutput) {
    Folder f;
    const std::string script = f.write("s.txt", "wait 12.2\ntap 682.72 266.19\nwait 1.5\n");
    const auto r = run(f, {"--headless", "--java-classpath", TRELVASK_JAVA_DESKTOP_CLASSES, "--data-dir",
                           f / "data", "--script", script});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_GT(r.lines.size(), 20u);
    for (const std::string& l : r.lines) {
        ASSERT_TRUE(l.front() == '{' && l.back() == '}' && l.find("[java]") == std::string::npos) << l;
    }
    EXPECT_EQ(r.out.back(), '\n');
    for (const char* said : {"[java] getScaleLevel: banner factor 0.9", "[java] moreGames: more games page",
                             "[java] showFullAd: full-screen ad"}) {
        EXPECT_NE(r.err.find(said), std::string::npos) << said << " not on standard error: " << r.err;
    }
}

} // namespace
