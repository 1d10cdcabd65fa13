// callCppMethod and its explicit registration on the activity class.
#include "Natives.h"

#include "Globals.h"

#include "core/Log.hpp"

extern "C" JNIEXPORT void JNICALL Java_com_trelvask_app_AppActivity_callCppMethod(JNIEnv*, jclass) {}

bool trelvask_register_natives(JNIEnv* env) {
    if (!env) {
        return false;
    }
    jclass cls = env->FindClass(AppActivityClassName);
    if (!cls) {
        env->ExceptionClear();
        return false;
    }
    JNINativeMethod methods[] = {
        {const_cast<char*>("callCppMethod"), const_cast<char*>("()V"),
         reinterpret_cast<void*>(&Java_com_trelvask_app_AppActivity_callCppMethod)},
    };
    bool ok = env->RegisterNatives(cls, methods, 1) == JNI_OK;
    if (!ok) {
        env->ExceptionClear();
        eng::log::write("jni: callCppMethod not registered on %s", AppActivityClassName);
    }
    env->DeleteLocalRef(cls);
    return ok;
}
