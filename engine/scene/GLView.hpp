// The window: frame size in pixels, design resolution and the mapping between the two.
#pragma once

#include "core/Math.hpp"
#include "core/Ref.hpp"

#include <functional>
#include <string>

namespace eng {

struct GLContextAttrs {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
};

/// ShowAll: one uniform scale so the whole design area shows, borders around it.
/// ExactFit: each axis stretched over the whole frame.
/// Keep: mapped as ShowAll, but the frame around the design area is part of the world the game
/// draws into (its backgrounds run on, its edge controls follow the window's edges).
enum class ResolutionPolicy { ShowAll, ExactFit, Keep };

/// Parts of the frame the system covers (a notch, rounded corners), in frame pixels.
struct Insets {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Insets&) const = default;
};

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
    /// What the platform reports as the safe area of the next GLView::create.
    static void setPlatformSafeArea(Insets frameInsets);
    /// The layout the player or the page asked for: true keeps every picture's proportions
    /// (`--fit keep`); the launch reads it.
    static void setKeepProportions(bool keep);
    [[nodiscard]] static bool keepProportions();
    /// Back to the defaults (attributes, platform frame, safe area, fit); the director's reset calls it.
    static void resetPlatform();

    [[nodiscard]] const std::string& name() const { return m_name; }
    [[nodiscard]] Size frameSize() const { return m_frame; }
    void setFrameSize(Size pixels);
    [[nodiscard]] Insets safeArea() const { return m_safe; }
    void setSafeArea(Insets frameInsets);
    /// Called after the frame size or the safe area changed (a resize, a rotation).
    void setChangedHandler(std::function<void()> handler) { m_changed = std::move(handler); }

    /// With Keep, writes the trace's `design` record.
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
    /// The whole frame in world coordinates (wider or taller than the design area under ShowAll
    /// and Keep), and the same without the safe area's insets.
    [[nodiscard]] Rect visibleRect() const;
    [[nodiscard]] Rect safeRect() const;
    /// Where controls kept to an edge stand, in world coordinates: the safe rect under Keep, the
    /// design area otherwise (the layout's own edges).
    [[nodiscard]] Rect edgeRect() const;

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
    Insets m_safe;
    std::function<void()> m_changed;
};

} // namespace eng
