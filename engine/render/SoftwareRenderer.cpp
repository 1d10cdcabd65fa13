// The software renderer: recorded draws rasterized span by span, in bands across worker threads.
#include "render/SoftwareRenderer.hpp"

#include "core/detail/Cpu.hpp"
#include "render/Texture.hpp"
#include "render/detail/Paint.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

using paint::direction;
using paint::toByte;

// With y growing downwards the result is positive when b lies clockwise of a by less than half a
// turn: up (0,-1) and right (1,0) give 1. Mask::hides depends on this sign.
float cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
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
    // Clamped both ways: a nearly flat edge gives quotients far beyond an int's range either way.
    first = std::max(first, static_cast<int>(std::clamp(from, -1e9, 1e9)));
    last = std::min(last, static_cast<int>(std::clamp(to, -1e9, 1e9)));
}

// Two 8-bit channels per 32-bit word (R and B, or G and A), 8 bits of headroom each.
constexpr std::uint32_t kLanes = 0x00FF00FFu;

std::uint32_t lerpLanes(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
    // The weights add up to 256, so a lane peaks at 255 * 256 = 65280 and cannot carry into its
    // neighbour. Mixing 100 and 200 with w = 64 gives (19200 + 12800) / 256 = 125.
    return (((a & kLanes) * (256 - w) + (b & kLanes) * w) >> 8) & kLanes;
}

// Bilinear mix of two texels by w in 0..256.
std::uint32_t lerpPixel(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
    // Green and alpha are shifted down into the lane positions, mixed there and shifted back, so
    // four channels cost two multiply pairs.
    return lerpLanes(a, b, w) | (lerpLanes(a >> 8, b >> 8, w) << 8);
}

// Lanes times f / 255 (f in 0..255), rounded.
std::uint32_t scaleLanes(std::uint32_t lanes, std::uint32_t f) {
    // Adding 128 and then the lane's own high byte replaces a division by 255. For 200 * 128:
    // 25600 + 128 = 25728, plus 100 is 25828, and the shift leaves 100. The inner mask keeps the
    // upper lane's bits out of the lower one.
    std::uint32_t t = lanes * f + 0x00800080u;
    return ((t + ((t >> 8) & kLanes)) >> 8) & kLanes;
}

// Lane-wise sum clamped at 255.
std::uint32_t addLanes(std::uint32_t a, std::uint32_t b) {
    std::uint32_t sum = a + b;
    // Two bytes sum to at most 510, so an overflow shows as bit 8 of the lane. Multiplying that
    // bit by 0xFF fills the lane with ones: 200 + 100 = 300 becomes 255.
    const std::uint32_t over = (sum >> 8) & 0x00010001u;
    return (sum | (over * 0xFFu)) & kLanes;
}

// Premultiplied src over dst, or src added onto dst.
std::uint32_t blendOver(std::uint32_t src, std::uint32_t dst, BlendMode mode) {
    if (mode == BlendMode::Additive) {
        const std::uint32_t rb = addLanes(src & kLanes, dst & kLanes);
        // Green is added without alpha beside it, because additive drawing keeps the destination's
        // alpha and so leaves the frame opaque.
        const std::uint32_t g = addLanes((src >> 8) & 0xFFu, (dst >> 8) & 0xFFu);
        return rb | (g << 8) | (dst & 0xFF000000u);
    }
    // The source is already multiplied by its alpha, so only the destination is scaled. A source
    // of 128 in every channel over 100 gives 128 + 100 * 127 / 255 = 178, and an opaque
    // destination keeps alpha 255.
    const std::uint32_t inv = 255 - (src >> 24);
    const std::uint32_t rb = addLanes(src & kLanes, scaleLanes(dst & kLanes, inv));
    const std::uint32_t ga = addLanes((src >> 8) & kLanes, scaleLanes((dst >> 8) & kLanes, inv));
    return rb | (ga << 8);
}

// Multiplies each channel by its factor in 0..256.
std::uint32_t tintPixel(std::uint32_t c, const unsigned m[4]) {
    // A factor of 256 returns the channel unchanged, which 255 could not do with a plain shift;
    // fractions are cut off, so 255 * 128 gives 127.
    const std::uint32_t r = ((c & 0xFFu) * m[0]) >> 8;
    const std::uint32_t g = (((c >> 8) & 0xFFu) * m[1]) >> 8;
    const std::uint32_t b = (((c >> 16) & 0xFFu) * m[2]) >> 8;
    const std::uint32_t a = ((c >> 24) * m[3]) >> 8;
    return r | (g << 8) | (b << 16) | (a << 24);
}

