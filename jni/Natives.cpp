// callCppMethod and the explicit registration of natives on the activity class.
#include "Natives.hpp"

#include "Globals.hpp"

#include "core/Log.hpp"

extern "C" JNIEXPORT void JNICALL Java_com_trelvask_app_AppActivity_callCppMethod(JNIEnv*, jclass) {}

// `classFound`, which may be null, lets the caller tell a missing class from a class that refused
// the methods; both return false.
bool trelvask_register_on_activity(JNIEnv* env, const JNINativeMethod* methods, jint count,
                                   bool* classFound) {
    if (classFound) {
        *classFound = false;
    }
    if (!env) {
        return false;
    }
    jclass cls = env->FindClass(AppActivityClassName);
    if (!cls) {
        // A failed lookup leaves a Java exception pending, which must be cleared before other JNI
        // calls are made.
        env->ExceptionClear();
        return false;
    }
    if (classFound) {
        *classFound = true;
    }
    const bool ok = env->RegisterNatives(cls, methods, count) == JNI_OK;
    if (!ok) {
        env->ExceptionClear();
    }
    env->DeleteLocalRef(cls);
    return ok;
}

bool trelvask_register_natives(JNIEnv* env) {
    // The casts are for jni.h headers that declare these fields as plain char*.
    const JNINativeMethod methods[] = {
        {const_cast<char*>("callCppMethod"), const_cast<char*>("()V"),
         reinterpret_cast<void*>(&Java_com_trelvask_app_AppActivity_callCppMethod)},
    };
    bool classFound = false;
    const bool ok = trelvask_register_on_activity(env, methods, 1, &classFound);
    // A missing class is passed over without a log line; only a refused registration is logged.
    if (!ok && classFound) {
        eng::log::write("jni: callCppMethod not registered on %s", AppActivityClassName);
    }
    return ok;
}
