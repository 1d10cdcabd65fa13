// The application delegate: the engine hands control to the game through it.
#pragma once

#include "scene/Application.hpp"

/// Exactly one instance, created with plain `new` by the native entry at library load.
class AppDelegate : public eng::Application {
public:
    AppDelegate();
    ~AppDelegate() override;

    /// Design resolution from the frame, first-run seeding, music, then the loading screen.
    bool applicationDidFinishLaunching() override;
    /// Frame loop stopped, then the music paused.
    void applicationDidEnterBackground() override;
    /// Frame loop started; the music resumes only while `is_music_on`.
    void applicationWillEnterForeground() override;
    /// 8/8/8/8 colour bits, 24 depth, 8 stencil, before the GL view is made.
    void initGLContextAttrs() override;
};
