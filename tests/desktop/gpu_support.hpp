// The GPU renderer in an off-screen EGL context, and how far two frames of the same scene differ.
#pragma once

#if TRELVASK_HAVE_EGL
#include "platform/egl/EglContext.hpp"
#include "render/gles2/Gles2Renderer.hpp"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace desktop_test {

#if TRELVASK_HAVE_EGL
/// A context, a GPU renderer drawing into an off-screen target, and its last frame read back.
class Gpu {
public:
    /// False with the reason in why() when EGL cannot give a context here.
    bool start() {
        m_context = eng::EglContext::create(&m_why);
        if (!m_context) {
            return false;
        }
        m_renderer = eng::Gles2Renderer::create(&m_why);
        if (!m_renderer) {
            return false;
        }
        m_target = std::make_unique<eng::Gles2Target>();
        m_renderer->setTarget(m_target.get());
        return true;
    }
    ~Gpu() {
        m_target.reset();
        m_renderer.reset();
    }
    [[nodiscard]] const std::string& why() const { return m_why; }
    [[nodiscard]] eng::Gles2Renderer& renderer() { return *m_renderer; }
    [[nodiscard]] eng::Gles2Target& target() { return *m_target; }
    /// The frame just ended, rows from the top.
    const std::vector<std::uint8_t>& read() {
        m_target->read(m_pixels);
        return m_pixels;
    }

private:
    std::unique_ptr<eng::EglContext> m_context;
    std::unique_ptr<eng::Gles2Renderer> m_renderer;
    std::unique_ptr<eng::Gles2Target> m_target;
    std::vector<std::uint8_t> m_pixels;
    std::string m_why;
};

#define TRELVASK_START_GPU(gpu)                                                                              \
    if (!(gpu).start()) {                                                                                    \
        GTEST_SKIP() << "no OpenGL ES context here: " << (gpu).why();                                        \
    }
#else
/// A build without OpenGL ES and EGL: nothing to start.
class Gpu {
public:
    ~Gpu() {} // NOLINT: not trivial, so an unused one is no warning
};
#define TRELVASK_START_GPU(gpu) GTEST_SKIP() << "this build has no OpenGL ES renderer"
#endif

/// How two RGBA frames of one size differ in colour (alpha is not compared: both are opaque).
struct Agreement {
    double psnr = 0;       // dB over R, G and B; 99 when identical
    double worstBlock = 0; // largest mean absolute difference of one channel over a 16 x 16 block
    int worstPixel = 0;    // largest difference of one channel at one pixel
    int pixelsOver8 = 0;   // pixels where some channel differs by more than 8
    int blockX = 0;        // where the worst block is (its top-left pixel)
    int blockY = 0;
};

inline Agreement agree(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int w, int h) {
    Agreement r;
    if (a.size() != b.size() || a.size() != static_cast<std::size_t>(w) * h * 4 || w <= 0 || h <= 0) {
        r.psnr = -1;
        r.worstBlock = 255;
        r.worstPixel = 255;
        return r;
    }
    double squares = 0;
    const int bw = (w + 15) / 16;
    const int bh = (h + 15) / 16;
    std::vector<double> blocks(static_cast<std::size_t>(bw) * bh * 3, 0.0);
    std::vector<int> counts(static_cast<std::size_t>(bw) * bh, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 4;
            const std::size_t bi = static_cast<std::size_t>(y / 16) * bw + x / 16;
            int worst = 0;
            for (int c = 0; c < 3; ++c) {
                const int d = std::abs(a[i + c] - b[i + c]);
                squares += static_cast<double>(d) * d;
                blocks[bi * 3 + c] += d;
                worst = std::max(worst, d);
            }
            ++counts[bi];
            r.worstPixel = std::max(r.worstPixel, worst);
            r.pixelsOver8 += worst > 8 ? 1 : 0;
        }
    }
    for (std::size_t bi = 0; bi < counts.size(); ++bi) {
        for (int c = 0; c < 3; ++c) {
            const double mean = blocks[bi * 3 + c] / counts[bi];
            if (mean > r.worstBlock) {
                r.worstBlock = mean;
                r.blockX = static_cast<int>(bi % bw) * 16;
                r.blockY = static_cast<int>(bi / bw) * 16;
            }
        }
    }
    const double mse = squares / (static_cast<double>(w) * h * 3);
    r.psnr = mse > 0 ? 10.0 * std::log10(255.0 * 255.0 / mse) : 99.0;
    return r;
}

inline std::ostream& operator<<(std::ostream& os, const Agreement& a) {
    return os << "PSNR " << a.psnr << " dB, worst 16x16 block " << a.worstBlock << " at " << a.blockX << ","
              << a.blockY << ", worst pixel " << a.worstPixel << ", " << a.pixelsOver8 << " pixels over 8";
}

/// The tolerance between the two renderers on whole game frames (docs/render.md says how it was
/// chosen): the picture as a whole, and no region where the difference would be seen.
constexpr double kMinPsnr = 40.0;
constexpr double kMaxBlockMean = 4.0;

inline ::testing::AssertionResult withinTolerance(const Agreement& a) {
    if (a.psnr >= kMinPsnr && a.worstBlock <= kMaxBlockMean) {
        return ::testing::AssertionSuccess() << a;
    }
    return ::testing::AssertionFailure() << a;
}

} // namespace desktop_test
