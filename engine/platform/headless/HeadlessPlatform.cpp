// Headless frames on the virtual clock; screenshots through the software renderer.
#include "platform/headless/HeadlessPlatform.hpp"

#include "render/PngWriter.hpp"
#include "render/SoftwareRenderer.hpp"
#include "scene/Director.hpp"

namespace eng {

// Runs the game without a window. Posted input waits in a queue until pumpEvents() hands it to the
// sink, and each step that returns true advances the frame count behind now(). Screenshots draw
// through ownRenderer(), as per-frame drawing does unless it was given a renderer.
HeadlessPlatform::HeadlessPlatform(Size framePixels) : m_frame(framePixels) {
    m_posted.reserve(16);
    m_pumping.reserve(16);
}

HeadlessPlatform::~HeadlessPlatform() = default;

bool HeadlessPlatform::canOpenWindow(std::string* why) const {
    if (why) {
        *why = "headless: no window";
    }
    return false;
}

void HeadlessPlatform::postTouch(TouchPhase phase, int id, Vec2 pixel) {
    m_posted.push_back(InputEvent::ofTouch(phase, id, pixel));
}

void HeadlessPlatform::postKey(KeyCode key, bool pressed) {
    m_posted.push_back(InputEvent::ofKey(key, pressed));
}

void HeadlessPlatform::resize(Size framePixels, Insets safeArea) {
    m_frame = framePixels;
    m_safe = safeArea;
    // Several resizes before a pump give one report, with the last size.
    m_resized = true;
}

void HeadlessPlatform::pumpEvents(PlatformEvents& sink) {
    if (m_resized) {
        // Cleared before the call, so a resize made inside resized() is reported at the next pump.
        m_resized = false;
        sink.resized();
    }
    if (m_posted.empty()) {
        return;
    }
    m_pumping.swap(m_posted); // what the sink posts meanwhile waits for the next pump
    for (const InputEvent& e : m_pumping) {
        sink.deliver(e);
    }
    // Emptied but with its capacity kept, so the next swap gives m_posted an empty buffer.
    m_pumping.clear();
}

void HeadlessPlatform::run(FrameStep& frame) {
    while (frame.step()) {
        ++m_frames;
    }
}

bool HeadlessPlatform::runFrames(FrameStep& frame, int n) {
    for (int i = 0; i < n; ++i) {
        // The step that ends the game is not counted: with n = 5 and a third step returning false,
        // m_frames grows by 2.
        if (!frame.step()) {
            return false;
        }
        ++m_frames;
    }
    return true;
}

Renderer& HeadlessPlatform::ownRenderer() {
    if (m_surface) {
        return m_surface->renderer();
    }
    if (!m_software) {
        m_software = std::make_unique<SoftwareRenderer>();
    }
    return *m_software;
}

Renderer* HeadlessPlatform::renderer() {
    if (!m_drawEachFrame) {
        return nullptr;
    }
    return m_frameRenderer ? m_frameRenderer : &ownRenderer();
}

void HeadlessPlatform::drawEachFrame(bool on, Renderer* r) {
    m_drawEachFrame = on;
    // Turning drawing off also forgets the caller's renderer, which may then be destroyed.
    m_frameRenderer = on ? r : nullptr;
}

bool HeadlessPlatform::screenshot(const std::string& file, std::string* error) {
    const Director::Overlay overlay = [this](Renderer& over) { drawOverlay(over); };
    // A renderer given to drawEachFrame() is passed over here. Without a surface this call also
    // makes m_software, which the code below dereferences.
    Renderer& r = ownRenderer();
    if (!Director::instance().draw(r, overlay)) {
        if (error) {
            *error = "there is no frame to draw";
        }
        return false;
    }
    if (m_surface) {
        int width = 0;
        int height = 0;
        if (!m_surface->read(m_readBack, width, height, error)) {
            return false;
        }
        return writePng(file, width, height, m_readBack.data(), error);
    }
    if (m_software->width() <= 0 || m_software->height() <= 0) {
        if (error) {
            *error = "there is no frame to draw";
        }
        return false;
    }
    return writePng(file, m_software->width(), m_software->height(), m_software->pixels().data(), error);
}

void HeadlessPlatform::setScreenshotSurface(std::unique_ptr<ScreenshotSurface> surface) {
    // The previous surface is destroyed here, so a renderer reference obtained through it must not
    // be kept.
    m_surface = std::move(surface);
}

} // namespace eng
