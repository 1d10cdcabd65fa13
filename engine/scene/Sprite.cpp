// A node showing one picture from the texture cache.
#include "scene/Sprite.hpp"

#include "render/Renderer.hpp"

#include <new>

namespace eng {

// Turns a cached picture into a drawable node. Creation and initWithFile funnel into
// initWithTexture, which refuses a null texture, so a picture that cannot be loaded yields no
// sprite. The pointer form of setTexture swaps the picture and updates the content size together,
// and draw later submits that texture with the sprite's colour and blend mode.
Sprite* Sprite::create(const std::string& file) {
    Texture* tex = TextureCache::instance().get(file);
    return tex ? createWithTexture(tex) : nullptr;
}

Sprite* Sprite::createWithTexture(Texture* tex) {
    if (!tex) {
        return nullptr;
    }
    auto* s = new (std::nothrow) Sprite();
    if (!s) {
        return nullptr;
    }
    if (!s->initWithTexture(tex)) {
        delete s;
        return nullptr;
    }
    s->autorelease();
    return s;
}

Sprite::Sprite() = default;
Sprite::~Sprite() = default;

bool Sprite::initWithFile(const std::string& file) {
    return initWithTexture(TextureCache::instance().get(file));
}

bool Sprite::initWithTexture(Texture* tex) {
    if (!tex || !Node::init()) {
        return false;
    }
    setAnchorPoint({0.5f, 0.5f});
    setTexture(tex);
    return true;
}

bool Sprite::setTexture(const std::string& file) {
    Texture* tex = TextureCache::instance().get(file);
    if (!tex) {
        return false;
    }
    setTexture(tex);
    return true;
}

void Sprite::setTexture(Texture* tex) {
    m_texture = tex;
    // Null is accepted here: it clears the picture and shrinks the content to the default size.
    setContentSize(tex ? tex->contentSize() : Size{});
}

std::string Sprite::pictureName() const {
    return m_texture ? m_texture->name() : std::string();
}

void Sprite::draw(Renderer& r, const AffineTransform& toFrame, float opacity) {
    if (!m_texture) {
        return;
    }
    Color4 tint = m_color;
    // Only the local copy fades; m_color keeps the set value.
    tint.a *= opacity;
    r.drawTexture(*m_texture, toFrame, tint, m_blend);
}

} // namespace eng
