// The natives the desktop Java side calls back: the exit question and the end of the game.
#pragma once

#include <jni.h>

namespace eng {
class Platform;
class PlatformEvents;
} // namespace eng

namespace app {

/// Binds confirmExit (asked through `platform.confirm`) and finishGame (a quit request to
/// `events`, so the frame loop ends after the frame in which the player said yes) on the
/// activity class. False (nothing pending) when the class or the declarations are missing,
/// e.g. another Java side. Both must outlive the game; unbindDesktopNatives() forgets them.
bool registerDesktopNatives(JNIEnv* env, eng::Platform& platform, eng::PlatformEvents& events);
void unbindDesktopNatives();

} // namespace app
