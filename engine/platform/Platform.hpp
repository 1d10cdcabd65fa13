// What a backend provides and what the engine asks of it: the one contract every platform implements.
#pragma once

#include "core/Math.hpp"
#include "events/Event.hpp"

#include <string>

namespace eng {

class AudioBackend;
class Renderer;

namespace bridge {
class AppSide;
}

/// Where a backend's translated input and lifecycle changes go (the frame loop on a device,
/// a recorder in tests). Touches are in frame pixels: origin top-left, y down.
class PlatformEvents {
public:
    virtual ~PlatformEvents() = default;
    virtual void touch(TouchPhase phase, int id, Vec2 pixel) = 0;
    virtual void key(KeyCode key, bool pressed) = 0;
    /// The app left the screen (focus lost, minimised, tab hidden); every touch in progress
    /// has already been cancelled through touch().
    virtual void background() = 0;
    virtual void foreground() = 0;
    /// The surface changed size; frameSize() already answers the new size.
    virtual void resized() = 0;
    /// The player or the system asked the app to end (window closed, SIGTERM, page left).
    virtual void quitRequested() = 0;
};

/// One frame of the game as the backend calls it: the backend owns the pace, the loop owns
/// the order (events, engine frame, draw, present). FrameLoop implements it.
class FrameStep {
public:
    virtual ~FrameStep() = default;
    /// Runs one iteration; false once the app should end (the backend then stops calling).
    virtual bool step() = 0;
};

/// A backend: the only code that meets the outside world.
///
///     SdlPlatform platform(options);   // or HeadlessPlatform, WebPlatform
///     FrameLoop loop(platform, app);
///     platform.run(loop);              // returns when the game ends (at once in a browser)
class Platform {
public:
    virtual ~Platform() = default;

    /// "headless", "sdl", "web": for log lines and the trace, never for branching.
    [[nodiscard]] virtual const char* name() const = 0;
    /// False when this backend cannot show a window here (no display, no canvas); the reason
    /// is one line in `why`.
    [[nodiscard]] virtual bool canOpenWindow(std::string* why) const = 0;

    // The frame source.
    /// Delivers every pending input and lifecycle event; never blocks.
    virtual void pumpEvents(PlatformEvents& sink) = 0;
    /// Seconds on a monotonic clock (the virtual clock headless).
    [[nodiscard]] virtual double now() const = 0;
    /// Calls `frame.step()` once per display frame until it returns false: SDL paces with
    /// vsync and a timer, the browser with its animation frames (returning to the page in
    /// between), headless not at all (the harness steps frames itself).
    virtual void run(FrameStep& frame) = 0;

    // The surface.
    /// Frame pixels of the surface (the device frame the launch classifies).
    [[nodiscard]] virtual Size frameSize() const = 0;
    /// What the frame is drawn with; null draws nothing (headless without a screenshot).
    [[nodiscard]] virtual Renderer* renderer() = 0;
    /// Draws what only this backend adds over the scene (the desktop's placeholder banner).
    virtual void drawOverlay(Renderer& r) { (void)r; }
    /// Shows the frame the renderer has just ended.
    virtual void present() = 0;

    // Services.
    /// Null: the recording backend only (sounds are traced, nothing is heard).
    [[nodiscard]] virtual AudioBackend* audio() = 0;
    /// The app side the bridge talks to: a JVM through JNI, the page's JavaScript. Null: every
    /// request is dropped.
    [[nodiscard]] virtual bridge::AppSide* appSide() = 0;
    /// Folder of the asset pack and of the settings store ("" keeps the engine's default).
    [[nodiscard]] virtual std::string assetRoot() const { return {}; }
    [[nodiscard]] virtual std::string dataDir() const { return {}; }
    /// Asks the player a yes/no question (the desktop's exit dialog); false when it cannot.
    virtual bool confirm(const char* title, const char* question) {
        (void)title;
        (void)question;
        return false;
    }
};

} // namespace eng
