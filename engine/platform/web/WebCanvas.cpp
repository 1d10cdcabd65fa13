// The browser backend's canvas: the frame the launch classifies (CSS size x pixel ratio), the
// drawing buffer within its budget, the safe area, and CSS pixels to frame pixels.
#include "platform/web/WebPlatform.hpp"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

// clang-format off
EM_JS(void, web_frame_sized, (int width, int height, int bufferWidth, int bufferHeight), {
    trelvaskPlatform.frameSized(width, height, bufferWidth, bufferHeight);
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
    const Size buffer = drawingBuffer(frame, ratio);
    if (frame == m_frame && buffer == m_buffer) {
        return;
    }
    emscripten_set_canvas_element_size(kCanvas, static_cast<int>(buffer.width),
                                       static_cast<int>(buffer.height));
    m_frame = frame;
    m_buffer = buffer;
    m_resized = true;
    web_frame_sized(w, h, static_cast<int>(buffer.width), static_cast<int>(buffer.height));
}

} // namespace eng
