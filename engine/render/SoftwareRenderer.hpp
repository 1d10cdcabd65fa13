// Draws the scene into an RGBA frame buffer in memory: screenshots, tests and the desktop window.
#pragma once

#include "render/Renderer.hpp"

#include <cstdint>
#include <vector>

namespace eng {

/// Textured parallelograms through any affine transform (bilinear sampling), tint and opacity,
/// normal (premultiplied over) and additive blending, filled rectangles and a pie-slice mask.
/// The buffer is RGBA8, rows from the top, cleared to opaque black by beginFrame, so every
/// pixel stays opaque. Work per draw is proportional to the pixels it covers; nothing is
/// allocated per frame once the frame size is stable.
class SoftwareRenderer : public Renderer {
public:
    struct Pixel {
        std::uint8_t r = 0, g = 0, b = 0, a = 0;
    };

    SoftwareRenderer() = default;

    void beginFrame(Size framePixels) override;
    void drawTexture(const Texture& tex, const AffineTransform& toFrame, Color4 tint,
                     BlendMode blend) override;
    void fillRect(const Rect& framePixels, Color4 color) override;
    void beginSectorMask(Vec2 centre, float fromDegrees, float sweepDegrees) override;
    void endMask() override;
    void endFrame() override {}

    /// What beginFrame clears to (straight colour; alpha ignored, the frame is opaque).
    void setClearColor(Color4 c) { m_clear = c; }

    [[nodiscard]] int width() const { return m_width; }
    [[nodiscard]] int height() const { return m_height; }
    /// width * height * 4 bytes, RGBA, rows from the top.
    [[nodiscard]] const std::vector<std::uint8_t>& pixels() const { return m_pixels; }
    /// Out-of-range coordinates read as all zero.
    [[nodiscard]] Pixel pixel(int x, int y) const;

private:
    [[nodiscard]] bool masked(float px, float py) const;

    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint8_t> m_pixels;
    Color4 m_clear{0, 0, 0, 1};

    // Pie-slice mask: start and end directions, and whether the slice is wider than a half turn.
    bool m_maskOn = false;
    bool m_maskAll = false;
    bool m_maskNone = false;
    bool m_maskWide = false;
    Vec2 m_maskCentre;
    Vec2 m_maskFrom;
    Vec2 m_maskTo;
};

} // namespace eng
