// The desktop window: shows frames drawn in memory, and asks the player yes/no questions.
#pragma once

#include "core/Math.hpp"

#include <cstdint>
#include <string>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace eng {

/// A resizable window, either with a streaming texture the size of the last frame presented
/// (frames drawn in memory) or with an OpenGL ES 2.0 context (frames drawn by the GPU). Vsync
/// when the driver offers it; callers still pace frames themselves.
class SdlWindow {
public:
    /// Null (with the reason in `error`) when there is no display or the window cannot be made.
    static SdlWindow* create(const std::string& title, int width, int height, std::string* error);
    /// The same with an OpenGL ES 2.0 context, current on this thread; null (with the reason)
    /// when no such context can be had.
    static SdlWindow* createGles(const std::string& title, int width, int height, std::string* error);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    /// The window's size in pixels (mouse coordinates use the same units).
    [[nodiscard]] Size size() const;
    [[nodiscard]] std::string title() const;
    void setTitle(const std::string& title);
    [[nodiscard]] std::uint32_t id() const;
    /// Shows an RGBA frame (rows from the top), stretched over the whole window.
    void present(const std::uint8_t* rgba, int width, int height);
    /// A window with a GL ES context: its drawable in pixels (more than size() on a dense screen).
    [[nodiscard]] Size drawableSize() const;
    /// A window with a GL ES context: shows what was drawn into its framebuffer.
    void swap();
    [[nodiscard]] bool isGles() const { return m_gl != nullptr; }
    /// A yes/no box; true on yes. False when no box can be shown, and when a quit comes while it
    /// is open (SIGTERM, SDL_QUIT, the window's close button): the box goes at once and the quit
    /// stays queued for the frame loop. The box runs in a process of its own, so this window
    /// keeps taking its events meanwhile; keys and touches sent to it then are dropped, so a Back
    /// pressed with the box open asks nothing more.
    bool confirm(const char* title, const char* message);

    /// First argument that makes an executable show the box: its main calls runConfirmBox().
    static constexpr const char* kConfirmBoxFlag = "--confirm-box";
    /// The executable confirm() starts as `PROGRAM --confirm-box TITLE MESSAGE`; it answers by its
    /// exit status, 0 yes, 1 no, anything else no box. Empty (the default): this executable.
    static void setConfirmBoxProgram(std::string path);
    /// The box's process: `argv` = {program, kConfirmBoxFlag, title, message}. Returns the exit status.
    static int runConfirmBox(int argc, char** argv);
    [[nodiscard]] bool vsync() const { return m_vsync; }

private:
    SdlWindow() = default;
    static SdlWindow* open(const std::string& title, int width, int height, bool gles, std::string* error);
    /// The old way, when no process can be started: a box that blocks this thread.
    bool confirmHere(const char* title, const char* message);
    /// Shows the last frame again (the window was exposed while the frame loop waits).
    void redraw();

    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    void* m_gl = nullptr; // SDL_GLContext
    int m_texWidth = 0;
    int m_texHeight = 0;
    bool m_vsync = false;
    bool m_ownsVideo = false;
};

} // namespace eng