// Builds the word byte by byte, so the channel order is the same whatever the machine's byte
// order. store() is its exact inverse.
std::uint32_t packed(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void store(std::uint8_t* p, std::uint32_t c) {
    p[0] = static_cast<std::uint8_t>(c);
    p[1] = static_cast<std::uint8_t>(c >> 8);
    p[2] = static_cast<std::uint8_t>(c >> 16);
    p[3] = static_cast<std::uint8_t>(c >> 24);
}

// Frame pixels to texture content (u right, v up) and the rows and columns a picture may cover.
struct Placement {
    double ia = 0, ib = 0, ic = 0, id = 0, itx = 0, ity = 0;
    int y0 = 0, y1 = -1, x0 = 0, x1 = -1; // empty when y0 > y1
};

// The rows and columns bound the part `box` of the picture.
Placement placement(const AffineTransform& toFrame, const TexelBox& box, int width, int height) {
    Placement p;
    const double det =
        static_cast<double>(toFrame.a) * toFrame.d - static_cast<double>(toFrame.b) * toFrame.c;
    if (!std::isfinite(det) || std::fabs(det) < 1e-12) {
        return p;
    }
    // In doubles so long spans do not drift.
    p.ia = toFrame.d / det;
    p.ib = -toFrame.b / det;
    p.ic = -toFrame.c / det;
    p.id = toFrame.a / det;
    p.itx = (static_cast<double>(toFrame.c) * toFrame.ty - static_cast<double>(toFrame.d) * toFrame.tx) / det;
    p.ity = (static_cast<double>(toFrame.b) * toFrame.tx - static_cast<double>(toFrame.a) * toFrame.ty) / det;

    const auto x0 = static_cast<float>(box.x0);
    const auto y0 = static_cast<float>(box.y0);
    const auto x1 = static_cast<float>(box.x1);
    const auto y1 = static_cast<float>(box.y1);
    const Vec2 corners[4] = {toFrame.apply({x0, y0}), toFrame.apply({x1, y0}), toFrame.apply({x0, y1}),
                             toFrame.apply({x1, y1})};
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
        return p;
    }
    p.y0 = std::max(0, static_cast<int>(std::floor(minY)));
    p.y1 = std::min(height - 1, static_cast<int>(std::ceil(maxY)));
    p.x0 = std::max(0, static_cast<int>(std::floor(minX)));
    p.x1 = std::min(width - 1, static_cast<int>(std::ceil(maxX)));
    if (p.x0 > p.x1) {
        p.y1 = p.y0 - 1;
    }
    return p;
}

// The columns [first, last] of row y whose pixel centres lie inside `box`; empty: first > last.
void rowSpan(const Placement& p, const TexelBox& box, int y, int& first, int& last) {
    const double py = static_cast<double>(y) + 0.5;
    first = p.x0;
    last = p.x1;
    solveSpan(p.ic * py + p.itx, p.ia, box.x0, box.x1, first, last);
    solveSpan(p.id * py + p.ity, p.ib, box.y0, box.y1, first, last);
}

TexelBox whole(const Texture& tex) {
    return {0, 0, tex.width(), tex.height()};
}

// The columns and rows of the pixels whose centres lie inside the rectangle.
void fillBounds(const Rect& r, int width, int height, int& x0, int& x1, int& y0, int& y1) {
    x0 = std::max(0, static_cast<int>(std::ceil(r.minX() - 0.5f)));
    x1 = std::min(width - 1, static_cast<int>(std::ceil(r.maxX() - 0.5f)) - 1);
    y0 = std::max(0, static_cast<int>(std::ceil(r.minY() - 0.5f)));
    y1 = std::min(height - 1, static_cast<int>(std::ceil(r.maxY() - 0.5f)) - 1);
}

// Tint in 0..256 fixed point.
unsigned fixed256(float v) {
    return static_cast<unsigned>(std::lround(std::clamp(v, 0.0f, 1.0f) * 256));
}

} // namespace

SoftwareRenderer::SoftwareRenderer(unsigned threads) {
    if (threads == 0) {
        threads = std::clamp(usableCores(), 1u, 8u);
    }
    m_threads = threads;
}

SoftwareRenderer::~SoftwareRenderer() {
    {
        // The flag is set under the lock so that a worker between testing its condition and going
        // to sleep cannot miss the wake-up. Joining then keeps the members alive until the last
        // worker has left.
        std::lock_guard<std::mutex> hold(m_lock);
        m_quit = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_workers) {
        t.join();
    }
}

