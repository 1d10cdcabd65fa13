// The app side of the bridge: whatever answers the game's static requests (a JVM, a page's script).
#pragma once

namespace eng::bridge {

enum class Returns { Void, Float };

/// One lookup-and-call path over any app side. A request the app side cannot take (no such
/// class or method, it threw) is dropped: one log line where the app side reports it, false.
/// Each request is recorded in the trace as a `bridge` record (method, found or not).
class AppSide {
public:
    virtual ~AppSide() = default;
    /// Calls the static `method` with JNI `signature` ("()V", "()F") of `className` (slashes).
    /// True only when the call was made and returned normally; `answer` then holds a float result.
    virtual bool callStatic(const char* className, const char* method, const char* signature, Returns returns,
                            float* answer) = 0;
};

/// The app side requests go to: defaultAppSide() (natively the JNI one, over the process's Java
/// VM, which drops every request while no VM runs) until another is set. Not owned; null goes
/// back to the default.
void setAppSide(AppSide* side);
[[nodiscard]] AppSide& appSide();
/// The build's own app side, used while none is set: JniAppSide natively, the page's
/// (bridge/web) in a browser build.
[[nodiscard]] AppSide& defaultAppSide();

} // namespace eng::bridge
