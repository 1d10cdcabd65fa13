// A runner script played one frame at a time, for backends that own the pace (a browser).
#pragma once

#include "Script.hpp"

#include "events/Event.hpp"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace app {

/// The same commands as runScript, with the same frames and input: each input command's event
/// is queued before its frame, zero-frame commands (background, foreground, dump, screenshot,
/// quit) run between frames exactly where the runner runs them. The backend calls
/// beforeFrame(), runs one engine frame, then afterFrame().
///
///     ScriptPlayer player(script, actions);
///     while (player.beforeFrame()) { runOneFrame(); player.afterFrame(); }
class ScriptPlayer {
public:
    struct Actions {
        /// World (design units) to frame pixels, as the running view maps them now.
        std::function<eng::Vec2(eng::Vec2)> toPixels;
        std::function<void(eng::TouchPhase, int, eng::Vec2)> touch; ///< queue for the coming frame
        std::function<void(eng::KeyCode, bool)> key;                ///< queue for the coming frame
        std::function<void()> background;
        std::function<void()> foreground;
        std::function<void()> dump;
        std::function<void(const std::string&)> screenshot;
    };

    ScriptPlayer(std::vector<Command> script, Actions actions);

    /// Runs the zero-frame commands due, then queues this frame's input. False once the script
    /// has ended (its last command, or quit): no more frames belong to it.
    bool beforeFrame();
    /// After the frame: counts it, and runs the zero-frame commands that follow it.
    void afterFrame();
    [[nodiscard]] bool done() const { return m_done; }
    /// Commands started so far (runScript's count).
    [[nodiscard]] int commandsRun() const { return m_ran; }

private:
    /// Frames a command takes (0: it acts between frames).
    [[nodiscard]] static int framesOf(const Command& c);
    /// Runs zero-frame commands from the current one on; stops at one that takes frames.
    void runBetweenFrames();
    void start(const Command& c);

    std::vector<Command> m_script;
    Actions m_act;
    std::size_t m_next = 0; // index of the command after the current one
    const Command* m_current = nullptr;
    int m_frame = 0; // frames of the current command already run
    int m_frames = 0;
    eng::Vec2 m_from; // pixels of a tap or a drag, fixed when it starts
    eng::Vec2 m_to;
    bool m_done = false;
    int m_ran = 0;
};

} // namespace app
