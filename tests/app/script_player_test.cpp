// The frame-by-frame script player (the browser's) plays every script exactly as the runner does.
#include "Runner.hpp"
#include "Script.hpp"
#include "ScriptPlayer.hpp"

#include "game/support/GameFixture.hpp"

#include <filesystem>
#include <fstream>

namespace {

// Plays one script either through the runner or through the frame-by-frame player, on the
// fixture's runtime in this process, and returns the trace as JSON lines so that two plays can be
// compared as text.
class ScriptPlayerTest : public game_test::GameFixture {
protected:
    /// The whole trace of one fresh first run of `script`, played by the runner or the player.
    std::vector<std::string> play(const std::vector<app::Command>& script, bool byPlayer) {
        // A first run: neither the file nor its backup (which a launch would read back).
        std::filesystem::remove(dataDir() + "/settings.txt");
        std::filesystem::remove(dataDir() + "/settings.backup.txt");
        // Launched only after both files are gone: settings kept from an earlier play would make
        // the second one start differently.
        start();
        if (!byPlayer) {
            app::runScript(runtime(), script);
        } else {
            eng::HeadlessRuntime& rt = runtime();
            // The player reaches the game only through these callbacks. They are wired to the same
            // runtime, so a difference in the trace comes from the order or timing of the
            // commands.
            app::ScriptPlayer::Actions act;
            // Script points are converted before they are queued, since the touch callback is
            // handed pixels.
            act.toPixels = [&](eng::Vec2 w) { return rt.worldToPixels(w); };
            act.touch = [&](eng::TouchPhase p, int id, eng::Vec2 px) { rt.director().queueTouch(p, id, px); };
            act.key = [&](eng::KeyCode k, bool down) { rt.director().queueKey(k, down); };
            act.background = [&] { rt.enterBackground(); };
            act.foreground = [&] { rt.enterForeground(); };
            act.dump = [&] { rt.recordTree(); };
            act.screenshot = [&](const std::string& file) { screenshots.push_back(file); };
            app::ScriptPlayer player(script, act);
            // beforeFrame() issues what is due and returns false when the script is over; each
            // true must be followed by exactly one frame and then afterFrame().
            while (player.beforeFrame()) {
                rt.runFrames(1);
                player.afterFrame();
            }
        }
        std::vector<std::string> lines;
        for (const eng::TraceRecord& r : trace().records()) {
            lines.push_back(eng::toJson(r));
        }
        return lines;
    }
    std::vector<std::string> screenshots;
};

std::vector<std::string> scriptFiles() {
    std::vector<std::string> files;
    for (const auto& e :
         std::filesystem::directory_iterator(std::string(TRELVASK_SOURCE_DIR) + "/tests/app/scripts")) {
        files.push_back(e.path().string());
    }
    files.push_back(std::string(TRELVASK_SOURCE_DIR) + "/tests/desktop/screenshots.txt");
    // A directory is iterated in no particular order; sorting keeps the order of the plays the
    // same everywhere.
    std::sort(files.begin(), files.end());
    return files;
}

TEST_F(ScriptPlayerTest, EveryScriptGivesTheRunnersTraceRecordForRecord) {
    for (const std::string& file : scriptFiles()) {
        SCOPED_TRACE(file);
        std::vector<app::Command> script;
        std::string error;
        ASSERT_TRUE(app::loadScript(file, script, &error)) << error;
        const auto byRunner = play(script, false);
        const auto byPlayer = play(script, true);
        // Two empty traces would agree, so a play that recorded next to nothing must fail.
        ASSERT_GT(byRunner.size(), 10u);
        // Guards the indexing of byPlayer below.
        ASSERT_EQ(byRunner.size(), byPlayer.size());
        for (std::size_t i = 0; i < byRunner.size(); ++i) {
            ASSERT_EQ(byRunner[i], byPlayer[i]) << "record " << i;
        }
    }
}

TEST_F(ScriptPlayerTest, ZeroFrameCommandsRunBetweenFramesAndQuitEndsThePlay) {
    std::vector<app::Command> script;
    std::string error;
    ASSERT_TRUE(app::parseScript("screenshot a.png\nframes 3\nscreenshot b.png\nwait 0\nscreenshot c.png\n"
                                 "tap 10 10\nquit\nframes 5\n",
                                 "t.txt", script, &error))
        << error;
    std::vector<std::string> events;
    app::ScriptPlayer::Actions act;
    act.toPixels = [](eng::Vec2 w) { return w; };
    act.touch = [&](eng::TouchPhase p, int, eng::Vec2) {
        events.push_back(p == eng::TouchPhase::Began ? "down" : "up");
    };
    act.key = [&](eng::KeyCode, bool) { events.push_back("key"); };
    act.background = [] {};
    act.foreground = [] {};
    act.dump = [] {};
    act.screenshot = [&](const std::string& f) { events.push_back(f); };
    app::ScriptPlayer player(script, act);
    int frames = 0;
    while (player.beforeFrame()) {
        events.push_back("frame");
        ++frames;
        player.afterFrame();
    }
    // Three frames from "frames 3" and two from the tap; the five after quit never run.
    EXPECT_EQ(frames, 5);
    EXPECT_TRUE(player.done());
    // b.png and c.png stand side by side because "wait 0" between them takes no frame.
    const std::vector<std::string> want{"a.png", "frame", "frame", "frame", "b.png",
                                        "c.png", "down",  "frame", "up",    "frame"};
    EXPECT_EQ(events, want);
    // Commands that take no frame count too: three screenshots, "frames 3", "wait 0", the tap and
    // the quit make 7.
    EXPECT_EQ(player.commandsRun(), 7);
}

} // namespace
