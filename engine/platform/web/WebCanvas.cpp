// The browser backend's canvas: the frame the launch classifies (CSS size x pixel ratio), the
// drawing buffer within its budget (stepped by the frame rate), the safe area, and CSS pixels to
// frame pixels.
#include "platform/web/WebPlatform.hpp"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

// clang-format off
EM_JS(void, web_frame_sized, (int width, int height, int bufferWidth, int bufferHeight, int budgetWidth,
                              int budgetHeight), {
    trelvaskPlatform.frameSized(width, height, bufferWidth, bufferHeight, budgetWidth, budgetHeight);
});

// The time a drawn frame counts at for the buffer's steps: a test may stand in for the clock.
EM_JS(double, web_draw_clock, (double seconds), {
    return trelvaskPlatform.drawClock(seconds);
});

EM_JS(void, web_safe_area, (double* out), {
    var v = trelvaskPlatform.safeArea();
    for (var i = 0; i < 4; i++) HEAPF64[(out >> 3) + i] = v[i];
});
// clang-format on

extern "C" {

EMSCRIPTEN_KEEPALIVE void trelvask_web_resized(eng::WebPlatform* platform) {
    platform->onResize();
}

} // extern "C"

namespace eng {

Vec2 WebPlatform::cssToFrame(long clientX, long clientY) const {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    const double sx = cssW > 0 ? m_frame.width / cssW : 1.0;
    const double sy = cssH > 0 ? m_frame.height / cssH : 1.0;
    return {static_cast<float>(static_cast<double>(clientX) * sx),
            static_cast<float>(static_cast<double>(clientY) * sy)};
}

Size WebPlatform::drawingBuffer(Size frame, double ratio) {
    const double w = frame.width;
    const double h = frame.height;
    double scale = ratio > kMaxBufferRatio ? kMaxBufferRatio / ratio : 1.0;
    if (w * h * scale * scale > kMaxBufferPixels) {
        scale = std::sqrt(kMaxBufferPixels / (w * h));
    }
    // A hair over, so that 2532 x 2 / 3 is 1688 and not 1687.
    const double bw = std::max(1.0, std::floor(w * scale + 1e-6));
    const double bh = std::max(1.0, std::floor(h * scale + 1e-6));
    return {static_cast<float>(bw), static_cast<float>(bh)};
}

void WebPlatform::onResize() {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    const double ratio = emscripten_get_device_pixel_ratio();
    const int w = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
    const int h = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
    if (!m_options.scripted) {
        updatePortrait();
    }
    double css[4] = {0, 0, 0, 0};
    web_safe_area(css);
    const auto px = [ratio](double v) { return static_cast<float>(std::max(0.0, v) * ratio); };
    const Insets safe{px(css[0]), px(css[1]), px(css[2]), px(css[3])};
    if (!(safe == m_safe)) {
        m_safe = safe;
        m_resized = true;
    }
    const Size frame{static_cast<float>(w), static_cast<float>(h)};
    const Size budget = drawingBuffer(frame, ratio);
    if (frame == m_frame && budget == m_budget) {
        return;
    }
    m_frame = frame;
    m_budget = budget;
    m_resized = true;
    // Never below one device pixel per CSS pixel; a scripted run keeps the budget.
    const Size cssPixels{static_cast<float>(std::max(1L, std::lround(cssW))),
                         static_cast<float>(std::max(1L, std::lround(cssH)))};
    m_governor.setRange(budget, m_options.scripted ? budget : cssPixels);
    applyBuffer();
}

void WebPlatform::bufferFrameDrawn(double nowSeconds) {
    if (m_governor.frameDrawn(web_draw_clock(nowSeconds))) {
        applyBuffer();
    }
}

void WebPlatform::applyBuffer() {
    m_buffer = m_governor.buffer();
    emscripten_set_canvas_element_size(kCanvas, static_cast<int>(m_buffer.width),
                                       static_cast<int>(m_buffer.height));
    web_frame_sized(static_cast<int>(m_frame.width), static_cast<int>(m_frame.height),
                    static_cast<int>(m_buffer.width), static_cast<int>(m_buffer.height),
                    static_cast<int>(m_budget.width), static_cast<int>(m_budget.height));
}

} // namespace eng
