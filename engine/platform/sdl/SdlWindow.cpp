// SDL2 window, renderer and streaming texture; the exit question's box, in a process of its own.
#include "platform/sdl/detail/SdlWindow.hpp"

#include <SDL.h>

#include <cerrno>
#include <csignal>
#include <new>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// POSIX leaves this declaration to the program. confirm() passes it on, so the box's process finds
// the same display settings.
extern char** environ;

namespace eng {

SdlWindow* SdlWindow::create(const std::string& title, int width, int height, std::string* error) {
    return open(title, width, height, false, error);
}

SdlWindow* SdlWindow::createGles(const std::string& title, int width, int height, std::string* error) {
    return open(title, width, height, true, error);
}

// On success the window has either a GL context or an SDL renderer, never both, and present(),
// swap() and redraw() rely on that. On failure the SDL error is copied before `delete w`, because
// the destructor's own SDL calls could replace it.
SdlWindow* SdlWindow::open(const std::string& title, int width, int height, bool gles, std::string* error) {
    // Asked before the init below: only a window that started the video subsystem may stop it.
    const bool wasUp = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    // Fingers are handled as fingers; the mouse events SDL would make from them are not wanted.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // The other direction as well: a click that also came as a finger would give the game two
    // touches.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (!wasUp && SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (error) {
            *error = std::string("no display: ") + SDL_GetError();
        }
        return nullptr;
    }
    auto* w = new (std::nothrow) SdlWindow();
    if (!w) {
        return nullptr;
    }
    // Set before the steps that can fail, so that `delete w` also undoes the init.
    w->m_ownsVideo = !wasUp;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN;
    // SDL reads these attributes when it creates the window and context, so they must be set
    // before both.
    if (gles) {
        // The API phones and browsers share: ES 2.0, nothing of desktop GL.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
        flags |= SDL_WINDOW_OPENGL;
    }
    w->m_window =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    // A plain window that failed falls through to the shared check further down.
    if (!w->m_window && gles) {
        if (error) {
            *error = std::string("no OpenGL ES 2.0 window: ") + SDL_GetError();
        }
        delete w;
        return nullptr;
    }
    if (w->m_window && gles) {
        w->m_gl = SDL_GL_CreateContext(w->m_window);
        if (!w->m_gl) {
            if (error) {
                *error = std::string("no OpenGL ES 2.0 context: ") + SDL_GetError();
            }
            delete w;
            return nullptr;
        }
        // Works on the current context, which SDL_GL_CreateContext has just set. A driver may
        // refuse; run() then paces by its timer alone.
        w->m_vsync = SDL_GL_SetSwapInterval(1) == 0;
        return w;
    }
    if (w->m_window) {
        w->m_renderer =
            SDL_CreateRenderer(w->m_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        // Without an accelerated renderer SDL draws in software, here without asking for vsync.
        if (!w->m_renderer) {
            w->m_renderer = SDL_CreateRenderer(w->m_window, -1, SDL_RENDERER_SOFTWARE);
        }
    }
    if (!w->m_window || !w->m_renderer) {
        if (error) {
            *error = std::string("cannot open the window: ") + SDL_GetError();
        }
        delete w;
        return nullptr;
    }
    SDL_RendererInfo info;
    // Asks what was really given, since the request for vsync is not binding.
    if (SDL_GetRendererInfo(w->m_renderer, &info) == 0) {
        w->m_vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    }
    // SDL applies this hint when a texture is created, so it has to be set before the first
    // present().
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    return w;
}

// Children before owners: the texture belongs to the renderer, the renderer and the context to the
// window, the window to the video subsystem.
SdlWindow::~SdlWindow() {
    if (m_texture) {
        SDL_DestroyTexture(m_texture);
    }
    if (m_renderer) {
        SDL_DestroyRenderer(m_renderer);
    }
    if (m_gl) {
        SDL_GL_DeleteContext(m_gl);
    }
    if (m_window) {
        SDL_DestroyWindow(m_window);
    }
    if (m_ownsVideo) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
}

