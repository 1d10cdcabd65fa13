// The software renderer: span-by-span rasterizing of transformed pictures into a memory frame.
#include "render/SoftwareRenderer.hpp"

#include "scene/Texture.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

constexpr float kPi = 3.14159265358979f;

std::uint8_t toByte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

float cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}

// Frame y grows downwards, so "clockwise" turns from up towards +x.
Vec2 direction(float degrees) {
    const float r = degrees * (kPi / 180.0f);
    return {std::sin(r), -std::cos(r)};
}

// The pixel indices x (centres at x + 0.5) in [first, last] for which lo <= a + b * (x + 0.5) < hi.
void solveSpan(double a, double b, double lo, double hi, int& first, int& last) {
    a += b * 0.5;
    if (b == 0.0) {
        if (a < lo || a >= hi) {
            first = 1;
            last = 0;
        }
        return;
    }
    double from;
    double to;
    if (b > 0) {
        from = std::ceil((lo - a) / b);
        to = std::ceil((hi - a) / b) - 1;
    } else {
        from = std::floor((hi - a) / b) + 1;
        to = std::floor((lo - a) / b);
    }
    first = std::max(first, static_cast<int>(std::max(from, -1e9)));
    last = std::min(last, static_cast<int>(std::min(to, 1e9)));
}

void blendPixel(std::uint8_t* d, unsigned r, unsigned g, unsigned b, unsigned a, BlendMode mode) {
    if (mode == BlendMode::Additive) {
        d[0] = static_cast<std::uint8_t>(std::min(255u, d[0] + r));
        d[1] = static_cast<std::uint8_t>(std::min(255u, d[1] + g));
        d[2] = static_cast<std::uint8_t>(std::min(255u, d[2] + b));
        return;
    }
    const unsigned inv = 255 - a;
    d[0] = static_cast<std::uint8_t>(std::min(255u, r + (d[0] * inv + 127) / 255));
    d[1] = static_cast<std::uint8_t>(std::min(255u, g + (d[1] * inv + 127) / 255));
    d[2] = static_cast<std::uint8_t>(std::min(255u, b + (d[2] * inv + 127) / 255));
    d[3] = static_cast<std::uint8_t>(std::min(255u, a + (d[3] * inv + 127) / 255));
}

} // namespace

void SoftwareRenderer::beginFrame(Size framePixels) {
    const int w = std::max(0, static_cast<int>(std::lround(framePixels.width)));
    const int h = std::max(0, static_cast<int>(std::lround(framePixels.height)));
    if (w != m_width || h != m_height) {
        m_width = w;
        m_height = h;
        m_pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);
    }
    const std::uint8_t c[4] = {toByte(m_clear.r), toByte(m_clear.g), toByte(m_clear.b), 255};
    for (std::size_t i = 0; i < m_pixels.size(); i += 4) {
        m_pixels[i] = c[0];
        m_pixels[i + 1] = c[1];
        m_pixels[i + 2] = c[2];
        m_pixels[i + 3] = c[3];
    }
    m_maskOn = false;
}

