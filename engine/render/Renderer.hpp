// What a drawing backend provides: textured quads and triangles, filled shapes, in frame pixels.
#pragma once

#include "core/Math.hpp"

#include <cstdint>

namespace eng {

class Texture;

enum class BlendMode { Normal, Additive };

struct Color4 {
    float r = 1, g = 1, b = 1, a = 1;
};

/// One frame: begin, any number of draws in back-to-front order, end.
/// Frame pixels: origin top-left, y down (the backend's own convention); the scene graph
/// hands transforms that already map content to that space.
class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void beginFrame(Size framePixels) = 0;
    /// The texture's full rectangle (0..w, 0..h in texture pixels, y up) through `toFrame`.
    virtual void drawTexture(const Texture& tex, const AffineTransform& toFrame, Color4 tint,
                             BlendMode blend) = 0;
    /// A rectangle in frame pixels (borders, fades, the desktop banner).
    virtual void fillRect(const Rect& framePixels, Color4 color) = 0;
    /// Until endMask(), draws only inside the pie slice around `centre` (frame pixels) that
    /// starts at `fromDegrees` and sweeps `sweepDegrees` clockwise; 0 degrees = twelve
    /// o'clock. A backend without masking may draw everything.
    virtual void beginSectorMask(Vec2 centre, float fromDegrees, float sweepDegrees) {
        (void)centre;
        (void)fromDegrees;
        (void)sweepDegrees;
    }
    virtual void endMask() {}
    virtual void endFrame() = 0;
};

} // namespace eng
