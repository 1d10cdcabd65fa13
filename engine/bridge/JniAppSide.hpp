// The app side as a JVM: static methods of the app's activity class, called through JNI.
#pragma once

#include "bridge/AppSide.hpp"

namespace eng::bridge {

/// Looks each method up afresh (the Java side may change under us), calls it, releases the
/// class reference and clears what it threw. Without a VM every request is dropped quietly.
class JniAppSide : public AppSide {
public:
    bool callStatic(const char* className, const char* method, const char* signature, Returns returns,
                    float* answer) override;
};

} // namespace eng::bridge
