// The process's Java VM and the lookups every bridge call makes.
#include "bridge/Jni.hpp"

#include "core/Log.hpp"
#include "core/Trace.hpp"

#include <atomic>

namespace eng::jni {

namespace {

std::atomic<JavaVM*> g_vm{nullptr};

// Detaches a thread that env() attached, when that thread ends.
struct ThreadAttachment {
    JavaVM* vm = nullptr;
    ~ThreadAttachment() {
        if (vm) {
            vm->DetachCurrentThread();
        }
    }
};
thread_local ThreadAttachment t_attachment;

// The exception's toString(), into buf; the exception must already be cleared.
void describe(JNIEnv* env, jthrowable t, char* buf, size_t size) {
    buf[0] = '\0';
    jclass objectClass = env->FindClass("java/lang/Object");
    jmethodID toString =
        objectClass ? env->GetMethodID(objectClass, "toString", "()Ljava/lang/String;") : nullptr;
    jstring text = toString ? static_cast<jstring>(env->CallObjectMethod(t, toString)) : nullptr;
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        text = nullptr;
    }
    if (text) {
        if (const char* utf = env->GetStringUTFChars(text, nullptr)) {
            size_t i = 0;
            for (; utf[i] && i + 1 < size; ++i) {
                buf[i] = utf[i];
            }
            buf[i] = '\0';
            env->ReleaseStringUTFChars(text, utf);
        }
        env->DeleteLocalRef(text);
    }
    if (objectClass) {
        env->DeleteLocalRef(objectClass);
    }
}

} // namespace

void setJavaVM(JavaVM* vm) {
    g_vm.store(vm);
}

JavaVM* javaVM() {
    return g_vm.load();
}

JNIEnv* env() {
    JavaVM* vm = g_vm.load();
    if (!vm) {
        return nullptr;
    }
    void* e = nullptr;
    jint rc = vm->GetEnv(&e, JNI_VERSION_1_6);
    if (rc == JNI_OK) {
        return static_cast<JNIEnv*>(e);
    }
    if (rc != JNI_EDETACHED) {
        log::write("jni: GetEnv failed (%d)", static_cast<int>(rc));
        return nullptr;
    }
    JNIEnv* attached = nullptr;
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&attached), nullptr) != JNI_OK) {
        log::write("jni: could not attach the thread to the Java VM");
        return nullptr;
    }
    t_attachment.vm = vm;
    return attached;
}

bool getStaticMethodInfo(StaticMethodInfo& info, const char* classPath, const char* method,
                         const char* signature) {
    info = StaticMethodInfo{nullptr, nullptr, nullptr};
    JNIEnv* e = env();
    if (!e) {
        trace::bridge(method, false);
        return false;
    }
    jclass cls = e->FindClass(classPath);
    if (!cls) {
        e->ExceptionClear();
        log::write("jni: class %s not found (for %s %s)", classPath, method, signature);
        trace::bridge(method, false);
        return false;
    }
    jmethodID id = e->GetStaticMethodID(cls, method, signature);
    if (!id) {
        e->ExceptionClear();
        e->DeleteLocalRef(cls);
        log::write("jni: static method %s.%s%s not found", classPath, method, signature);
        trace::bridge(method, false);
        return false;
    }
    info = StaticMethodInfo{e, cls, id};
    trace::bridge(method, true);
    return true;
}

bool checkAndClearException(JNIEnv* e, const char* what) {
    if (!e || !e->ExceptionCheck()) {
        return false;
    }
    jthrowable t = e->ExceptionOccurred();
    e->ExceptionClear();
    char text[512];
    describe(e, t, text, sizeof text);
    if (t) {
        e->DeleteLocalRef(t);
    }
    log::write("jni: %s threw %s", what, text[0] ? text : "a Java exception");
    return true;
}

} // namespace eng::jni
