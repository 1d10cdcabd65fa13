// Locates libjvm (JAVA_HOME, the `java` on PATH, /usr/lib/jvm) and creates the VM through dlopen.
#include "bridge/Jvm.hpp"

#include "bridge/Jni.hpp"
#include "core/Log.hpp"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <glob.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace eng {

namespace {

using CreateJavaVMFn = jint (*)(JavaVM**, void**, void*);
using GetCreatedJavaVMsFn = jint (*)(JavaVM**, jsize, jsize*);

// Guards the three variables below. start() holds it for its whole run, so two threads starting at
// once are served in turn and the second sees the first one's result.
std::mutex g_mutex;
JavaVM* g_vm = nullptr;
std::string g_classPath;
// Set only when JNI_CreateJavaVM itself fails. A missing or unopenable library leaves it false, so
// a later start() may try again.
bool g_createFailed = false;

// stat follows symbolic links, so a link to a regular file counts; a directory or a dangling link
// does not.
bool isFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// "/a/b" gives "/a"; a path with no slash, or only a leading one such as "/java", gives an empty
// string.
std::string parentDir(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

// The JDK home behind `java` on PATH: realpath(java) is <home>/bin/java.
std::string homeFromPath() {
    const char* path = std::getenv("PATH");
    if (!path) {
        return {};
    }
    std::string all(path);
    size_t start = 0;
    while (start <= all.size()) {
        size_t end = all.find(':', start);
        if (end == std::string::npos) {
            end = all.size();
        }
        std::string candidate = all.substr(start, end - start) + "/java";
        char real[PATH_MAX];
        // The first executable `java` ends the search, even if its home turns out to hold no
        // libjvm. Empty PATH entries are skipped, as they would yield "/java". realpath follows
        // links: /usr/bin/java linked to /usr/lib/jvm/x/bin/java gives /usr/lib/jvm/x after two
        // parentDir steps.
        if (end > start && ::access(candidate.c_str(), X_OK) == 0 && ::realpath(candidate.c_str(), real)) {
            return parentDir(parentDir(real));
        }
        start = end + 1;
    }
    return {};
}

} // namespace

// Tries the three places in order and falls through to the next when one has no library file;
// empty when none has.
std::string JvmLauncher::findLibJvm() {
    const char* suffix = "/lib/server/libjvm.so";
    if (const char* home = std::getenv("JAVA_HOME"); home && *home) {
        if (std::string lib = std::string(home) + suffix; isFile(lib)) {
            return lib;
        }
    }
    if (std::string home = homeFromPath(); !home.empty()) {
        if (std::string lib = home + suffix; isFile(lib)) {
            return lib;
        }
    }
    glob_t g{};
    std::string found;
    // glob sorts its matches, so with several JDKs installed the first by name is taken, not the
    // newest.
    if (::glob("/usr/lib/jvm/*/lib/server/libjvm.so", 0, nullptr, &g) == 0 && g.gl_pathc > 0) {
        found = g.gl_pathv[0];
    }
    ::globfree(&g);
    return found;
}

// True means that a VM runs or a library file was found, not that start() will succeed. The lock
// is dropped before the file search.
bool JvmLauncher::available() {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_vm) {
            return true;
        }
    }
    return !findLibJvm().empty();
}

JvmStart JvmLauncher::start(const std::string& classPath, std::string* error) {
    // Logs the message, hands it to the caller if `error` was given, and passes the reason through
    // so each failure is one return statement. On success `error` is left untouched.
    auto fail = [error](JvmStart why, std::string message) {
        log::write("jvm: %s", message.c_str());
        if (error) {
            *error = std::move(message);
        }
        return why;
    };
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_vm) {
        // Compared as plain text: the same jars in another order count as a different class path.
        if (classPath == g_classPath) {
            return JvmStart::Running;
        }
        return fail(JvmStart::OtherClassPath, "a Java VM already runs with class path " + g_classPath);
    }
    if (g_createFailed) {
        return fail(JvmStart::FailedBefore,
                    "the Java VM failed to start earlier and cannot be started again in this process");
    }
    std::string lib = findLibJvm();
    if (lib.empty()) {
        return fail(JvmStart::NoLibJvm, "no libjvm found (set JAVA_HOME or install a JDK)");
    }
    // Kept open for the process: the VM lives as long as it.
    void* handle = ::dlopen(lib.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!handle) {
        const char* why = ::dlerror();
        return fail(JvmStart::CannotOpen, "cannot open " + lib + ": " + (why ? why : "unknown error"));
    }
    auto create = reinterpret_cast<CreateJavaVMFn>(::dlsym(handle, "JNI_CreateJavaVM"));
    auto created = reinterpret_cast<GetCreatedJavaVMsFn>(::dlsym(handle, "JNI_GetCreatedJavaVMs"));
    // Only the create function is required; without JNI_GetCreatedJavaVMs the check for an
    // existing VM is skipped.
    if (!create) {
        return fail(JvmStart::NotAJvm, lib + " has no JNI_CreateJavaVM");
    }
    // A VM may already exist (the process was started by Java): use it.
    JavaVM* existing = nullptr;
    jsize count = 0;
    if (created && created(&existing, 1, &count) == JNI_OK && count > 0) {
        g_vm = existing;
        g_classPath = classPath;
        jni::setJavaVM(existing);
        return JvmStart::Running;
    }

    std::string cp = "-Djava.class.path=" + classPath;
    // -Xrs: leave SIGINT/SIGTERM/SIGQUIT to the game; the small heap and serial collector keep
    // an in-process VM light.
    std::vector<JavaVMOption> options;
    // The option holds a pointer into `cp`, so `cp` must stay alive and unchanged until the create
    // call returns.
    options.push_back({const_cast<char*>(cp.c_str()), nullptr});
    options.push_back({const_cast<char*>("-Xrs"), nullptr});
    options.push_back({const_cast<char*>("-Xmx64m"), nullptr});
    options.push_back({const_cast<char*>("-XX:+UseSerialGC"), nullptr});
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_6;
    args.nOptions = static_cast<jint>(options.size());
    args.options = options.data();
    // An option the VM does not know makes creation fail instead of being ignored.
    args.ignoreUnrecognized = JNI_FALSE;

    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    jint rc = create(&vm, reinterpret_cast<void**>(&env), &args);
    if (rc != JNI_OK || !vm) {
        // Remembered because JNI does not support another creation attempt in the same process.
        g_createFailed = true;
        return fail(JvmStart::CreateFailed,
                    "JNI_CreateJavaVM failed (" + std::to_string(rc) + ") with " + lib);
    }
    g_vm = vm;
    g_classPath = classPath;
    jni::setJavaVM(vm);
    log::write("jvm: started %s", lib.c_str());
    return JvmStart::Running;
}

} // namespace eng
