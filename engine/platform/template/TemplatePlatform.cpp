// The template backend: each member says what a real one does here (TemplatePlatform.hpp).
#include "platform/template/TemplatePlatform.hpp"

#include "core/Clock.hpp"

#include <chrono>
#include <thread>

namespace eng {

bool TemplatePlatform::canOpenWindow(std::string* why) const {
    // Ask the system for a display; say in one line why there is none.
    if (why) {
        *why = "the template backend has no surface";
    }
    return false;
}

void TemplatePlatform::pumpEvents(PlatformEvents& sink) {
    // Poll the system's queue and hand each event over as it is translated, in order: frame
    // pixels, ids from m_pointers (sink.touch(phase, id, pixel, InputSource::Mouse) for a mouse),
    // sink.key(KeyCode::Back, pressed); the frame loop queues them once for the next frame. A
    // system that calls back between pumps hands them over from its callbacks the same way.
    (void)sink;
}

double TemplatePlatform::now() const {
    // A monotonic clock in seconds (never the wall clock: it jumps).
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

void TemplatePlatform::run(FrameStep& frame) {
    // Wait for each display frame (vsync, or the system's frame callback; a timer here), run the
    // steps the time since the last one owes, then draw once.
    m_pacer.start(now());
    for (;;) {
        std::this_thread::sleep_for(std::chrono::duration<double>(kFrameTime));
        const int steps = m_pacer.stepsOwed(now());
        for (int i = 0; i < steps; ++i) {
            if (!frame.update()) {
                return;
            }
        }
        frame.draw();
    }
}

void TemplatePlatform::present() {
    // Swap buffers, or copy the software renderer's pixels to the screen.
}

void TemplatePlatform::setTitle(const std::string& title) {
    // Show `title` where the system shows a program's name.
    (void)title;
}

bool TemplatePlatform::confirm(const char* title, const char* question) {
    // Show a modal yes/no dialog; false when the system has none.
    (void)title;
    (void)question;
    return false;
}

} // namespace eng