void SoftwareRenderer::beginFrame(Size framePixels) {
    const int w = std::max(0, static_cast<int>(std::lround(framePixels.width)));
    const int h = std::max(0, static_cast<int>(std::lround(framePixels.height)));
    // The buffer is reallocated only when the size changes. Otherwise it keeps the previous
    // picture until endFrame, where runBand does the clearing.
    if (w != m_width || h != m_height) {
        m_width = w;
        m_height = h;
        m_pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);
    }
    // Clearing the list keeps its capacity for the next frame, and resetting the mask stops one
    // left on from reaching into this frame.
    m_commands.clear();
    m_mask = Mask{};
}

SoftwareRenderer::Pixel SoftwareRenderer::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return {};
    }
    const std::uint8_t* p = &m_pixels[(static_cast<std::size_t>(y) * m_width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void SoftwareRenderer::beginSectorMask(Vec2 centre, float fromDegrees, float sweepDegrees) {
    m_mask.on = true;
    m_mask.centre = centre;
    m_mask.all = sweepDegrees >= 360.0f;
    // Written as a negated comparison so that a NaN sweep counts as empty, along with zero and
    // negative ones.
    m_mask.none = !(sweepDegrees > 0.0f);
    // Two edge tests describe a wedge of at most half a turn, so for a wider slice hides() tests
    // the gap that is left over instead.
    m_mask.wide = sweepDegrees > 180.0f;
    m_mask.from = direction(fromDegrees);
    m_mask.to = direction(fromDegrees + sweepDegrees);
}

void SoftwareRenderer::endMask() {
    m_mask = Mask{};
}

bool SoftwareRenderer::Mask::hides(float px, float py) const {
    if (!on || all) {
        return false;
    }
    if (none) {
        return true;
    }
    const Vec2 d{px - centre.x, py - centre.y};
    if (wide) {
        // Outside only within the narrow rest of the turn, from the end back to the start.
        return cross(to, d) > 0 && cross(d, from) > 0;
    }
    // Points on either edge are drawn. For a quarter starting at 0 degrees, d = (1,-1) gives 1 and
    // 1 and is shown, while d = (1,1) gives -1 against the end edge and is hidden.
    return !(cross(from, d) >= 0 && cross(d, to) >= 0);
}

void SoftwareRenderer::fillRect(const Rect& r, Color4 color) {
    if (!(color.a > 0) || m_width == 0 || m_height == 0) {
        return;
    }
    Command c;
    c.rect = r;
    c.color = color;
    c.mask = m_mask;
    c.overwrites = toByte(color.a) == 255 && (!m_mask.on || m_mask.all);
    m_commands.push_back(c);
}

void SoftwareRenderer::drawTexture(const Texture& tex, const AffineTransform& toFrame, Color4 tint,
                                   BlendMode blend) {
    if (tex.width() <= 0 || tex.height() <= 0 || !(tint.a > 0) || m_width == 0 || m_height == 0) {
        return;
    }
    // A picture not decoded yet is decoded, or waited for, here on the caller's thread: the bands
    // only read pixels.
    const std::vector<std::uint8_t>& texels = tex.pixels();
    if (texels.size() != static_cast<std::size_t>(tex.width()) * static_cast<std::size_t>(tex.height()) * 4 ||
        tex.visible().count == 0) {
        return;
    }
    Command c;
    c.texture = &tex;
    c.texels = texels.data();
    c.toFrame = toFrame;
    c.color = tint;
    c.blend = blend;
    c.mask = m_mask;
    // Bilinear mixes of opaque texels are opaque, and so is a tint of full alpha.
    c.overwrites =
        tex.opaque() && fixed256(tint.a) == 256 && blend == BlendMode::Normal && (!m_mask.on || m_mask.all);
    m_commands.push_back(c);
}

void SoftwareRenderer::endFrame() {
    const int rows = m_height;
    if (rows == 0) {
        return;
    }
    // Small frames are not worth waking anyone.
    if (m_threads <= 1 || static_cast<std::size_t>(m_width) * rows < 65536) {
        runBand(0, rows);
        return;
    }
    if (m_workers.empty()) {
        m_workers.reserve(m_threads - 1);
        for (unsigned i = 1; i < m_threads; ++i) {
            m_workers.emplace_back(&SoftwareRenderer::worker, this);
        }
    }
    // Several bands a thread, handed out one at a time: a thread that drew a quiet band takes the
    // next one instead of waiting on the one that holds the busy part of the frame.
    const int wanted = static_cast<int>(m_threads) * kBandsPerThread;
    m_bandRows = std::max(kMinBandRows, (rows + wanted - 1) / wanted);
    m_bandCount = (rows + m_bandRows - 1) / m_bandRows;
    m_nextBand.store(0, std::memory_order_relaxed);
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_busy = m_threads - 1;
        ++m_generation;
    }
    m_wake.notify_all();
    runBands();
    std::unique_lock<std::mutex> hold(m_lock);
    m_done.wait(hold, [this] { return m_busy == 0; });
}

void SoftwareRenderer::runBands() {
    for (;;) {
        const int band = m_nextBand.fetch_add(1, std::memory_order_relaxed);
        if (band >= m_bandCount) {
            return;
        }
        const int from = band * m_bandRows;
        runBand(from, std::min(m_height, from + m_bandRows));
    }
}

void SoftwareRenderer::worker() {
    std::uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> hold(m_lock);
            m_wake.wait(hold, [&] { return m_quit || m_generation != seen; });
            if (m_quit) {
                return;
            }
            seen = m_generation;
        }
        runBands();
        {
            std::lock_guard<std::mutex> hold(m_lock);
            --m_busy;
        }
        m_done.notify_one();
    }
}

