// Starts a Java VM inside this process (desktop and tests), loading libjvm at run time.
#pragma once

#include <string>

namespace eng {

/// What JvmLauncher::start() came to.
enum class JvmStart {
    Running,        ///< a VM runs with the class path asked for
    OtherClassPath, ///< a VM already runs with another class path: JNI allows one per process
    FailedBefore,   ///< an earlier start failed, and a VM cannot be created again after that
    NoLibJvm,       ///< no libjvm found (no JAVA_HOME, no JDK installed)
    CannotOpen,     ///< the libjvm found did not load
    NotAJvm,        ///< the library loaded has no JNI_CreateJavaVM
    CreateFailed,   ///< JNI_CreateJavaVM refused
};

/// One VM per process: JNI cannot create a second one, nor restart one after DestroyJavaVM,
/// so the VM started here is kept until the process ends.
class JvmLauncher {
public:
    JvmLauncher() = delete;

    /// Starts the VM with `classPath` and hands it to jni::setJavaVM. Running when a VM runs with
    /// that class path afterwards (a second call with the same path is a no-op); otherwise why
    /// not, with the log line's message in `error` if given. The game runs on without Java:
    /// bridge requests are then dropped.
    static JvmStart start(const std::string& classPath, std::string* error);

    /// True when a libjvm can be found on this machine (or a VM already runs).
    [[nodiscard]] static bool available();

    /// The libjvm that start() would open, or empty.
    [[nodiscard]] static std::string findLibJvm();
};

} // namespace eng