SoftwareRenderer::Pixel SoftwareRenderer::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return {};
    }
    const std::uint8_t* p = &m_pixels[(static_cast<std::size_t>(y) * m_width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void SoftwareRenderer::beginSectorMask(Vec2 centre, float fromDegrees, float sweepDegrees) {
    m_maskOn = true;
    m_maskCentre = centre;
    m_maskAll = sweepDegrees >= 360.0f;
    m_maskNone = !(sweepDegrees > 0.0f);
    m_maskWide = sweepDegrees > 180.0f;
    m_maskFrom = direction(fromDegrees);
    m_maskTo = direction(fromDegrees + sweepDegrees);
}

void SoftwareRenderer::endMask() {
    m_maskOn = false;
}

bool SoftwareRenderer::masked(float px, float py) const {
    if (!m_maskOn || m_maskAll) {
        return false;
    }
    if (m_maskNone) {
        return true;
    }
    const Vec2 d{px - m_maskCentre.x, py - m_maskCentre.y};
    if (m_maskWide) {
        // Outside only within the narrow rest of the turn, from the end back to the start.
        return cross(m_maskTo, d) > 0 && cross(d, m_maskFrom) > 0;
    }
    return !(cross(m_maskFrom, d) >= 0 && cross(d, m_maskTo) >= 0);
}

void SoftwareRenderer::fillRect(const Rect& r, Color4 color) {
    const float alpha = std::clamp(color.a, 0.0f, 1.0f);
    if (alpha <= 0 || m_width == 0 || m_height == 0) {
        return;
    }
    // Pixels whose centres lie inside the rectangle.
    const int x0 = std::max(0, static_cast<int>(std::ceil(r.minX() - 0.5f)));
    const int x1 = std::min(m_width - 1, static_cast<int>(std::ceil(r.maxX() - 0.5f)) - 1);
    const int y0 = std::max(0, static_cast<int>(std::ceil(r.minY() - 0.5f)));
    const int y1 = std::min(m_height - 1, static_cast<int>(std::ceil(r.maxY() - 0.5f)) - 1);
    const unsigned a = toByte(alpha);
    const unsigned cr = toByte(color.r * alpha);
    const unsigned cg = toByte(color.g * alpha);
    const unsigned cb = toByte(color.b * alpha);
    for (int y = y0; y <= y1; ++y) {
        std::uint8_t* row = &m_pixels[static_cast<std::size_t>(y) * m_width * 4];
        for (int x = x0; x <= x1; ++x) {
            if (m_maskOn && masked(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f)) {
                continue;
            }
            blendPixel(row + x * 4, cr, cg, cb, a, BlendMode::Normal);
        }
    }
}

void SoftwareRenderer::drawTexture(const Texture& tex, const AffineTransform& toFrame, Color4 tint,
                                   BlendMode blend) {
    const int tw = tex.width();
    const int th = tex.height();
    const float alpha = std::clamp(tint.a, 0.0f, 1.0f);
    if (tw <= 0 || th <= 0 || alpha <= 0 || m_width == 0 || m_height == 0) {
        return;
    }
    const double det =
        static_cast<double>(toFrame.a) * toFrame.d - static_cast<double>(toFrame.b) * toFrame.c;
    if (!std::isfinite(det) || std::fabs(det) < 1e-12) {
        return;
    }
    // Frame pixel -> texture content (u right, v up), in doubles so long spans do not drift.
    const double ia = toFrame.d / det;
    const double ib = -toFrame.b / det;
    const double ic = -toFrame.c / det;
    const double id = toFrame.a / det;
    const double itx =
        (static_cast<double>(toFrame.c) * toFrame.ty - static_cast<double>(toFrame.d) * toFrame.tx) / det;
    const double ity =
        (static_cast<double>(toFrame.b) * toFrame.tx - static_cast<double>(toFrame.a) * toFrame.ty) / det;

    const float fw = static_cast<float>(tw);
    const float fh = static_cast<float>(th);
    const Vec2 corners[4] = {toFrame.apply({0, 0}), toFrame.apply({fw, 0}), toFrame.apply({0, fh}),
                             toFrame.apply({fw, fh})};
    float minY = corners[0].y;
    float maxY = corners[0].y;
    float minX = corners[0].x;
    float maxX = corners[0].x;
    for (const Vec2& c : corners) {
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
    }
    if (!std::isfinite(minX + maxX + minY + maxY)) {
        return;
    }
    const int y0 = std::max(0, static_cast<int>(std::floor(minY)));
    const int y1 = std::min(m_height - 1, static_cast<int>(std::ceil(maxY)));
    const int bx0 = std::max(0, static_cast<int>(std::floor(minX)));
    const int bx1 = std::min(m_width - 1, static_cast<int>(std::ceil(maxX)));
    if (y0 > y1 || bx0 > bx1) {
        return;
    }

    // Tint in 0..256 fixed point, alpha folded in because the pictures are premultiplied.
    const auto fixed = [](float v) {
        return static_cast<unsigned>(std::lround(std::clamp(v, 0.0f, 1.0f) * 256));
    };
    const unsigned mr = fixed(tint.r * alpha);
    const unsigned mg = fixed(tint.g * alpha);
    const unsigned mb = fixed(tint.b * alpha);
    const unsigned ma = fixed(alpha);

    const std::uint8_t* src = tex.pixels().data();
    const int stride = tw * 4;
    for (int y = y0; y <= y1; ++y) {
        const double py = static_cast<double>(y) + 0.5;
        // u = ia * px + ic * py + itx along the row, likewise v.
        const double u0 = ic * py + itx;
        const double v0 = id * py + ity;
        int first = bx0;
        int last = bx1;
        solveSpan(u0, ia, 0.0, tw, first, last);
        solveSpan(v0, ib, 0.0, th, first, last);
        if (first > last) {
            continue;
        }
        std::uint8_t* row = &m_pixels[static_cast<std::size_t>(y) * m_width * 4];
        for (int x = first; x <= last; ++x) {
            const double px = static_cast<double>(x) + 0.5;
            if (m_maskOn && masked(static_cast<float>(px), static_cast<float>(py))) {
                continue;
            }
            // Texel centres sit at half units; rows are stored from the top of the picture.
            const float su = static_cast<float>(u0 + ia * px) - 0.5f;
            const float sv = (fh - static_cast<float>(v0 + ib * px)) - 0.5f;
            const float fu = std::floor(su);
            const float fv = std::floor(sv);
            const unsigned wx = static_cast<unsigned>((su - fu) * 256.0f);
            const unsigned wy = static_cast<unsigned>((sv - fv) * 256.0f);
            const int xa = std::clamp(static_cast<int>(fu), 0, tw - 1);
            const int xb = std::clamp(static_cast<int>(fu) + 1, 0, tw - 1);
            const int ya = std::clamp(static_cast<int>(fv), 0, th - 1);
            const int yb = std::clamp(static_cast<int>(fv) + 1, 0, th - 1);
            const std::uint8_t* p00 = src + ya * stride + xa * 4;
            const std::uint8_t* p10 = src + ya * stride + xb * 4;
            const std::uint8_t* p01 = src + yb * stride + xa * 4;
            const std::uint8_t* p11 = src + yb * stride + xb * 4;
            unsigned c[4];
            for (int k = 0; k < 4; ++k) {
                const unsigned top = p00[k] * (256 - wx) + p10[k] * wx;
                const unsigned bottom = p01[k] * (256 - wx) + p11[k] * wx;
                c[k] = (top * (256 - wy) + bottom * wy) >> 16;
            }
            if (c[3] == 0 && blend == BlendMode::Normal) {
                continue;
            }
            blendPixel(row + x * 4, (c[0] * mr) >> 8, (c[1] * mg) >> 8, (c[2] * mb) >> 8, (c[3] * ma) >> 8,
                       blend);
        }
    }
}

} // namespace eng
