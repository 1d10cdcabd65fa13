// SDL events into the frame loop, one frame per 1/60 s, the frame drawn in memory and shown.
#include "platform/sdl/SdlPlatform.hpp"

#include "core/Clock.hpp"
#include "platform/sdl/SdlAudioBackend.hpp"
#include "platform/sdl/SdlInput.hpp"
#include "platform/sdl/SdlWindow.hpp"
#include "render/SoftwareRenderer.hpp"

#include <SDL.h>

namespace eng {

namespace {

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

std::unique_ptr<SdlPlatform> SdlPlatform::create(const std::string& title, Size frame, std::string* error) {
    std::unique_ptr<SdlWindow> window(
        SdlWindow::create(title, static_cast<int>(frame.width), static_cast<int>(frame.height), error));
    if (!window) {
        return nullptr;
    }
    std::unique_ptr<SdlPlatform> p(new SdlPlatform());
    p->m_window = std::move(window);
    p->m_input = std::make_unique<SdlInput>();
    p->m_audio.reset(SdlAudioBackend::create());
    p->m_frame = std::make_unique<SoftwareRenderer>();
    return p;
}

SdlPlatform::~SdlPlatform() {
    m_audio.reset();
    m_window.reset();
    SDL_Quit();
}

bool SdlPlatform::canOpenWindow(std::string* why) const {
    if (why) {
        why->clear();
    }
    return true; // it has one
}

void SdlPlatform::pumpEvents(PlatformEvents& sink) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (m_input->handle(e, m_window->size(), sink)) {
        case WindowSignal::Quit:
            sink.quitRequested();
            return;
        case WindowSignal::Background:
            if (!m_background) {
                m_background = true;
                m_input->cancelAll(sink);
                sink.background();
            }
            break;
        case WindowSignal::Foreground:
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
        if (frame.idle()) {
            // In the background: nothing runs, so wait for the window instead of spinning.
            SDL_WaitEventTimeout(nullptr, 100);
            due = seconds();
            continue;
        }
        const double now = seconds();
        due = nextFrameDue(due, now);
        if (due > now) {
            SDL_Delay(static_cast<Uint32>((due - now) * 1000.0));
        }
    }
}

Size SdlPlatform::frameSize() const {
    return m_window->size();
}

Renderer* SdlPlatform::renderer() {
    return m_frame.get();
}

void SdlPlatform::present() {
    m_window->present(m_frame->pixels().data(), m_frame->width(), m_frame->height());
}

void SdlPlatform::setTitle(const std::string& title) {
    m_window->setTitle(title);
}

AudioBackend* SdlPlatform::audio() {
    return m_audio.get();
}

bool SdlPlatform::confirm(const char* title, const char* question) {
    return m_window->confirm(title, question);
}

} // namespace eng
