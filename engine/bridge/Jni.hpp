// The engine's JNI facility: the process's Java VM, the calling thread's env, static-method lookups.
#pragma once

#include <jni.h>

namespace eng::jni {

/// What a successful lookup yields. `classID` is a local reference the caller releases.
struct StaticMethodInfo {
    JNIEnv* env;
    jclass classID;
    jmethodID methodID;
};

/// Keeps the VM for the process; null means "no Java side": every request is dropped.
void setJavaVM(JavaVM* vm);
[[nodiscard]] JavaVM* javaVM();

/// The calling thread's env, attaching the thread (detached again when it ends) if needed.
/// Null without a VM or when attaching fails.
[[nodiscard]] JNIEnv* env();

/// FindClass + GetStaticMethodID. On failure: the pending Java exception is cleared, one log
/// line is written, no local reference is left, and false is returned. Without a VM: false,
/// quietly. Every lookup is recorded in the trace.
[[nodiscard]] bool getStaticMethodInfo(StaticMethodInfo& info, const char* classPath, const char* method,
                                       const char* signature);

/// After a call into Java: if it threw, clears the exception, writes one log line naming
/// `what` and the exception, and returns true.
bool checkAndClearException(JNIEnv* env, const char* what);

} // namespace eng::jni
