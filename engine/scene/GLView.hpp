// The window: frame size in pixels, design resolution and the mapping between the two.
#pragma once

#include "core/Math.hpp"
#include "core/Ref.hpp"

#include <string>

namespace eng {

struct GLContextAttrs {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
};

/// ShowAll: one uniform scale so the whole design area shows, borders around it.
/// ExactFit: each axis stretched over the whole frame.
enum class ResolutionPolicy { ShowAll, ExactFit };

/// Frame pixels: origin top-left, y down. World: design units, origin bottom-left.
class GLView : public Ref {
public:
    /// Frame size from the platform (the headless runtime's configured frame, else 1024x768).
    static GLView* create(const std::string& windowName);
    static void setGLContextAttrs(GLContextAttrs attrs);
    [[nodiscard]] static GLContextAttrs glContextAttrs();
    /// What the platform reports as the frame of the next GLView::create.
    static void setPlatformFrameSize(Size pixels);
    [[nodiscard]] static Size platformFrameSize();
    /// Back to the defaults (attributes and platform frame); the director's reset calls it.
    static void resetPlatform();

    [[nodiscard]] const std::string& name() const { return m_name; }
    [[nodiscard]] Size frameSize() const { return m_frame; }
    void setFrameSize(Size pixels);

    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    /// The design size once set, else the frame size.
    [[nodiscard]] Size designResolutionSize() const;
    [[nodiscard]] ResolutionPolicy resolutionPolicy() const { return m_policy; }
    [[nodiscard]] bool hasDesignResolution() const { return m_hasDesign; }
    /// Frame pixels per design unit (1 without a design resolution).
    [[nodiscard]] float scaleX() const { return m_scaleX; }
    [[nodiscard]] float scaleY() const { return m_scaleY; }
    /// The area the design resolution covers, in frame pixels: origin = its top-left corner.
    [[nodiscard]] Rect viewport() const { return m_viewport; }

    [[nodiscard]] Vec2 frameToWorld(Vec2 pixel) const;
    [[nodiscard]] Vec2 worldToFrame(Vec2 world) const;
    /// Maps world coordinates to frame pixels (what drawing uses).
    [[nodiscard]] AffineTransform worldToFrameTransform() const;

private:
    explicit GLView(std::string name);
    void update();

    std::string m_name;
    Size m_frame;
    Size m_design;
    ResolutionPolicy m_policy = ResolutionPolicy::ShowAll;
    bool m_hasDesign = false;
    float m_scaleX = 1;
    float m_scaleY = 1;
    Rect m_viewport;
};

} // namespace eng
