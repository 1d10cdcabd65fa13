// The runner loop: each script command becomes frames and input on the headless runtime.
#include "Runner.hpp"

#include "ScriptPoint.hpp"

#include "platform/headless/HeadlessRuntime.hpp"

#include <cstdio>
#include <string>

namespace app {

namespace {

// A failed screenshot is reported on standard error and the script goes on; `runScript` does not
// count or return the failure.
void screenshot(eng::HeadlessRuntime& rt, const std::string& file) {
    std::string error;
    if (!rt.screenshot(file, &error)) {
        std::fprintf(stderr, "screenshot: %s\n", error.c_str());
    }
}

} // namespace

int runScript(eng::HeadlessRuntime& rt, const std::vector<Command>& script) {
    int ran = 0;
    for (const Command& c : script) {
        // Counted before it runs, so `quit` is included: for wait, quit, tap the result is 2.
        ++ran;
        // There is no default case, so a compiler that warns about unhandled enumerators can point
        // here when `Op` grows.
        switch (c.op) {
        case Op::Wait:
        case Op::Frames:
            // The parser has already turned the seconds of a wait into frames, so both commands
            // are the same here.
            rt.runFrames(c.frames);
            break;
        case Op::Tap:
            // The point is worked out when the command is played, not when it is parsed; until
            // then the command carries the number and what it is measured from.
            rt.tap(worldPoint(c.at, c.atFrom));
            break;
        case Op::Down:
            rt.touchDown(worldPoint(c.at, c.atFrom), c.id);
            break;
        case Op::Move:
            rt.touchMove(worldPoint(c.at, c.atFrom), c.id);
            break;
        case Op::Up:
            rt.touchUp(worldPoint(c.at, c.atFrom), c.id);
            break;
        case Op::Drag:
            rt.drag(worldPoint(c.at, c.atFrom), worldPoint(c.to, c.toFrom), c.steps);
            break;
        case Op::KeyBack:
            rt.key(eng::KeyCode::Back);
            break;
        case Op::Background:
            rt.enterBackground();
            break;
        case Op::Foreground:
            rt.enterForeground();
            break;
        case Op::Dump:
            rt.recordTree();
            break;
        case Op::Screenshot:
            screenshot(rt, c.file);
            break;
        case Op::Quit:
            return ran;
        }
    }
    return ran;
}

} // namespace app
