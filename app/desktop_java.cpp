// Natives of the desktop Java side: its exit dialog goes through the window, "yes" ends the loop.
#include "desktop_java.h"

#include "Globals.h"
#include "Natives.h"

#include <string>

namespace app {

namespace {

ConfirmFn g_confirm = nullptr;
bool g_finish = false;

std::string text(JNIEnv* env, jstring s) {
    if (!s) {
        return {};
    }
    const char* chars = env->GetStringUTFChars(s, nullptr);
    if (!chars) {
        return {};
    }
    std::string out(chars);
    env->ReleaseStringUTFChars(s, chars);
    return out;
}

jboolean JNICALL confirmExit(JNIEnv* env, jclass, jstring title, jstring question) {
    if (!g_confirm) {
        return JNI_FALSE;
    }
    return g_confirm(text(env, title).c_str(), text(env, question).c_str()) ? JNI_TRUE : JNI_FALSE;
}

void JNICALL finishGame(JNIEnv*, jclass) {
    g_finish = true;
}

} // namespace

bool registerDesktopNatives(JNIEnv* env, ConfirmFn confirm) {
    const JNINativeMethod methods[] = {
        {const_cast<char*>("confirmExit"), const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;)Z"),
         reinterpret_cast<void*>(&confirmExit)},
        {const_cast<char*>("finishGame"), const_cast<char*>("()V"), reinterpret_cast<void*>(&finishGame)},
    };
    bool classFound = false;
    const bool ok = trelvask_register_on_activity(env, methods, 2, classFound);
    if (ok) {
        g_confirm = confirm;
    }
    return ok;
}

bool finishRequested() {
    return g_finish;
}

void clearFinishRequest() {
    g_finish = false;
}

} // namespace app
