// The app side on the desktop and on Android: the activity class's static methods through JNI.
#pragma once

#include "bridge/AppSide.hpp"

namespace eng::bridge {

/// Each call: the calling thread's env, FindClass + GetStaticMethodID (jni::getStaticMethodInfo,
/// which traces the lookup and logs a failure), the call, the exception check, and the class
/// reference released. Without a VM every request is dropped quietly. Keeps nothing between calls.
class JniAppSide final : public AppSide {
public:
    bool callStatic(const char* className, const char* method, const char* signature, Returns returns,
                    float* answer) override;
};

} // namespace eng::bridge
