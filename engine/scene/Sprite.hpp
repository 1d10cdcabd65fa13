// A node that shows one picture.
#pragma once

#include "render/Renderer.hpp"
#include "render/Texture.hpp"
#include "scene/Node.hpp"

#include <string>

namespace eng {

/// Anchor (0.5, 0.5); content size = the picture's size in pixels.
class Sprite : public Node {
public:
    /// Null (and the loader's one log line) when the file is missing or unreadable.
    static Sprite* create(const std::string& file);
    static Sprite* createWithTexture(Texture* tex);
    bool initWithFile(const std::string& file);
    bool initWithTexture(Texture* tex);

    /// Shows another picture, keeping position, scale, rotation and z-order; the content
    /// size becomes the new picture's. On failure keeps the old picture and returns false.
    bool setTexture(const std::string& file);
    void setTexture(Texture* tex);
    /// Frame animation's way in: setTexture(file).
    bool showPicture(const std::string& file) override { return setTexture(file); }
    [[nodiscard]] Texture* texture() const { return m_texture.get(); }
    [[nodiscard]] std::string pictureName() const override;

    void setBlendMode(BlendMode m) { m_blend = m; }
    [[nodiscard]] BlendMode blendMode() const { return m_blend; }
    /// Multiplies the picture's colour (white leaves it as it is).
    void setColor(Color4 c) { m_color = c; }
    [[nodiscard]] Color4 color() const { return m_color; }

    [[nodiscard]] const char* kind() const override { return "sprite"; }
    void draw(Renderer& r, const AffineTransform& toFrame, float opacity) override;

protected:
    Sprite();
    ~Sprite() override;

private:
    RefPtr<Texture> m_texture;
    BlendMode m_blend = BlendMode::Normal;
    Color4 m_color;
};

} // namespace eng