void SoftwareRenderer::runBand(int rowFrom, int rowTo) {
    if (rowFrom >= rowTo) {
        return;
    }
    const std::uint32_t clear = static_cast<std::uint32_t>(toByte(m_clear.r)) |
                                (static_cast<std::uint32_t>(toByte(m_clear.g)) << 8) |
                                (static_cast<std::uint32_t>(toByte(m_clear.b)) << 16) | 0xFF000000u;
    // The band starts at the last draw that overwrites all of it (a background picture): the clear
    // and the draws below it would not show.
    std::size_t first = m_commands.size();
    while (first > 0 && !covers(m_commands[first - 1], rowFrom, rowTo)) {
        --first;
    }
    if (first == 0) {
        std::uint8_t* p = &m_pixels[static_cast<std::size_t>(rowFrom) * m_width * 4];
        const std::size_t n = static_cast<std::size_t>(rowTo - rowFrom) * m_width;
        for (std::size_t i = 0; i < n; ++i) {
            store(p + i * 4, clear);
        }
    } else {
        --first;
    }
    for (std::size_t i = first; i < m_commands.size(); ++i) {
        const Command& c = m_commands[i];
        if (c.texture) {
            textureBand(c, rowFrom, rowTo);
        } else {
            fillBand(c, rowFrom, rowTo);
        }
    }
}

bool SoftwareRenderer::covers(const Command& c, int rowFrom, int rowTo) const {
    if (!c.overwrites) {
        return false;
    }
    if (!c.texture) {
        int x0 = 0;
        int x1 = 0;
        int y0 = 0;
        int y1 = 0;
        fillBounds(c.rect, m_width, m_height, x0, x1, y0, y1);
        return x0 == 0 && x1 == m_width - 1 && y0 <= rowFrom && y1 >= rowTo - 1;
    }
    const TexelBox box = whole(*c.texture);
    const Placement p = placement(c.toFrame, box, m_width, m_height);
    if (p.x0 != 0 || p.x1 != m_width - 1 || p.y0 > rowFrom || p.y1 < rowTo - 1) {
        return false;
    }
    // Exactly the spans textureBand draws, row by row.
    for (int y = rowFrom; y < rowTo; ++y) {
        int first = 0;
        int last = 0;
        rowSpan(p, box, y, first, last);
        if (first != 0 || last != m_width - 1) {
            return false;
        }
    }
    return true;
}

void SoftwareRenderer::fillBand(const Command& cmd, int rowFrom, int rowTo) {
    const Rect& r = cmd.rect;
    const float alpha = std::clamp(cmd.color.a, 0.0f, 1.0f);
    int x0 = 0;
    int x1 = 0;
    int y0 = 0;
    int y1 = 0;
    fillBounds(r, m_width, m_height, x0, x1, y0, y1);
    y0 = std::max(y0, rowFrom);
    y1 = std::min(y1, rowTo - 1);
    const std::uint32_t src = static_cast<std::uint32_t>(toByte(cmd.color.r * alpha)) |
                              (static_cast<std::uint32_t>(toByte(cmd.color.g * alpha)) << 8) |
                              (static_cast<std::uint32_t>(toByte(cmd.color.b * alpha)) << 16) |
                              (static_cast<std::uint32_t>(toByte(alpha)) << 24);
    for (int y = y0; y <= y1; ++y) {
        std::uint8_t* row = &m_pixels[static_cast<std::size_t>(y) * m_width * 4];
        for (int x = x0; x <= x1; ++x) {
            if (cmd.mask.on && cmd.mask.hides(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f)) {
                continue;
            }
            std::uint8_t* d = row + x * 4;
            // Over an opaque colour nothing of what lies below is left.
            store(d, (src >> 24) == 255 ? src : blendOver(src, packed(d), BlendMode::Normal));
        }
    }
}

