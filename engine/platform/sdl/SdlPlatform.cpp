// SDL events into the frame loop, one frame per 1/60 s, the frame drawn in memory and shown.
#include "platform/sdl/SdlPlatform.hpp"

#include "core/Clock.hpp"
#include "core/Log.hpp"
#include "platform/RendererChoice.hpp"
#include "platform/sdl/SdlAudioBackend.hpp"
#include "platform/sdl/detail/SdlInput.hpp"
#include "platform/sdl/detail/SdlWindow.hpp"
#include "render/SoftwareRenderer.hpp"

#if TRELVASK_HAVE_GLES2
#include "render/gles2/Gles2Renderer.hpp"
#endif

#include <SDL.h>

namespace eng {

const char* const SdlPlatform::kConfirmBoxFlag = SdlWindow::kConfirmBoxFlag;

int SdlPlatform::runConfirmBox(int argc, char** argv) {
    return SdlWindow::runConfirmBox(argc, argv);
}

namespace {

// Seconds from an arbitrary start, so only differences mean something. now() and run() share this
// clock.
double seconds() {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

} // namespace

double SdlPlatform::nextFrameDue(double due, double now) {
    const double next = due + kFrameTime;
    if (now - next > kStallSeconds) {
        return now;
    }
    return next;
}

SdlPlatform::SdlPlatform() = default;

// The software renderer is made first, because the log line asks for its thread count and
// renderer() falls back on it. On failure the half-built platform is destroyed, and its destructor
// shuts SDL down.
std::unique_ptr<SdlPlatform> SdlPlatform::create(const Options& o, std::string* error) {
    const int width = static_cast<int>(o.frame.width);
    const int height = static_cast<int>(o.frame.height);
    std::unique_ptr<SdlPlatform> p(new SdlPlatform());
    p->m_frame = std::make_unique<SoftwareRenderer>();
    // The GPU unless told otherwise; without a context the software renderer draws instead.
    SdlPlatform& self = *p;
    std::string gpuName;
    // The window comes first: Gles2Renderer needs the context made with it. On return either both
    // exist or neither does.
    const MakeGpuRenderer makeGpu = [&](std::string* why) -> std::unique_ptr<Renderer> {
#if TRELVASK_HAVE_GLES2
        self.m_window.reset(SdlWindow::createGles(o.title, width, height, why));
        if (!self.m_window) {
            return nullptr;
        }
        std::unique_ptr<Gles2Renderer> gpu = Gles2Renderer::create(why);
        if (!gpu) {
            // A window opened for OpenGL ES has no SDL renderer and could not show the software
            // frame, so it goes and plainWindow opens another.
            self.m_window.reset();
            return nullptr;
        }
        gpu->warmUp(); // shaders compiled now, not in the first frame
        gpuName = gpu->description();
        return gpu;
#else
        *why = "this build has no OpenGL ES renderer";
        return nullptr;
#endif
    };
    // Reads gpuName and the window by reference, so it gives the right text only after the
    // renderer has been chosen.
    const RendererLine line = [&](const RendererChoice& c) {
        if (c.gpu) {
            return "Renderer: OpenGL ES 2.0 (" + gpuName + "), vsync " +
                   (self.m_window->vsync() ? "on" : "off");
        }
        const std::string software =
            "Renderer: software (" + std::to_string(self.m_frame->threads()) + " threads)";
        return c.asked ? software + "; no OpenGL ES: " + c.why : software;
    };
    const MakeSoftwareSurface plainWindow = [&] {
        self.m_window.reset(SdlWindow::create(o.title, width, height, error));
        return self.m_window != nullptr;
    };
    RendererChoice choice = chooseRenderer(o.gpu, makeGpu, plainWindow, line);
    if (!choice.ok) {
        return nullptr;
    }
    p->m_gpu = std::move(choice.gpu);
    p->m_input = std::make_unique<SdlInput>();
    p->m_audio.reset(SdlAudioBackend::create());
    return p;
}

// The audio, the GPU renderer and the window each use SDL while closing, so SDL_Quit comes last.
SdlPlatform::~SdlPlatform() {
    m_audio.reset();
    m_gpu.reset(); // before its context goes with the window
    m_window.reset();
    SDL_Quit();
}

bool SdlPlatform::canOpenWindow(std::string* why) const {
    if (why) {
        why->clear();
    }
    return true; // it has one
}

// Empties SDL's queue once per call. A quit returns at once and leaves the remaining events
// queued. The window size is asked for at each event, so fingers after a resize are scaled by the
// new size.
void SdlPlatform::pumpEvents(PlatformEvents& sink) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (m_input->handle(e, m_window->size(), sink)) {
        case WindowSignal::Quit:
            sink.quitRequested();
            return;
        case WindowSignal::Background:
            // Focus loss followed by minimising reports one background(). Held touches are
            // cancelled before it, so the game does not go to sleep with a finger down.
            if (!m_background) {
                m_background = true;
                m_input->cancelAll(sink);
                sink.background();
            }
            break;
        case WindowSignal::Foreground:
            // The focus a new window gains at the start is no return from the background, so it
            // reports nothing.
            if (m_background) {
                m_background = false;
                sink.foreground();
            }
            break;
        case WindowSignal::Resized:
            sink.resized();
            break;
        case WindowSignal::None:
            break;
        }
    }
}

