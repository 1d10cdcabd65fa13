// An OpenGL ES 2.0 context with no window, for GPU frames headless (screenshots, tests, benchmarks).
#pragma once

#include <memory>
#include <string>

namespace eng {

/// Mesa's surfaceless platform when there is one, else the default display with a 1 x 1
/// pbuffer; llvmpipe draws on the CPU where there is no GPU. Frames go into a Gles2Target.
class EglContext {
public:
    /// Made and current on this thread; null with one line in `why` when EGL cannot give one.
    static std::unique_ptr<EglContext> create(std::string* why);
    ~EglContext();
    EglContext(const EglContext&) = delete;
    EglContext& operator=(const EglContext&) = delete;

    /// Makes it current on this thread again (after another context was).
    bool makeCurrent();
    /// "surfaceless" or "pbuffer".
    [[nodiscard]] const char* platform() const { return m_surface ? "pbuffer" : "surfaceless"; }

private:
    EglContext() = default;
    void* m_display = nullptr;
    void* m_context = nullptr;
    void* m_surface = nullptr;
};

} // namespace eng
