// The process's Java VM and the lookups every bridge call makes.
#include "bridge/Jni.hpp"

#include "core/Log.hpp"
#include "core/Trace.hpp"

#include <atomic>

namespace eng::jni {

namespace {

// Holds the process's VM pointer and gives native threads a usable env, which the static-method
// lookup then uses to find classes and methods. The VM must be stored before a lookup can succeed;
// with none stored, env() returns null and the lookup fails. After calling into Java, callers pass
// the same env to the exception check, which clears the exception, turns it into text through
// toString() and logs it. The pointer is atomic because threads may read it while another stores
// it.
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
// One per thread; its destructor runs at thread exit and does nothing unless env() filled in the
// VM.
thread_local ThreadAttachment t_attachment;

// UTF-16 as UTF-8 into buf (NUL-terminated, cut at a whole character). JNI's own "modified UTF-8"
// would carry a NUL as C0 80 and a lone surrogate as itself, neither of them UTF-8: both become
// U+FFFD, and a pair becomes its one 4-byte character.
void toUtf8(const jchar* text, jsize length, char* buf, size_t size) {
    size_t out = 0;
    const auto put = [&](unsigned cp) {
        char bytes[4];
        size_t n = 0;
        if (cp < 0x80) {
            bytes[n++] = static_cast<char>(cp);
        } else if (cp < 0x800) {
            bytes[n++] = static_cast<char>(0xC0 | (cp >> 6));
            bytes[n++] = static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            bytes[n++] = static_cast<char>(0xE0 | (cp >> 12));
            bytes[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            bytes[n++] = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            bytes[n++] = static_cast<char>(0xF0 | (cp >> 18));
            bytes[n++] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            bytes[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            bytes[n++] = static_cast<char>(0x80 | (cp & 0x3F));
        }
        // The extra 1 keeps room for the final NUL. With 512 bytes and 509 used, a 2-byte
        // character still fits, but a 3-byte one is refused whole and ends the text.
        if (out + n + 1 > size) {
            return false;
        }
        for (size_t k = 0; k < n; ++k) {
            buf[out++] = bytes[k];
        }
        return true;
    };
    constexpr unsigned kReplacement = 0xFFFD;
    for (jsize i = 0; i < length; ++i) {
        unsigned cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Each surrogate carries 10 bits above the 0x10000 base: D83D DE00 gives 0x10000 +
            // 0xF400 + 0x200 = 0x1F600, written as F0 9F 98 80. The extra increment skips the low
            // half, which would otherwise be read again as a lone surrogate.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
            ++i;
        } else if ((cp >= 0xD800 && cp <= 0xDFFF) || cp == 0) {
            cp = kReplacement;
        }
        if (!put(cp)) {
            break;
        }
    }
    buf[out] = '\0';
}

// The exception's toString(), into buf; the exception must already be cleared.
void describe(JNIEnv* env, jthrowable t, char* buf, size_t size) {
    buf[0] = '\0';
    jclass objectClass = env->FindClass("java/lang/Object");
    jmethodID toString =
        objectClass ? env->GetMethodID(objectClass, "toString", "()Ljava/lang/String;") : nullptr;
    jstring text = toString ? static_cast<jstring>(env->CallObjectMethod(t, toString)) : nullptr;
    // Covers a failed class or method lookup as well as a toString() that itself throws. The
    // result of a call that threw must not be used, so the text is dropped and buf stays empty.
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        text = nullptr;
    }
    if (text) {
        const jsize length = env->GetStringLength(text);
        if (const jchar* chars = env->GetStringChars(text, nullptr)) {
            toUtf8(chars, length, buf, size);
            env->ReleaseStringChars(text, chars);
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
    // A thread that is already attached, such as one Java created, is not noted for detaching,
    // since whoever attached it owns that.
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
        // A failed lookup leaves an exception pending, and most JNI calls are not allowed until it
        // is cleared.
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
    // The class reference now belongs to the caller. The env is valid only on this thread, so the
    // result must not be passed to another.
    info = StaticMethodInfo{e, cls, id};
    trace::bridge(method, true);
    return true;
}

bool checkAndClearException(JNIEnv* e, const char* what) {
    if (!e || !e->ExceptionCheck()) {
        return false;
    }
    // The reference has to be taken before clearing, which discards the pending exception, and
    // clearing has to come before describe(), which makes further JNI calls.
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