void SoftwareRenderer::textureBand(const Command& cmd, int rowFrom, int rowTo) {
    const Texture& tex = *cmd.texture;
    const AffineTransform& toFrame = cmd.toFrame;
    const Color4 tint = cmd.color;
    const BlendMode blend = cmd.blend;
    const Mask& mask = cmd.mask;

    const int tw = tex.width();
    const int th = tex.height();
    const float alpha = std::clamp(tint.a, 0.0f, 1.0f);
    if (tw <= 0 || th <= 0 || alpha <= 0 || m_width == 0 || m_height == 0) {
        return;
    }
    // Only the picture's visible parts are walked; texel coordinates still start where the whole
    // picture's span does, so every pixel samples exactly what it did.
    const TexelBox box = whole(tex);
    const Placement p = placement(toFrame, box, m_width, m_height);
    const float fh = static_cast<float>(th);

    // Tint in 0..256 fixed point, alpha folded in because the pictures are premultiplied.
    const unsigned mul[4] = {fixed256(tint.r * alpha), fixed256(tint.g * alpha), fixed256(tint.b * alpha),
                             fixed256(alpha)};
    const bool plain = mul[0] == 256 && mul[1] == 256 && mul[2] == 256 && mul[3] == 256;

    const std::uint8_t* src = cmd.texels;
    const int stride = tw * 4;
    // Texel coordinates in 16.16 fixed point: s across, t down the stored rows, centres at half units.
    const double k = 65536.0;
    const auto dsdx = static_cast<std::int64_t>(std::llround(p.ia * k));
    const auto dtdx = static_cast<std::int64_t>(std::llround(-p.ib * k));
    // The parts share no texel row, so no pixel centre lies in two of them.
    for (const TexelBox& visible : tex.visible().parts()) {
        const Placement pv = placement(toFrame, visible, m_width, m_height);
        const int yFrom = std::max({p.y0, pv.y0, rowFrom});
        const int yTo = std::min({p.y1, pv.y1, rowTo - 1});
        for (int y = yFrom; y <= yTo; ++y) {
            const double py = static_cast<double>(y) + 0.5;
            int first = 0;
            int last = 0;
            rowSpan(p, box, y, first, last);
            int from = 0;
            int to = 0;
            rowSpan(pv, visible, y, from, to);
            from = std::max(from, first);
            to = std::min(to, last);
            if (from > to) {
                continue;
            }
            // u = ia * px + ic * py + itx along the row, likewise v.
            const double u0 = p.ic * py + p.itx;
            const double v0 = p.id * py + p.ity;
            const double px0 = static_cast<double>(first) + 0.5;
            std::int64_t sf = std::llround((u0 + p.ia * px0 - 0.5) * k) + dsdx * (from - first);
            std::int64_t tf = std::llround((fh - (v0 + p.ib * px0) - 0.5) * k) + dtdx * (from - first);
            std::uint8_t* row = &m_pixels[static_cast<std::size_t>(y) * m_width * 4];
            for (int x = from; x <= to; ++x, sf += dsdx, tf += dtdx) {
                if (mask.on && mask.hides(static_cast<float>(x) + 0.5f, static_cast<float>(py))) {
                    continue;
                }
                const int si = static_cast<int>(sf >> 16);
                const int ti = static_cast<int>(tf >> 16);
                const auto wx = static_cast<std::uint32_t>((sf >> 8) & 0xFF);
                const auto wy = static_cast<std::uint32_t>((tf >> 8) & 0xFF);
                const int xa = std::clamp(si, 0, tw - 1);
                const int xb = std::clamp(si + 1, 0, tw - 1);
                const int ya = std::clamp(ti, 0, th - 1);
                const int yb = std::clamp(ti + 1, 0, th - 1);
                const std::uint8_t* r0 = src + ya * stride;
                const std::uint8_t* r1 = src + yb * stride;
                std::uint32_t c = lerpPixel(lerpPixel(packed(r0 + xa * 4), packed(r0 + xb * 4), wx),
                                            lerpPixel(packed(r1 + xa * 4), packed(r1 + xb * 4), wx), wy);
                if (!plain) {
                    c = tintPixel(c, mul);
                }
                if (c == 0) {
                    continue;
                }
                std::uint8_t* d = row + x * 4;
                if ((c >> 24) == 255 && blend == BlendMode::Normal) {
                    store(d, c);
                } else {
                    store(d, blendOver(c, packed(d), blend));
                }
            }
        }
    }
}

} // namespace eng
