// Runner scripts frame by frame: the runner's command semantics for a backend that owns the pace.
#include "ScriptPlayer.hpp"

#include "ScriptPoint.hpp"

#include <utility>

namespace app {

// Turns a command list into touch and key events, one frame at a time: m_next walks the script and
// m_current marks the command that still owns frames. beforeFrame() runs the zero-frame commands
// due and queues the input for step m_frame; afterFrame() advances that step and moves on once the
// command is used up. The two calls must alternate, as beforeFrame() alone would queue the same
// step again.
ScriptPlayer::ScriptPlayer(std::vector<Command> script, Actions actions)
    : m_script(std::move(script)), m_act(std::move(actions)) {}

int ScriptPlayer::framesOf(const Command& c) {
    switch (c.op) {
    case Op::Wait:
    case Op::Frames:
        return c.frames;
    case Op::Tap:
        return 2;
    case Op::Down:
    case Op::Move:
    case Op::Up:
    case Op::KeyBack:
        return 1;
    case Op::Drag:
        // One frame each for press and release around the moves: steps = 3 takes 5 frames, Began,
        // Moved at 1/3, 2/3 and 3/3, then Ended.
        return c.steps + 2;
    default:
        return 0;
    }
}

void ScriptPlayer::start(const Command& c) {
    // The pointer stays valid because m_script is not changed after construction.
    m_current = &c;
    m_frame = 0;
    m_frames = framesOf(c);
    if (c.op == Op::Tap || c.op == Op::Drag) {
        m_from = m_act.toPixels(worldPoint(c.at, c.atFrom));
        m_to = c.op == Op::Drag ? m_act.toPixels(worldPoint(c.to, c.toFrom)) : m_from;
    }
}

void ScriptPlayer::runBetweenFrames() {
    while (!m_done && !m_current) {
        if (m_next >= m_script.size()) {
            m_done = true;
            return;
        }
        const Command& c = m_script[m_next++];
        ++m_ran;
        switch (c.op) {
        case Op::Background:
            m_act.background();
            break;
        case Op::Foreground:
            m_act.foreground();
            break;
        case Op::Dump:
            m_act.dump();
            break;
        case Op::Screenshot:
            m_act.screenshot(c.file);
            break;
        case Op::Quit:
            m_done = true;
            return;
        default:
            // A wait of 0 frames is counted but not started: afterFrame() adds one before it
            // compares, so it would still use up a frame.
            if (framesOf(c) > 0) {
                start(c);
            }
            break;
        }
    }
}

bool ScriptPlayer::beforeFrame() {
    runBetweenFrames();
    if (m_done) {
        return false;
    }
    // Not null here: runBetweenFrames() returns only with a current command or with m_done set.
    const Command& c = *m_current;
    const int k = m_frame;
    switch (c.op) {
    case Op::Tap:
        m_act.touch(k == 0 ? eng::TouchPhase::Began : eng::TouchPhase::Ended, 0, m_from);
        break;
    case Op::Down:
        m_act.touch(eng::TouchPhase::Began, c.id, m_act.toPixels(worldPoint(c.at, c.atFrom)));
        break;
    case Op::Move:
        m_act.touch(eng::TouchPhase::Moved, c.id, m_act.toPixels(worldPoint(c.at, c.atFrom)));
        break;
    case Op::Up:
        m_act.touch(eng::TouchPhase::Ended, c.id, m_act.toPixels(worldPoint(c.at, c.atFrom)));
        break;
    case Op::Drag:
        if (k == 0) {
            m_act.touch(eng::TouchPhase::Began, 0, m_from);
        } else if (k <= c.steps) {
            // No division by zero: k is at least 1 here and at most c.steps.
            const float f = static_cast<float>(k) / static_cast<float>(c.steps);
            m_act.touch(eng::TouchPhase::Moved, 0, m_from + (m_to - m_from) * f);
        } else {
            m_act.touch(eng::TouchPhase::Ended, 0, m_to);
        }
        break;
    case Op::KeyBack:
        m_act.key(eng::KeyCode::Back, true);
        m_act.key(eng::KeyCode::Back, false);
        break;
    default:
        break;
    }
    return true;
}

void ScriptPlayer::afterFrame() {
    if (!m_current) {
        return;
    }
    if (++m_frame >= m_frames) {
        m_current = nullptr;
        // Run now, not at the next beforeFrame(), so a dump right after a tap sees the state its
        // last frame left.
        runBetweenFrames();
    }
}

} // namespace app
