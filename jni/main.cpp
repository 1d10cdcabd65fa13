// The native entry: the library is loaded, the application delegate comes to life; unloaded, it goes.
#include "AppDelegate.hpp"
#include "Natives.hpp"

#include "bridge/Jni.hpp"
#include "core/Log.hpp"

namespace {
// The one delegate: made at load, deleted at unload, nowhere else.
AppDelegate* g_delegate = nullptr;
} // namespace

// Also the desktop's start-up path, called with a null VM when no Java runs: then every
// bridge request is dropped.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    eng::jni::setJavaVM(vm);
    eng::log::writeTagged(eng::log::Priority::Debug, "main", "JNI_OnLoad: native library loaded");
    trelvask_register_natives(eng::jni::env());
    // Registers itself as the engine's application; kept until the library is unloaded.
    delete g_delegate;
    g_delegate = new AppDelegate;
    return JNI_VERSION_1_6;
}

// The desktop, the runner and the tests call it when a run ends; on a phone the VM does.
extern "C" JNIEXPORT void JNICALL JNI_OnUnload(JavaVM*, void*) {
    delete g_delegate;
    g_delegate = nullptr;
}
