// The runner's flags and script: bad input refused before anything runs, and each command's frames.
#include "runner_support.hpp"

#include "Script.hpp"

#include <filesystem>

namespace {

using runner_test::events;
using runner_test::field;
using runner_test::Folder;
using runner_test::number;
using runner_test::run;

// One malformed script, the line the runner must blame and a fragment of the message it must
// print. The test joins script path, line and colons into the prefix it expects on standard error,
// so a row checks the position as well as the reason.
struct BadLine {
    // The whole text of the file, written as it stands, so a row can hold good lines before the
    // bad one.
    std::string script;
    int line;
    const char* says; ///< part of the message
};

const std::vector<BadLine> kBadLines = {
    {"jump 1 2\n", 1, "unknown command 'jump'"},
    {"wait\n", 1, "too few arguments to wait"},
    {"wait 1 2\n", 1, "too many arguments to wait"},
    {"wait soon\n", 1, "'soon' is not a number"},
    {"wait -1\n", 1, "wait wants seconds"},
    {"wait 1e9\n", 1, "wait wants seconds"},
    {"wait nan\n", 1, "is not a number"},
    {"frames 2.5\n", 1, "frames wants a whole number"},
    {"frames -3\n", 1, "frames wants a whole number"},
    {"# fine\n\nwait 1\n  tap 10\n", 4, "too few arguments to tap"},
    {"tap 10 20 30\n", 1, "too many arguments to tap"},
    {"tap 10 y\n", 1, "'y' is not a number"},
    {"down 1 2 -1\n", 1, "touch id"},
    {"up 1 2 one\n", 1, "touch id"},
    {"move 1\n", 1, "too few arguments to move"},
    {"drag 0 0 10 10\n", 1, "too few arguments to drag"},
    {"drag 0 0 10 10 0\n", 1, "STEPS"},
    {"key home\n", 1, "unknown key 'home'"},
    {"key\n", 1, "too few arguments to key"},
    {"dump now\n", 1, "too many arguments to dump"},
    {"screenshot\n", 1, "too few arguments to screenshot"},
    {"wait 1\nquit\nquit please\n", 3, "too many arguments to quit"},
    {"WAIT 1\n", 1, "unknown command 'WAIT'"},
    {"tap 1e-320 5\n", 1, "'1e-320' is too close to 0"},
    {"wait 4.9e-324\n", 1, "is too close to 0"},
    {"tap 1e400 5\n", 1, "'1e400' is out of range"},
    {"tap inf 5\n", 1, "'inf' is out of range"},
    {"tap left100 5\n", 1, "'left100' wants a sign after the edge"},
    {"tap right 5\n", 1, "'right' wants a sign after the edge"},
    {"drag 0 0 left+x 5 3\n", 1, "'left+x' is not a number"},
    {"tap 5 left+1\n", 1, "'left+1' is not a number"}, // an edge is for x only
    // Every kind of whitespace separates words alike: "\v5" is the word "5", so "tap" has one too many.
    {"tap \v5 3 4\n", 1, "too many arguments to tap"},
    {"frames 1\n" + std::string(4097, '#') + "\n", 2, "line longer than 4096 bytes"},
};

TEST(RunnerScript, AMalformedScriptIsRefusedWithFileAndLineBeforeAnythingRuns) {
    for (const BadLine& c : kBadLines) {
        SCOPED_TRACE(c.script);
        // A new folder for each row, so that a trace or store left by one row cannot spoil the
        // checks that neither exists.
        Folder f;
        const std::string script = f.write("bad.txt", c.script);
        const auto r =
            run(f, {"--headless", "--data-dir", f / "data", "--script", script, "--trace", f / "t.jsonl"});
        // Status 2 means the input was refused; the tests below expect 1 when the flags are well
        // formed but a file or folder fails the run.
        EXPECT_EQ(r.status, 2);
        const std::string where = script + ":" + std::to_string(c.line) + ": ";
        // rfind with position 0 can match only at the very start, so this is a "starts with"
        // check: nothing may be printed ahead of the file and line.
        EXPECT_EQ(r.err.rfind(where, 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // The trace was asked for in a file, so a missing file shows that the script was parsed
        // before that output was even opened.
        EXPECT_FALSE(std::filesystem::exists(f / "t.jsonl")) << "no trace: nothing ran";
        EXPECT_FALSE(std::filesystem::exists(f / "data")) << "the store was not touched";
    }
}

// An x from a window's edge: the edge and the signed distance, for every command with a point.
TEST(RunnerScript, AnXFromAnEdgeKeepsTheEdgeAndItsSignedDistance) {
    std::vector<app::Command> c;
    // This calls the parser directly instead of the binary, because the edge and the distance are
    // plain to see in the parsed commands. The null last argument means no error text is wanted.
    ASSERT_TRUE(
        app::parseScript("tap left+100.3 687.7\ndown right-40 5 2\ndrag left-1 2 right+3 4 5\ntap 7 8\n",
                         "edges.txt", c, nullptr));
    ASSERT_EQ(c.size(), 4u);
    // The parser does not resolve the edge to a position: it stores which edge, and the distance
    // from it. "left+100.3" becomes LeftEdge with x 100.3.
    EXPECT_EQ(c[0].atFrom, app::XFrom::LeftEdge);
    EXPECT_FLOAT_EQ(c[0].at.x, 100.3f);
    EXPECT_FLOAT_EQ(c[0].at.y, 687.7f);
    EXPECT_EQ(c[1].atFrom, app::XFrom::RightEdge);
    // The sign belongs to the distance, for either edge: "right-40" is RightEdge with x -40.
    EXPECT_FLOAT_EQ(c[1].at.x, -40.0f);
    // The optional last word of a down is its touch id.
    EXPECT_EQ(c[1].id, 2);
    EXPECT_EQ(c[2].atFrom, app::XFrom::LeftEdge);
    EXPECT_FLOAT_EQ(c[2].at.x, -1.0f);
    // A drag keeps an edge for each of its ends, atFrom for the start and toFrom for the finish,
    // so one can hang on the left edge and the other on the right.
    EXPECT_EQ(c[2].toFrom, app::XFrom::RightEdge);
    EXPECT_FLOAT_EQ(c[2].to.x, 3.0f);
    // A bare number is marked Layout, which keeps "tap 7 8" distinct from a tap 7 away from an
    // edge.
    EXPECT_EQ(c[3].atFrom, app::XFrom::Layout);
}

TEST(RunnerScript, CommentsBlankLinesAndSpacingAreFine) {
    Folder f;
    // One script holds the spacings that must pass: a comment after a command, leading spaces,
    // tabs between words, a carriage return before the newline, and a last line without a newline.
    const std::string script =
        f.write("ok.txt", "# a comment\n\n   frames 3   # three\n\twait\t0.05\r\n#end");
    const auto r = run(f, {"--headless", "--data-dir", f / "data", "--script", script});
    EXPECT_EQ(r.status, 0) << r.err;
}

// A folder is no script; an endless source is refused at the first limit it passes.
TEST(RunnerScript, AFolderOrAnUnboundedScriptIsRefused) {
    struct Case {
        std::string label;
        std::string script;
        std::string says;
    };
    // Shared by the three cases, so the store check in the loop holds for them all together: none
    // may create the data folder.
    Folder f;
    std::filesystem::create_directories(f / "dir");
    const std::string big = f.write("big.txt", [] {
        std::string s;
        while (s.size() <= (8u << 20)) {
            s += "frames 0\n";
        }
        return s;
    }());
    const Case kCases[] = {
        {"folder", f / "dir", f / "dir" + ": is a folder, not a script"},
        {"endless line", "/dev/zero", "/dev/zero:1: line longer than 4096 bytes"},
        {"too big", big, big + ":932068: script longer than 8388608 bytes"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        const auto r = run(f, {"--headless", "--data-dir", f / "data", "--script", c.script});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err.rfind(c.says, 0), 0u) << r.err;
        EXPECT_FALSE(std::filesystem::exists(f / "data")) << "the store was not touched";
    }
}

TEST(RunnerScript, AMissingScriptFileIsAUsageError) {
    Folder f;
    const auto r = run(f, {"--headless", "--script", f / "nope.txt"});
    // An unreadable script counts as bad usage, hence 2 and not the 1 of an output file that
    // cannot be written.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot read the script"), std::string::npos) << r.err;
}

// A full argument list and a fragment of the complaint it must cause.
struct BadFlags {
    std::vector<std::string> args;
    const char* says;
};

TEST(RunnerFlags, BadFlagsAreRefusedWithStatusTwo) {
    // Every row has --headless, so the refusal cannot be the one for flags that need it. The seed
    // 4294967296 is 2 to the power 32, one more than 32 unsigned bits can hold.
    const BadFlags kCases[] = {
        {{"--headless", "--bogus"}, "unknown flag '--bogus'"},
        {{"--headless", "--frame", "1024"}, "--frame wants"},
        {{"--headless", "--frame", "0x768"}, "--frame wants"},
        {{"--headless", "--frame", "axb"}, "--frame wants"},
        {{"--headless", "--frame"}, "--frame wants a value"},
        // A missing value does not take the next flag as its value.
        {{"--headless", "--data-dir", "--verbose"}, "got the flag '--verbose'"},
        {{"--headless", "--script", "-h"}, "got the flag '-h'"},
        // Whitespace before a number is refused whatever its kind.
        {{"--headless", "--seed", " 5"}, "--seed wants"},
        {{"--headless", "--seed", "\t5"}, "--seed wants"},
        {{"--headless", "--seed=\n5"}, "--seed wants"},
        {{"--headless", "--frame", "\t1024x768"}, "--frame wants"},
        {{"--headless", "--frame", "1024x\v768"}, "--frame wants"},
        {{"--headless", "--seed", "-4"}, "--seed wants"},
        {{"--headless", "--seed", "4294967296"}, "--seed wants"},
        {{"--headless", "--verbose=yes"}, "takes no value"},
        {{"--headless", "--data-dir="}, "must not be empty"},
        {{"--headless", "--renderer", "vulkan"}, "--renderer wants gles or software"},
        {{"--headless", "--renderer"}, "--renderer wants a value"},
    };
    for (const BadFlags& c : kCases) {
        SCOPED_TRACE(c.says);
        Folder f;
        const auto r = run(f, c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // Without --trace the trace goes to standard output, so empty output also shows that no
        // run began.
        EXPECT_TRUE(r.out.empty());
    }
}

TEST(RunnerFlags, HelpListsEveryFlag) {
    Folder f;
    const auto r = run(f, {"--help"});
    // Asking for help is no error: the text goes to standard output with status 0, unlike a bad
    // flag's message on standard error.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("usage: trelvask [flags]", 0), 0u) << "the window is the plain command";
    // Flags are listed with their value names as the help must print them, so a renamed
    // placeholder fails here too.
    for (const char* flag : {"--headless", "--frame WxH", "--data-dir DIR", "--language CODE", "--seed N",
                             "--script FILE", "--trace FILE", "--java-classpath PATH", "--assets DIR",
                             "--renderer gles|software", "--draw", "--stats FILE", "--verbose", "--help"}) {
        EXPECT_NE(r.out.find(flag), std::string::npos) << flag;
    }
}

TEST(RunnerFlags, TheEqualsFormWorksAndTheTraceGoesToItsFile) {
    Folder f;
    const std::string script = f.write("s.txt", "frames 1\ndump\n");
    const auto r = run(f, {"--headless", "--frame=960x640", "--data-dir=" + (f / "data"),
                           "--script=" + script, "--trace=" + (f / "t.jsonl"), "--seed=7", "--language=fr"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.empty()) << "the trace went to its file";
    const std::string trace = runner_test::slurp(f / "t.jsonl");
    // The expected box is half of the 960x640 frame each way, 480 by 320, so it shows that --frame
    // was read in its equals form and reached the layout.
    EXPECT_NE(trace.find("\"box\":[0,0,480,320]"), std::string::npos);
}

TEST(RunnerFlags, VerboseEchoesTheLogToStandardError) {
    Folder f;
    // The quiet run comes first to prove that the line is absent by default; without it the second
    // check would pass even if the log were always echoed.
    const auto quiet = run(f, {"--headless", "--data-dir", f / "data"});
    EXPECT_EQ(quiet.err.find("dovrin and"), std::string::npos);
    const auto loud = run(f, {"--headless", "--verbose", "--data-dir", f / "data"});
    EXPECT_NE(loud.err.find("dovrin and"), std::string::npos) << loud.err;
}

TEST(RunnerFlags, AnUnwritableTraceFailsWithStatusOne) {
    Folder f;
    const auto r = run(f, {"--headless", "--trace", f / "no/such/dir/t.jsonl"});
    // The flags are well formed and only the file cannot be opened, so the status is 1, not 2.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write the trace"), std::string::npos) << r.err;
}

// Without a pack the game would start a dead title screen: it refuses to start, naming the folder.
TEST(RunnerFlags, AMissingEmptyOrPacklessAssetFolderIsRefused) {
    Folder f;
    std::filesystem::create_directories(f / "empty");
    std::filesystem::create_directories(f / "pictures");
    // A folder that holds files, but no pack: being non-empty must not be enough.
    f.write("pictures/photo.png", "not ours");
    // A plain file where a folder is wanted. "missing", the first name in the loop, is
    // deliberately never created.
    f.write("plain", "x");
    for (const char* dir : {"missing", "empty", "pictures", "plain"}) {
        SCOPED_TRACE(dir);
        const auto r = run(f, {"--headless", "--assets", f / dir, "--data-dir", f / "data"});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("the asset folder '" + (f / dir) + "'"), std::string::npos) << r.err;
        // One newline means one message: the refusal must not be followed by further errors from a
        // start that went on anyway.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_TRUE(r.out.empty()) << "nothing ran";
        EXPECT_FALSE(std::filesystem::exists(f / "data")) << "the store was not touched";
    }
}

// The run's own figures at its end: measured inside the game's process, drawn or not.
TEST(RunnerFlags, StatsReportTheRunsOwnFramesTimeAndMemory) {
    Folder f;
    const std::string script = f.write("s.txt", "wait 1\ntap 512 384\n");
    // Drawing may change the cost of a run but not its frames, so both passes expect the same last
    // frame.
    for (const bool draw : {false, true}) {
        std::vector<std::string> args = {"--headless", "--data-dir", f / "data",      "--script",
                                         script,       "--trace",    f / "t.jsonl",   "--frame",
                                         "800x600",    "--stats",    f / "stats.json"};
        if (draw) {
            args.emplace_back("--draw");
        }
        const auto r = run(f, args);
        ASSERT_EQ(r.status, 0) << r.err;
        // Both passes write the same file. The "drawn" value differs between them, so figures left
        // over from the first pass would fail the second.
        const std::string stats = runner_test::slurp(f / "stats.json");
        EXPECT_EQ(field(stats, "last_frame"), "61") << stats; // frames 0 to 59, then down and up
        EXPECT_EQ(field(stats, "drawn"), draw ? "true" : "false");
        EXPECT_EQ(field(stats, "frame"), "800x600");
        EXPECT_GT(std::stod(field(stats, "wall_s")), 0.0);
        EXPECT_GT(std::stod(field(stats, "cpu_s")), 0.0);
        const long peakKb = std::stol(field(stats, "peak_rss_kb"));
        // These bounds catch a wrong unit rather than judge memory use. The upper one is 4194304
        // kB, or 4 GiB; a process of 100 MB reported in bytes would read about 100000000 and fail.
        EXPECT_GT(peakKb, 1000) << stats;
        EXPECT_LT(peakKb, 4L << 20) << stats;
    }
}

TEST(RunnerFlags, HeadlessFlagsAreRefusedWithoutHeadlessAndAnUnwritableStatsFileFails) {
    Folder f;
    // The equals form keeps each flag to a single argument. No s.txt is written, so the complaint
    // must be about the missing --headless and not about a script that cannot be read.
    for (const char* flag :
         {"--script=s.txt", "--draw", "--stats=x.json", "--trace=t.jsonl", "--monkey=100"}) {
        const auto r = run(f, {flag});
        EXPECT_EQ(r.status, 2) << flag;
        EXPECT_NE(r.err.find("for --headless runs"), std::string::npos) << r.err;
    }
    // With --headless the same kind of flag is accepted, and the failure now comes from writing
    // the file: status 1.
    const auto r = run(f, {"--headless", "--data-dir", f / "data", "--stats", f / "no/such/dir/s.json"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
}

/// The frame of the first line whose "text" is `text` (-1 if none).
long frameOfLog(const runner_test::Run& r, const std::string& text) {
    for (const auto& l : events(r, "log")) {
        // The text must match in full, not in part, down to the uneven spaces in the game's
        // coordinate lines.
        if (field(l, "text") == text) {
            return std::stol(field(l, "frame"));
        }
    }
    // Frames count from 0, so -1 cannot be mistaken for a real one.
    return -1;
}

TEST(RunnerCommands, InputCommandsLandOnConsecutiveFrames) {
    Folder f;
    // Frames 0 and 1; tap: down in 2, up in 3; down 4, move 5, up 6; a 3-step drag: 7 to 11.
    const std::string script = f.write("s.txt", "frames 2\ntap 100 200\ndown 10 10\nmove 20 20\nup 30 30\n"
                                                "drag 1 2 3 4 3\ndown 5 5 2\nup 6 6 2\nkey back\ndump\n");
    const auto r = run(f, {"--headless", "--data-dir", f / "data", "--script", script});
    ASSERT_EQ(r.status, 0) << r.err;
    // The coordinates are looked for at the frame of the up, not of the down: the tap goes down in
    // frame 2 and its line is expected in frame 3.
    EXPECT_EQ(frameOfLog(r, "x= 100.000000  y = 200.000000"), 3);
    EXPECT_EQ(frameOfLog(r, "x= 30.000000  y = 30.000000"), 6);
    // A drag takes its steps plus two frames: down in 7, moves in 8, 9 and 10, up in 11.
    EXPECT_EQ(frameOfLog(r, "x= 3.000000  y = 4.000000"), 11);
    EXPECT_EQ(frameOfLog(r, "x= 6.000000  y = 6.000000"), 13);
    // The touch with id 2 takes frames 12 and 13, so the key lands in 14.
    EXPECT_EQ(frameOfLog(r, "You pressed back button"), 14);
    const auto trees = events(r, "tree");
    ASSERT_EQ(trees.size(), 1u);
    EXPECT_EQ(field(trees[0], "frame"), "14") << "dump takes no frame";
}

// The last frame is kept as text because field() returns the raw characters of the trace line.
struct WaitCase {
    const char* script;
    const char* lastFrame;
};

TEST(RunnerCommands, WaitRunsRoundedSixtiethsAndFramesRunsN) {
    // Frames count from 0, so N frames end at N - 1. 0.5 s is 30 frames and ends at 29; 0.51 s is
    // 30.6, rounded to 31, and ends at 30; 0.508 s is 30.48, rounded to 30, and ends at 29. In the
    // last row the two zeros add nothing and the single frame is number 0.
    const WaitCase kCases[] = {
        {"wait 0.5\ndump\n", "29"},
        {"wait 0.51\ndump\n", "30"},
        {"wait 0.508\ndump\n", "29"},
        {"frames 5\ndump\n", "4"},
        {"wait 0\nframes 0\nframes 1\ndump\n", "0"},
    };
    for (const WaitCase& c : kCases) {
        SCOPED_TRACE(c.script);
        Folder f;
        const auto r =
            run(f, {"--headless", "--data-dir", f / "data", "--script", f.write("s.txt", c.script)});
        ASSERT_EQ(r.status, 0) << r.err;
        const auto trees = events(r, "tree");
        ASSERT_EQ(trees.size(), 1u);
        EXPECT_EQ(field(trees[0], "frame"), c.lastFrame);
    }
}

TEST(RunnerCommands, QuitEndsTheRunAndSoDoesTheEndOfTheScript) {
    Folder f;
    const auto r = run(
        f, {"--headless", "--data-dir", f / "data", "--script", f.write("s.txt", "wait 1\nquit\nwait 20\n")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(events(r, "scene").size(), 1u);
    // The first wait covers frames 0 to 59, which stay below one second. Had the wait after quit
    // run, the last record would be stamped far later.
    EXPECT_LT(number(r.lines.back(), "t"), 1.0);
}

TEST(RunnerCommands, BackgroundPausesMusicAndTimeUntilForeground) {
    Folder f;
    const auto r = run(f, {"--headless", "--data-dir", f / "data", "--script",
                           f.write("s.txt", "wait 1\nbackground\nwait 5\nforeground\nframes 1\ndump\n")});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> ops;
    for (const auto& l : events(r, "music")) {
        ops.push_back(field(l, "op"));
    }
    // The whole list is compared, so a second pause or a restart instead of a resume would fail as
    // well.
    EXPECT_EQ(ops, (std::vector<std::string>{"play", "volume", "pause", "resume"}));
    const auto trees = events(r, "tree");
    ASSERT_EQ(trees.size(), 1u);
    // The first wait ends at frame 59 and the one frame after the return is 60. Had the five
    // seconds in the background run their 300 frames, the dump would say 360.
    EXPECT_EQ(field(trees[0], "frame"), "60") << "no frame ran in the background";
}

TEST(RunnerCommands, ScreenshotWritesAPngOfTheFrameAndAFailureDoesNotStopTheRun) {
    Folder f;
    const std::string shot = f / "shot.png";
    const auto r = run(f, {"--headless", "--data-dir", f / "data", "--script",
                           f.write("s.txt", "frames 1\nscreenshot " + shot + "\nscreenshot " +
                                                (f / "no/dir/x.png") + "\ndump\n")});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string png = runner_test::slurp(shot);
    // Checked first, so that a missing or cut-off file is reported by its size.
    ASSERT_GE(png.size(), 8u);
    // The eight bytes with which every PNG file begins.
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_NE(r.err.find("screenshot: "), std::string::npos) << "the unwritable one is reported";
    EXPECT_EQ(events(r, "tree").size(), 1u) << "and the script goes on";
}

TEST(RunnerCommands, WithoutAScriptItLaunchesRunsOneFrameAndQuits) {
    Folder f;
    const auto r = run(f, {"--headless", "--data-dir", f / "data"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Must be an ASSERT: back() on an empty vector is undefined.
    ASSERT_FALSE(r.lines.empty());
    EXPECT_EQ(events(r, "scene").size(), 1u);
    EXPECT_EQ(field(r.lines.back(), "frame"), "0");
}

} // namespace