Size SdlWindow::size() const {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(m_window, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

std::string SdlWindow::title() const {
    return SDL_GetWindowTitle(m_window);
}

void SdlWindow::setTitle(const std::string& title) {
    SDL_SetWindowTitle(m_window, title.c_str());
}

std::uint32_t SdlWindow::id() const {
    return SDL_GetWindowID(m_window);
}

// In real pixels, which can differ from size() on dense displays.
Size SdlWindow::drawableSize() const {
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(m_window, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

void SdlWindow::swap() {
    if (m_gl) {
        SDL_GL_SwapWindow(m_window);
    }
}

// Uploads the frame and stretches it over the whole window, whatever its proportions. The texture
// is kept between calls and made anew only when the frame's size changes.
void SdlWindow::present(const std::uint8_t* rgba, int width, int height) {
    if (!m_renderer || width <= 0 || height <= 0) {
        return;
    }
    if (!m_texture || width != m_texWidth || height != m_texHeight) {
        if (m_texture) {
            SDL_DestroyTexture(m_texture);
        }
        m_texture =
            SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, width, height);
        m_texWidth = width;
        m_texHeight = height;
        // The size is already stored, but the missing texture alone makes the next call try again.
        if (!m_texture) {
            return;
        }
    }
    // The pitch is bytes per row, 4 per pixel without padding: 4096 for a width of 1024.
    SDL_UpdateTexture(m_texture, nullptr, rgba, width * 4);
    SDL_RenderClear(m_renderer);
    SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr);
    SDL_RenderPresent(m_renderer);
}

namespace {

std::string& confirmBoxProgram() {
    static std::string program;
    return program;
}

// Escape answers No (0), Return answers Yes (1). Both callers accept only 1 as yes, so a box
// closed without a button counts as no.
int showBox(const char* title, const char* message, SDL_Window* parent, int* pressed) {
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
    };
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION;
    box.window = parent;
    box.title = title;
    box.message = message;
    box.numbuttons = 2;
    box.buttons = buttons;
    return SDL_ShowMessageBox(&box, pressed);
}

/// Takes the window events queued now: true when one asks `windowId` to close. The others go to
/// `kept` (the frame loop gets them back), an exposed window is shown again through `redraw`.
template <class Redraw> bool closeAsked(std::uint32_t windowId, std::vector<SDL_Event>& kept, Redraw redraw) {
    // Every event taken is kept, the close request included, so the frame loop still gets to see
    // it and quits. The type range picks window events only; others stay queued in their order.
    bool close = false;
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT) == 1) {
        if (e.window.event == SDL_WINDOWEVENT_CLOSE && e.window.windowID == windowId) {
            close = true;
        } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
            redraw();
        }
        kept.push_back(e);
    }
    return close;
}

} // namespace

void SdlWindow::setConfirmBoxProgram(std::string path) {
    confirmBoxProgram() = std::move(path);
}

// The arguments are program, flag, title and message, hence 4. The exit code carries the answer to
// confirm(): 0 yes, 1 no, 2 when no box could be shown.
int SdlWindow::runConfirmBox(int argc, char** argv) {
    if (argc != 4) {
        return 2;
    }
    int pressed = 0;
    if (showBox(argv[2], argv[3], nullptr, &pressed) != 0) {
        return 2;
    }
    return pressed == 1 ? 0 : 1;
}

// Used when no process can be started. It blocks inside SDL, and a box that fails to show counts
// as no.
bool SdlWindow::confirmHere(const char* title, const char* message) {
    int pressed = 0;
    if (showBox(title, message, m_window, &pressed) != 0) {
        return false;
    }
    return pressed == 1;
}

// Shows the last uploaded frame again without the game drawing. A GL window has no texture, so
// nothing happens there.
void SdlWindow::redraw() {
    if (m_texture) {
        SDL_RenderClear(m_renderer);
        SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr);
        SDL_RenderPresent(m_renderer);
    }
}

// Asks in a second process and keeps this window alive meanwhile: it collects window events,
// repaints, and gives up when the player closes the window or a quit arrives.
bool SdlWindow::confirm(const char* title, const char* message) {
    // /proc/self/exe is Linux's link to the running executable. The string is a local copy because
    // argv points into it.
    const std::string program = confirmBoxProgram().empty() ? "/proc/self/exe" : confirmBoxProgram();
    char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(kConfirmBoxFlag),
                          const_cast<char*>(title), const_cast<char*>(message), nullptr};
    // A group of its own, so that the box goes with every process it starts (SDL may fork one).
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    // Group 0 means the child's own pid becomes its group id, which kill(-pid) below depends on.
    posix_spawnattr_setpgroup(&attr, 0);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    if (spawned != 0) {
        return confirmHere(title, message);
    }

    std::vector<SDL_Event> kept;
    bool quit = false;
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        // waitpid gives 0 while the box is open; an interrupted call is simply repeated on the
        // next round.
        if (done == pid || (done < 0 && errno != EINTR)) {
            break;
        }
        SDL_PumpEvents(); // also turns a pending SIGTERM into SDL_QUIT
        const bool close = closeAsked(id(), kept, [this] { redraw(); });
        // SDL_QUIT is only peeked at, so it stays queued for pumpEvents.
        if (close || SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0) {
            quit = true;
            ::kill(-pid, SIGKILL);
            // Collects the killed process, which would otherwise stay behind as a zombie.
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        // Keys, mouse, fingers: what the player sends the game while it asks is not for the game.
        SDL_FlushEvents(SDL_KEYDOWN, SDL_MULTIGESTURE);
        SDL_Delay(10);
    }
    // Once more for input that came after the last round's flush, such as a key pressed just as
    // the box closed.
    SDL_FlushEvents(SDL_KEYDOWN, SDL_MULTIGESTURE);
    // Only now, after the loop: pushed back earlier, they would be taken again by the next
    // closeAsked().
    for (SDL_Event& e : kept) {
        SDL_PushEvent(&e);
    }
    if (quit) {
        return false;
    }
    // A box that was killed or crashed has no exit code and counts as no.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace eng
