// The native methods the app's activity class may call, and their registration.
#pragma once

#include <jni.h>

extern "C" {
/// `static native void callCppMethod()` of the activity class: does nothing.
JNIEXPORT void JNICALL Java_com_trelvask_app_AppActivity_callCppMethod(JNIEnv* env, jclass cls);
}

/// Binds callCppMethod on the class named by `AppActivityClassName` with RegisterNatives, for a
/// VM that did not load this library itself. False, with nothing pending, when the class or the
/// native declaration is missing.
bool trelvask_register_natives(JNIEnv* env);

/// RegisterNatives of `count` methods on the class named by `AppActivityClassName`, leaving nothing
/// pending. `classFound` (when given) tells a missing class from a refused registration.
bool trelvask_register_on_activity(JNIEnv* env, const JNINativeMethod* methods, jint count, bool* classFound);
