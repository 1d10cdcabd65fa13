// One frame of the game on any backend, in order: events, lifecycle, engine frame, draw, present.
#pragma once

#include "platform/Platform.hpp"
#include "scene/Director.hpp"

namespace eng {

class Application;

/// The backend calls step() once per display frame (FrameStep) and reports its input and
/// lifecycle here (PlatformEvents). One step:
/// 1. the platform pumps its events: touches and keys go to the director's queue, background /
///    foreground call the application's callbacks at once (which stop and start the director's
///    animation), a resize gives the view its new frame size;
/// 2. Director::mainLoop (nothing while the animation is stopped);
/// 3. when the frame changed, Director::draw with the platform's renderer and its overlay;
/// 4. the platform presents.
/// A quit request (from the platform, or from the game during the frame) ends the loop before
/// the draw: step() flushes the settings store and returns false.
///
/// Constructing it installs the platform's services (audio backend, app side, asset and data
/// folders, the frame size the view will report) and resets the director; destroying it
/// (or close()) tears the director down and takes the services out again.
class FrameLoop final : public FrameStep, public PlatformEvents {
public:
    explicit FrameLoop(Platform& platform);
    ~FrameLoop() override;
    FrameLoop(const FrameLoop&) = delete;
    FrameLoop& operator=(const FrameLoop&) = delete;

    /// app.initGLContextAttrs(), then app.applicationDidFinishLaunching(); the platform gets
    /// the view's name as its title.
    bool launch(Application& app);
    /// The launched application (null before launch). The lifecycle goes to it, else to the
    /// registered one.
    [[nodiscard]] Application* application() const { return m_app; }

    // FrameStep
    bool step() override;
    [[nodiscard]] bool idle() const override;

    // PlatformEvents
    void touch(TouchPhase phase, int id, Vec2 pixel) override;
    void key(KeyCode key, bool pressed) override;
    void background() override;
    void foreground() override;
    void resized() override;
    void quitRequested() override;

    /// The end of the game: the settings store is written (once).
    void quit();
    /// Director reset, pictures and pool emptied, the platform's services taken out. Once.
    void close();

    /// The frame as the player sees it into `r`: Director::draw with the platform's overlay.
    bool drawFrame(Renderer& r);

    [[nodiscard]] Platform& platform() { return m_platform; }

private:
    Platform& m_platform;
    Application* m_app = nullptr;
    Director::Overlay m_overlay;
    bool m_audioInstalled = false;
    bool m_appSideInstalled = false;
    bool m_drawn = false; // the renderer holds the current frame
    bool m_quit = false;
    bool m_flushed = false;
    bool m_closed = false;
};

} // namespace eng