double SdlPlatform::now() const {
    return seconds();
}

void SdlPlatform::run(FrameStep& frame) {
    double due = seconds();
    while (frame.step()) {
        // The null event pointer leaves the event in the queue for pumpEvents; the 100 ms limit
        // lets step() run even when none comes.
        if (frame.idle()) {
            // In the background: nothing runs, so wait for the window instead of spinning.
            SDL_WaitEventTimeout(nullptr, 100);
            // Time spent idle is not owed to the game, so pacing starts afresh.
            due = seconds();
            continue;
        }
        const double now = seconds();
        // With due 10.000 and now 10.060, short of a stall, the next due is 10.0167. Two updates
        // move it to 10.050, less than a step behind, and the next step follows without a sleep.
        // `now` stays fixed meanwhile, so slow updates cannot keep the loop going.
        due = nextFrameDue(due, now);
        // Whole steps behind (a slow draw): the game's clock catches up without drawing each one.
        while (now - due >= kFrameTime) {
            if (!frame.update()) {
                return;
            }
            due += kFrameTime;
        }
        // Cut to whole milliseconds: 6.7 ms ahead sleeps for 6.
        if (due > now) {
            SDL_Delay(static_cast<Uint32>((due - now) * 1000.0));
        }
    }
}

// In window units, the same space SdlInput reports touches in.
Size SdlPlatform::frameSize() const {
    return m_window->size();
}

Renderer* SdlPlatform::renderer() {
#if TRELVASK_HAVE_GLES2
    if (m_gpu) {
        // Asked for on each call, so the GPU surface follows a resized window.
        const Size pixels = m_window->drawableSize();
        static_cast<Gles2Renderer*>(m_gpu.get())
            ->setSurfacePixels(static_cast<int>(pixels.width), static_cast<int>(pixels.height));
        return m_gpu.get();
    }
#endif
    return m_frame.get();
}

void SdlPlatform::present() {
    if (m_gpu) {
        m_window->swap();
        return;
    }
    m_window->present(m_frame->pixels().data(), m_frame->width(), m_frame->height());
}

void SdlPlatform::setTitle(const std::string& title) {
    m_window->setTitle(title);
}

AudioBackend* SdlPlatform::audio() {
    return m_audio.get();
}

// Blocks until answered. No step runs meanwhile, and a long wait counts as a stall in
// nextFrameDue.
bool SdlPlatform::confirm(const char* title, const char* question) {
    return m_window->confirm(title, question);
}

} // namespace eng
