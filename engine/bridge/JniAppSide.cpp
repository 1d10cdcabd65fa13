// Static calls into the Java side: lookup, call, exception check, local reference released.
#include "bridge/detail/JniAppSide.hpp"

#include "bridge/Jni.hpp"

namespace eng::bridge {

bool JniAppSide::callStatic(const char* className, const char* method, const char* signature, Returns returns,
                            float* answer) {
    jni::StaticMethodInfo info{};
    if (!jni::getStaticMethodInfo(info, className, method, signature)) {
        return false;
    }
    float result = 0.0f;
    if (returns == Returns::Float) {
        result = info.env->CallStaticFloatMethod(info.classID, info.methodID);
    } else {
        info.env->CallStaticVoidMethod(info.classID, info.methodID);
    }
    // Cleared before any other JNI call, as JNI requires with an exception pending.
    const bool threw = jni::checkAndClearException(info.env, method);
    info.env->DeleteLocalRef(info.classID);
    if (threw) {
        return false;
    }
    if (answer) {
        *answer = result;
    }
    return true;
}

AppSide& defaultAppSide() {
    static JniAppSide jni;
    return jni;
}

} // namespace eng::bridge
