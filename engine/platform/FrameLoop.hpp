// One frame of the game on any backend, in order: events, lifecycle, engine frame, draw, present.
#pragma once

#include "platform/Platform.hpp"
#include "scene/Director.hpp"

namespace eng {

class Application;

/// How many engine steps (1/60 s each) a display frame owes for the wall time since the one
/// before: a 120 Hz display steps every other frame, a slow one several times a frame. A
/// fraction is carried to the next frame; what is owed past kStallSeconds is dropped.
class FramePacer {
public:
    /// Steps owed at `nowSeconds`; the first frame owes one, and the time since start() if given.
    int stepsOwed(double nowSeconds);
    /// The clock starts at `nowSeconds` (the launch): the first frame, however late, owes its time.
    void start(double nowSeconds) {
        m_last = nowSeconds;
        m_owed = 1;
    }

    /// What one frame may step at most: kStallSeconds' worth.
    static int maxSteps();

private:
    double m_last = -1;
    double m_owed = 0; // steps of time not yet stepped
};

/// The backend calls update() as often as its pace owes and draw() once per display frame
/// (FrameStep), or step() for both, and reports its input and
/// lifecycle here (PlatformEvents). One step:
/// 1. update(): the platform pumps its events: touches and keys go to the director's queue,
///    background / foreground call the application's callbacks at once (which stop and start
///    the director's animation), a resize gives the view its new frame size;
/// 2. update(): Director::mainLoop (nothing while the animation is stopped);
/// 3. draw(): when the frame changed, Director::draw with the platform's renderer and its
///    overlay;
/// 4. draw(): the platform presents.
/// A quit request (from the platform, or from the game during the frame) ends the loop before
/// the draw: update() flushes the settings store and returns false.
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
    bool update() override;
    void draw() override;
    [[nodiscard]] bool idle() const override;

    // PlatformEvents
    void deliver(const InputEvent& e) override;
    void background() override;
    void foreground() override;
    void resized() override;
    void quitRequested() override;
    /// quitRequested(), then quit() at once.
    void quitNow() override;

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
