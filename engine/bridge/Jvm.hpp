// Starts a Java VM inside this process (desktop and tests), loading libjvm at run time.
#pragma once

#include <string>

namespace eng {

/// One VM per process: JNI cannot create a second one, nor restart one after DestroyJavaVM,
/// so the VM started here is kept until the process ends.
class JvmLauncher {
public:
    JvmLauncher() = delete;

    /// Starts the VM with `classPath` and hands it to jni::setJavaVM. True when a VM is running
    /// with that class path afterwards (a second call with the same path is a no-op). False with
    /// a message in `error` when no libjvm is found, it fails to start, or a VM already runs with
    /// another class path. The game runs on without Java: bridge requests are then dropped.
    static bool start(const std::string& classPath, std::string* error);

    /// True when a libjvm can be found on this machine (or a VM already runs).
    [[nodiscard]] static bool available();

    /// The libjvm that start() would open, or empty.
    [[nodiscard]] static std::string findLibJvm();
};

} // namespace eng
