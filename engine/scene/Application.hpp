// The base of the game's application delegate: the engine hands control to it.
#pragma once

namespace eng {

/// Constructing the one instance registers it; destroying it unregisters it.
class Application {
public:
    Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Virtual slots in this order.
    virtual ~Application();
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    /// Forwards to the director.
    virtual void setAnimationInterval(float seconds);
    /// Called before the GL view is made; the default does nothing.
    virtual void initGLContextAttrs();

    [[nodiscard]] static Application* instance();
};

} // namespace eng
