// Natives of the desktop Java side: its exit dialog goes through the backend, "yes" ends the loop.
#include "desktop_java.hpp"

#include "Globals.hpp"
#include "Natives.hpp"

#include "platform/Platform.hpp"

#include <string>

namespace app {

namespace {

// Lets the Java side ask the exit question and end the game. The native functions receive only JNI
// arguments, so the backend and the event sink they need are kept in two globals. Registration
// fills these, and after unbindDesktopNatives() confirmExit answers no and finishGame does
// nothing.
eng::Platform* g_platform = nullptr;
eng::PlatformEvents* g_events = nullptr;

std::string text(JNIEnv* env, jstring s) {
    if (!s) {
        return {};
    }
    const char* chars = env->GetStringUTFChars(s, nullptr);
    if (!chars) {
        return {};
    }
    // Copied before the release, after which chars may no longer be read.
    std::string out(chars);
    env->ReleaseStringUTFChars(s, chars);
    return out;
}

jboolean JNICALL confirmExit(JNIEnv* env, jclass, jstring title, jstring question) {
    if (!g_platform) {
        return JNI_FALSE;
    }
    // Both temporary strings live until the full expression ends, so the pointers hold for the
    // whole confirm() call.
    return g_platform->confirm(text(env, title).c_str(), text(env, question).c_str()) ? JNI_TRUE : JNI_FALSE;
}

void JNICALL finishGame(JNIEnv*, jclass) {
    if (g_events) {
        g_events->quitRequested();
    }
}

} // namespace

bool registerDesktopNatives(JNIEnv* env, eng::Platform& platform, eng::PlatformEvents& events) {
    const JNINativeMethod methods[] = {
        {const_cast<char*>("confirmExit"), const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;)Z"),
         reinterpret_cast<void*>(&confirmExit)},
        {const_cast<char*>("finishGame"), const_cast<char*>("()V"), reinterpret_cast<void*>(&finishGame)},
    };
    bool classFound = false;
    const bool ok = trelvask_register_on_activity(env, methods, 2, &classFound);
    // A failed registration leaves both pointers as they were.
    if (ok) {
        g_platform = &platform;
        g_events = &events;
    }
    return ok;
}

void unbindDesktopNatives() {
    g_platform = nullptr;
    g_events = nullptr;
}

} // namespace app
