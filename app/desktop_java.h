// The natives the desktop Java side calls back: the exit question and the end of the game.
#pragma once

#include <jni.h>

namespace app {

/// Asks the player; true on yes.
using ConfirmFn = bool (*)(const char* title, const char* question);

/// Binds confirmExit and finishGame on the activity class; false (nothing pending) when the
/// class or the declarations are missing, e.g. another Java side.
bool registerDesktopNatives(JNIEnv* env, ConfirmFn confirm);
/// Set by finishGame: the frame loop ends after the frame in which the player said yes.
[[nodiscard]] bool finishRequested();
void clearFinishRequest();

} // namespace app
