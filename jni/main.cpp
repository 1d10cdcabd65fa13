// The native entry: the library is loaded, the application delegate comes to life.
#include "AppDelegate.h"
#include "Natives.h"

#include "bridge/Jni.hpp"
#include "core/Log.hpp"

// Also the desktop's start-up path, called with a null VM when no Java runs: then every
// bridge request is dropped.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    eng::jni::setJavaVM(vm);
    eng::log::writeTagged(eng::log::Priority::Debug, "main", "JNI_OnLoad: native library loaded");
    trelvask_register_natives(eng::jni::env());
    // Registers itself as the engine's application; kept for the process.
    new AppDelegate;
    return JNI_VERSION_1_6;
}
