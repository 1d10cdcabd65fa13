// What a backend provides and what the engine asks of it: the one contract every platform implements.
#pragma once

#include "core/Math.hpp"
#include "events/Event.hpp"
#include "events/InputEvent.hpp"
#include "scene/GLView.hpp"

#include <string>

namespace eng {

class AudioBackend;
class Renderer;

namespace bridge {
class AppSide;
}

/// Where a backend's translated touches and keys go. Touches are in frame pixels: origin
/// top-left, y down; ids are the backend's, each held from its Began to its Ended or Cancelled.
class InputSink {
public:
    virtual ~InputSink() = default;
    /// One event, as the backend translated it (its source said).
    virtual void deliver(const InputEvent& e) = 0;
    void touch(TouchPhase phase, int id, Vec2 pixel, InputSource source = InputSource::Touch) {
        deliver(InputEvent::ofTouch(phase, id, pixel, source));
    }
    void key(KeyCode key, bool pressed) { deliver(InputEvent::ofKey(key, pressed)); }
};

/// Input and lifecycle changes, as the backend reports them (the frame loop on a device, a
/// recorder in tests). Changes only: a backend reports background once until it reports
/// foreground again.
class PlatformEvents : public InputSink {
public:
    /// The app left the screen (focus lost, minimised, tab hidden); every touch in progress
    /// has already been cancelled through touch().
    virtual void background() = 0;
    virtual void foreground() = 0;
    /// The surface changed size; frameSize() already answers the new size.
    virtual void resized() = 0;
    /// The player or the system asked the app to end (window closed, SIGTERM, page left, the
    /// Java side's exit confirmed).
    virtual void quitRequested() = 0;
    /// A quit where no further frame may come to end the loop (a browser tab closing): as
    /// quitRequested(), and what must be kept is written now. The loop still ends at its next
    /// update().
    virtual void quitNow() { quitRequested(); }
};

/// Real seconds of frames a backend may owe before it gives up catching up (a stall: a hidden
/// page, a dialog, a debugger, a suspended machine); what is owed past it is dropped.
inline constexpr double kStallSeconds = 0.25;

/// One frame of the game as the backend calls it: the backend owns the pace, the loop owns
/// the order (events, engine frame, draw, present). FrameLoop implements it.
class FrameStep {
public:
    virtual ~FrameStep() = default;
    /// Runs one iteration (update(), then draw()); false once the app should end (the backend
    /// then stops calling).
    virtual bool step() {
        if (!update()) {
            return false;
        }
        draw();
        return true;
    }
    /// Events and one engine frame (1/60 s of the game's clock), nothing drawn: a late display
    /// frame catches up with these, then draws once. False once the app should end.
    virtual bool update() = 0;
    /// Draws the frame as it stands (unless the surface still shows it) and presents it.
    virtual void draw() = 0;
    /// Nothing runs until an event arrives (the app is in the background): the backend may
    /// sleep on its events instead of pacing frames.
    [[nodiscard]] virtual bool idle() const { return false; }
};

/// A backend: the only code that meets the outside world (docs/platforms.md).
///
///     SdlPlatform platform(...);       // or HeadlessPlatform, WebPlatform
///     FrameLoop loop(platform);        // installs the platform's services
///     JNI_OnLoad(vm, nullptr);         // the game's native entry makes the delegate
///     loop.launch(*Application::instance());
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
    /// Delivers every pending input and lifecycle event; never blocks. After quitRequested()
    /// it delivers nothing more this time.
    virtual void pumpEvents(PlatformEvents& sink) = 0;
    /// Seconds on a monotonic clock (the virtual clock headless).
    [[nodiscard]] virtual double now() const = 0;
    /// Runs `frame` until it returns false, one draw per display frame and as many updates as
    /// the time since the last one owes (FramePacer): SDL paces with vsync and a timer, the
    /// browser with its animation frames (returning to the page in between), headless steps
    /// as fast as it can (the harness steps frames itself instead).
    virtual void run(FrameStep& frame) = 0;

    // The surface.
    /// Frame pixels of the surface (the device frame the launch classifies).
    [[nodiscard]] virtual Size frameSize() const = 0;
    /// The parts of that frame the system covers (a phone's notch in the browser), in frame
    /// pixels; none by default. Asked at start and at each resize.
    [[nodiscard]] virtual Insets safeArea() const { return {}; }
    /// What the frame is drawn with; null draws nothing (headless: screenshots draw on demand).
    /// Asked right before each draw.
    [[nodiscard]] virtual Renderer* renderer() = 0;
    /// True when the surface keeps what was presented, so a frame is drawn only when it changed
    /// (a picture in memory); false when every step must draw it whole (a GPU's back buffer).
    [[nodiscard]] virtual bool keepsFrame() const { return true; }
    /// Draws what only this backend adds over the scene (the desktop's placeholder banner),
    /// before the frame ends.
    virtual void drawOverlay(Renderer& r) { (void)r; }
    /// Shows the frame the renderer ended last (again, when nothing was drawn since).
    virtual void present() = 0;
    /// The game named its view (the window title on the desktop, the page title in a browser).
    virtual void setTitle(const std::string& title) { (void)title; }

    // Services.
    /// Null: the recording backend only (sounds are traced, nothing is heard).
    [[nodiscard]] virtual AudioBackend* audio() = 0;
    /// The app side the bridge talks to: a JVM through JNI, the page's JavaScript. Null keeps
    /// the bridge's default, JNI (which drops every request while no VM runs).
    [[nodiscard]] virtual bridge::AppSide* appSide() = 0;
    /// Folder of the asset pack and of the settings store ("" keeps the engine's default,
    /// or what the command line set).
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
