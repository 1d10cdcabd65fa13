// A renderer that draws the classified frame into a drawing buffer of another size.
#pragma once

#include "render/Renderer.hpp"

namespace eng {

/// Passes every draw to `inner` with frame pixels scaled to the buffer's, so a software renderer
/// fills only the buffer's pixels (the WebGL renderer does the same with its viewport).
/// Angles of the sector mask are kept: the buffer has the frame's shape, to a pixel.
class ScaledRenderer final : public Renderer {
public:
    explicit ScaledRenderer(Renderer& inner) : m_inner(inner) {}
    void setBuffer(Size buffer) { m_buffer = buffer; }

    void beginFrame(Size framePixels) override {
        m_sx = framePixels.width > 0 ? m_buffer.width / framePixels.width : 1.0f;
        m_sy = framePixels.height > 0 ? m_buffer.height / framePixels.height : 1.0f;
        m_inner.beginFrame(m_buffer);
    }
    void drawTexture(const Texture& tex, const AffineTransform& toFrame, Color4 tint,
                     BlendMode blend) override {
        const AffineTransform scale{m_sx, 0, 0, m_sy, 0, 0};
        m_inner.drawTexture(tex, scale.after(toFrame), tint, blend);
    }
    void fillRect(const Rect& r, Color4 color) override {
        m_inner.fillRect({r.origin.x * m_sx, r.origin.y * m_sy, r.size.width * m_sx, r.size.height * m_sy},
                         color);
    }
    void beginSectorMask(Vec2 centre, float fromDegrees, float sweepDegrees) override {
        m_inner.beginSectorMask({centre.x * m_sx, centre.y * m_sy}, fromDegrees, sweepDegrees);
    }
    void endMask() override { m_inner.endMask(); }
    void endFrame() override { m_inner.endFrame(); }

private:
    Renderer& m_inner;
    Size m_buffer{0, 0};
    float m_sx = 1;
    float m_sy = 1;
};

} // namespace eng
